#pragma once

#include "PhotoSizes.h"

#include <QRect>
#include <QRectF>

// Where a standard photo's frame goes around a face when its landmarks are not known, in the
// picture's own pixels. face is a detector's box from the brows to the chin: the crown lies
// half its height above it, so the head is one and a half boxes tall. The frame puts this
// head where the size's rule puts a head of ordinary proportions (TypicalHeadInPhoto): as
// tall, its crown as far below the top, centred on the face. A frame larger than the picture
// shrinks about its centre, keeping its proportions; it is then moved inside the picture.
QRectF PortraitFrame(const QRect& face, const TPhotoSize& size, const QRect& picture);

// The head of a detector's face box, crown to chin and as wide as the box: the crown lies
// half the box's height above it.
QRectF HeadOfFace(const QRect& face);

// The largest part of region with width over height as ratio, about the same centre.
QRect WithRatio(const QRect& region, double ratio);
