#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The cut frame a mouse drag makes with a standard size chosen.
namespace FrameDrag {

// The frame's width and height when dragged from start to pointer with ratio as width over
// height, signed as the frame grows from start: negative towards the left or up. The height
// follows the pointer and the width the height, on the pointer's side; past an edge of the
// picture (in the same coordinates as start) the frame stops at that edge, its ratio kept,
// so that it never covers more than the picture.
QSize RatioLocked(QPoint start, QPoint pointer, const QRect& picture, double ratio);

} // namespace FrameDrag
