#include "CaptureDrivers.h"

#include "CameraChoice.h"
#include "CapsText.h"
#include "GStreamer.h"
#include "GstHandles.h"

#include <QMutex>

namespace {

QMutex seamMutex;
std::function<TCaptureDriverList()> driversSeam;

TCaptureDriverList SystemCaptureDrivers() {
    const TGstDeviceList devices(gst_device_monitor_get_devices(VideoSourceMonitor()));
    std::vector<TGstDevice> held;
    std::vector<TFoundCamera> found;
    for (GList* item = devices.get(); item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        held.emplace_back(device, TRefMode::NeedsRef);
        found.push_back(TCameraChoice::Describe(device));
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
