#include "TShape.h"

#include <QMouseEvent>
#include <QPainter>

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
    if (outline.isEmpty()) {
        hide();
        return;
    }
    setGeometry(outline);
    show();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void TShape::mousePressEvent(QMouseEvent* event) {
    event->accept(); // taken, and ignored
}
