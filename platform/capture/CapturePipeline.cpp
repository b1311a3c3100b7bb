#include "CapturePipeline.h"

#include "CapsText.h"
#include "CaptureDrivers.h"
#include "CaptureFormat.h"
#include "CaptureLog.h"
#include "GStreamer.h"
#include "GstHandles.h"
#include "VideoFrameImage.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

TGstElement MakeElement(const char* factory) {
    TGstElement element(gst_element_factory_make(factory, nullptr), TRefMode::NeedsRef);
    if (!element)
        qCWarning(lcCamera) << "GStreamer has no element" << factory;
    return element;
}

QSize CapsSize(const GstCaps* caps) {
    int width = 0;
    int height = 0;
    const GstStructure* structure =
        caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    if (!structure || !gst_structure_get_int(structure, "width", &width) ||
        !gst_structure_get_int(structure, "height", &height))
        return {};
    return {width, height};
}

// An error or warning of the pipeline in GStreamer's own words, with its debug details.
void LogProblem(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    const bool isError = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
    if (isError)
        gst_message_parse_error(message, &error, &debug);
    else
        gst_message_parse_warning(message, &error, &debug);
    const TGError heldError(error);
    const TGString heldDebug(debug);
    const QString text = QStringLiteral("%1 from %2: %3 (%4)")
                             .arg(isError ? QStringLiteral("error") : QStringLiteral("warning"),
                                  QString::fromUtf8(GST_MESSAGE_SRC_NAME(message)),
                                  QString::fromUtf8(error ? error->message : ""),
                                  QString::fromUtf8(debug ? debug : ""));
    qCWarning(lcCamera).noquote() << text;
}

} // namespace

TCapturePipeline::TCapturePipeline(TNotifications notifications)
    : FNotifications(std::move(notifications)) {
    gst_video_info_init(&FFrameInfo);
}

TCapturePipeline::~TCapturePipeline() {
    if (!FPipeline)
        return;
    // Joins the streaming threads and releases the device; the frames held go after.
    gst_element_set_state(FPipeline.get(), GST_STATE_NULL);
    const TGstBus bus(gst_element_get_bus(FPipeline.get()), TRefMode::HasRef);
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    qCInfo(lcCamera) << "disconnected: the device is released";
}

TCapturePipeline::TStart TCapturePipeline::Start(const TCaptureDriver& driver, QSize window,
                                                 TNotifications notifications) {
    InitGStreamer();
    std::unique_ptr<TCapturePipeline> pipeline(new TCapturePipeline(std::move(notifications)));
    const TFailure failure = pipeline->Build(driver, window);
    if (failure != TFailure::None)
        return {nullptr, failure};
    return {std::move(pipeline), TFailure::None};
}

TCapturePipeline::TFailure TCapturePipeline::Build(const TCaptureDriver& driver, QSize window) {
    const TGstElement source(driver.CreateSource ? driver.CreateSource() : nullptr,
                             TRefMode::NeedsRef);
    if (!source) {
        qCWarning(lcCamera) << "no source element for" << driver.Name;
        return TFailure::NoSource;
    }
    FPipeline = TGstElement(gst_pipeline_new("capture"), TRefMode::NeedsRef);
    gst_bin_add(GST_BIN(FPipeline.get()), source.get());
    const TGstBus bus(gst_element_get_bus(FPipeline.get()), TRefMode::HasRef);
    gst_bus_set_sync_handler(bus.get(), OnBusMessage, this, nullptr);

    // The device is open from READY on, so that it tells the formats it really offers.
    if (gst_element_set_state(FPipeline.get(), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE)
        return TFailure::Device;
    const TGstPad sourcePad(gst_element_get_static_pad(source.get(), "src"), TRefMode::HasRef);
    if (!sourcePad)
        return TFailure::NoSource;
    TGstCaps offered(gst_pad_query_caps(sourcePad.get(), nullptr), TRefMode::HasRef);
    if (offered && gst_caps_is_any(offered.get()) && !driver.OfferedCaps.isEmpty())
        offered = TGstCaps(gst_caps_from_string(driver.OfferedCaps.constData()), TRefMode::HasRef);
    const TCaptureFormat format = ChooseCaptureFormat(offered.get(), window);
    if (!format.IsValid()) {
        qCWarning(lcCamera).noquote() << "no format to show among" << CapsText(offered.get());
        return TFailure::NoFormat;
    }

    const bool jpeg = format.MediaType == "image/jpeg";
    const TGstElement filter = MakeElement("capsfilter");
    const TGstElement decoder = jpeg ? MakeElement("jpegdec") : TGstElement();
    // Decoded JPEG frames are planar YUV at the camera's size: scaling them down before
    // they become 32-bit RGB costs less than converting the whole frame.
    const TGstElement converter = MakeElement(jpeg ? "videoconvertscale" : "videoconvert");
    const TGstElement shownSizeFilter = jpeg ? MakeElement("capsfilter") : TGstElement();
    const TGstElement sink = MakeElement("appsink");
    if (!filter || !converter || !sink || (jpeg && (!decoder || !shownSizeFilter)))
        return TFailure::MissingElement;

    const TGstCaps wanted(gst_caps_new_simple(format.MediaType.constData(), "width", G_TYPE_INT,
                                              format.Size.width(), "height", G_TYPE_INT,
                                              format.Size.height(), nullptr),
                          TRefMode::HasRef);
    g_object_set(filter.get(), "caps", wanted.get(), nullptr);
    qCInfo(lcCamera).noquote() << "format:" << CapsText(wanted.get());

    const TGstCaps sinkCaps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING,
                                                gst_video_format_to_string(ScreenVideoFormat()),
                                                nullptr),
                            TRefMode::HasRef);
    // A preview shows each frame as it arrives: the camera sets the pace, and waiting for
    // the clock would only hold every frame back by the pipeline's latency. The frame on
    // screen is held here already; the sink keeps no copy of its own.
    g_object_set(sink.get(), "caps", sinkCaps.get(), "max-buffers", 1, "drop", TRUE, "sync", FALSE,
                 "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, this, nullptr);

    std::vector<GstElement*> chain{source.get(), filter.get()};
    for (const TGstElement* element : {&decoder, &converter, &shownSizeFilter, &sink})
        if (*element)
            chain.push_back(element->get());
    for (size_t i = 1; i < chain.size(); ++i) {
        gst_bin_add(GST_BIN(FPipeline.get()), chain[i]);
        if (!gst_element_link(chain[i - 1], chain[i]))
            return TFailure::NoFormat;
    }
    // Frames are looked at before the decoder, so that those not shown are never decoded.
    const TGstPad frames(gst_element_get_static_pad(filter.get(), "src"), TRefMode::HasRef);
    gst_pad_add_probe(frames.get(), GST_PAD_PROBE_TYPE_BUFFER, OnFrame, this, nullptr);
    FConverterInput =
        TGstPad(gst_element_get_static_pad(converter.get(), "sink"), TRefMode::HasRef);
    FShownSizeFilter = shownSizeFilter;
    FFormatSize = format.Size;
    if (gst_element_set_state(FPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return TFailure::Device;
    return TFailure::None;
}

bool TCapturePipeline::Failed() const {
    QMutexLocker lock(&FMutex);
    return FFailed;
}

TCapturePipeline::TFailure TCapturePipeline::Failure() const {
    QMutexLocker lock(&FMutex);
    return FFailure;
}

bool TCapturePipeline::HasFrame() const {
    QMutexLocker lock(&FMutex);
    return !FConverted.isNull();
}

QImage TCapturePipeline::CurrentFrame() const {
    QMutexLocker lock(&FMutex);
    if (FFailed)
        return {};
    if (!FKept.Buffer)
        return FConverted;
    const TSourceFrame frame = FKept;
    lock.unlock();
    return ConvertVideoFrame(frame.Buffer.get(), frame.Caps.get());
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

void TCapturePipeline::SetShownSize(QSize size) {
    if (!FShownSizeFilter)
        return;
    const QSize target = size.isEmpty() ? FFormatSize : size.boundedTo(FFormatSize);
    const TGstCaps caps(target == FFormatSize
                            ? gst_caps_new_any()
                            : gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT,
                                                  target.width(), "height", G_TYPE_INT,
                                                  target.height(), nullptr),
                        TRefMode::HasRef);
    g_object_set(FShownSizeFilter.get(), "caps", caps.get(), nullptr);
}

QImage TCapturePipeline::WrapFrame(TGstSample sample) {
    GstCaps* caps = gst_sample_get_caps(sample.get());
    if (caps != FFrameCaps.get()) {
        if (!caps || !gst_video_info_from_caps(&FFrameInfo, caps))
            return {};
        FFrameCaps = TGstCaps(caps, TRefMode::NeedsRef); // keeps the address unique
    }
    return WrapVideoFrame(std::move(sample), FFrameInfo);
}

// Whether a converted frame has the size its frame was decoded at.
bool TCapturePipeline::IsDecodedSize(QSize size) const {
    if (!FShownSizeFilter)
        return true;
    const TGstCaps decoded(gst_pad_get_current_caps(FConverterInput.get()), TRefMode::HasRef);
    return CapsSize(decoded.get()) == size;
}

// Frames are due on the screen one preview period apart, counted from when the last one
// shown was due rather than from when it came: a source at twice the preview rate then
// shows every other frame, also when a frame comes a little early. A stream that fell more
// than a period behind starts counting afresh.
bool TCapturePipeline::ShowIsDue(qint64 now) const {
    return FNextShowDue == 0 || now >= FNextShowDue - FPreviewRate / 4;
}

void TCapturePipeline::ScheduleNextShow(qint64 now) {
    const bool behind = FNextShowDue == 0 || now - FNextShowDue >= FPreviewRate;
    FNextShowDue = (behind ? now : FNextShowDue) + FPreviewRate;
}

// Every frame the source sends comes here first, on the streaming thread, before it is
// decoded: it goes on only when the screen is to show it. While nothing is shown it is
// kept as the newest, for a snapshot.
GstPadProbeReturn TCapturePipeline::OnFrame(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* self = static_cast<TCapturePipeline*>(data);
    TSourceFrame frame{TGstBuffer(GST_PAD_PROBE_INFO_BUFFER(info), TRefMode::NeedsRef),
                       TGstCaps(gst_pad_get_current_caps(pad), TRefMode::HasRef)};
    if (!frame.Caps)
        return GST_PAD_PROBE_DROP;
    TSourceFrame older; // back to its pool (a camera's: to the device) outside the lock
    QMutexLocker lock(&self->FMutex);
    if (self->FFailed)
        return GST_PAD_PROBE_DROP;
    const qint64 now = g_get_monotonic_time();
    const bool show = self->FShowing && !self->FShowPending && self->ShowIsDue(now);
    if (show) {
        self->FShowPending = true;
        self->ScheduleNextShow(now);
    }
    // Until one frame is converted, each is, whether shown or not: the pipeline counts as
    // running once it has a frame ready for the screen.
    const bool convert = show || self->FConverted.isNull();
    self->FConvertingToShow = show;
    if (!self->FShowing)
        older = std::exchange(self->FKept, frame);
    else if (convert && self->FShownSizeFilter)
        older = std::exchange(self->FConverting, frame);
    return convert ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

// The converted frame of the one OnFrame let pass, on the same thread.
GstFlowReturn TCapturePipeline::OnNewSample(GstAppSink* sink, gpointer data) {
    auto* self = static_cast<TCapturePipeline*>(data);
    TGstSample sample(gst_app_sink_pull_sample(sink), TRefMode::HasRef);
    if (!sample)
        return GST_FLOW_OK;
    QImage frame = self->WrapFrame(std::move(sample));
    TSourceFrame source = std::exchange(self->FConverting, {});
    const bool fullSize = self->IsDecodedSize(frame.size());
    {
        QMutexLocker lock(&self->FMutex);
        if (frame.isNull())
            self->FShowPending = false; // nothing to show: the next frame may try
        if (self->FFailed || frame.isNull())
            return GST_FLOW_OK;
        // The older frame and source are released after the lock.
        self->FConverted.swap(frame);
        if (self->FShowing) {
            if (fullSize)
                source = {};
            std::swap(self->FKept, source);
        }
    }
    if (self->FConvertingToShow && self->FNotifications.FrameToShow)
        self->FNotifications.FrameToShow();
    return GST_FLOW_OK;
}

GstBusSyncReply TCapturePipeline::OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<TCapturePipeline*>(data);
    // Nothing reads this bus: dropping every message keeps it from filling up.
    const TGstMessage held(message, TRefMode::HasRef);
    const auto type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING)
        LogProblem(message);
    if (type == GST_MESSAGE_EOS)
        qCInfo(lcCamera) << "end of stream";
    if (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_EOS)
        return GST_BUS_DROP;
    bool report = false;
    QImage released;
    TSourceFrame kept;
    {
        QMutexLocker lock(&self->FMutex);
        report = !self->FFailed;
        self->FFailed = true;
        self->FFailure = TFailure::Device;
        released.swap(self->FConverted);
        std::swap(kept, self->FKept);
    }
    if (report) {
        qCWarning(lcCamera) << "the camera stopped";
        if (self->FNotifications.Stopped)
            self->FNotifications.Stopped();
    }
    return GST_BUS_DROP;
}
