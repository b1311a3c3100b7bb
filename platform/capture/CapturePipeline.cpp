#include "CapturePipeline.h"

#include "CaptureDrivers.h"
#include "CaptureFormat.h"
#include "CaptureLog.h"
#include "GStreamer.h"
#include "GstHandles.h"
#include "VideoFrameImage.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <utility>

namespace {

GstElement* MakeElement(const char* factory) {
    return gst_element_factory_make(factory, nullptr);
}

// Why the stream ended, in GStreamer's own words.
void LogEnd(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) {
        qCDebug(lcCamera) << "the camera's stream ended";
        return;
    }
    GError* error = nullptr;
    gchar* details = nullptr;
    gst_message_parse_error(message, &error, &details);
    const TGError ownedError(error);
    const TGString ownedDetails(details);
    qCDebug(lcCamera).noquote() << "camera error:" << (error ? error->message : "")
                                << (details ? details : "");
}

} // namespace

TCapturePipeline::TCapturePipeline(TNotifications notifications)
    : FNotifications(std::move(notifications)) {
    gst_video_info_init(&FFrameInfo);
}

TCapturePipeline::~TCapturePipeline() {
    if (FPipeline) {
        // Joins the streaming threads and releases the device.
        gst_element_set_state(FPipeline, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(FPipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
    }
    FConverted = QImage();
    gst_buffer_replace(&FNewest, nullptr);
    gst_caps_replace(&FNewestCaps, nullptr);
    if (FPipeline)
        gst_object_unref(FPipeline);
    gst_caps_replace(&FFrameCaps, nullptr);
}

std::unique_ptr<TCapturePipeline> TCapturePipeline::Open(const TCaptureDriver& driver, QSize window,
                                                         TNotifications notifications,
                                                         std::chrono::milliseconds firstFrameWait,
                                                         const std::atomic_bool& cancelled) {
    InitGStreamer();
    std::unique_ptr<TCapturePipeline> pipeline(new TCapturePipeline(std::move(notifications)));
    if (!pipeline->Build(driver, window) || !pipeline->WaitForFirstFrame(firstFrameWait, cancelled))
        return nullptr;
    return pipeline;
}

bool TCapturePipeline::Build(const TCaptureDriver& driver, QSize window) {
    GstElement* source = driver.CreateSource ? driver.CreateSource() : nullptr;
    if (!source)
        return false;
    FPipeline = gst_pipeline_new("capture");
    gst_bin_add(GST_BIN(FPipeline), source);
    GstBus* bus = gst_element_get_bus(FPipeline);
    gst_bus_set_sync_handler(bus, OnBusMessage, this, nullptr);
    gst_object_unref(bus);

    // The device is open from READY on, so that it tells the formats it really offers.
    if (gst_element_set_state(FPipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE)
        return false;
    GstPad* sourcePad = gst_element_get_static_pad(source, "src");
    if (!sourcePad)
        return false;
    GstCaps* offered = gst_pad_query_caps(sourcePad, nullptr);
    gst_object_unref(sourcePad);
    if (gst_caps_is_any(offered) && !driver.OfferedCaps.isEmpty()) {
        gst_caps_unref(offered);
        offered = gst_caps_from_string(driver.OfferedCaps.constData());
    }
    const TCaptureFormat format = ChooseCaptureFormat(offered, window);
    if (offered)
        gst_caps_unref(offered);
    qCDebug(lcCamera).noquote() << "format asked of" << driver.Name << ":" << Describe(format);
    if (!format.IsValid())
        return false;

    const bool needsDecoder = format.MediaType == "image/jpeg";
    GstElement* filter = MakeElement("capsfilter");
    GstElement* decoder = needsDecoder ? MakeElement("jpegdec") : nullptr;
    GstElement* convert = MakeElement("videoconvert");
    GstElement* sink = MakeElement("appsink");
    if (!filter || !convert || !sink || (needsDecoder && !decoder)) {
        for (GstElement* element : {filter, decoder, convert, sink})
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        return false;
    }

    GstCaps* wanted =
        gst_caps_new_simple(format.MediaType.constData(), "width", G_TYPE_INT, format.Size.width(),
                            "height", G_TYPE_INT, format.Size.height(), nullptr);
    g_object_set(filter, "caps", wanted, nullptr);
    gst_caps_unref(wanted);

    GstCaps* sinkCaps =
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING,
                            gst_video_format_to_string(ScreenVideoFormat()), nullptr);
    // A preview shows each frame as it arrives: the camera sets the pace, and waiting for
    // the clock would only hold every frame back by the pipeline's latency. The frame on
    // screen is held here already; the sink keeps no copy of its own.
    g_object_set(sink, "caps", sinkCaps, "max-buffers", 1, "drop", TRUE, "sync", FALSE,
                 "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(sinkCaps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);

    gst_bin_add_many(GST_BIN(FPipeline), filter, convert, sink, nullptr);
    if (decoder)
        gst_bin_add(GST_BIN(FPipeline), decoder);
    const bool linked = gst_element_link(source, filter) &&
                        (decoder ? gst_element_link_many(filter, decoder, convert, nullptr)
                                 : gst_element_link(filter, convert)) &&
                        gst_element_link(convert, sink);
    GstPad* convertPad = gst_element_get_static_pad(convert, "sink");
    gst_pad_add_probe(convertPad, GST_PAD_PROBE_TYPE_BUFFER, OnFrame, this, nullptr);
    gst_object_unref(convertPad);
    return linked &&
           gst_element_set_state(FPipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool TCapturePipeline::WaitForFirstFrame(std::chrono::milliseconds wait,
                                         const std::atomic_bool& cancelled) {
    // Looks at cancelled this often while it waits.
    constexpr std::chrono::milliseconds cancelCheck(50);
    QMutexLocker lock(&FMutex);
    const QDeadlineTimer deadline(wait);
    while (FConverted.isNull() && !FFailed && !cancelled && !deadline.hasExpired())
        FFirstFrameOrFailure.wait(&FMutex, QDeadlineTimer(std::min<std::chrono::nanoseconds>(
                                               cancelCheck, deadline.remainingTimeAsDuration())));
    if (cancelled)
        return false;
    FRunning = !FConverted.isNull() && !FFailed;
    return FRunning;
}

bool TCapturePipeline::Failed() const {
    QMutexLocker lock(&FMutex);
    return FFailed;
}

QImage TCapturePipeline::CurrentFrame() const {
    QMutexLocker lock(&FMutex);
    if (FFailed || !FNewest)
        return {};
    if (FConvertedIsNewest || FShowing)
        return FConverted;
    GstBuffer* frame = gst_buffer_ref(FNewest);
    GstCaps* caps = gst_caps_ref(FNewestCaps);
    lock.unlock();
    const QImage converted = ConvertVideoFrame(frame, caps);
    gst_buffer_unref(frame);
    gst_caps_unref(caps);
    return converted;
}

QImage TCapturePipeline::TakeFrameToShow() {
    QMutexLocker lock(&FMutex);
    FShowPending = false;
    return FFailed ? QImage() : FConverted;
}

void TCapturePipeline::SetShowing(bool showing) {
    QMutexLocker lock(&FMutex);
    FShowing = showing;
}

void TCapturePipeline::SetPreviewRate(std::chrono::milliseconds rate) {
    QMutexLocker lock(&FMutex);
    FPreviewRate = std::chrono::microseconds(rate).count();
}

QImage TCapturePipeline::WrapFrame(GstSample* sample) {
    GstCaps* caps = gst_sample_get_caps(sample);
    if (caps != FFrameCaps) {
        if (!caps || !gst_video_info_from_caps(&FFrameInfo, caps)) {
            gst_sample_unref(sample);
            return {};
        }
        gst_caps_replace(&FFrameCaps, caps); // the reference keeps the address unique
    }
    return WrapVideoFrame(sample, FFrameInfo);
}

// Every frame the source sends comes here first, on the streaming thread: it becomes the
// newest frame, and goes on to be converted only when the screen is to show it.
GstPadProbeReturn TCapturePipeline::OnFrame(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* self = static_cast<TCapturePipeline*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return GST_PAD_PROBE_DROP;
    QMutexLocker lock(&self->FMutex);
    if (self->FFailed) {
        lock.unlock();
        gst_caps_unref(caps);
        return GST_PAD_PROBE_DROP;
    }
    GstBuffer* older =
        std::exchange(self->FNewest, gst_buffer_ref(GST_PAD_PROBE_INFO_BUFFER(info)));
    gst_caps_replace(&self->FNewestCaps, caps);
    self->FConvertedIsNewest = false;
    const qint64 now = g_get_monotonic_time();
    const bool show =
        self->FShowing && !self->FShowPending &&
        (self->FLastShowPosted == 0 || now - self->FLastShowPosted >= self->FPreviewRate);
    if (show) {
        self->FShowPending = true;
        self->FLastShowPosted = now;
    }
    // Until one frame is converted, each is, whether shown or not: the pipeline counts as
    // running once it has a frame ready for the screen.
    const bool convert = show || self->FConverted.isNull();
    self->FConvertingToShow = show;
    lock.unlock();
    if (older) // back to its pool (a camera's: to the device) outside the lock
        gst_buffer_unref(older);
    gst_caps_unref(caps);
    return convert ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

// The converted frame of the one OnFrame let pass, on the same thread.
GstFlowReturn TCapturePipeline::OnNewSample(GstAppSink* sink, gpointer data) {
    auto* self = static_cast<TCapturePipeline*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    QImage frame = self->WrapFrame(sample);
    {
        QMutexLocker lock(&self->FMutex);
        if (frame.isNull())
            self->FShowPending = false; // nothing to show: the next frame may try
        if (self->FFailed || frame.isNull())
            return GST_FLOW_OK;
        if (self->FConverted.isNull())
            self->FFirstFrameOrFailure.wakeAll();
        self->FConverted.swap(frame); // the older frame is released after the lock
        self->FConvertedIsNewest = true;
    }
    if (self->FConvertingToShow && self->FNotifications.FrameToShow)
        self->FNotifications.FrameToShow();
    return GST_FLOW_OK;
}

GstBusSyncReply TCapturePipeline::OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<TCapturePipeline*>(data);
    const auto type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_EOS) {
        LogEnd(message);
        bool report = false;
        QImage released;
        GstBuffer* newest = nullptr;
        {
            QMutexLocker lock(&self->FMutex);
            report = self->FRunning && !self->FFailed;
            self->FFailed = true;
            released.swap(self->FConverted);
            std::swap(newest, self->FNewest);
            self->FFirstFrameOrFailure.wakeAll();
        }
        if (newest)
            gst_buffer_unref(newest);
        if (report && self->FNotifications.Stopped)
            self->FNotifications.Stopped();
    }
    // Nothing reads this bus: dropping every message keeps it from filling up.
    gst_message_unref(message);
    return GST_BUS_DROP;
}
