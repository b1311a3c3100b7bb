/*
 * Looks up each colour in the application's palette at the time of the call, so code that asks
 * while painting follows a palette change.
 */
#include "Colors.h"

#include <QApplication>
#include <QPalette>

QColor clBtnFace() {
    return QApplication::palette().color(QPalette::Button);
}

QColor clBtnShadow() {
    return QApplication::palette().color(QPalette::Dark);
}

QColor clBtnHighlight() {
    return QApplication::palette().color(QPalette::Light);
}

QColor clWindowText() {
    return QApplication::palette().color(QPalette::WindowText);
}

QColor clWindow() {
    return QApplication::palette().color(QPalette::Base);
}
