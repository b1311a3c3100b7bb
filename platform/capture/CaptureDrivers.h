#pragma once

#include <QString>
#include <functional>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstDevice GstDevice;
typedef struct _GstDeviceMonitor GstDeviceMonitor;

// What names a camera while it is plugged in: its device path, or its name without one.
inline QString CameraKey(const QString& path, const QString& name) {
    return path.isEmpty() ? name : path;
}

// A capture driver: a camera, or a stand-in made from a pipeline description, that makes
// the source element of a capture pipeline.
struct TCaptureDriver {
    QString Name;
    // A new floating source element with one "src" pad, or nullptr when it cannot be made.
    std::function<GstElement*()> CreateSource;
    // The formats the driver is known to offer (caps in string form), for a source that
    // cannot tell them before it runs; empty: ask the source.
    QByteArray OfferedCaps;
    // The camera's V4L2 device path; empty for other kinds and for stand-ins.
    QString Path;
    // Whether its formats can be shown in colour.
    bool Colour = true;

    QString Key() const { return CameraKey(Path, Name); }
};

using TCaptureDriverList = std::vector<TCaptureDriver>;

// The capture drivers in driver-index order: the video sources that GStreamer's device
// monitor finds, or the seam's list when one is set. Safe to call from any thread.
TCaptureDriverList CaptureDrivers();

// The camera to make driver 0 whenever it is present: a device path or a name as listed.
// Empty: none. Safe to call from any thread.
void SetPreferredCamera(const QString& camera);

// Test seam: when set, CaptureDrivers() returns its list instead of the machine's cameras.
extern std::function<TCaptureDriverList()> CaptureDriversSeam;

// A driver whose source is a pipeline description in gst-launch syntax, ending in an
// element or in caps, such as "videotestsrc is-live=true ! video/x-raw,width=640,height=480".
TCaptureDriver DescribedCaptureDriver(const QString& description);

// What the device monitor tells of a camera: its V4L2 device path (empty for other kinds),
// its display name, whether the V4L2 provider itself found it (rather than a media server
// such as PipeWire that also offers the device), and whether it can show colour.
struct TFoundCamera {
    QString Path;
    QString Name;
    bool Direct = false;
    bool Colour = true;
};

// The process's one device monitor of video sources, showing every provider's devices;
// it lives as long as the process. One monitor for listing and watching alike, as a
// monitor that goes away can silence the device messages of the others.
GstDeviceMonitor* VideoSourceMonitor();

// What the device monitor tells of this device.
TFoundCamera FoundCamera(GstDevice* device);

// The order in which found cameras become drivers: the camera that preferred names (by
// path or by name) first when present; then cameras that show colour before grey-only
// and Bayer-only ones; within each, V4L2 devices first by device path (numbers in paths
// compared as numbers), then the others in the order found. A device path is listed once,
// as found by the V4L2 provider where it was. Returns indexes into found.
std::vector<int> CaptureDriverOrder(const std::vector<TFoundCamera>& found,
                                    const QString& preferred = {});
