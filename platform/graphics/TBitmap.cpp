/*
 * Keeps one QImage and calls OnChange after each replacement of it, whether by size, by assignment
 * or from a file.
 */
#include "TBitmap.h"

#include "TBitmapCanvas.h"

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
    if (width < 1 || height < 1) {
        FImage = QImage();
    } else {
        FImage = QImage(width, height, QImage::Format_RGB32);
        FImage.fill(Qt::white);
    }
    Changed();
}

void TBitmap::Assign(const QImage& image) {
    FImage = image;
    Changed();
}

TBitmapCanvas& TBitmap::Canvas() {
    // Made on first use and then kept, so the returned reference lasts as long as the bitmap.
    if (!FCanvas)
        FCanvas = std::make_unique<TBitmapCanvas>(*this);
    return *FCanvas;
}

void TBitmap::LoadFromFile(const QString& fileName) {
    // If this throws, the old image stays and OnChange is not called.
    FImage = ReadBitmapFile(fileName);
    Changed();
}

void TBitmap::SaveToFile(const QString& fileName, TImageFileWrite mode) const {
    WriteBitmapFile(fileName, FImage, mode);
}

void TBitmap::Changed() {
    if (OnChange)
        OnChange();
}
