#include "HeadGuide.h"

#include "FramingRule.h"

namespace {

// The frame's share of the picture's height: room around it to move into.
constexpr double frameShare = 0.8;
// A head as the framing rule derives it from a face box is as wide as the box, and one and
// a half boxes tall.
constexpr double headWidthShare = 1 / 1.5;

} // namespace

THeadGuide HeadGuide(const TPhotoSize& size, QSizeF picture) {
    const double height = frameShare * picture.height();
    const double width = size.Ratio() * height;
    const QRectF frame((picture.width() - width) / 2, (picture.height() - height) / 2, width,
                       height);
    // Where the size's rule places a head of ordinary proportions.
    const THead inPhoto = TypicalHeadInPhoto(size);
    const double scale = height / size.Pixels.height();
    const double headHeight = scale * inPhoto.Height();
    const double headWidth = headWidthShare * headHeight;
    const QRectF oval(frame.center().x() - headWidth / 2, frame.top() + scale * inPhoto.Crown,
                      headWidth, headHeight);
    return {frame, oval};
}
