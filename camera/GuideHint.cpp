#include "GuideHint.h"

#include "PortraitFrame.h"

namespace {

constexpr double smallestHead = 0.85;
constexpr double largestHead = 1.15;
constexpr double largestOffset = 0.08;

} // namespace

TGuideHint GuideHint(const std::optional<QRect>& face, const THeadGuide& guide) {
    if (!face)
        return TGuideHint::NoFace;
    const QRectF head = HeadOfFace(*face);
    if (head.height() < smallestHead * guide.Oval.height())
        return TGuideHint::Closer;
    if (head.height() > largestHead * guide.Oval.height())
        return TGuideHint::Farther;
    const QPointF offset = head.center() - guide.Oval.center();
    if (offset.x() > largestOffset * guide.Frame.width())
        return TGuideHint::Right;
    if (offset.x() < -largestOffset * guide.Frame.width())
        return TGuideHint::Left;
    if (offset.y() > largestOffset * guide.Frame.height())
        return TGuideHint::Up;
    if (offset.y() < -largestOffset * guide.Frame.height())
        return TGuideHint::Down;
    return TGuideHint::Good;
}

QString GuideHintText(TGuideHint hint) {
    switch (hint) {
    case TGuideHint::NoFace:
        return QStringLiteral("请正对镜头");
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
    case TGuideHint::Good:
        break;
    }
    return QStringLiteral("位置合适");
}
