#pragma once

#include "CameraChoice.h"

#include <QString>
#include <functional>
#include <vector>

typedef struct _GstDevice GstDevice;
typedef struct _GstElement GstElement;
typedef struct _GstDeviceMonitor GstDeviceMonitor;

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
    // The camera's key (TCamera::Key); a stand-in's is its description.
    QString Key;
};

using TCaptureDriverList = std::vector<TCaptureDriver>;

// The capture drivers in driver-index order: the video sources that GStreamer's device
// monitor finds, in the order TCameraChoice gives them, or the seam's list when one is set.
// Safe to call from any thread.
TCaptureDriverList CaptureDrivers();

// Test seam: when set, CaptureDrivers() returns its list instead of the machine's cameras.
// Safe while connect attempts of earlier windows still run: each call takes its own copy.
void SetCaptureDriversSeam(std::function<TCaptureDriverList()> seam);

// A driver whose source is a pipeline description in gst-launch syntax, ending in an
// element or in caps, such as "videotestsrc is-live=true ! video/x-raw,width=640,height=480".
TCaptureDriver DescribedCaptureDriver(const QString& description);

// What the device monitor tells of a device, with its key (TCamera::Key).
TFoundCamera DescribeCamera(GstDevice* device);

// The process's one device monitor of video sources, showing every provider's devices;
// it is never released. One monitor for listing and watching alike, as a
// monitor that goes away can silence the device messages of the others.
GstDeviceMonitor* VideoSourceMonitor();
