#include "CapturePipeline.h"

#include "CapsText.h"
#include "CaptureDrivers.h"
#include "CaptureFormat.h"
#include "CaptureLog.h"
#include "GStreamer.h"
#include "GstHandles.h"
#include "JpegFrame.h"
#include "VideoFrameImage.h"

#include <utility>
#include <vector>

namespace {

constexpr qint64 frameFailureLogPeriod = 10'000'000; // microseconds

// The Debian package that brings each element the pipeline makes.
const char* PackageOf(const char* factory) {
    static const std::pair<const char*, const char*> packages[] = {
        {"fakesink", "libgstreamer1.0-0"},
        {"videocrop", "gstreamer1.0-plugins-good"},
        {"videoconvert", "gstreamer1.0-plugins-base"},
        {"videoconvertscale", "gstreamer1.0-plugins-base"},
        {"appsink", "gstreamer1.0-plugins-base"},
        {"capsfilter", "libgstreamer1.0-0"},
    };
    for (const auto& [element, package] : packages)
        if (g_str_equal(element, factory))
            return package;
    return "?";
}

TGstElement MakeElement(const char* factory) {
    TGstElement element(gst_element_factory_make(factory, nullptr), TRefMode::NeedsRef);
    if (!element)
        qCWarning(lcCamera).noquote()
            << QStringLiteral("GStreamer has no element %1: the Debian package %2 brings it")
                   .arg(QLatin1String(factory), QLatin1String(PackageOf(factory)));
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
QString ProblemOf(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    const bool isError = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
    if (isError)
        gst_message_parse_error(message, &error, &debug);
    else
        gst_message_parse_warning(message, &error, &debug);
    const TGError heldError(error);
    const TGString heldDebug(debug);
    return QStringLiteral("%1 from %2: %3 (%4)")
        .arg(isError ? QStringLiteral("error") : QStringLiteral("warning"),
             QString::fromUtf8(GST_MESSAGE_SRC_NAME(message)),
             QString::fromUtf8(error ? error->message : ""), QString::fromUtf8(debug ? debug : ""));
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
                                                 TNotifications notifications, bool fullFrame,
                                                 QSize below) {
    InitGStreamer();
    std::unique_ptr<TCapturePipeline> pipeline(new TCapturePipeline(std::move(notifications)));
    TFailure failure = pipeline->Build(driver, window, fullFrame, below);
    if (failure == TFailure::None)
        failure = pipeline->MarkStarted();
    TAttempt attempt = pipeline->Attempt();
    if (failure != TFailure::None)
        return {nullptr, failure, std::move(attempt)};
    return {std::move(pipeline), TFailure::None, std::move(attempt)};
}

TCapturePipeline::TFailure TCapturePipeline::Build(const TCaptureDriver& driver, QSize window,
                                                   bool fullFrame, QSize below) {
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
    const TCaptureFormat ordinary = ChooseCaptureFormat(offered.get(), window);
    const TCaptureFormat format =
        fullFrame ? ChooseFullFrameFormat(offered.get(), window, below) : ordinary;
    if (!format.IsValid()) {
        qCWarning(lcCamera).noquote() << "no format to show among" << CapsText(offered.get());
        return TFailure::NoFormat;
    }
    {
        QMutexLocker lock(&FMutex);
        FAttempt.Format = format;
        FAttempt.AboveOrdinary = format != ordinary;
    }

    const bool jpeg = format.MediaType == "image/jpeg";
    // A raw full frame is far larger than the window: scaled before it becomes 32-bit RGB,
    // in the same pass, it costs less than converting it whole.
    const bool scaledRaw = !jpeg && fullFrame;
    const QRect shownPart = FourThirdsPart(format.Size);
    const bool cutToFourThirds = shownPart.size() != format.Size;
    const TGstElement filter = MakeElement("capsfilter");
    // The part shown is cut out before the frame is converted, so that only the part is
    // converted, and scaled without being squeezed. The converters take no crop meta, so
    // videocrop copies the part out of the frame: a plain copy of fewer pixels than
    // converting the whole frame would read. A JPEG frame's part is cut as it is decoded.
    const TGstElement cut = cutToFourThirds && !jpeg ? MakeElement("videocrop") : TGstElement();
    const TGstElement converter = jpeg        ? TGstElement()
                                  : scaledRaw ? MakeElement("videoconvertscale")
                                              : MakeElement("videoconvert");
    const TGstElement shownSizeFilter = scaledRaw ? MakeElement("capsfilter") : TGstElement();
    // JPEG frames end in OnFrame; the sink only closes the chain.
    const TGstElement sink = MakeElement(jpeg ? "fakesink" : "appsink");
    if (!filter || !sink || (!jpeg && !converter) || (scaledRaw && !shownSizeFilter) ||
        (cutToFourThirds && !jpeg && !cut))
        return TFailure::MissingElement;

    const TGstCaps wanted(gst_caps_new_simple(format.MediaType.constData(), "width", G_TYPE_INT,
                                              format.Size.width(), "height", G_TYPE_INT,
                                              format.Size.height(), nullptr),
                          TRefMode::HasRef);
    g_object_set(filter.get(), "caps", wanted.get(), nullptr);
    qCInfo(lcCamera).noquote() << "format:" << CapsText(wanted.get())
                               << (fullFrame ? "(the camera's full frame)" : "(ordinary)");
    if (cutToFourThirds)
        qCInfo(lcCamera) << "shown: the 4:3 part" << shownPart;

    if (jpeg) {
        // Nothing reaches it, so it must not wait for a first frame on starting.
        g_object_set(sink.get(), "sync", FALSE, "async", FALSE, "enable-last-sample", FALSE,
                     nullptr);
    } else {
        ConfigureAppSink(sink.get());
    }
    FJpeg = jpeg;

    std::vector<GstElement*> chain{source.get(), filter.get()};
    for (const TGstElement* element : {&cut, &converter, &shownSizeFilter, &sink})
        if (*element)
            chain.push_back(element->get());
    for (size_t i = 1; i < chain.size(); ++i) {
        gst_bin_add(GST_BIN(FPipeline.get()), chain[i]);
        if (!gst_element_link(chain[i - 1], chain[i]))
            return TFailure::NoFormat;
    }
    if (cut) {
        // The part is cut from the frames' own size, which a camera may change.
        const TGstPad cutInput(gst_element_get_static_pad(cut.get(), "sink"), TRefMode::HasRef);
        gst_pad_add_probe(cutInput.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnCutCaps, cut.get(),
                          nullptr);
    }
    // Frames are looked at before the decoder, so that those not shown are never decoded.
    const TGstPad frames(gst_element_get_static_pad(filter.get(), "src"), TRefMode::HasRef);
    gst_pad_add_probe(frames.get(), GST_PAD_PROBE_TYPE_BUFFER, OnFrame, this, nullptr);
    FFrameInput = TGstPad(gst_element_get_static_pad(chain[2], "sink"), TRefMode::HasRef);
    if (converter)
        FConverterInput =
            TGstPad(gst_element_get_static_pad(converter.get(), "sink"), TRefMode::HasRef);
    FShownSizeFilter = shownSizeFilter;
    FShownLimit = shownPart.size();
    if (gst_element_set_state(FPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return TFailure::Device;
    return TFailure::None;
}

void TCapturePipeline::ConfigureAppSink(GstElement* sink) {
    const TGstCaps sinkCaps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING,
                                                gst_video_format_to_string(ScreenVideoFormat()),
                                                nullptr),
                            TRefMode::HasRef);
    // A preview shows each frame as it arrives: the camera sets the pace, and waiting for
    // the clock would only hold every frame back by the pipeline's latency. The frame on
    // screen is held here already; the sink keeps no copy of its own.
    g_object_set(sink, "caps", sinkCaps.get(), "max-buffers", 1, "drop", TRUE, "sync", FALSE,
                 "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
}

// The pipeline is handed over unless it failed meanwhile; from here on failures are told.
TCapturePipeline::TFailure TCapturePipeline::MarkStarted() {
    QMutexLocker lock(&FMutex);
    FStarted = !FFailed;
    return FFailure;
}

bool TCapturePipeline::MarkFailed(TFailure failure, const QString& why, TReleased& released) {
    if (FFailed)
        return false;
    FFailed = true;
    FFailure = failure;
    FAttempt.Why = why;
    released.Converted.swap(FConverted);
    std::swap(released.Kept, FKept);
    std::swap(released.Whole, FWhole);
    return FStarted;
}

void TCapturePipeline::TellFailure(const char* why) {
    qCWarning(lcCamera) << "the camera stopped:" << why;
    if (FNotifications.Stopped)
        FNotifications.Stopped();
}

// A frame let through came to nothing. Logged at most once a period, with how many, and
// why the newest refused one was not trusted.
void TCapturePipeline::FrameFailed(const QString& refused) {
    int failures = 0;
    QString refusal;
    {
        QMutexLocker lock(&FMutex);
        ++FUnloggedFrameFailures;
        if (!refused.isEmpty())
            FUnloggedRefusal = refused;
        const qint64 now = g_get_monotonic_time();
        if (now < FNextFrameFailureLog)
            return;
        FNextFrameFailureLog = now + frameFailureLogPeriod;
        failures = std::exchange(FUnloggedFrameFailures, 0);
        refusal = std::exchange(FUnloggedRefusal, {});
    }
    QString text = QStringLiteral("camera frames that could not be decoded were "
                                  "skipped: %1 (told at most every %2 s)")
                       .arg(failures)
                       .arg(frameFailureLogPeriod / 1'000'000);
    if (!refusal.isEmpty())
        text += QStringLiteral("; one was refused: ") + refusal;
    qCWarning(lcCamera).noquote() << text;
}

bool TCapturePipeline::Failed() const {
    QMutexLocker lock(&FMutex);
    return FFailed;
}

TCapturePipeline::TFailure TCapturePipeline::Failure() const {
    QMutexLocker lock(&FMutex);
    return FFailure;
}

TCapturePipeline::TAttempt TCapturePipeline::Attempt() const {
    QMutexLocker lock(&FMutex);
    return FAttempt;
}

bool TCapturePipeline::HasFrame() const {
    QMutexLocker lock(&FMutex);
    return !FConverted.isNull();
}

TCapturePipeline::TSnapshot TCapturePipeline::Snapshot() const {
    QMutexLocker lock(&FMutex);
    if (FFailed)
        return {};
    return {FConverted, FKept, FWhole};
}

// A frame that fails to decode whole is passed over for the one known to; without such a
// one there is no snapshot rather than a spoilt one.
QImage TCapturePipeline::TSnapshot::Decode() const {
    for (const TSourceFrame* frame : {&Kept, &Whole}) {
        if (!frame->Buffer)
            continue;
        const QImage image =
            ConvertVideoFrame(frame->Buffer.get(), frame->Caps.get(), FourThirdsPart);
        if (!image.isNull())
            return image;
    }
    return Whole.Buffer ? QImage() : Converted;
}

TCapturePipeline::TSnapshot TCapturePipeline::TSnapshot::Copy() const {
    const auto copied = [](const TSourceFrame& frame) {
        return frame.Buffer ? TSourceFrame{TGstBuffer(gst_buffer_copy_deep(frame.Buffer.get()),
                                                      TRefMode::HasRef),
                                           frame.Caps}
                            : TSourceFrame{};
    };
    TSnapshot copy{{}, copied(Kept), {}};
    // A JPEG frame is often both.
    copy.Whole = Whole.Buffer.get() == Kept.Buffer.get() ? copy.Kept : copied(Whole);
    // The screen's frame is the snapshot only without a source frame (see Decode).
    if (!Kept.Buffer && !Whole.Buffer)
        copy.Converted = Converted.copy();
    return copy;
}

QImage TCapturePipeline::TakeFrameToShow() {
    QMutexLocker lock(&FMutex);
    FPacing.Taken();
    return FFailed ? QImage() : FConverted;
}

void TCapturePipeline::SetShowing(bool showing) {
    QMutexLocker lock(&FMutex);
    FPacing.SetShowing(showing);
}

void TCapturePipeline::SetPreviewRate(std::chrono::milliseconds rate) {
    QMutexLocker lock(&FMutex);
    FPacing.SetPeriod(std::chrono::microseconds(rate).count());
}

void TCapturePipeline::SetShownSize(QSize size) {
    {
        QMutexLocker lock(&FMutex);
        FCover = size;
    }
    if (!FShownSizeFilter)
        return;
    const QSize target = size.isEmpty() ? FShownLimit : size.boundedTo(FShownLimit);
    const TGstCaps caps(target == FShownLimit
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

// Every frame the source sends comes here first, on the streaming thread, before it is
// decoded: it goes on only when the pacing lets it, and then this decodes it (JPEG) or
// hands it on itself, so as to know what came of it. While nothing is shown it is kept as
// the newest, for a snapshot; a JPEG frame only when it is whole as far as its ends tell.
GstPadProbeReturn TCapturePipeline::OnFrame(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* self = static_cast<TCapturePipeline*>(data);
    TFramePacing::TVerdict verdict = TFramePacing::TVerdict::Skip;
    TSourceFrame frame{TGstBuffer(GST_PAD_PROBE_INFO_BUFFER(info), TRefMode::NeedsRef),
                       TGstCaps(gst_pad_get_current_caps(pad), TRefMode::HasRef)};
    if (!frame.Caps)
        return GST_PAD_PROBE_DROP;
    // A few bytes at each end: cheap enough for every frame.
    const bool mayBeWhole = !self->FJpeg || HasJpegEnds(frame.Buffer.get());
    QSize cover;
    {
        TSourceFrame older; // back to its pool (a camera's: to the device) after the lock
        QMutexLocker lock(&self->FMutex);
        if (self->FFailed)
            return GST_PAD_PROBE_DROP;
        verdict = self->FPacing.Arrived(g_get_monotonic_time());
        cover = self->FCover;
        if (!self->FPacing.Showing() && mayBeWhole)
            older = std::exchange(self->FKept, frame);
        else if (verdict != TFramePacing::TVerdict::Skip && self->FShownSizeFilter)
            older = std::exchange(self->FConverting, frame);
    }
    if (verdict == TFramePacing::TVerdict::Skip)
        return GST_PAD_PROBE_DROP;
    if (self->FJpeg) {
        self->DecodeJpeg(frame, cover);
        return GST_PAD_PROBE_DROP;
    }

    // A converter answers a frame it cannot take with an error, which would end the
    // stream at the source: here it ends only this frame.
    self->FFrameCameOut = false;
    GstFlowReturn flow = gst_pad_chain(self->FFrameInput.get(), GST_PAD_PROBE_INFO_BUFFER(info));
    const bool cameOut = std::exchange(self->FFrameCameOut, false);
    if (flow == GST_FLOW_ERROR)
        flow = GST_FLOW_OK;
    // Any other answer (flushing, not negotiated, ...) is the stream's, not this frame's.
    if (flow == GST_FLOW_OK)
        self->Judged(cameOut);
    GST_PAD_PROBE_INFO_FLOW_RETURN(info) = flow;
    return GST_PAD_PROBE_HANDLED;
}

void TCapturePipeline::DecodeJpeg(const TSourceFrame& frame, QSize cover) {
    TJpegFrame decoded =
        DecodeJpegFrame(frame.Buffer.get(), cover, FourThirdsPart, CapsSize(frame.Caps.get()));
    const bool whole = !decoded.Image.isNull();
    if (whole && decoded.Denominator != FJpegScale) {
        FJpegScale = decoded.Denominator;
        qCInfo(lcCamera).noquote() << QStringLiteral("JPEG frames decoded at 1/%1 of their size, "
                                                     "for a window of %2 x %3")
                                          .arg(decoded.Denominator)
                                          .arg(cover.width())
                                          .arg(cover.height());
    }
    if (whole) {
        // Kept compressed also when shown at full size: the preview's decode is the fast one,
        // a snapshot's the accurate one. The older frames are released after the lock.
        TSourceFrame olderWhole = frame;
        TSourceFrame olderKept = frame;
        QMutexLocker lock(&FMutex);
        if (!FFailed) {
            FConverted.swap(decoded.Image);
            std::swap(FWhole, olderWhole);
            if (FPacing.Showing())
                std::swap(FKept, olderKept);
        }
    }
    Judged(whole, decoded.Refusal);
}

void TCapturePipeline::Judged(bool decoded, const QString& refused) {
    bool show = false;
    bool lost = false;
    {
        TReleased released;
        QMutexLocker lock(&FMutex);
        if (!FFailed) {
            show = FPacing.Decoded(g_get_monotonic_time(), decoded);
            lost = FPacing.Lost() &&
                   MarkFailed(TFailure::Frames, QStringLiteral("no frame decoded whole"), released);
        }
    }
    if (!decoded)
        FrameFailed(refused);
    if (show && FNotifications.FrameToShow)
        FNotifications.FrameToShow();
    if (lost)
        TellFailure("its frames kept failing to decode");
}

// Cuts the frames of each new size to their 4:3 part, before videocrop takes the size.
GstPadProbeReturn TCapturePipeline::OnCutCaps(GstPad*, GstPadProbeInfo* info, gpointer cut) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const QSize size = CapsSize(caps);
    const QRect part = FourThirdsPart(size);
    g_object_set(cut, "left", part.left(), "right", size.width() - part.x() - part.width(), "top",
                 part.top(), "bottom", size.height() - part.y() - part.height(), nullptr);
    return GST_PAD_PROBE_OK;
}

// The converted frame of the one OnFrame let through, on the same thread.
GstFlowReturn TCapturePipeline::OnNewSample(GstAppSink* sink, gpointer data) {
    auto* self = static_cast<TCapturePipeline*>(data);
    TGstSample sample(gst_app_sink_pull_sample(sink), TRefMode::HasRef);
    if (!sample)
        return GST_FLOW_OK;
    QImage frame = self->WrapFrame(std::move(sample));
    TSourceFrame source = std::exchange(self->FConverting, {});
    const bool fullSize = self->IsDecodedSize(frame.size());
    if (frame.isNull())
        return GST_FLOW_OK;
    {
        // The older frame and source are released after the lock.
        QMutexLocker lock(&self->FMutex);
        if (self->FFailed)
            return GST_FLOW_OK;
        self->FConverted.swap(frame);
        if (self->FPacing.Showing()) {
            if (fullSize)
                source = {};
            std::swap(self->FKept, source);
        }
    }
    self->FFrameCameOut = true;
    return GST_FLOW_OK;
}

GstBusSyncReply TCapturePipeline::OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<TCapturePipeline*>(data);
    // Nothing reads this bus: dropping every message keeps it from filling up.
    const TGstMessage held(message, TRefMode::HasRef);
    const auto type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_EOS)
        qCInfo(lcCamera) << "end of stream";
    if (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_WARNING && type != GST_MESSAGE_EOS)
        return GST_BUS_DROP;
    const QString problem =
        type == GST_MESSAGE_EOS ? QStringLiteral("end of stream") : ProblemOf(message);
    if (type != GST_MESSAGE_EOS) {
        // What follows a failure only repeats it.
        if (self->Failed()) {
            qCDebug(lcCamera).noquote() << problem;
            return GST_BUS_DROP;
        }
        qCWarning(lcCamera).noquote() << problem;
        if (type == GST_MESSAGE_WARNING)
            return GST_BUS_DROP;
    }
    bool tell = false;
    {
        TReleased released;
        QMutexLocker lock(&self->FMutex);
        tell = self->MarkFailed(TFailure::Device, problem, released);
    }
    if (tell)
        self->TellFailure(type == GST_MESSAGE_EOS ? "end of stream" : "error");
    return GST_BUS_DROP;
}
