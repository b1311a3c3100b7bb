#pragma once

#include <QColor>

// The system colours the layouts name, taken from the application's palette.
QColor clBtnFace();
QColor clBtnShadow();
QColor clBtnHighlight();
QColor clWindowText();
QColor clWindow();
