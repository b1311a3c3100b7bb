#pragma once

#include "HeadMeasure.h"
#include "PhotoSizes.h"

#include <QPolygonF>
#include <QRectF>
#include <QStringList>

// The frame of a standard photo around a measured head, in the (levelled) picture's pixels.
struct TRuleFrame {
    QRectF Frame;
    // Why the frame departs from the document's rule; empty when it meets it.
    QStringList Departures;
};

// The most a photo's pixels may enlarge the picture's: a smaller head is framed larger
// than its rule asks rather than blurred.
inline constexpr double LargestUpscale = 1.5;

// The frame that places head in size's photo to the middle of each band of its rule: the
// scale from the head's height and the face's width (the middle of the scales both bands
// allow), the crown at the middle of its gap (or, without one, the eye line at the middle of
// its band), then moved within the bands so that the eye line and the chin keep theirs; the
// frame centred on the face's midline. A rule that cannot be met (a head too near the picture's
// edge, or too small without upscaling more than LargestUpscale) gives the frame nearest to
// it that lies inside outline (the picture's pixels, a convex polygon), and says why.
TRuleFrame FrameByRule(const THead& head, const TPhotoSize& size, const QPolygonF& outline);

// Where a head of ordinary proportions (TypicalHead) lies in size's photo by its rule, in
// the photo's pixels.
THead TypicalHeadInPhoto(const TPhotoSize& size);
