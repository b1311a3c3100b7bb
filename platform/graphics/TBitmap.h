#pragma once

#include "BitmapFile.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class TBitmapCanvas;

// A picture held as pixels in memory, loaded from and saved to Windows bitmap files.
class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // True while the bitmap holds no image data.
    bool Empty() const { return FImage.isNull(); }
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    const QImage& Image() const { return FImage; }

    // New image data of this size, filled white, in the display's pixel format; a width
    // or height below 1 leaves the bitmap empty.
    void SetSize(int width, int height);
    // The image's pixels, format and resolution (dots per metre, kept by the files written).
    void Assign(const QImage& image);

    TBitmapCanvas& Canvas();

    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName, TImageFileWrite mode = {}) const;

    std::function<void()> OnChange;

private:
    friend class TBitmapCanvas;
    void Changed();

    QImage FImage;
    std::unique_ptr<TBitmapCanvas> FCanvas;
};
