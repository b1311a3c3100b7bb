#include "FramingRule.h"

#include "FrameInside.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The scales, photo pixels per picture pixel, that bring length into band.
TBand ScalesFor(const TBand& band, double length) {
    return {band.Min / length, band.Max / length};
}

// The middle of the scales that both the head's height and the face's width allow; when no
// scale fits both, the head keeps its band, near its edge towards the width's, and the face's
// width alone misses: a checker then rejects one measure, not two.
double Scale(const THead& head, const TPhotoRule& rule, QStringList& departures) {
    std::optional<TBand> scales;
    if (rule.Head.Set())
        scales = ScalesFor(rule.Head, head.Height());
    if (rule.FaceWidth.Set()) {
        const TBand byWidth = ScalesFor(rule.FaceWidth, head.FaceWidth);
        if (!scales) {
            scales = byWidth;
        } else if (byWidth.Min <= scales->Max && scales->Min <= byWidth.Max) {
            scales = TBand{std::max(scales->Min, byWidth.Min), std::min(scales->Max, byWidth.Max)};
        } else {
            departures << QStringLiteral("a head %1 tall and %2 wide fits no scale of both bands")
                              .arg(head.Height())
                              .arg(head.FaceWidth);
            // A tenth of the band inside its edge, so that rounding keeps the head within it.
            const double inset = 0.1 * (scales->Max - scales->Min);
            return byWidth.Min > scales->Max ? scales->Max - inset : scales->Min + inset;
        }
    }
    // A rule that sets neither keeps the picture's own scale.
    return scales ? scales->Middle() : 1.0;
}

// The interval of rows that a band allows something to lie at.
struct TRows {
    double Min = -std::numeric_limits<double>::infinity();
    double Max = std::numeric_limits<double>::infinity();

    void Within(double min, double max) {
        Min = std::max(Min, min);
        Max = std::min(Max, max);
    }
};

// The crown's row in the photo: at the middle of its gap, or of the eye line's band, then
// within what every band allows.
double CrownRow(const THead& head, const TPhotoSize& size, double scale, QStringList& departures) {
    const TPhotoRule& rule = size.Rule;
    const double height = size.Pixels.height();
    const double eyesBelowCrown = scale * (head.EyeLine - head.Crown);
    const double headHeight = scale * head.Height();
    // A rule that places neither the crown nor the eyes centres the head.
    double target = (height - headHeight) / 2;
    TRows allowed;
    if (rule.EyeLine.Set()) {
        target = height - rule.EyeLine.Middle() - eyesBelowCrown;
        allowed.Within(height - rule.EyeLine.Max - eyesBelowCrown,
                       height - rule.EyeLine.Min - eyesBelowCrown);
    }
    if (rule.CrownGap.Set()) {
        target = rule.CrownGap.Middle();
        allowed.Within(rule.CrownGap.Min, rule.CrownGap.Max);
    }
    if (rule.ChinAbove > 0)
        allowed.Within(-std::numeric_limits<double>::infinity(),
                       height - rule.ChinAbove - headHeight);
    if (allowed.Min > allowed.Max) {
        departures << QStringLiteral("the crown, eye line and chin of a head %1 tall cannot all "
                                     "keep their bands")
                          .arg(head.Height());
        return target;
    }
    return std::clamp(target, allowed.Min, allowed.Max);
}

} // namespace

TRuleFrame FrameByRule(const THead& head, const TPhotoSize& size, const QPolygonF& outline) {
    TRuleFrame framed;
    double scale = Scale(head, size.Rule, framed.Departures);
    if (scale > LargestUpscale) {
        framed.Departures << QStringLiteral("the head is too small: its rule would enlarge the "
                                            "picture %1 times, framed at %2")
                                 .arg(scale)
                                 .arg(LargestUpscale);
        scale = LargestUpscale;
    }
    const double crownRow = CrownRow(head, size, scale, framed.Departures);
    const QSizeF frameSize = QSizeF(size.Pixels) / scale;
    const QRectF wanted(head.Midline - frameSize.width() / 2, head.Crown - crownRow / scale,
                        frameSize.width(), frameSize.height());
    framed.Frame = FrameInside(wanted, outline, QPointF(head.Midline, head.Crown));
    if (framed.Frame != wanted)
        framed.Departures << QStringLiteral("the head is too near the picture's edge: the frame "
                                            "is moved or shrunk into it");
    return framed;
}

THead TypicalHeadInPhoto(const TPhotoSize& size) {
    // Large enough that no rule enlarges it, in a picture that holds every frame.
    constexpr double larger = 100;
    const THead typical = TypicalHead();
    const THead head{.Crown = typical.Crown * larger,
                     .EyeLine = typical.EyeLine * larger,
                     .Chin = typical.Chin * larger,
                     .Midline = typical.Midline * larger,
                     .FaceWidth = typical.FaceWidth * larger,
                     .CrownMeasured = true};
    const QRectF everywhere(-1e7, -1e7, 2e7, 2e7);
    const QRectF frame = FrameByRule(head, size, QPolygonF(everywhere).mid(0, 4)).Frame;
    const double scale = size.Pixels.height() / frame.height();
    const auto row = [&](double y) { return (y - frame.top()) * scale; };
    return {.Crown = row(head.Crown),
            .EyeLine = row(head.EyeLine),
            .Chin = row(head.Chin),
            .Midline = (head.Midline - frame.left()) * scale,
            .FaceWidth = head.FaceWidth * scale,
            .CrownMeasured = true};
}
