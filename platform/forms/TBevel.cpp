#include "TBevel.h"

#include "Colors.h"

#include <QPainter>

TBevel::TBevel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetShape(int shape) {
    FShape = shape;
    update();
}

void TBevel::SetStyle(int style) {
    FStyle = style;
    update();
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor first = FStyle == bsLowered ? clBtnShadow() : clBtnHighlight();
    const QColor second = FStyle == bsLowered ? clBtnHighlight() : clBtnShadow();
    const int right = width() - 1;
    auto line = [&](int row, const QColor& color) {
        painter.setPen(color);
        painter.drawLine(0, row, right, row);
    };
    switch (FShape) {
    case bsTopLine:
        line(0, first);
        line(1, second);
        break;
    case bsBottomLine:
        line(height() - 2, first);
        line(height() - 1, second);
        break;
    default: {
        const int bottom = height() - 1;
        painter.setPen(first);
        painter.drawRect(0, 0, right - 1, bottom - 1);
        painter.setPen(second);
        painter.drawLine(1, 1, right - 2, 1);
        painter.drawLine(1, 1, 1, bottom - 2);
        painter.drawLine(0, bottom, right, bottom);
        painter.drawLine(right, 0, right, bottom);
        break;
    }
    }
}
