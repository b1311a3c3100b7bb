#include "PhotoFromPicture.h"

#include "FaceDetector.h"
#include "FrameInside.h"
#include "PortraitFrame.h"
#include "StandardPhoto.h"

QRect RuleRegion(const TStandardFrame& framed, const TPhotoSize& size) {
    return WithRatio(framed.Frame.toRect(), size.Ratio());
}

QRect StandardPhotoRegion(const QRect& region, QSize picture, const TLevelling& levelling) {
    if (!levelling.Turns())
        return region;
    return FrameInside(region, LevelledOutline(picture, levelling), QRectF(region).center())
        .toRect();
}

TBackgroundCut MakeStandardPhoto(const QImage& picture, const QRect& region, const TPhotoSize& size,
                                 std::optional<QColor> colour, const TLevelling& levelling) {
    if (colour)
        return CutOnBackground(picture, region, size, *colour, levelling);
    return {StandardPhoto(picture, region, size, levelling), {}};
}

// A frame estimated from the face box alone is cut as the rule's is: the dialog maps it onto
// its preview first, which may move it by a preview's pixel.
std::optional<TPictureFraming> FramePicture(const QImage& picture, const TPhotoSize& size) {
    const std::vector<QRect> faces = FaceDetector::FindFaces(picture);
    if (faces.empty())
        return std::nullopt;
    const TStandardFrame framed = FrameStandardPhoto(picture, faces.front(), size);
    if (framed.Frame.isEmpty())
        return std::nullopt;
    const QRect region =
        StandardPhotoRegion(RuleRegion(framed, size), picture.size(), framed.Levelling);
    if (region.isEmpty())
        return std::nullopt;
    return TPictureFraming{framed, region};
}
