#pragma once

#include <QImage>

// What a photo's mask is sure of and where it is in doubt, at the photo's own pixels.
struct TTrimap {
    // Grayscale8: 0 surely background, 255 surely the person; in the band of doubt the
    // mask's own value, a first guess.
    QImage Alpha;
    // Grayscale8: 255 in the band of doubt, 0 where Alpha is sure.
    QImage Unknown;
};

// The trimap of a Grayscale8 mask: in doubt where the mask is soft (neither under a tenth
// nor over nine tenths) or turns from background to person, and within band pixels of
// such a pixel; sure elsewhere, the mask's value rounded to 0 or 255.
TTrimap TrimapOf(const QImage& mask, int band);
