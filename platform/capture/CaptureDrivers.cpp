#include "CaptureDrivers.h"

#include "CapsText.h"
#include "CaptureFormat.h"
#include "GStreamer.h"
#include "GstHandles.h"

#include <QMutex>
#include <mutex>

namespace {

QMutex seamMutex;
std::function<TCaptureDriverList()> driversSeam;

// Properties by which a provider tells its devices apart while they are plugged in, the
// lasting ones first: a media server's node name and object path, then its serial number.
constexpr const char* uniqueProperties[] = {"node.name", "object.path", "object.serial"};

QString StructureText(const GstStructure* structure, const char* field) {
    const GValue* value = structure ? gst_structure_get_value(structure, field) : nullptr;
    if (!value)
        return {};
    if (G_VALUE_HOLDS_STRING(value))
        return QString::fromUtf8(g_value_get_string(value));
    const TGString text(gst_value_serialize(value));
    return text ? QString::fromUtf8(text.get()) : QString();
}

// The name with a number that this process gives the device object once, for a device
// whose provider tells nothing unique of it: the object stays the same while the device
// is plugged in and the monitor runs.
QString NumberedName(GstDevice* device, const QString& name) {
    static std::mutex mutex;
    static quintptr last = 0;
    static const GQuark numberQuark = g_quark_from_static_string("lanye-camera-number");
    std::lock_guard lock(mutex);
    auto number = quintptr(g_object_get_qdata(G_OBJECT(device), numberQuark));
    if (!number) {
        number = ++last;
        g_object_set_qdata(G_OBJECT(device), numberQuark, gpointer(number));
    }
    return QStringLiteral("%1 #%2").arg(name).arg(number);
}

bool FoundByV4l2Provider(GstDevice* device) {
    return g_str_equal(G_OBJECT_TYPE_NAME(device), "GstV4l2Device");
}

TCaptureDriverList SystemCaptureDrivers() {
    const TGstDeviceList devices(gst_device_monitor_get_devices(VideoSourceMonitor()));
    std::vector<TGstDevice> held;
    std::vector<TFoundCamera> found;
    for (GList* item = devices.get(); item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        held.emplace_back(device, TRefMode::NeedsRef);
        found.push_back(DescribeCamera(device));
    }

    TCaptureDriverList drivers;
    for (int index : TCameraChoice::Choose(found)) {
        const TGstDevice device = held[index];
        const TCamera& camera = found[index].Camera;
        const TGstCaps caps(gst_device_get_caps(device.get()), TRefMode::HasRef);
        drivers.push_back({camera.Name,
                           [device] { return gst_device_create_element(device.get(), nullptr); },
                           CapsText(caps.get()).toUtf8(), camera.Path, camera.Colour, camera.Key});
    }
    return drivers;
}

} // namespace

TFoundCamera DescribeCamera(GstDevice* device) {
    const bool direct = FoundByV4l2Provider(device);
    const TGstStructure properties(gst_device_get_properties(device));
    const TGString displayName(gst_device_get_display_name(device));
    const TGstCaps caps(gst_device_get_caps(device), TRefMode::HasRef);
    TFoundCamera found;
    found.Direct = direct;
    TCamera& camera = found.Camera;
    camera.Name = QString::fromUtf8(displayName.get());
    camera.Path = StructureText(properties.get(), direct ? "device.path" : "api.v4l2.path");
    camera.Colour = ShowsColour(caps.get());
    camera.Key = camera.Path;
    for (const char* property : uniqueProperties)
        if (camera.Key.isEmpty())
            camera.Key = StructureText(properties.get(), property);
    if (camera.Key.isEmpty())
        camera.Key = NumberedName(device, camera.Name);
    return found;
}

GstDeviceMonitor* VideoSourceMonitor() {
    // Never released: a connect attempt may still list cameras while the process ends.
    static GstDeviceMonitor* const monitor = [] {
        InitGStreamer();
        TGstDeviceMonitor made(gst_device_monitor_new(), TRefMode::HasRef);
        // A media server's provider hides the V4L2 provider; the driver order wants both.
        gst_device_monitor_set_show_all_devices(made.get(), TRUE);
        gst_device_monitor_add_filter(made.get(), "Video/Source", nullptr);
        return made.release();
    }();
    return monitor;
}

void SetCaptureDriversSeam(std::function<TCaptureDriverList()> seam) {
    QMutexLocker lock(&seamMutex);
    driversSeam = std::move(seam);
}

TCaptureDriverList CaptureDrivers() {
    const std::function<TCaptureDriverList()> seam = [] {
        QMutexLocker lock(&seamMutex);
        return driversSeam;
    }();
    return seam ? seam() : SystemCaptureDrivers();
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
            true,
            description};
}
