#include "PictureRegion.h"

#include <QtGlobal>
#include <algorithm>
#include <utility>

namespace {

// An edge at position (0 … shown) of the control, on the picture's scale (0 … own).
int Scaled(int position, int shown, int own) {
    return int((2 * qint64(position) * own + shown) / (2 * qint64(shown)));
}

// The picture's span [first, last) under the control's span [from, to), at least one pixel.
std::pair<int, int> Span(int from, int to, int shown, int own) {
    int first = Scaled(from, shown, own);
    int last = Scaled(to, shown, own);
    if (last == first) {
        if (last < own)
            ++last;
        else
            --first;
    }
    return {first, last};
}

} // namespace

QRect PictureRegion(const QRect& area, const QRect& control, const QSize& picture) {
    const QRect shown = (area & control).translated(-control.topLeft());
    if (shown.isEmpty() || picture.isEmpty())
        return {};
    const auto [left, right] =
        Span(shown.left(), shown.left() + shown.width(), control.width(), picture.width());
    const auto [top, bottom] =
        Span(shown.top(), shown.top() + shown.height(), control.height(), picture.height());
    return {QPoint(left, top), QPoint(right - 1, bottom - 1)};
}
