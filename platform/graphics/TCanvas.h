#pragma once

#include <QImage>
#include <QRect>

// A drawing surface whose pixels can be read.
class TCanvas {
public:
    TCanvas() = default;
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The pixels the surface shows inside rect, at the layout's resolution (one pixel per
    // layout pixel, whatever the screen's scale factor), as an image of rect's size. The
    // part of rect beyond the surface reads as white.
    virtual QImage Pixels(const QRect& rect) const = 0;

protected:
    static QImage WhitePixels(const QSize& size);
};
