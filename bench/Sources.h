#pragma once

#include <QSize>
#include <QString>

typedef struct _GstElement GstElement;
struct TCaptureDriver;

// A source that stands in for a camera and costs next to nothing itself, made from files
// that the benchmark prepares once a run (PrepareBenchMedia): uncompressed frames are one
// packed YUV frame (as a webcam sends them) pushed again and again from memory, MJPEG
// frames are read from a Matroska file and demuxed. Both come paced at 30 frames a second.
struct TBenchSource {
    QString Key;   // as given on a child's command line
    QString Label; // as printed in the table
    QSize Size;
    bool Mjpeg = false;

    // The source in gst-launch syntax, ending in the camera's caps.
    QString Description() const;
    // Feeds the frame from memory to the source element made from Description(), when it
    // takes one; false when the frame cannot be read.
    bool Feed(GstElement* source) const;
    // The camera that the program sees.
    TCaptureDriver Driver() const;
};

// raw640 (640 x 480 raw), mjpeg720 (1280 x 720 MJPEG), mjpeg1080 (1920 x 1080 MJPEG) and
// raw1080 (1920 x 1080 raw);
// nullptr for another key.
const TBenchSource* FindBenchSource(const QString& key);

// The environment variable that tells the children the folder of the prepared files.
inline constexpr const char* MediaFolderVariable = "LANYE_BENCH_MEDIA";

// Writes every source's file into folder, MJPEG files long enough for seconds of
// streaming; false (and why on standard error) when that fails.
bool PrepareBenchMedia(const QString& folder, double seconds);
