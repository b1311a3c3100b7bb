#pragma once

#include "PhotoFile.h"

#include <QImage>

// What saving a cut photo wrote.
enum class TPhotoSaved { Photo, PhotoAndSheet, NothingTooLarge };

// How a cut photo is saved besides its file.
struct TPhotoSaveOptions {
    // The largest JPEG file in KB of 1000 bytes; 0: none. A bitmap has no limit.
    int MaxFileKB = 0;
    // The dpi of the six-inch print sheet saved beside the photo; 0: no sheet.
    int SheetDpi = 0;
};

// Writes the photo as file says, each file whole or not at all (BitmapFile.h). Under a
// limit, a JPEG at the highest quality that keeps the file within it, pixels and dpi as
// they are; when none does, nothing is written. With a sheet, the print sheet next, in
// the photo's format (PrintSheetFileName); a sheet that cannot be written raises an error
// saying the photo was saved.
TPhotoSaved SavePhoto(const QImage& photo, const TPhotoFile& file, TPhotoSaveOptions options);
