#include "FrameKeys.h"

#include <Qt>
#include <algorithm>

namespace FrameKeys {

namespace {

const int smallestSide = 3;

// An edge at position moved by delta, stopping at limit unless it already lies beyond.
int Toward(int position, int delta, int low, int high) {
    if (delta < 0)
        return std::max(position + delta, std::min(position, low));
    return std::min(position + delta, std::max(position, high));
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

QRect NewFrame(const QRect& preview) {
    QRect frame(QPoint(0, 0), preview.size() / 2);
    frame.moveTopLeft(preview.topLeft() + QPoint((preview.width() - frame.width()) / 2,
                                                 (preview.height() - frame.height()) / 2));
    return frame;
}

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

QRect Resized(const QRect& frame, QPoint step, const QRect& preview) {
    QRect resized = frame;
    resized.setRight(std::max(Toward(frame.right(), step.x(), 0, preview.right()),
                              frame.left() + smallestSide - 1));
    resized.setBottom(std::max(Toward(frame.bottom(), step.y(), 0, preview.bottom()),
                               frame.top() + smallestSide - 1));
    return resized;
}

} // namespace FrameKeys
