#pragma once

#include "TCanvas.h"

class QWidget;

// The drawing surface of a control or form: what it shows in its client area, its child
// controls included.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(QWidget* control);

    QImage Pixels(const QRect& rect) const override;

private:
    QWidget* FControl;
};
