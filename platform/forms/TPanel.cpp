#include "TPanel.h"

#include "Colors.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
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
    const QColor topLeft = FBevelOuter == bvLowered ? clBtnShadow() : clBtnHighlight();
    const QColor bottomRight = FBevelOuter == bvLowered ? clBtnHighlight() : clBtnShadow();
    const int right = width() - 1;
    const int bottom = height() - 1;
    painter.setPen(topLeft);
    painter.drawLine(0, 0, right, 0);
    painter.drawLine(0, 0, 0, bottom);
    painter.setPen(bottomRight);
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, 0, right, bottom);
}
