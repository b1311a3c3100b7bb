/*
 * Reads and paints the image of the bitmap it refers to, which must outlive it, and reports
 * painting through the bitmap's Changed.
 */
#include "TBitmapCanvas.h"

#include "TBitmap.h"

#include <QPainter>

TBitmapCanvas::TBitmapCanvas(TBitmap& bitmap) : FBitmap(bitmap) {}

QImage TBitmapCanvas::Pixels(const QRect& rect) const {
    QImage pixels = WhitePixels(rect.size());
    const QRect shown = rect & FBitmap.FImage.rect();
    if (!shown.isEmpty()) {
        QPainter painter(&pixels);
        // For a rect starting at x = -5, shown starts at 0 and is drawn at x = 5.
        painter.drawImage(shown.topLeft() - rect.topLeft(), FBitmap.FImage, shown);
    }
    return pixels;
}

void TBitmapCanvas::CopyRect(const QRect& destRect, const TCanvas& source,
                             const QRect& sourceRect) {
    if (destRect.isEmpty() || sourceRect.isEmpty() || FBitmap.Empty())
        return;
    // Taken as a separate image before painting starts, so source may be this same canvas with
    // overlapping rectangles.
    const QImage pixels = source.Pixels(sourceRect);
    QImage& image = FBitmap.FImage;
    if (image.format() <= QImage::Format_Indexed8) // palette images cannot be painted on
        image = image.convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(destRect, pixels);
    }
    FBitmap.Changed();
}
