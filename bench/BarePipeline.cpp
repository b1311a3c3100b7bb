/*
 * Builds a GStreamer pipeline from a source's description, a decode chain and an appsink, and
 * thins the frames in a pad probe ahead of the decoder. Frames that pass reach OnFrame on the
 * streaming thread and are then counted under FMutex, which wakes WaitForFirstFrame. OnFrame has
 * to be set before Start, because frames may arrive as soon as the pipeline plays. Two free
 * functions take a single frame from a source, one converted and one as it was sent.
 */
#include "BarePipeline.h"

#include "CaptureFormat.h"
#include "GStreamer.h"
#include "JpegFrame.h"
#include "Sources.h"
#include "VideoFrameImage.h"

#include <QDeadlineTimer>
#include <utility>

namespace {

// The capture window's preview rate.
constexpr GstClockTime previewPeriod = 66 * GST_MSECOND;

} // namespace

// A source that is not MJPEG falls back to Full whatever was asked, so OnNewSample never gives raw
// pixels to the JPEG decoder.
TBarePipeline::TBarePipeline(const TBenchSource& source, TBareDecode decode)
    : FSource(source), FDecode(FSource.Mjpeg ? decode : TBareDecode::Full) {}

TBarePipeline::~TBarePipeline() {
    // Going to NULL stops the streaming thread, so no callback can use this object while its
    // members are destroyed.
    if (FPipeline)
        gst_element_set_state(FPipeline.get(), GST_STATE_NULL);
}

bool TBarePipeline::Start() {
    InitGStreamer();
    const QString screen = QStringLiteral(" ! video/x-raw,format=%1")
                               .arg(QLatin1String(gst_video_format_to_string(ScreenVideoFormat())));
    // avdec_mjpeg's lowres: 1, 2 or 3 for 1/2, 1/4 or 1/8, the scale TurboJPEG takes.
    const int lowres = [&] {
        const int denominator = JpegScaleDenominator(FSource.Size, BarePreviewSize, FourThirdsPart);
        return denominator == 8 ? 3 : denominator == 4 ? 2 : denominator == 2 ? 1 : 0;
    }();
    QString decode;
    if (!FSource.Mjpeg)
        decode = QStringLiteral(" ! videoconvert name=first") + screen;
    else if (FDecode == TBareDecode::Full)
        decode = QStringLiteral(" ! jpegdec name=first ! videoconvert") + screen;
    else if (FDecode == TBareDecode::Avdec)
        decode = QStringLiteral(" ! avdec_mjpeg name=first lowres=%1 ! videoconvert").arg(lowres) +
                 screen;
    else
        decode = QStringLiteral(" ! identity name=first");
    const QString description =
        FSource.Description() + decode + QStringLiteral(" ! appsink name=sink");
    GError* parseError = nullptr;
    FPipeline = TGstElement(gst_parse_launch(description.toUtf8().constData(), &parseError),
                            TRefMode::NeedsRef);
    // gst_parse_launch can return a pipeline and still set an error, so both are tested.
    const TGError error(parseError);
    if (error || !FPipeline || !FSource.Feed(FPipeline.get()))
        return false;

    const TGstElement first(gst_bin_get_by_name(GST_BIN(FPipeline.get()), "first"),
                            TRefMode::HasRef);
    const TGstPad arriving(gst_element_get_static_pad(first.get(), "sink"), TRefMode::HasRef);
    // The probe sits on the input of the first element after the source, so a dropped frame costs
    // no decoding or conversion.
    gst_pad_add_probe(arriving.get(), GST_PAD_PROBE_TYPE_BUFFER, OnArrived, this, nullptr);

    const TGstElement sink(gst_bin_get_by_name(GST_BIN(FPipeline.get()), "sink"), TRefMode::HasRef);
    // At most one frame waits, a newer one replaces it, and frames pass as they come instead of at
    // their clock time. Without the last sample the sink holds no extra frame in memory.
    g_object_set(sink.get(), "max-buffers", 1, "drop", TRUE, "sync", FALSE, "enable-last-sample",
                 FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, this, nullptr);
    return gst_element_set_state(FPipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool TBarePipeline::WaitForFirstFrame(std::chrono::milliseconds wait) {
    QMutexLocker lock(&FMutex);
    const QDeadlineTimer deadline(wait);
    // The loop covers wake-ups without a frame, and the single deadline keeps the total wait
    // within the limit.
    while (FFrames == 0)
        if (!FFirstFrame.wait(&FMutex, deadline))
            break;
    return FFrames > 0;
}

long TBarePipeline::Frames() const {
    QMutexLocker lock(&FMutex);
    return FFrames;
}

GstPadProbeReturn TBarePipeline::OnArrived(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* self = static_cast<TBarePipeline*>(data);
    const GstClockTime time = GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info));
    // A frame without a time passes and leaves the schedule as it was.
    if (!GST_CLOCK_TIME_IS_VALID(time))
        return GST_PAD_PROBE_OK;
    // At 30 frames/s the frame at 0 ms passes and sets the next due time to 66. The one at 33 is
    // dropped, the one at 67 passes and moves the due time to 132, not 133, so lateness does not
    // add up. After a gap, a frame at 300 sets it to 366.
    const bool timed = GST_CLOCK_TIME_IS_VALID(self->FNextDue);
    if (timed && time < self->FNextDue)
        return GST_PAD_PROBE_DROP;
    // The next frame is due a period after this one was due; after a gap, a period after
    // this one.
    self->FNextDue = timed && time < self->FNextDue + previewPeriod ? self->FNextDue + previewPeriod
                                                                    : time + previewPeriod;
    return GST_PAD_PROBE_OK;
}

GstFlowReturn TBarePipeline::OnNewSample(GstAppSink* sink, gpointer data) {
    auto* self = static_cast<TBarePipeline*>(data);
    TGstSample sample(gst_app_sink_pull_sample(sink), TRefMode::HasRef);
    if (!sample)
        return GST_FLOW_OK;
    if (self->FDecode == TBareDecode::Turbo) {
        // Decoded even when OnFrame is empty, as the other modes decode inside the pipeline either
        // way.
        const QImage frame =
            DecodeJpegFrame(gst_sample_get_buffer(sample.get()), BarePreviewSize, FourThirdsPart)
                .Image;
        if (self->OnFrame)
            self->OnFrame(frame);
    } else if (self->OnFrame) {
        GstVideoInfo info;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get())))
            self->OnFrame(WrapVideoFrame(std::move(sample), info));
    }
    // Counted only after OnFrame has returned, so whoever sees the first frame counted also sees
    // the callback's work done. GrabFrame relies on this.
    QMutexLocker lock(&self->FMutex);
    if (++self->FFrames == 1)
        self->FFirstFrame.wakeAll();
    return GST_FLOW_OK;
}

QImage GrabFrame(const TBenchSource& source) {
    // Declared before the pipeline, so they outlive it: its destructor stops the streaming thread
    // while the callback's mutex and image still exist.
    QMutex mutex;
    QImage frame;
    TBarePipeline pipeline(source);
    pipeline.OnFrame = [&](const QImage& image) {
        QMutexLocker lock(&mutex);
        if (frame.isNull())
            frame = image.copy();
    };
    if (!pipeline.Start() || !pipeline.WaitForFirstFrame(std::chrono::seconds(10)))
        return {};
    QMutexLocker lock(&mutex);
    return frame;
}

TGstBuffer GrabSourceFrame(const TBenchSource& source) {
    InitGStreamer();
    GError* parseError = nullptr;
    const TGstElement pipeline(
        gst_parse_launch(
            (source.Description() + QStringLiteral(" ! appsink name=sink")).toUtf8().constData(),
            &parseError),
        TRefMode::NeedsRef);
    const TGError error(parseError);
    if (error || !pipeline || !source.Feed(pipeline.get()))
        return {};
    const TGstElement sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink"), TRefMode::HasRef);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const TGstSample sample(gst_app_sink_try_pull_sample(GST_APP_SINK(sink.get()), 10 * GST_SECOND),
                            TRefMode::HasRef);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    // The buffer takes a reference of its own, because the sample gives up its reference on
    // return.
    return sample ? TGstBuffer(gst_sample_get_buffer(sample.get()), TRefMode::NeedsRef)
                  : TGstBuffer();
}
