#pragma once

#include "EyeLevel.h"
#include "PhotoSizes.h"

#include <QImage>
#include <QRect>

// The picture's pixels in region (of the picture levelled by levelling) scaled smoothly to
// exactly the size's pixels, proportions not kept, and marked with the size's dpi.
QImage StandardPhoto(const QImage& picture, const QRect& region, const TPhotoSize& size,
                     const TLevelling& levelling = {});
