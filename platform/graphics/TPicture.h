#pragma once

#include "BitmapFile.h"

#include <QString>
#include <functional>
#include <memory>

class TBitmap;

// The picture of an image control: no graphic, or a bitmap (the only kind of graphic the
// program uses). Files are read by the kind their extension names.
class TPicture {
public:
    TPicture();
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The graphic held, or nullptr.
    TBitmap* Graphic() const { return FBitmap.get(); }
    // The picture as a bitmap: an empty one is put in when the picture holds none.
    TBitmap* Bitmap();

    // Holds no graphic any more.
    void Clear();
    // The picture is unchanged when the file cannot be read.
    void LoadFromFile(const QString& fileName);
    // Saves the graphic; does nothing without one.
    void SaveToFile(const QString& fileName, TImageFileWrite mode = {}) const;

    std::function<void()> OnChange;

private:
    void SetBitmap(std::unique_ptr<TBitmap> bitmap);
    void Changed();

    std::unique_ptr<TBitmap> FBitmap;
};
