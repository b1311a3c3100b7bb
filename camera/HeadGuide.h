#pragma once

#include "PhotoSizes.h"

#include <QRectF>
#include <QSizeF>

// Where a person should place the head in the live picture for a standard photo size: the
// photo's frame, 80 % of the picture's height and centred, and the head in it, crown to chin,
// where the size's rule places a head of ordinary proportions (TypicalHeadInPhoto). A face
// whose head (HeadOfFace) is the oval is framed by exactly this frame from its face box
// (PortraitFrame).
struct THeadGuide {
    QRectF Frame;
    QRectF Oval;
};

// The guide for size in a picture of the given size, in the picture's own coordinates.
THeadGuide HeadGuide(const TPhotoSize& size, QSizeF picture);
