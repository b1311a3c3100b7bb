#include "BarePipeline.h"

#include "GStreamer.h"
#include "Sources.h"
#include "VideoFrameImage.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QDeadlineTimer>

TBarePipeline::TBarePipeline(const TBenchSource& source)
    : FDescription((source.Description() +
                    (source.Mjpeg ? QStringLiteral(" ! jpegdec") : QString()) +
                    QStringLiteral(" ! videoconvert ! video/x-raw,format=%1 ! "
                                   "fakesink name=sink signal-handoffs=true")
                        .arg(QLatin1String(gst_video_format_to_string(ScreenVideoFormat()))))
                       .toUtf8()) {}

TBarePipeline::~TBarePipeline() {
    if (!FPipeline)
        return;
    gst_element_set_state(FPipeline, GST_STATE_NULL);
    gst_object_unref(FPipeline);
}

bool TBarePipeline::Start() {
    InitGStreamer();
    GError* error = nullptr;
    FPipeline = gst_parse_launch(FDescription.constData(), &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(FPipeline), "sink");
    g_signal_connect(sink, "handoff", G_CALLBACK(OnHandoff), this);
    gst_object_unref(sink);
    return gst_element_set_state(FPipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool TBarePipeline::WaitForFirstFrame(std::chrono::milliseconds wait) {
    QMutexLocker lock(&FMutex);
    const QDeadlineTimer deadline(wait);
    while (FFrames == 0)
        if (!FFirstFrame.wait(&FMutex, deadline))
            break;
    return FFrames > 0;
}

long TBarePipeline::Frames() const {
    QMutexLocker lock(&FMutex);
    return FFrames;
}

void TBarePipeline::OnHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, void* data) {
    auto* self = static_cast<TBarePipeline*>(data);
    {
        QMutexLocker lock(&self->FMutex);
        if (self->FFrames > 0) {
            ++self->FFrames;
            return;
        }
    }
    // One streaming thread feeds the sink: the first frame is handed over before anyone
    // waiting for it wakes.
    if (self->OnFirstFrame) {
        GstCaps* caps = gst_pad_get_current_caps(pad);
        self->OnFirstFrame(ConvertVideoFrame(buffer, caps));
        if (caps)
            gst_caps_unref(caps);
    }
    QMutexLocker lock(&self->FMutex);
    ++self->FFrames;
    self->FFirstFrame.wakeAll();
}

QImage GrabFrame(const TBenchSource& source) {
    QImage frame;
    TBarePipeline pipeline(source);
    pipeline.OnFirstFrame = [&frame](const QImage& image) { frame = image; };
    if (!pipeline.Start() || !pipeline.WaitForFirstFrame(std::chrono::seconds(10)))
        return {};
    return frame;
}
