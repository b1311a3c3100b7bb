/*
 * Owns at most one bitmap and passes its change notices on through its own OnChange. Every
 * replacement goes through SetBitmap, which hooks up the new bitmap and then announces it.
 */
#include "TPicture.h"

#include "Exception.h"
#include "TBitmap.h"

#include <QFileInfo>

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

TBitmap* TPicture::Bitmap() {
    if (!FBitmap)
        SetBitmap(std::make_unique<TBitmap>());
    return FBitmap.get();
}

void TPicture::Clear() {
    SetBitmap(nullptr);
}

void TPicture::LoadFromFile(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension != QLatin1String("bmp"))
        throw EInvalidGraphic(
            QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
    // Loaded before it is installed and hooked up, so a throw leaves the current bitmap alone and
    // a success calls OnChange once.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromFile(fileName);
    SetBitmap(std::move(bitmap));
}

void TPicture::SaveToFile(const QString& fileName, TImageFileWrite mode) const {
    if (FBitmap)
        FBitmap->SaveToFile(fileName, mode);
}

void TPicture::SetBitmap(std::unique_ptr<TBitmap> bitmap) {
    FBitmap = std::move(bitmap);
    // Capturing this is sound because the picture owns the bitmap and cannot be copied.
    if (FBitmap)
        FBitmap->OnChange = [this] { Changed(); };
    Changed();
}

void TPicture::Changed() {
    if (OnChange)
        OnChange();
}
