#pragma once

#include "EyeLevel.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The person's mask at a standard photo's own pixels, from two looks of the segmentation
// network: the region with a margin of context (SegmentedPart), and a closer one at the
// head, hair and shoulders (CloserPart), which the network sees at about twice the
// resolution. Inside the closer part its mask is taken, blended into the wider one over a
// feather at the closer part's edges.
struct TPhotoMask {
    // Format_Grayscale8, photo's size; null when Error says why there is none.
    QImage Alpha;
    QString Error;
};

// The part of picture that the person is looked for in: region and a margin of context
// around it, within the picture.
QRect SegmentedPart(const QRect& region, const QSize& picture);

// The part of picture that the second look sees: region's upper 70 %, crown to chin in a
// standard photo, and a tenth of region's size more each way, within the picture.
QRect CloserPart(const QRect& region, const QSize& picture);

// The mask of the photo of region of picture, levelled, at photo pixels. Blocks for the
// network.
TPhotoMask PhotoMask(const QImage& picture, const TLevelling& levelling, const QRect& region,
                     const QSize& photo);

// The person's alpha in photo, the standard photo of region of picture, levelled: PhotoMask's,
// solved anew by closed-form matting with the photo's colours in a band of doubt a few
// pixels wide along its edges. Blocks for the network.
TPhotoMask PhotoAlpha(const QImage& picture, const TLevelling& levelling, const QRect& region,
                      const QImage& photo);
