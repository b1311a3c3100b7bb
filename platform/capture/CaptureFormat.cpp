/*
 * Reduces the caps a camera offers to one media type and frame size, and works out which part of a
 * frame is shown. Both choices walk the caps structure by structure, keep raw video and JPEG in
 * system memory, let NearestSize settle one size for each, and compare candidates by tuples in
 * which the smaller wins. The full-frame choice falls back on the ordinary one when no structure
 * passes its tests. The overloads for text parse it and forward. Nothing is kept between calls.
 */
#include "CaptureFormat.h"

#include "BitmapFile.h"
#include "GstHandles.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

namespace {

constexpr QSize ordinarySize(640, 480);
constexpr const char* rawVideo = "video/x-raw";
constexpr const char* jpeg = "image/jpeg";

// The size of the structure nearest to wanted: fixed sizes as they are, ranges and lists
// fixated toward wanted, a missing field taken as wanted.
std::optional<QSize> NearestSize(const GstStructure* offered, QSize wanted) {
    // Fixating writes to the structure, and the offered one belongs to the caller's caps, so the
    // work is done on a copy.
    const TGstStructure copy(gst_structure_copy(offered));
    if (!gst_structure_has_field(copy.get(), "width"))
        gst_structure_set(copy.get(), "width", G_TYPE_INT, wanted.width(), nullptr);
    if (!gst_structure_has_field(copy.get(), "height"))
        gst_structure_set(copy.get(), "height", G_TYPE_INT, wanted.height(), nullptr);
    // Each side is fixated by itself: toward 640, a range of 320 to 1920 gives 640 and a list of
    // 320 and 800 gives 800.
    gst_structure_fixate_field_nearest_int(copy.get(), "width", wanted.width());
    gst_structure_fixate_field_nearest_int(copy.get(), "height", wanted.height());
    int width = 0;
    int height = 0;
    const bool fixed = gst_structure_get_int(copy.get(), "width", &width) &&
                       gst_structure_get_int(copy.get(), "height", &height) && width > 0 &&
                       height > 0;
    return fixed ? std::optional<QSize>(QSize(width, height)) : std::nullopt;
}

bool InSystemMemory(const GstCapsFeatures* features) {
    return !features ||
           gst_caps_features_is_equal(features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY);
}

bool IsGreyFormat(const GValue* value) {
    if (!G_VALUE_HOLDS_STRING(value))
        return false;
    // A format name that GStreamer does not know is not grey, so it counts as colour.
    const GstVideoFormatInfo* info =
        gst_video_format_get_info(gst_video_format_from_string(g_value_get_string(value)));
    return info && GST_VIDEO_FORMAT_INFO_IS_GRAY(info);
}

// A raw structure is colour unless every format it lists is grey.
bool RawIsColour(const GstStructure* structure) {
    const GValue* format = gst_structure_get_value(structure, "format");
    if (!format)
        return true;
    if (!GST_VALUE_HOLDS_LIST(format))
        return !IsGreyFormat(format);
    // One format that is not grey settles it: GRAY8 with YUY2 is colour, GRAY8 with GRAY16_LE is
    // not.
    for (guint i = 0; i < gst_value_list_get_size(format); ++i)
        if (!IsGreyFormat(gst_value_list_get_value(format, i)))
            return true;
    return false;
}

// A frame rate as a number: a fraction, or the top of a range of fractions.
double RateOf(const GValue* value) {
    if (GST_VALUE_HOLDS_FRACTION_RANGE(value))
        return RateOf(gst_value_get_fraction_range_max(value));
    if (GST_VALUE_HOLDS_FRACTION(value) && gst_value_get_fraction_denominator(value) > 0)
        return double(gst_value_get_fraction_numerator(value)) /
               gst_value_get_fraction_denominator(value);
    // Zero means a rate that cannot be read, which the full-frame choice takes as too slow; a
    // structure without a rate gives nullopt instead and passes.
    return 0;
}

// The highest frame rate a structure offers; none when it tells none.
std::optional<double> HighestRate(const GstStructure* structure) {
    const GValue* rate = gst_structure_get_value(structure, "framerate");
    if (!rate)
        return std::nullopt;
    if (!GST_VALUE_HOLDS_LIST(rate))
        return RateOf(rate);
    double highest = 0;
    for (guint i = 0; i < gst_value_list_get_size(rate); ++i)
        highest = std::max(highest, RateOf(gst_value_list_get_value(rate, i)));
    return highest;
}

qint64 Area(QSize size) {
    // Widened before multiplying, so that the product of two large sides does not overflow an int.
    return qint64(size.width()) * size.height();
}

} // namespace

TCaptureFormat ChooseCaptureFormat(const GstCaps* offered, QSize window) {
    std::vector<TCaptureFormat> candidates;
    // Null caps and ANY caps, which hold no structures, leave no candidates and so end in an
    // invalid format.
    for (guint i = 0; offered && i < gst_caps_get_size(offered); ++i) {
        const GstStructure* structure = gst_caps_get_structure(offered, i);
        if (!InSystemMemory(gst_caps_get_features(offered, i)))
            continue;
        const char* type = gst_structure_get_name(structure);
        if (!g_str_equal(type, rawVideo) && !g_str_equal(type, jpeg))
            continue;
        if (const auto size = NearestSize(structure, ordinarySize); size && FitsBitmapLimit(*size))
            candidates.push_back({type, *size});
    }

    // Better means: 640 x 480 first; then a shown part at least as large as the window,
    // 4:3 first, the smaller the better; then the larger the better, 4:3 first; raw video
    // before JPEG when that decides nothing.
    auto rank = [&](const TCaptureFormat& format) {
        const QSize shown = FourThirdsPart(format.Size).size();
        const bool ordinary = format.Size == ordinarySize;
        const bool fourThirds = shown == format.Size;
        const bool coversWindow =
            shown.width() >= window.width() && shown.height() >= window.height();
        // The sign turns the order round: among parts that cover the window the smaller area wins,
        // among the others the larger. For a window of 800 x 600, 1024 x 768 still beats 1280 x
        // 720, whose part is only 960 x 720, because the 4:3 field is compared before the area.
        const qint64 areaOrder = coversWindow ? Area(shown) : -Area(shown);
        const bool isJpeg = format.MediaType == jpeg;
        return std::tuple(!ordinary, !coversWindow, coversWindow && !fourThirds, areaOrder,
                          !fourThirds, isJpeg);
    };
    const TCaptureFormat* best = nullptr;
    // Strictly less, so that of equal candidates the one offered first stays.
    for (const auto& candidate : candidates)
        if (!best || rank(candidate) < rank(*best))
            best = &candidate;
    return best ? *best : TCaptureFormat();
}

TCaptureFormat ChooseFullFrameFormat(const GstCaps* offered, QSize window, QSize below) {
    // Ranges and lists of sizes are fixated toward the largest.
    constexpr QSize largest(1 << 15, 1 << 15);
    std::optional<std::pair<TCaptureFormat, std::tuple<qint64, bool, bool>>> best;
    for (guint i = 0; offered && i < gst_caps_get_size(offered); ++i) {
        const GstStructure* structure = gst_caps_get_structure(offered, i);
        const char* type = gst_structure_get_name(structure);
        if (!InSystemMemory(gst_caps_get_features(offered, i)) ||
            (!g_str_equal(type, rawVideo) && !g_str_equal(type, jpeg)))
            continue;
        // A structure that tells no rate is taken to be just fast enough.
        if (HighestRate(structure).value_or(FullFrameRate) < FullFrameRate)
            continue;
        const auto size = NearestSize(structure, largest);
        // A size still at the target on both sides was never bounded by the camera, so it tells no
        // real resolution.
        if (!size || *size == largest || !FitsBitmapLimit(*size))
            continue;
        const QSize shown = FourThirdsPart(*size).size();
        // Shown areas are compared, not frame sizes: below 1920 x 1080, shown as 1440 x 1080, 1600
        // x 1200 is passed over and 1280 x 960 is taken. An equal area is passed over too,
        // whatever its media type.
        if (!below.isEmpty() && Area(shown) >= Area(FourThirdsPart(below).size()))
            continue;
        // Larger first, then 4:3, then raw video.
        const auto rank = std::tuple(-Area(shown), shown != *size, g_str_equal(type, jpeg));
        if (!best || rank < best->second)
            best.emplace(TCaptureFormat{type, *size}, rank);
    }
    // The fallback heeds neither the rate nor below.
    return best ? best->first : ChooseCaptureFormat(offered, window);
}

TCaptureFormat ChooseFullFrameFormat(const QByteArray& offered, QSize window, QSize below) {
    // Text that does not parse gives null caps, which count as nothing offered.
    const TGstCaps caps(gst_caps_from_string(offered.constData()), TRefMode::HasRef);
    return ChooseFullFrameFormat(caps.get(), window, below);
}

TCaptureFormat ChooseCaptureFormat(const QByteArray& offered, QSize window) {
    const TGstCaps caps(gst_caps_from_string(offered.constData()), TRefMode::HasRef);
    return ChooseCaptureFormat(caps.get(), window);
}

bool ShowsColour(const GstCaps* offered) {
    // ANY caps have no structures to look at, so without this test the loop would answer false for
    // them.
    if (!offered || gst_caps_is_any(offered))
        return true;
    for (guint i = 0; i < gst_caps_get_size(offered); ++i) {
        if (!InSystemMemory(gst_caps_get_features(offered, i)))
            continue;
        const GstStructure* structure = gst_caps_get_structure(offered, i);
        const char* type = gst_structure_get_name(structure);
        if (g_str_equal(type, jpeg) || (g_str_equal(type, rawVideo) && RawIsColour(structure)))
            return true;
    }
    return false;
}

QRect FourThirdsPart(QSize frame) {
    const QRect whole(QPoint(0, 0), frame);
    const qint64 width = frame.width();
    const qint64 height = frame.height();
    QRect part = whole;
    // Cross-multiplied, so that the shape is compared exactly in whole numbers.
    if (width * 3 > height * 4) {
        const int partWidth = int(height * 4 / 3) & ~1;
        // The left edge is rounded down to even as well: 854 x 480 gives a part 640 wide, and its
        // margin of 107 becomes 106, leaving 108 on the right.
        part = QRect(int((width - partWidth) / 2) & ~1, 0, partWidth, int(height));
    } else if (width * 3 < height * 4) {
        // A tall 720 x 1280 frame keeps its width and gives a part 540 high, starting at 370.
        const int partHeight = int(width * 3 / 4) & ~1;
        part = QRect(0, int((height - partHeight) / 2) & ~1, int(width), partHeight);
    }
    // Rounding to even can leave nothing of a tiny frame: 2 x 1 gives a width of 0, so the whole
    // frame is shown instead.
    return part.isEmpty() ? whole : part;
}

QString Describe(const TCaptureFormat& format) {
    if (!format.IsValid())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2x%3")
        .arg(QString::fromLatin1(format.MediaType))
        .arg(format.Size.width())
        .arg(format.Size.height());
}
