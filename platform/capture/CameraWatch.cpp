#include "CameraWatch.h"

#include "CaptureDrivers.h"
#include "CaptureLog.h"

#include <QCoreApplication>
#include <QPointer>

TCameraWatch& TCameraWatch::Instance() {
    static QPointer<TCameraWatch> watch;
    if (!watch)
        watch = new TCameraWatch(QCoreApplication::instance());
    return *watch;
}

TCameraWatch::TCameraWatch(QObject* application)
    : QObject(application), FMonitor(VideoSourceMonitor()) {
    const TGstBus bus(gst_device_monitor_get_bus(FMonitor), TRefMode::HasRef);
    gst_bus_set_sync_handler(bus.get(), OnBusMessage, this, nullptr);
    FStarted = gst_device_monitor_start(FMonitor);
    if (!FStarted)
        qCDebug(lcCamera) << "cameras plugged in later will not be noticed: no device monitor";
}

TCameraWatch::~TCameraWatch() {
    if (FStarted)
        gst_device_monitor_stop(FMonitor);
    const TGstBus bus(gst_device_monitor_get_bus(FMonitor), TRefMode::HasRef);
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
}

// On a device provider's thread: hands the news to the GUI thread.
GstBusSyncReply TCameraWatch::OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<TCameraWatch*>(data);
    const TGstMessage held(message, TRefMode::HasRef);
    GstDevice* device = nullptr;
    const bool added = GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED;
    if (added)
        gst_message_parse_device_added(message, &device);
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED)
        gst_message_parse_device_removed(message, &device);
    if (!device)
        return GST_BUS_DROP;
    const TGstDevice heldDevice(device, TRefMode::HasRef);
    const TFoundCamera camera = FoundCamera(device);
    const QString key = CameraKey(camera.Path, camera.Name);
    QMetaObject::invokeMethod(
        self,
        [self, added, key, name = camera.Name] {
            qCDebug(lcCamera).noquote()
                << (added ? "camera plugged in:" : "camera unplugged:") << key << name;
            if (added)
                emit self->CameraAdded(key);
            else
                emit self->CameraRemoved(key);
        },
        Qt::QueuedConnection);
    return GST_BUS_DROP;
}
