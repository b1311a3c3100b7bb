#include "TBevel.h"

#include "Colors.h"
#include "Edges.h"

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
    // A line is the top and bottom of an edge two pixels high; a box is etched, an
    // edge inside one of the opposite colours.
    switch (FShape) {
    case bsTopLine:
        DrawEdge(painter, QRect(0, 0, width(), 2), first, second, esTop | esBottom);
        break;
    case bsBottomLine:
        DrawEdge(painter, QRect(0, height() - 2, width(), 2), first, second, esTop | esBottom);
        break;
    default:
        DrawEdge(painter, rect(), first, second);
        DrawEdge(painter, rect().adjusted(1, 1, -1, -1), second, first);
        break;
    }
}
