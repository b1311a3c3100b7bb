#pragma once

#include <QColor>
#include <QImage>

// The person of picture laid over a plain colour. alpha is the picture's size, Grayscale8,
// 255 where the person is, 0 where the background is, soft in between at the edges. Where
// alpha is 255 the picture's pixel is kept as it is; where it is 0 the colour is used. An
// edge pixel I is taken as aF + (1 - a)B, a mix of the person's colour F and of the old
// background's colour B around it (a blur of the pixels the mask calls background): F is
// solved for and laid over the colour, so that hair and edges keep no tint of the old wall.
// The result is Format_RGB32; picture is read in any format. A null image when the sizes
// differ.
QImage OnPlainBackground(const QImage& picture, const QImage& alpha, QColor colour);
