#pragma once

#include <QString>

// How a saved photo is written.
enum class TPhotoFormat { Jpeg, Bitmap };

struct TPhotoFile {
    QString fileName;
    TPhotoFormat format;
};

// Where a photo saved under name goes, and as what. The folder is photoPath as it stands,
// or while that is blank (only characters 0 to 32) the default photo folder of
// programFolder (ProgramPlaces.h); a separator goes in even after a folder that ends in
// one. The name is used as typed. Exactly "JPG" as the photo type gives a JPEG ".JPG",
// anything else a bitmap ".BMP".
TPhotoFile PhotoFile(const QString& photoPath, const QString& photoType, const QString& name,
                     const QString& programFolder);

// Where the print sheet of a photo goes: beside it, its name followed by "_排版", with the
// photo's extension.
QString PrintSheetFileName(const TPhotoFile& photo);

// Whether a typed name keeps the photo in its folder under a name that shows as typed: no
// separator, no control character.
bool PlainPhotoName(const QString& name);
