/*
 * Makes the benchmark's cameras out of prepared files. PrepareBenchMedia must run before a source
 * is used: it sets the folder variable and writes one file a source, which MediaFile later finds
 * through the same variable. Description gives the pipeline text for both ways in: Feed serves an
 * element the caller has built from it, while Driver builds a bin itself and gives it a source
 * pad. For raw sources both end in FeedFrames, which hands the appsrc a TFramePusher; MJPEG
 * sources read their file on their own.
 */
#include "Sources.h"

#include "CaptureDrivers.h"
#include "GStreamer.h"
#include "GstHandles.h"

#include <gst/app/gstappsrc.h>

#include <QDir>
#include <QFile>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Static storage matters: FindBenchSource hands out pointers into this table, and Driver's lambda
// keeps one.
const std::array<TBenchSource, 4> sources{{
    {QStringLiteral("raw640"), QStringLiteral("640 x 480 raw (YUY2)"), {640, 480}, false},
    {QStringLiteral("mjpeg720"), QStringLiteral("1280 x 720 MJPEG"), {1280, 720}, true},
    {QStringLiteral("mjpeg1080"), QStringLiteral("1920 x 1080 MJPEG"), {1920, 1080}, true},
    {QStringLiteral("raw1080"), QStringLiteral("1920 x 1080 raw (YUY2)"), {1920, 1080}, false},
}};

constexpr int framesPerSecond = 30;

QString RawCaps(QSize size) {
    return QStringLiteral("video/x-raw,format=YUY2,width=%1,height=%2,framerate=%3/1")
        .arg(size.width())
        .arg(size.height())
        .arg(framesPerSecond);
}

// The key names the file, such as raw640.yuy2 or mjpeg720.mkv, so writer and readers agree on it.
QString MediaFile(const TBenchSource& source) {
    return QDir(qEnvironmentVariable(MediaFolderVariable))
        .filePath(source.Key + (source.Mjpeg ? QStringLiteral(".mkv") : QStringLiteral(".yuy2")));
}

// The one frame of an uncompressed source, read once; null for MJPEG or when unreadable.
TGstBuffer LoadFrame(const TBenchSource& source) {
    // Null is normal for MJPEG, so callers test Mjpeg before they take it for a failure.
    if (source.Mjpeg)
        return {};
    QFile file(MediaFile(source));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The bytes are copied, as the QByteArray is gone on return.
    return TGstBuffer(gst_buffer_new_memdup(bytes.constData(), gsize(bytes.size())),
                      TRefMode::HasRef);
}

// Pushes the same frame whenever the source asks, each time with the next timestamp.
struct TFramePusher {
    TGstBuffer Frame;
    guint64 Count = 0;

    static void OnNeedData(GstAppSrc* source, guint, gpointer data) {
        auto* self = static_cast<TFramePusher*>(data);
        // A copy of the buffer's description only: the pixels are shared.
        TGstBuffer frame(gst_buffer_copy(self->Frame.get()), TRefMode::HasRef);
        // Worked out from the count rather than by adding durations, so rounding does not pile up:
        // frame 1 comes at 33333333 ns and frame 30 at exactly 1 s, where thirty rounded durations
        // would make 999999990 ns.
        GST_BUFFER_PTS(frame.get()) =
            gst_util_uint64_scale(self->Count, GST_SECOND, framesPerSecond);
        GST_BUFFER_DURATION(frame.get()) = GST_SECOND / framesPerSecond;
        ++self->Count;
        // Pushing takes over the reference, hence release.
        gst_app_src_push_buffer(source, frame.release());
    }
    static void Delete(gpointer data) { delete static_cast<TFramePusher*>(data); }
};

void FeedFrames(const TBenchSource& source, GstElement* element, TGstBuffer frame) {
    if (!frame)
        return;
    // The name set in Description() finds the appsrc inside the bin; the lookup returns a new
    // reference.
    TGstElement pushing(gst_bin_get_by_name(GST_BIN(element), "frames"), TRefMode::HasRef);
    if (!pushing)
        return;
    TGstCaps caps(gst_caps_from_string(RawCaps(source.Size).toUtf8().constData()),
                  TRefMode::HasRef);
    g_object_set(pushing.get(), "caps", caps.get(), nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = TFramePusher::OnNeedData;
    // The appsrc owns the pusher from here and frees it through Delete when the callbacks are
    // replaced or it is destroyed.
    gst_app_src_set_callbacks(GST_APP_SRC(pushing.get()), &callbacks,
                              new TFramePusher{std::move(frame)}, TFramePusher::Delete);
}

// Runs a pipeline until its stream ends.
bool RunToEnd(const QString& description) {
    GError* parseError = nullptr;
    // A parsed element comes with a floating reference, unlike the owned ones marked HasRef.
    TGstElement pipeline(gst_parse_launch(description.toUtf8().constData(), &parseError),
                         TRefMode::NeedsRef);
    const TGError error(parseError);
    // The parser can return an element together with an error, so both are tested.
    if (error || !pipeline ||
        gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    TGstBus bus(gst_element_get_bus(pipeline.get()), TRefMode::HasRef);
    // Waits without a time limit for the end of the stream or an error; only the former counts as
    // success.
    TGstMessage message(
        gst_bus_timed_pop_filtered(bus.get(), GST_CLOCK_TIME_NONE,
                                   GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)),
        TRefMode::HasRef);
    // An element must be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
}

} // namespace

QString TBenchSource::Description() const {
    // The file and the frame cost no encoding while measured; the clock sets the pace, as
    // a camera's own does.
    const QString paced = QStringLiteral(" ! identity sync=true ! ");
    if (Mjpeg)
        return QStringLiteral("filesrc location=\"%1\" ! matroskademux").arg(MediaFile(*this)) +
               paced +
               QStringLiteral("image/jpeg,width=%1,height=%2,framerate=%3/1")
                   .arg(Size.width())
                   .arg(Size.height())
                   .arg(framesPerSecond);
    return QStringLiteral("appsrc name=frames is-live=true format=time") + paced + RawCaps(Size);
}

bool TBenchSource::Feed(GstElement* source) const {
    TGstBuffer frame = LoadFrame(*this);
    if (!Mjpeg && !frame)
        return false;
    FeedFrames(*this, source, std::move(frame));
    return true;
}

TCaptureDriver TBenchSource::Driver() const {
    const auto create = [this]() -> GstElement* {
        TGstBuffer frame = LoadFrame(*this);
        if (!Mjpeg && !frame)
            return nullptr;
        // The source pad is given by hand: a demuxer's pad comes only once it runs, and the
        // element after it must stay unlinked until then.
        GError* parseError = nullptr;
        GstElement* source = gst_parse_bin_from_description(
            (Description() + QStringLiteral(" ! identity name=out")).toUtf8().constData(), FALSE,
            &parseError);
        const TGError error(parseError);
        if (error || !source) {
            // Releases whatever the parser built in spite of the error.
            const TGstElement discarded(source, TRefMode::NeedsRef);
            return nullptr;
        }
        const TGstElement out(gst_bin_get_by_name(GST_BIN(source), "out"), TRefMode::HasRef);
        const TGstPad pad(gst_element_get_static_pad(out.get(), "src"), TRefMode::HasRef);
        gst_element_add_pad(source, gst_ghost_pad_new("src", pad.get()));
        FeedFrames(*this, source, std::move(frame));
        return source;
    };
    TCaptureDriver driver;
    driver.Name = Label;
    driver.CreateSource = create;
    return driver;
}

const TBenchSource* FindBenchSource(const QString& key) {
    for (const TBenchSource& source : sources)
        if (source.Key == key)
            return &source;
    return nullptr;
}

bool PrepareBenchMedia(const QString& folder, double seconds) {
    InitGStreamer();
    qputenv(MediaFolderVariable, QFile::encodeName(folder));
    for (const TBenchSource& source : sources) {
        const QString test = QStringLiteral("videotestsrc pattern=smpte num-buffers=%1 ! ") +
                             RawCaps(source.Size) + QStringLiteral(" ! ");
        const QString sink = QStringLiteral(" ! filesink location=\"%1\"").arg(MediaFile(source));
        // Rounded up, so 2.5 seconds give 75 frames and 0.01 still gives one. A raw source needs a
        // single frame, which for 640 x 480 is 640 * 480 * 2 = 614400 bytes.
        const QString description = source.Mjpeg
                                        ? test.arg(int(std::ceil(seconds * framesPerSecond))) +
                                              QStringLiteral("jpegenc ! matroskamux") + sink
                                        : test.arg(1) + QStringLiteral("identity") + sink;
        if (!RunToEnd(description)) {
            std::fprintf(stderr, "could not write the frames of %s\n", qPrintable(source.Key));
            return false;
        }
    }
    return true;
}
