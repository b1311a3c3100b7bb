#pragma once

#include "GstHandles.h"

#include <gst/app/gstappsink.h>

#include <QImage>
#include <QMutex>
#include <QSize>
#include <QWaitCondition>
#include <chrono>
#include <functional>

struct TBenchSource;

// How the bare pipeline decodes JPEG frames.
enum class TBareDecode {
    Full,  // jpegdec at full size, then videoconvert: the capture window before it scaled
    Turbo, // TurboJPEG at the preview's scale straight to 32-bit RGB, as the window does
    Avdec, // FFmpeg's avdec_mjpeg at the same scale (lowres), then videoconvert
};

// The size of the main window's preview.
inline constexpr QSize BarePreviewSize(446, 334);

// The floor of the capture window: the same source, and of its frames only those a preview
// shows (one a preview period, timed from when each was due) decoded and converted to the
// screen's pixel format, into an appsink, with no program around it.
class TBarePipeline {
public:
    explicit TBarePipeline(const TBenchSource& source, TBareDecode decode = TBareDecode::Full);
    ~TBarePipeline();
    TBarePipeline(const TBarePipeline&) = delete;
    TBarePipeline& operator=(const TBarePipeline&) = delete;

    // Called on the streaming thread with each converted frame; the image shares the
    // pipeline's pixels.
    std::function<void(const QImage&)> OnFrame;

    // Starts the stream; false when the pipeline cannot be built or started.
    bool Start();
    // Waits until the first frame has passed the sink; false after the wait.
    bool WaitForFirstFrame(std::chrono::milliseconds wait);
    // Frames that have reached the sink.
    long Frames() const;

private:
    static GstPadProbeReturn OnArrived(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstFlowReturn OnNewSample(GstAppSink* sink, gpointer self);

    const TBenchSource& FSource;
    const TBareDecode FDecode;
    TGstElement FPipeline;
    GstClockTime FNextDue = GST_CLOCK_TIME_NONE; // streaming thread only
    mutable QMutex FMutex;
    QWaitCondition FFirstFrame;
    long FFrames = 0;
};

// One converted frame of the source (a copy of its own), or a null image when none came.
QImage GrabFrame(const TBenchSource& source);
// One frame of the source as it sends it (a JPEG frame compressed); null when none came.
TGstBuffer GrabSourceFrame(const TBenchSource& source);
