#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QImage>
#include <QMutex>
#include <QSize>
#include <QWaitCondition>
#include <chrono>
#include <functional>
#include <memory>

struct TCaptureDriver;

// The running pipeline of a connected capture window: driver source ! format filter !
// (JPEG decoder) ! videoconvert ! appsink. Frames arrive converted to 32-bit RGB on the
// streaming thread and are kept as the newest frame, wrapped without copying. The two
// notifications run on a streaming thread: keep them short and let them only post to the
// GUI thread.
class TCapturePipeline {
public:
    struct TNotifications {
        std::function<void()> FrameToShow; // at most one pending, at most one a preview period
        std::function<void()> Stopped;     // the stream failed or ended after Open succeeded
    };

    // Builds and starts the pipeline for the driver, choosing the format for a window of
    // the given size, and waits up to firstFrameWait for frames to flow. nullptr (and the
    // device released) when that does not happen.
    static std::unique_ptr<TCapturePipeline> Open(const TCaptureDriver& driver, QSize window,
                                                  TNotifications notifications,
                                                  std::chrono::milliseconds firstFrameWait);
    ~TCapturePipeline();
    TCapturePipeline(const TCapturePipeline&) = delete;
    TCapturePipeline& operator=(const TCapturePipeline&) = delete;

    // True once the stream has failed or ended; the pipeline then has no frame.
    bool Failed() const;
    // The newest frame, null when none has arrived or the stream failed.
    QImage NewestFrame() const;
    // The newest frame for the screen; allows the next FrameToShow.
    QImage TakeFrameToShow();

    void SetShowing(bool showing);
    void SetPreviewRate(std::chrono::milliseconds rate);

private:
    explicit TCapturePipeline(TNotifications notifications);
    bool Build(const TCaptureDriver& driver, QSize window);
    bool WaitForFirstFrame(std::chrono::milliseconds wait);
    QImage WrapFrame(GstSample* sample);

    static GstFlowReturn OnNewSample(GstAppSink* sink, gpointer self);
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    const TNotifications FNotifications;
    GstElement* FPipeline = nullptr;

    // Streaming thread only.
    GstCaps* FFrameCaps = nullptr;
    GstVideoInfo FFrameInfo;

    mutable QMutex FMutex;
    QWaitCondition FFirstFrameOrFailure;
    QImage FNewest;
    bool FHasFrame = false;
    bool FFailed = false;
    bool FRunning = false;
    bool FShowing = false;
    bool FShowPending = false;
    qint64 FLastShowPosted = 0; // microseconds of the monotonic clock
    qint64 FPreviewRate = 0;    // microseconds
};
