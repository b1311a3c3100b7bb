/*
 * Cuts a region from the levelled picture, scales it to the size's pixels and marks the result
 * with its dpi, 300 becoming 11811 dots per metre.
 */
#include "StandardPhoto.h"

#include <cmath>

QImage StandardPhoto(const QImage& picture, const QRect& region, const TPhotoSize& size,
                     const TLevelling& levelling) {
    QImage photo = LevelledCopy(picture, levelling, region)
                       .scaled(size.Pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int dotsPerMetre = int(std::lround(size.Dpi / 0.0254));
    photo.setDotsPerMeterX(dotsPerMetre);
    photo.setDotsPerMeterY(dotsPerMetre);
    return photo;
}
