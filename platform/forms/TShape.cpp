#include "TShape.h"

#include <QMouseEvent>
#include <QPainter>
#include <vector>

namespace {

const std::size_t dashLength = 2; // layout pixels

} // namespace

TShape::TShape(QWidget* parent) : QWidget(parent) {
    Place();
}

void TShape::SetLeft(int left) {
    FLeft = left;
    Place();
}

void TShape::SetTop(int top) {
    FTop = top;
    Place();
}

void TShape::SetWidth(int width) {
    FWidth = width;
    Place();
}

void TShape::SetHeight(int height) {
    FHeight = height;
    Place();
}

QRect TShape::Outline() const {
    return {std::min(FLeft, FLeft + FWidth), std::min(FTop, FTop + FHeight), std::abs(FWidth),
            std::abs(FHeight)};
}

void TShape::Place() {
    const QRect outline = Outline();
    setAttribute(Qt::WA_TransparentForMouseEvents, FWidth <= 0 || FHeight <= 0);
    // Screen readers hear the size as it changes (setting it sends the change).
    const QString size = outline.isEmpty()
                             ? QString()
                             : QStringLiteral("%1 × %2").arg(outline.width()).arg(outline.height());
    if (size != accessibleDescription())
        setAccessibleDescription(size);
    if (outline.isEmpty()) {
        hide();
        return;
    }
    setGeometry(outline);
    show();
}

// The outline's pixels are filled one by one rather than stroked: a one-pixel pen at a
// fractional scale factor may fall between device pixels and lose whole sides, while a
// filled layout pixel always covers at least one device pixel. The dashes alternate dark
// and light and run on around the corners, so the outline shows over any picture.
void TShape::paintEvent(QPaintEvent*) {
    const int right = width() - 1;
    const int bottom = height() - 1;
    std::vector<QPoint> outline;
    outline.reserve(2 * (width() + height()));
    for (int x = 0; x <= right; ++x)
        outline.emplace_back(x, 0);
    for (int y = 1; y <= bottom; ++y)
        outline.emplace_back(right, y);
    for (int x = right - 1; x >= 0 && bottom > 0; --x)
        outline.emplace_back(x, bottom);
    for (int y = bottom - 1; y > 0 && right > 0; --y)
        outline.emplace_back(0, y);

    QPainter painter(this);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const bool dark = (i / dashLength) % 2 == 0;
        painter.fillRect(QRect(outline[i], QSize(1, 1)), dark ? Qt::black : Qt::white);
    }
}

void TShape::mousePressEvent(QMouseEvent* event) {
    event->accept(); // taken, and ignored
}
