#pragma once

#include "BackgroundCut.h"
#include "EyeLevel.h"
#include "PhotoSizes.h"
#include "StandardFraming.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <optional>

// A standard photo from a picture, as the cut dialog makes it from a snapshot and the command
// line from a picture file: the same steps, so that the same picture and settings give the
// same photo, pixel for pixel.

// The region of picture a frame placed by the size's rule cuts, in the levelled picture's
// pixels: the frame in the size's proportions.
QRect RuleRegion(const TStandardFrame& framed, const TPhotoSize& size);

// The region a photo is cut from: region, and on a picture turned by levelling, the largest
// part of it around its centre that takes none of the corners the turn brings in.
QRect StandardPhotoRegion(const QRect& region, QSize picture, const TLevelling& levelling);

// The photo of region (StandardPhotoRegion) of picture levelled by levelling: the size's
// pixels and dpi, on colour when one is given (CutOnBackground; blocks for the network) or
// on the original background.
TBackgroundCut MakeStandardPhoto(const QImage& picture, const QRect& region, const TPhotoSize& size,
                                 std::optional<QColor> colour, const TLevelling& levelling);

// The frame around the picture's likeliest face and the region the photo is cut from.
struct TPictureFraming {
    TStandardFrame Framed;
    QRect Region;
};

// Looks for the faces in picture and frames the likeliest by the size's rule
// (FrameStandardPhoto); none when no face is found or no frame fits the picture. Blocks for
// the detector and the networks: call it off the GUI thread.
std::optional<TPictureFraming> FramePicture(const QImage& picture, const TPhotoSize& size);
