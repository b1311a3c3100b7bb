#include "CaptureDrivers.h"

#include "CapsText.h"
#include "CaptureFormat.h"
#include "CaptureLog.h"
#include "GStreamer.h"
#include "GstHandles.h"

#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <set>

std::function<TCaptureDriverList()> CaptureDriversSeam;

namespace {

QMutex preferredMutex;
QString preferredCamera;

QString Preferred() {
    QMutexLocker lock(&preferredMutex);
    return preferredCamera;
}

QString StructureString(const GstStructure* structure, const char* field) {
    const gchar* value = structure ? gst_structure_get_string(structure, field) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

bool FoundByV4l2Provider(GstDevice* device) {
    return g_str_equal(G_OBJECT_TYPE_NAME(device), "GstV4l2Device");
}

// "/dev/video10" after "/dev/video2".
bool PathLess(const QString& a, const QString& b) {
    static const QRegularExpression trailingNumber(QStringLiteral("^(.*?)(\\d+)$"));
    const auto ma = trailingNumber.match(a);
    const auto mb = trailingNumber.match(b);
    if (ma.hasMatch() && mb.hasMatch() && ma.captured(1) == mb.captured(1))
        return ma.captured(2).toULongLong() < mb.captured(2).toULongLong();
    return a < b;
}

QString Described(const TFoundCamera& camera) {
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(camera.Path.isEmpty() ? QStringLiteral("-") : camera.Path, camera.Name,
             camera.Colour ? QStringLiteral("colour") : QStringLiteral("no colour"));
}

bool Names(const TFoundCamera& camera, const QString& preferred) {
    return !preferred.isEmpty() && (camera.Path == preferred || camera.Name == preferred);
}

void LogChoice(const std::vector<TFoundCamera>& found, const std::vector<int>& order,
               const QString& preferred) {
    for (const TFoundCamera& camera : found)
        qCDebug(lcCamera).noquote() << "found camera" << Described(camera);
    if (order.empty()) {
        qCDebug(lcCamera) << "no camera found";
        return;
    }
    const TFoundCamera& first = found[order.front()];
    QString why;
    if (Names(first, preferred))
        why = QStringLiteral("it is the preferred camera");
    else if (first.Colour)
        why = QStringLiteral("it is the first that shows colour");
    else
        why = QStringLiteral("no camera shows colour");
    if (!preferred.isEmpty() && !Names(first, preferred))
        why += QStringLiteral("; the preferred camera \"%1\" is not present").arg(preferred);
    qCDebug(lcCamera).noquote() << "camera 0:" << Described(first) << "because" << why;
}

TCaptureDriverList SystemCaptureDrivers() {
    const TGstDeviceList devices(gst_device_monitor_get_devices(VideoSourceMonitor()));

    std::vector<TGstDevice> held;
    std::vector<TFoundCamera> found;
    for (GList* item = devices.get(); item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        held.emplace_back(device, TRefMode::NeedsRef);
        found.push_back(FoundCamera(device));
    }

    const QString preferred = Preferred();
    const std::vector<int> order = CaptureDriverOrder(found, preferred);
    LogChoice(found, order, preferred);
    TCaptureDriverList drivers;
    for (int index : order) {
        const TGstDevice device = held[index];
        const TGstCaps caps(gst_device_get_caps(device.get()), TRefMode::HasRef);
        drivers.push_back({found[index].Name,
                           [device] { return gst_device_create_element(device.get(), nullptr); },
                           CapsText(caps.get()).toUtf8(), found[index].Path, found[index].Colour});
    }
    return drivers;
}

} // namespace

GstDeviceMonitor* VideoSourceMonitor() {
    static const TGstDeviceMonitor monitor = [] {
        InitGStreamer();
        TGstDeviceMonitor made(gst_device_monitor_new(), TRefMode::HasRef);
        // A media server's provider hides the V4L2 provider; the driver order wants both.
        gst_device_monitor_set_show_all_devices(made.get(), TRUE);
        gst_device_monitor_add_filter(made.get(), "Video/Source", nullptr);
        return made;
    }();
    return monitor.get();
}

TCaptureDriverList CaptureDrivers() {
    return CaptureDriversSeam ? CaptureDriversSeam() : SystemCaptureDrivers();
}

void SetPreferredCamera(const QString& camera) {
    QMutexLocker lock(&preferredMutex);
    preferredCamera = camera;
}

TCaptureDriver DescribedCaptureDriver(const QString& description) {
    // Caps stand only between two links in this syntax, so a description may end in caps
    // only when something follows them.
    const QByteArray text = description.toUtf8() + " ! identity";
    return {description,
            [text]() -> GstElement* {
                InitGStreamer();
                GError* error = nullptr;
                GstElement* bin = gst_parse_bin_from_description(text.constData(), TRUE, &error);
                const TGError failed(error);
                if (!failed)
                    return bin; // still floating, for the pipeline to take
                const TGstElement discarded(bin, TRefMode::NeedsRef);
                return nullptr;
            },
            {},
            {},
            true};
}

TFoundCamera FoundCamera(GstDevice* device) {
    const bool direct = FoundByV4l2Provider(device);
    const TGstStructure properties(gst_device_get_properties(device));
    const TGString name(gst_device_get_display_name(device));
    const TGstCaps caps(gst_device_get_caps(device), TRefMode::HasRef);
    return {StructureString(properties.get(), direct ? "device.path" : "api.v4l2.path"),
            QString::fromUtf8(name.get()), direct, ShowsColour(caps.get())};
}

std::vector<int> CaptureDriverOrder(const std::vector<TFoundCamera>& found,
                                    const QString& preferred) {
    std::vector<int> v4l2;
    std::vector<int> others;
    for (int i = 0; i < int(found.size()); ++i)
        (found[i].Path.isEmpty() ? others : v4l2).push_back(i);
    std::stable_sort(v4l2.begin(), v4l2.end(), [&](int a, int b) {
        if (found[a].Path != found[b].Path)
            return PathLess(found[a].Path, found[b].Path);
        return found[a].Direct && !found[b].Direct;
    });
    std::vector<int> order;
    std::set<QString> paths;
    for (int i : v4l2)
        if (paths.insert(found[i].Path).second)
            order.push_back(i);
    order.insert(order.end(), others.begin(), others.end());
    std::stable_partition(order.begin(), order.end(), [&](int i) { return found[i].Colour; });
    const auto named =
        std::find_if(order.begin(), order.end(), [&](int i) { return Names(found[i], preferred); });
    std::rotate(order.begin(), named, named == order.end() ? named : std::next(named));
    return order;
}
