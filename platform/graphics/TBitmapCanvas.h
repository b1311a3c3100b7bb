#pragma once

#include "TCanvas.h"

class TBitmap;

// The drawing surface of a bitmap.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& bitmap);

    QImage Pixels(const QRect& rect) const override;

    // Copies the pixels of source inside sourceRect over destRect of this surface, scaled
    // when the sizes differ (plain source copy, no smoothing).
    void CopyRect(const QRect& destRect, const TCanvas& source, const QRect& sourceRect);

private:
    TBitmap& FBitmap;
};
