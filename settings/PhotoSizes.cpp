#include "PhotoSizes.h"

#include <algorithm>

namespace {

// Print sizes in millimetres at their dpi: 25 x 35 and 35 x 49 at 300, the ID card's
// 26 x 32 at 350, the passport's 35 x 45 at 300.
constexpr TPhotoSize Sizes[] = {
    {"free", "自由剪切", QSize(), 0, 0, 0},
    {"1inch", "一寸（295×413）", QSize(295, 413), 300, 0.65, 0.08},
    {"2inch", "二寸（413×579）", QSize(413, 579), 300, 0.65, 0.08},
    {"idcard", "身份证（358×441）", QSize(358, 441), 350, 0.67, 0.04},
    {"passport", "护照（413×531）", QSize(413, 531), 300, 0.75, 0.08},
};

} // namespace

std::span<const TPhotoSize> PhotoSizes() {
    return Sizes;
}

const TPhotoSize& PhotoSizeById(const QString& id) {
    const auto* found =
        std::find_if(std::begin(Sizes), std::end(Sizes),
                     [&](const TPhotoSize& size) { return id == QLatin1StringView(size.Id); });
    return found == std::end(Sizes) ? Sizes[0] : *found;
}
