#pragma once

#include <QImage>
#include <QString>

// A picture read from a JPEG, PNG or BMP file for a photo to be made from, as a snapshot
// would hold it: Format_RGB32, turned upright by the file's EXIF orientation.
struct TPictureRead {
    QImage Picture;
    // Why there is no picture: the file unreadable, no picture, or past BitmapPixelLimit.
    QString Error;

    bool Ok() const { return Error.isEmpty(); }
};

// Reads fileName by its content, whatever its extension. A picture past BitmapPixelLimit is
// refused from its header, before its pixels are decoded.
TPictureRead ReadPictureFile(const QString& fileName);
