#pragma once

#include <QImage>
#include <QMutex>
#include <QWaitCondition>
#include <chrono>
#include <functional>

typedef struct _GstElement GstElement;
typedef struct _GstBuffer GstBuffer;
typedef struct _GstPad GstPad;
struct TBenchSource;

// The floor of the capture window: the same source, JPEG decoder and conversion to the
// screen's pixel format, into a fakesink, with no window and no program around it.
class TBarePipeline {
public:
    explicit TBarePipeline(const TBenchSource& source);
    ~TBarePipeline();
    TBarePipeline(const TBarePipeline&) = delete;
    TBarePipeline& operator=(const TBarePipeline&) = delete;

    // Called on the streaming thread with the first converted frame (a copy).
    std::function<void(const QImage&)> OnFirstFrame;

    // Starts the stream; false when the pipeline cannot be built or started.
    bool Start();
    // Waits until the first frame has passed the sink; false after the wait.
    bool WaitForFirstFrame(std::chrono::milliseconds wait);
    // Frames that have reached the sink.
    long Frames() const;

private:
    static void OnHandoff(GstElement* sink, GstBuffer* buffer, GstPad* pad, void* self);

    const QByteArray FDescription;
    GstElement* FPipeline = nullptr;
    mutable QMutex FMutex;
    QWaitCondition FFirstFrame;
    long FFrames = 0;
};

// One converted frame of the source, or a null image when none came.
QImage GrabFrame(const TBenchSource& source);
