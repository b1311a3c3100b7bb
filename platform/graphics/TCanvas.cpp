/*
 * Supplies the white RGB32 image that canvases draw their pixels onto.
 */
#include "TCanvas.h"

TCanvas::~TCanvas() = default;

QImage TCanvas::WhitePixels(const QSize& size) {
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(Qt::white);
    return pixels;
}
