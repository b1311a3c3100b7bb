#include "HeadGuide.h"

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
    const double headHeight = size.HeadShare * height;
    const double headWidth = headWidthShare * headHeight;
    const QRectF oval(frame.center().x() - headWidth / 2, frame.top() + size.CrownGap * height,
                      headWidth, headHeight);
    return {frame, oval};
}
