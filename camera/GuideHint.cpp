/*
 * Turns a face's box and measures into the one hint shown to the person, and the hint into its
 * text. GuideHint collects the hints for the faults measured, through HintOf, and weighs them
 * against PlaceHint, which compares the head with the guide's oval. One hint is returned at a
 * time, so the order of the tests is the order in which the person is asked to mend things.
 */
#include "GuideHint.h"

#include "PortraitFrame.h"

#include <vector>

namespace {

// The head's limits are shares of the oval's height; the offset is a share of the guide frame's
// width or height.
constexpr double smallestHead = 0.85;
constexpr double largestHead = 1.15;
constexpr double largestOffset = 0.08;

// The face and the guide must be in the same pixels. With an oval 200 high, a head under 170 gives
// Closer and one over 230 gives Farther. Size is judged before position, and sideways before up
// and down.
std::optional<TGuideHint> PlaceHint(const QRect& face, const THeadGuide& guide) {
    const QRectF head = HeadOfFace(face);
    if (head.height() < smallestHead * guide.Oval.height())
        return TGuideHint::Closer;
    if (head.height() > largestHead * guide.Oval.height())
        return TGuideHint::Farther;
    const QPointF offset = head.center() - guide.Oval.center();
    // In a frame 400 wide the centre may be 32 pixels off. A head too far to the picture's right
    // gets Right, because in an unmirrored picture a person facing the camera has their own right
    // on its left.
    if (offset.x() > largestOffset * guide.Frame.width())
        return TGuideHint::Right;
    if (offset.x() < -largestOffset * guide.Frame.width())
        return TGuideHint::Left;
    // y grows downwards, so a positive offset is a head too low.
    if (offset.y() > largestOffset * guide.Frame.height())
        return TGuideHint::Up;
    if (offset.y() < -largestOffset * guide.Frame.height())
        return TGuideHint::Down;
    return std::nullopt;
}

// None for a colour cast: it is for the photo's tone, not for the person to mend.
std::optional<TGuideHint> HintOf(TFaceFault fault) {
    switch (fault) {
    case TFaceFault::OthersInPicture:
        return TGuideHint::OnePerson;
    case TFaceFault::NotSeen:
        return TGuideHint::NoFace;
    // The hint is the opposite of the fault: a head turned to the person's left is asked to turn
    // right.
    case TFaceFault::TurnedToTheirLeft:
        return TGuideHint::TurnRight;
    case TFaceFault::TurnedToTheirRight:
        return TGuideHint::TurnLeft;
    case TFaceFault::Tilted:
        return TGuideHint::Level;
    case TFaceFault::ChinDown:
        return TGuideHint::RaiseHead;
    case TFaceFault::ChinUp:
        return TGuideHint::LowerHead;
    case TFaceFault::EyesClosed:
        return TGuideHint::OpenEyes;
    case TFaceFault::MouthOpen:
        return TGuideHint::CloseMouth;
    case TFaceFault::TooDark:
        return TGuideHint::TooDark;
    case TFaceFault::TooBright:
        return TGuideHint::TooBright;
    case TFaceFault::UnevenLight:
        return TGuideHint::UnevenLight;
    case TFaceFault::UnnaturalColour:
        break;
    }
    return std::nullopt;
}

} // namespace

TGuideHint GuideHint(const std::optional<QRect>& face, const THeadGuide& guide,
                     const std::optional<TFaceMeasure>& measure) {
    if (!face)
        return TGuideHint::NoFace;
    std::vector<TGuideHint> hints;
    // Without measures only the place is judged, and a well-placed face counts as Good.
    if (measure)
        for (const TFaceFault fault : FaceFaults(*measure))
            if (const std::optional<TGuideHint> hint = HintOf(fault))
                hints.push_back(*hint);
    // A second person, and a face not seen or turned, come before the face's place, which its
    // box may not show well.
    if (!hints.empty() && hints.front() <= TGuideHint::TurnRight)
        return hints.front();
    // A head both too small and tilted gets Closer first, and Level once its place is right.
    if (const std::optional<TGuideHint> place = PlaceHint(*face, guide))
        return *place;
    // A colour cast adds no hint, so a face with that fault alone is Good.
    return hints.empty() ? TGuideHint::Good : hints.front();
}

QString GuideHintText(TGuideHint hint) {
    switch (hint) {
    case TGuideHint::OnePerson:
        return QStringLiteral("画面中只能有一个人");
    case TGuideHint::NoFace:
        return QStringLiteral("请正对镜头");
    case TGuideHint::TurnLeft:
        return QStringLiteral("请向左转一点");
    case TGuideHint::TurnRight:
        return QStringLiteral("请向右转一点");
    case TGuideHint::Closer:
        return QStringLiteral("请靠近一点");
    case TGuideHint::Farther:
        return QStringLiteral("请离远一点");
    case TGuideHint::Left:
        return QStringLiteral("请向左移一点");
    case TGuideHint::Right:
        return QStringLiteral("请向右移一点");
    case TGuideHint::Up:
        return QStringLiteral("请向上一点");
    case TGuideHint::Down:
        return QStringLiteral("请向下一点");
    case TGuideHint::Level:
        return QStringLiteral("请把头摆正");
    case TGuideHint::RaiseHead:
        return QStringLiteral("请稍微抬头");
    case TGuideHint::LowerHead:
        return QStringLiteral("请稍微低头");
    case TGuideHint::OpenEyes:
        return QStringLiteral("请睁开眼睛");
    case TGuideHint::CloseMouth:
        return QStringLiteral("请闭上嘴巴");
    case TGuideHint::TooDark:
        return QStringLiteral("光线太暗");
    case TGuideHint::TooBright:
        return QStringLiteral("光线太亮");
    case TGuideHint::UnevenLight:
        return QStringLiteral("脸部光线不均匀，请面向光源");
    case TGuideHint::Good:
        break;
    }
    // Good leaves the switch to arrive here, as would a value without a case: a new hint needs its
    // own text above.
    return QStringLiteral("位置合适");
}
