#pragma once

#include "Trimap.h"

#include <QImage>

// Levin, Lischinski and Weiss's closed-form matting: within every 3 x 3 window of the
// picture, alpha is taken as a linear function of the colour, which gives a sparse matting
// Laplacian L; alpha minimises a^T L a with the trimap's sure pixels as they are (they move
// to the right-hand side, so that only the band's pixels are unknowns) and a faint pull
// towards the trimap's first guess where the colours say nothing. Solved by conjugate
// gradients.
//
// The picture's alpha, Grayscale8 and the picture's size: trimap.Alpha where it is sure, the
// solution in the band of doubt. A null image when the sizes differ.
QImage ClosedFormAlpha(const QImage& picture, const TTrimap& trimap);
