/*
 * Paints a panel from its stored colour and bevel; both setters schedule a repaint.
 */
#include "TPanel.h"

#include "Colors.h"
#include "Edges.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background first, so paintEvent must fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::SetBevelOuter(int bevel) {
    FBevelOuter = bevel;
    update();
}

void TPanel::SetColor(const QColor& color) {
    FColor = color;
    update();
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FColor.isValid() ? FColor : clBtnFace());
    if (FBevelOuter == bvNone)
        return;
    // A value other than bvNone and bvLowered draws as raised.
    const QColor topLeft = FBevelOuter == bvLowered ? clBtnShadow() : clBtnHighlight();
    const QColor bottomRight = FBevelOuter == bvLowered ? clBtnHighlight() : clBtnShadow();
    DrawEdge(painter, rect(), topLeft, bottomRight);
}
