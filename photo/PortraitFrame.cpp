/*
 * Works out a photo's frame from a face box alone and trims regions to a ratio. The box is grown
 * to a whole head, the frame is sized and placed from that head, and only then fitted to the
 * picture.
 */
#include "PortraitFrame.h"

#include "FramingRule.h"

#include <algorithm>
#include <cmath>

QRectF HeadOfFace(const QRect& face) {
    return QRectF(face.x(), face.y() - 0.5 * face.height(), face.width(), 1.5 * face.height());
}

QRectF PortraitFrame(const QRect& face, const TPhotoSize& size, const QRect& picture) {
    const QRectF head = HeadOfFace(face);
    const THead inPhoto = TypicalHeadInPhoto(size);
    const double photoHeight = size.Pixels.height();
    // The head's share of the photo's height sets the scale: a box 200 high gives a head of 300,
    // and were that 60 % of the photo, the frame would be 500 high.
    double height = head.height() / (inPhoto.Height() / photoHeight);
    double width = size.Ratio() * height;
    const double top = head.top() - inPhoto.Crown / photoHeight * height;
    QRectF frame(head.center().x() - width / 2, top, width, height);

    const double shrink =
        std::min({1.0, picture.width() / frame.width(), picture.height() / frame.height()});
    if (shrink < 1) {
        // The centre is taken before the sizes change, so the smaller frame stays about it.
        const QPointF centre = frame.center();
        width *= shrink;
        height *= shrink;
        frame = QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
    }
    const QRectF inside(picture);
    frame.moveLeft(std::max(inside.left(), std::min(frame.left(), inside.right() - frame.width())));
    frame.moveTop(std::max(inside.top(), std::min(frame.top(), inside.bottom() - frame.height())));
    return frame;
}

QRect WithRatio(const QRect& region, double ratio) {
    QSize size = region.size();
    // A region of 100 x 100 at ratio 0.75 is too wide: it becomes 75 x 100, moved right by 12.
    if (size.width() > size.height() * ratio)
        size.setWidth(std::max(1, int(std::lround(size.height() * ratio))));
    else
        size.setHeight(std::max(1, int(std::lround(size.width() / ratio))));
    return {region.topLeft() +
                QPoint((region.width() - size.width()) / 2, (region.height() - size.height()) / 2),
            size};
}
