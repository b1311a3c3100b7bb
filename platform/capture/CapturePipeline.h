#pragma once

#include "CaptureFormat.h"
#include "FramePacing.h"
#include "GstHandles.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QImage>
#include <QMutex>
#include <QSize>
#include <chrono>
#include <functional>
#include <memory>

struct TCaptureDriver;

// The running pipeline of a connected capture window: driver source ! format filter ! (cut)
// ! converter ! appsink for raw video, driver source ! format filter ! fakesink for JPEG.
// Each frame is looked at as the source sends it, before it is decoded: only the frames the
// screen will show are decoded and converted to 32-bit RGB, on the streaming thread, and
// are wrapped without copying. A JPEG frame is decoded by JpegFrame at the smallest DCT
// scale that still covers the size the window draws it at, and only when it is whole (its
// ends are there, and the decoder reports neither error nor warning). A raw full frame is
// cut, scaled toward that size and converted in one pass. A camera without a 4:3 format is
// cut to the centred 4:3 part of its frames (FourThirdsPart), on the screen and in a
// snapshot alike. A snapshot takes the frame on the screen at the camera's resolution, or
// the newest while nothing is shown; a JPEG frame is kept compressed and decoded anew,
// accurately, when asked for, and so is a raw frame that is not on the screen at full
// size. A JPEG frame whose header does not match the format asked for is spoilt. A frame the
// decoder drops or fails on is skipped and the next one shown; only frames that keep failing
// (TFramePacing::Lost) end the stream. The two notifications run on a streaming thread:
// keep them short and let them only post to the GUI thread.
class TCapturePipeline {
public:
    struct TNotifications {
        std::function<void()> FrameToShow; // at most one pending, at most one a preview period
        // Once, when the stream fails or ends at any moment after Start returned it, before
        // its first frame as well as after. A stream that fails while Start runs is not
        // handed over: Start tells why, and Stopped is never called for it.
        std::function<void()> Stopped;
    };

    // Why a pipeline could not start, or stopped.
    enum class TFailure {
        None,
        NoSource,       // the driver made no source element
        MissingElement, // an element GStreamer lacks (a plugin package is not installed)
        NoFormat,       // the camera offers nothing the pipeline can show
        Device,         // the device refused, failed or went away
        Frames,         // frames kept coming, none of them whole (TFramePacing::Lost)
    };

    // The format a pipeline asked of its camera, and why it failed.
    struct TAttempt {
        TCaptureFormat Format;      // invalid when none was chosen
        bool AboveOrdinary = false; // a full frame larger than the camera's ordinary format
        QString Why;                // GStreamer's words for the failure; empty while none
    };

    struct TStart {
        std::unique_ptr<TCapturePipeline> Pipeline; // null when it could not start
        TFailure Failure = TFailure::None;
        TAttempt Attempt;
    };

    // A frame as the source sent it, before any decoding.
    struct TSourceFrame {
        TGstBuffer Buffer;
        TGstCaps Caps;
    };

    // What a snapshot is made of, taken from the pipeline at once; Decode() then needs the
    // pipeline no more and may run on any thread.
    struct TSnapshot {
        QImage Converted;   // raw video: the frame for the screen, the snapshot without Kept
        TSourceFrame Kept;  // the frame to decode at full size
        TSourceFrame Whole; // a JPEG frame known to decode whole, should Kept not
        // The frame at the camera's resolution (its 4:3 part); null when there is none.
        QImage Decode() const;
        // A deep copy, which holds none of the source's buffers.
        TSnapshot Copy() const;
    };

    // Builds the pipeline for the driver, choosing the format for a window of the given
    // size (the camera's full frame when fullFrame, below the given size when there is one,
    // see ChooseFullFrameFormat), and sets it playing. Blocks while the device opens and starts,
    // which a slow or hung camera can make long: run it away from the GUI thread. It does not wait
    // for a frame: FrameToShow tells of the first one, Stopped of a failure.
    static TStart Start(const TCaptureDriver& driver, QSize window, TNotifications notifications,
                        bool fullFrame = false, QSize below = {});
    ~TCapturePipeline();
    TCapturePipeline(const TCapturePipeline&) = delete;
    TCapturePipeline& operator=(const TCapturePipeline&) = delete;

    // True once the stream has failed or ended; the pipeline then has no frame.
    bool Failed() const;
    // Why it stopped; None while it has not.
    TFailure Failure() const;
    // Its format, and GStreamer's words for its failure.
    TAttempt Attempt() const;
    // Whether a frame is ready for the screen: one has come, and the stream has not failed.
    bool HasFrame() const;
    // The frame a snapshot takes, at the camera's resolution, null when the stream failed:
    // while frames are shown, the one on the screen (what the user sees is what the
    // snapshot holds); otherwise the newest one.
    QImage CurrentFrame() const { return Snapshot().Decode(); }
    // The same, not yet decoded: null when the stream failed.
    TSnapshot Snapshot() const;
    // The newest frame converted for the screen; allows the next FrameToShow.
    QImage TakeFrameToShow();

    void SetShowing(bool showing);
    void SetPreviewRate(std::chrono::milliseconds rate);
    // The size the window draws frames at; empty when it draws them at their own size.
    void SetShownSize(QSize size);

private:
    // What a failure takes from the pipeline, released after the lock.
    struct TReleased {
        QImage Converted;
        TSourceFrame Kept;
        TSourceFrame Whole;
    };

    explicit TCapturePipeline(TNotifications notifications);
    TFailure Build(const TCaptureDriver& driver, QSize window, bool fullFrame, QSize below);
    void ConfigureAppSink(GstElement* sink);
    TFailure MarkStarted();
    // Under the lock: the stream has failed. True when this failure is to be told of.
    bool MarkFailed(TFailure failure, const QString& why, TReleased& released);
    // Logs why and calls Stopped, outside the lock.
    void TellFailure(const char* why);
    // A frame let through came to nothing (refused: why its header was not trusted):
    // counted, and logged now and then.
    void FrameFailed(const QString& refused);
    // What came of a frame let through: paces the screen, and tells of a frame to show or a
    // camera lost.
    void Judged(bool decoded, const QString& refused = {});
    // Decodes a JPEG frame let through for the screen at the scale that covers cover.
    void DecodeJpeg(const TSourceFrame& frame, QSize cover);
    QImage WrapFrame(TGstSample sample);
    bool IsDecodedSize(QSize size) const;

    static GstPadProbeReturn OnFrame(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn OnCutCaps(GstPad* pad, GstPadProbeInfo* info, gpointer cut);
    static GstFlowReturn OnNewSample(GstAppSink* sink, gpointer self);
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    const TNotifications FNotifications;
    TGstElement FPipeline;
    bool FJpeg = false;           // JPEG frames, decoded in OnFrame
    TGstPad FFrameInput;          // raw video: where OnFrame hands the frames it lets through
    TGstElement FShownSizeFilter; // a raw full frame only: the size frames are converted at
    TGstPad FConverterInput;      // its caps tell the size frames are decoded at
    QSize FShownLimit;            // the shown part of the format's frames

    // Streaming thread only.
    TSourceFrame FConverting;   // the frame let through as it came, when it may be scaled
    bool FFrameCameOut = false; // the sink had a frame while OnFrame handed one on
    TGstCaps FFrameCaps;
    GstVideoInfo FFrameInfo;
    int FJpegScale = 0; // the denominator JPEG frames were last decoded at, for the log

    mutable QMutex FMutex;
    QImage FConverted; // the newest frame converted for the screen
    // The frame a snapshot converts, when FConverted is not that frame at full size: the
    // newest while nothing is shown, otherwise the frame on the screen if it was scaled.
    TSourceFrame FKept;
    TSourceFrame FWhole; // JPEG: the last frame that decoded whole
    QSize FCover;        // JPEG: the size a shown frame's part covers; empty: full size
    TFramePacing FPacing;
    bool FStarted = false; // Start handed the pipeline over: failures are told of
    bool FFailed = false;
    TFailure FFailure = TFailure::None;
    TAttempt FAttempt;
    int FUnloggedFrameFailures = 0;
    QString FUnloggedRefusal;        // the newest of them
    qint64 FNextFrameFailureLog = 0; // microseconds of the monotonic clock
};
