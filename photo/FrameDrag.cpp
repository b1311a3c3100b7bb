#include "FrameDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace FrameDrag {

QSize RatioLocked(QPoint start, QPoint pointer, const QRect& picture, double ratio) {
    const bool right = pointer.x() >= start.x();
    const bool down = pointer.y() >= start.y();
    // The frame covers the pixels from start on rightwards and downwards, those before it
    // leftwards and upwards.
    const int roomAcross = right ? picture.right() + 1 - start.x() : start.x() - picture.left();
    const int roomAlong = down ? picture.bottom() + 1 - start.y() : start.y() - picture.top();
    const int height = std::max(0, std::min({std::abs(pointer.y() - start.y()), roomAlong,
                                             int(std::floor(roomAcross / ratio))}));
    const int width = std::min(int(std::lround(height * ratio)), std::max(0, roomAcross));
    return {right ? width : -width, down ? height : -height};
}

} // namespace FrameDrag
