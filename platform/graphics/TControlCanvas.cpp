#include "TControlCanvas.h"

#include <QWidget>

TControlCanvas::TControlCanvas(QWidget* control) : FControl(control) {}

QImage TControlCanvas::Pixels(const QRect& rect) const {
    QImage pixels = WhitePixels(rect.size());
    // The control paints itself into the image, whose scale factor is 1, so the pixels are
    // layout pixels and nothing that covers the control on the screen gets in.
    const QRect shown = rect & FControl->rect();
    if (!shown.isEmpty())
        FControl->render(&pixels, shown.topLeft() - rect.topLeft(), QRegion(shown));
    return pixels;
}
