/*
 * Keeps the list of plugged-in cameras from two sources: a device list taken once on a worker
 * thread, and bus messages read as they come. The worker posts its list to StartFinished through
 * the mailbox, while the socket notifier drives ReadBus; both add through Added, and ReadBus also
 * drops through Removed. Until StartFinished has run, changes are recorded silently, and Started
 * then announces them together. Afterwards CameraAdded and CameraRemoved are emitted by key, not
 * by device.
 */
#include "CameraWatch.h"

#include "CaptureDrivers.h"
#include "CaptureLog.h"
#include "CaptureThreads.h"
#include "Mailbox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>

namespace {

// The descriptor that tells when the bus holds a message; only polled, never read.
qintptr BusDescriptor(GstBus* bus) {
    GPollFD descriptor{};
    gst_bus_get_pollfd(bus, &descriptor);
    return descriptor.fd;
}

bool Contains(const std::vector<TGstDevice>& devices, GstDevice* device) {
    return std::any_of(devices.begin(), devices.end(),
                       [device](const TGstDevice& held) { return held.get() == device; });
}

} // namespace

TCameraWatch& TCameraWatch::Instance() {
    // The application owns the watch as its parent; when it deletes the watch, the QPointer turns
    // null instead of dangling.
    static QPointer<TCameraWatch> watch;
    if (!watch)
        watch = new TCameraWatch(QCoreApplication::instance());
    return *watch;
}

TCameraWatch::TCameraWatch(QObject* application)
    : QObject(application), FMonitor(VideoSourceMonitor()),
      FBus(gst_device_monitor_get_bus(FMonitor), TRefMode::HasRef), FMailbox(TMailbox::For(this)),
      FBusReady(new QSocketNotifier(BusDescriptor(FBus.get()), QSocketNotifier::Read, this)) {
    connect(FBusReady, &QSocketNotifier::activated, this, &TCameraWatch::ReadBus);
    // The worker itself uses only its copies of the mailbox and the monitor pointer; the watch is
    // touched in the posted call alone.
    CaptureThreads::Run([this, mailbox = FMailbox, monitor = FMonitor] {
        const bool started = gst_device_monitor_start(monitor);
        // Without a running monitor this asks every provider once, here off the GUI thread,
        // so that the cameras there are known all the same.
        std::vector<TGstDevice> found;
        const TGstDeviceList devices(gst_device_monitor_get_devices(monitor));
        // The devices must outlive the list, so each takes a reference of its own.
        for (GList* item = devices.get(); item; item = item->next)
            found.emplace_back(GST_DEVICE(item->data), TRefMode::NeedsRef);
        mailbox->Post([this, started, found] { StartFinished(started, found); });
    });
}

TCameraWatch::~TCameraWatch() {
    FMailbox->Close();
    if (FStarted)
        gst_device_monitor_stop(FMonitor);
}

std::vector<TFoundCamera> TCameraWatch::Present() const {
    std::vector<TFoundCamera> cameras;
    for (const TPlugged& plugged : FPlugged)
        cameras.push_back(plugged.Found);
    return cameras;
}

void TCameraWatch::StartFinished(bool started, const std::vector<TGstDevice>& found) {
    FStarting = false;
    FStarted = started;
    if (!started)
        qCWarning(lcCamera) << "cameras plugged in later will not be noticed: no device monitor";
    // The worker's list may be older than a removal already read from the bus; adding such a
    // device would leave an entry that its removal message can no longer clear.
    for (const TGstDevice& device : found)
        if (!Contains(FGoneWhileStarting, device.get()))
            Added(device.get(), false);
    FGoneWhileStarting.clear();
    emit Started();
}

void TCameraWatch::ReadBus() {
    while (const TGstMessage message{gst_bus_pop(FBus.get()), TRefMode::HasRef}) {
        GstDevice* device = nullptr;
        const bool added = GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_DEVICE_ADDED;
        if (added)
            gst_message_parse_device_added(message.get(), &device);
        else if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_DEVICE_REMOVED)
            gst_message_parse_device_removed(message.get(), &device);
        if (!device)
            continue;
        // Parsing hands over a reference, which is taken here without adding another and dropped
        // at the end of each turn.
        const TGstDevice held(device, TRefMode::HasRef);
        if (FStarting && !added)
            FGoneWhileStarting.push_back(held);
        if (added)
            Added(device, !FStarting);
        else
            Removed(device, !FStarting);
    }
}

void TCameraWatch::Added(GstDevice* device, bool tell) {
    // A device plugged in during the start can come both by message and in the worker's list; the
    // second is ignored.
    if (Plugged(device))
        return;
    const TFoundCamera found = DescribeCamera(device);
    const TCamera& camera = found.Camera;
    // Must be asked before the push below, or the new entry would itself count as a holder of the
    // key.
    const bool news = !PluggedKey(camera.Key);
    FPlugged.push_back({TGstDevice(device, TRefMode::NeedsRef), found});
    if (tell && news) {
        qCInfo(lcCamera).noquote() << "camera plugged in:" << camera.Key << camera.Name;
        emit CameraAdded(camera.Key);
    }
}

void TCameraWatch::Removed(GstDevice* device, bool tell) {
    const auto plugged =
        std::find_if(FPlugged.begin(), FPlugged.end(),
                     [device](const TPlugged& p) { return p.Device.get() == device; });
    if (plugged == FPlugged.end())
        return;
    const TCamera camera = plugged->Found.Camera;
    FPlugged.erase(plugged);
    // Asked after the erase, so only other devices count: with two devices under one key, the
    // first removal is silent and the second emits.
    if (tell && !PluggedKey(camera.Key)) {
        qCInfo(lcCamera).noquote() << "camera unplugged:" << camera.Key << camera.Name;
        emit CameraRemoved(camera.Key);
    }
}

bool TCameraWatch::Plugged(GstDevice* device) const {
    return std::any_of(FPlugged.begin(), FPlugged.end(),
                       [device](const TPlugged& p) { return p.Device.get() == device; });
}

bool TCameraWatch::PluggedKey(const QString& key) const {
    return std::any_of(FPlugged.begin(), FPlugged.end(),
                       [&key](const TPlugged& p) { return p.Found.Camera.Key == key; });
}
