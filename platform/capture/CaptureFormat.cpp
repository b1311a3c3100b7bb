#include "CaptureFormat.h"

#include "GstHandles.h"

#include <gst/gst.h>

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
    const TGstStructure copy(gst_structure_copy(offered));
    if (!gst_structure_has_field(copy.get(), "width"))
        gst_structure_set(copy.get(), "width", G_TYPE_INT, wanted.width(), nullptr);
    if (!gst_structure_has_field(copy.get(), "height"))
        gst_structure_set(copy.get(), "height", G_TYPE_INT, wanted.height(), nullptr);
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

qint64 Area(QSize size) {
    return qint64(size.width()) * size.height();
}

} // namespace

TCaptureFormat ChooseCaptureFormat(const GstCaps* offered, QSize window) {
    std::vector<TCaptureFormat> candidates;
    for (guint i = 0; offered && i < gst_caps_get_size(offered); ++i) {
        const GstStructure* structure = gst_caps_get_structure(offered, i);
        if (!InSystemMemory(gst_caps_get_features(offered, i)))
            continue;
        const char* type = gst_structure_get_name(structure);
        if (!g_str_equal(type, rawVideo) && !g_str_equal(type, jpeg))
            continue;
        if (const auto size = NearestSize(structure, ordinarySize))
            candidates.push_back({type, *size});
    }

    // Better means: 640 x 480 first; then at least as large as the window, the smaller the
    // better; then the larger the better; raw video before JPEG when that decides nothing.
    auto rank = [&](const TCaptureFormat& format) {
        const bool ordinary = format.Size == ordinarySize;
        const bool coversWindow =
            format.Size.width() >= window.width() && format.Size.height() >= window.height();
        const qint64 areaOrder = coversWindow ? Area(format.Size) : -Area(format.Size);
        const bool isJpeg = format.MediaType == jpeg;
        return std::tuple(!ordinary, !coversWindow, areaOrder, isJpeg);
    };
    const TCaptureFormat* best = nullptr;
    for (const auto& candidate : candidates)
        if (!best || rank(candidate) < rank(*best))
            best = &candidate;
    return best ? *best : TCaptureFormat();
}
