#include "PhotoSizes.h"

#include <algorithm>

namespace {

constexpr double MmPerInch = 25.4;

// A band given as shares of the photo's height.
constexpr TBand Shares(double min, double max, int height) {
    return {min * height, max * height};
}

// A band given in millimetres of the print.
constexpr TBand Millimetres(double min, double max, int dpi) {
    return {min / MmPerInch * dpi, max / MmPerInch * dpi};
}

constexpr TBand Pixels(double min, double max) {
    return {min, max};
}

constexpr TBand Unset{};

// Each rule: chin to crown, the top to the crown, the face's width, the eye line above the
// bottom, the chin's least height above the bottom.
constexpr TPhotoSize Sizes[] = {
    {"free", "自由剪切", QSize(), 0, {}},
    // The print shops' one and two inch: the head 62-70 % of the height, its crown 6-10 %
    // below the top.
    {"1inch",
     "一寸（295×413）",
     QSize(295, 413),
     300,
     {Shares(0.62, 0.70, 413), Shares(0.06, 0.10, 413), Unset, Unset, 0}},
    {"2inch",
     "二寸（413×579）",
     QSize(413, 579),
     300,
     {Shares(0.62, 0.70, 579), Shares(0.06, 0.10, 579), Unset, Unset, 0}},
    // GA 482, the driving licence's photo.
    {"small1inch",
     "小一寸·驾驶证（260×378）",
     QSize(260, 378),
     300,
     {Pixels(224, 260), Pixels(10, 20), Pixels(165, 189), Unset, 0}},
    // GA 461, the resident identity card's photo: the face 207 ± 14 wide, the eye line at
    // least 207 above the bottom.
    {"idcard",
     "身份证·社保卡（358×441）",
     QSize(358, 441),
     350,
     {Unset, Pixels(7, 21), Pixels(193, 221), Pixels(207, 441), 0}},
    // The exit and entry administration's rule for passports and travel permits, 33 x 48 mm.
    {"passport",
     "护照·港澳通行证（390×567）",
     QSize(390, 567),
     300,
     {Millimetres(28, 33, 300), Millimetres(3, 5, 300), Millimetres(15, 22, 300), Unset,
      7 / MmPerInch * 300}},
    // ICAO 9303's 35 x 45 mm.
    {"visa",
     "签证·小二寸（413×531）",
     QSize(413, 531),
     300,
     {Millimetres(32, 36, 300), Millimetres(3, 5, 300), Unset, Unset, 0}},
    // The United States' 2 x 2 inches: no crown gap, the eye line places the head.
    {"us",
     "美国签证（600×600）",
     QSize(600, 600),
     300,
     {Shares(0.50, 0.69, 600), Unset, Unset, Shares(0.56, 0.69, 600), 0}},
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
