/*
 * Turns arrow keys into steps and steps into new integer rectangles for a frame over a preview.
 * The functions keep no state: the caller passes the current frame and preview and stores what
 * comes back. A step from ArrowStep goes to Moved or Resized, and both clip it through Toward.
 * Resizing holds the top left corner still.
 */
#include "FrameKeys.h"

#include <Qt>
#include <algorithm>
#include <cmath>

namespace FrameKeys {

namespace {

const int smallestSide = 3;

// An edge at position moved by delta, stopping at limit unless it already lies beyond.
int Toward(int position, int delta, int low, int high) {
    // The limit gives way to a position already past it: with high 99, 95 moved by 10 stops at 99,
    // while 105 stays at 105.
    if (delta < 0)
        return std::max(position + delta, std::min(position, low));
    return std::min(position + delta, std::max(position, high));
}

int Rounded(double value) {
    return int(std::lround(value));
}

// Settles the height first and derives the width from it, so one rounding decides the proportions.
// A vertical step takes precedence over a horizontal one.
QRect ResizedKeeping(double ratio, const QRect& frame, QPoint step, const QRect& preview) {
    // The height the step asks for, through whichever edge it moves.
    int height = frame.height();
    if (step.y() != 0)
        height = Toward(frame.bottom(), step.y(), 0, preview.bottom()) - frame.top() + 1;
    else if (step.x() != 0)
        height = Rounded((Toward(frame.right(), step.x(), 0, preview.right()) - frame.left() + 1) /
                         ratio);
    // Growing, neither edge passes the preview's unless it already lay beyond.
    if (step.x() > 0 || step.y() > 0) {
        const int widest = std::max(frame.width(), preview.right() - frame.left() + 1);
        const int tallest = std::max(frame.height(), preview.bottom() - frame.top() + 1);
        // Truncating keeps height * ratio within widest, so rounding the width afterwards cannot
        // pass it.
        height = std::min({height, tallest, int(widest / ratio)});
    }
    // Both sides must reach the minimum: a ratio of 0.75 needs height 4 for width 3. Applied last,
    // this outranks the preview's limits.
    const int lowest = std::max(smallestSide, int(std::ceil(smallestSide / ratio)));
    height = std::max(height, lowest);
    return {frame.topLeft(), QSize(Rounded(height * ratio), height)};
}

} // namespace

std::optional<QPoint> ArrowStep(int key, bool ctrl) {
    const int step = ctrl ? 10 : 1;
    switch (key) {
    case Qt::Key_Left:
        return QPoint(-step, 0);
    case Qt::Key_Right:
        return QPoint(step, 0);
    case Qt::Key_Up:
        return QPoint(0, -step);
    case Qt::Key_Down:
        return QPoint(0, step);
    default:
        return std::nullopt;
    }
}

QRect NewFrame(const QRect& preview, std::optional<double> ratio) {
    QSize size = preview.size() / 2;
    if (ratio) {
        // Half of a 400 by 300 preview is 200 by 150: ratio 2 would need width 300, so the height
        // drops to 100.
        if (size.height() * *ratio > size.width())
            size.setHeight(Rounded(size.width() / *ratio));
        else
            size.setWidth(Rounded(size.height() * *ratio));
    }
    QRect frame(QPoint(0, 0), size);
    frame.moveTopLeft(preview.topLeft() + QPoint((preview.width() - frame.width()) / 2,
                                                 (preview.height() - frame.height()) / 2));
    return frame;
}

// Only the clipped distance is applied, to both edges, so the size never changes. The 0 passed to
// Toward is the bound it ignores for that direction.
QRect Moved(const QRect& frame, QPoint step, const QRect& preview) {
    // Moving an edge outward by step, the far edge follows: the move is what the leading
    // edge could make.
    const int dx = step.x() < 0
                       ? Toward(frame.left(), step.x(), preview.left(), 0) - frame.left()
                       : Toward(frame.right(), step.x(), 0, preview.right()) - frame.right();
    const int dy = step.y() < 0
                       ? Toward(frame.top(), step.y(), preview.top(), 0) - frame.top()
                       : Toward(frame.bottom(), step.y(), 0, preview.bottom()) - frame.bottom();
    return frame.translated(dx, dy);
}

QRect Resized(const QRect& frame, QPoint step, const QRect& preview, std::optional<double> ratio) {
    if (ratio)
        return ResizedKeeping(*ratio, frame, step, preview);
    QRect resized = frame;
    // QRect's right edge is inclusive, hence the - 1: with left at 20, the right edge stops at 22,
    // three pixels wide.
    resized.setRight(std::max(Toward(frame.right(), step.x(), 0, preview.right()),
                              frame.left() + smallestSide - 1));
    resized.setBottom(std::max(Toward(frame.bottom(), step.y(), 0, preview.bottom()),
                               frame.top() + smallestSide - 1));
    return resized;
}

} // namespace FrameKeys
