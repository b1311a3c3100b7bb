#pragma once

#include <QString>
#include <functional>
#include <vector>

typedef struct _GstElement GstElement;

// A capture driver: a camera, or a stand-in made from a pipeline description, that makes
// the source element of a capture pipeline.
struct TCaptureDriver {
    QString Name;
    // A new floating source element with one "src" pad, or nullptr when it cannot be made.
    std::function<GstElement*()> CreateSource;
};

using TCaptureDriverList = std::vector<TCaptureDriver>;

// The capture drivers in driver-index order: the video sources that GStreamer's device
// monitor finds, or the seam's list when one is set.
TCaptureDriverList CaptureDrivers();

// Test seam: when set, CaptureDrivers() returns its list instead of the machine's cameras.
extern std::function<TCaptureDriverList()> CaptureDriversSeam;

// A driver whose source is a pipeline description in gst-launch syntax, ending in an
// element or in caps, such as "videotestsrc is-live=true ! video/x-raw,width=640,height=480".
TCaptureDriver DescribedCaptureDriver(const QString& description);

// What the device monitor tells of a camera: its V4L2 device path (empty for other kinds)
// and its display name.
struct TFoundCamera {
    QString Path;
    QString Name;
};

// The order in which found cameras become drivers: V4L2 devices first by device path
// (numbers in paths compared as numbers), then the others in the order found; a camera
// whose device path was already listed (found through another provider) is left out.
// Returns indexes into found.
std::vector<int> CaptureDriverOrder(const std::vector<TFoundCamera>& found);
