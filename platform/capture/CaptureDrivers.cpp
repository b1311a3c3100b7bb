#include "CaptureDrivers.h"

#include "GStreamer.h"

#include <gst/gst.h>

#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <set>

std::function<TCaptureDriverList()> CaptureDriversSeam;

namespace {

QString StructureString(const GstStructure* structure, const char* field) {
    const gchar* value = structure ? gst_structure_get_string(structure, field) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

bool FoundByV4l2Provider(GstDevice* device) {
    return g_str_equal(G_OBJECT_TYPE_NAME(device), "GstV4l2Device");
}

// The V4L2 device path of a device from either the V4L2 or the PipeWire provider.
QString V4l2Path(GstDevice* device) {
    GstStructure* properties = gst_device_get_properties(device);
    const QString path =
        StructureString(properties, FoundByV4l2Provider(device) ? "device.path" : "api.v4l2.path");
    if (properties)
        gst_structure_free(properties);
    return path;
}

QByteArray DeviceCaps(GstDevice* device) {
    GstCaps* caps = gst_device_get_caps(device);
    if (!caps)
        return {};
    gchar* text = gst_caps_to_string(caps);
    const QByteArray result(text);
    g_free(text);
    gst_caps_unref(caps);
    return result;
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

TCaptureDriverList SystemCaptureDrivers() {
    InitGStreamer();
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    // A media server's provider hides the V4L2 provider; the order below wants both.
    gst_device_monitor_set_show_all_devices(monitor, TRUE);
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);

    std::vector<std::shared_ptr<GstDevice>> held;
    std::vector<TFoundCamera> found;
    for (GList* item = devices; item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        held.emplace_back(GST_DEVICE(gst_object_ref(device)), gst_object_unref);
        gchar* name = gst_device_get_display_name(device);
        found.push_back({V4l2Path(device), QString::fromUtf8(name), FoundByV4l2Provider(device)});
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);

    TCaptureDriverList drivers;
    for (int index : CaptureDriverOrder(found)) {
        const std::shared_ptr<GstDevice>& device = held[index];
        drivers.push_back({found[index].Name,
                           [device] { return gst_device_create_element(device.get(), nullptr); },
                           DeviceCaps(device.get())});
    }
    return drivers;
}

} // namespace

TCaptureDriverList CaptureDrivers() {
    return CaptureDriversSeam ? CaptureDriversSeam() : SystemCaptureDrivers();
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
                if (error) {
                    g_error_free(error);
                    if (bin)
                        gst_object_unref(gst_object_ref_sink(bin));
                    return nullptr;
                }
                return bin;
            },
            {}};
}

std::vector<int> CaptureDriverOrder(const std::vector<TFoundCamera>& found) {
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
    return order;
}
