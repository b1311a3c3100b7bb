#pragma once

#include "Exception.h"

#include <QImage>
#include <QSize>
#include <QString>

// Picture files, read and written with the form library's error texts.

// How a picture file is written. A file is always created or replaced as a whole, and a
// symbolic link at its name is replaced, never written through.
struct TImageFileWrite {
    // Waits for the disk to confirm the file; a scratch file that is read back at once
    // needs no such wait.
    bool sync = true;
    // A failure only makes the write return false instead of raising.
    bool silent = false;
};

// The snapshot: rewritten on every shot, read back at once, never reported.
inline constexpr TImageFileWrite ScratchFileWrite{.sync = false, .silent = true};

// The largest picture a bitmap file may hold, in pixels: the reader refuses a larger one,
// the writer does not write one, and a camera frame past it is not decoded (256 MiB at four
// bytes a pixel, 8192 x 8192 or 9456 x 7092 at 4:3).
inline constexpr qint64 BitmapPixelLimit = qint64(256) * 1024 * 1024 / 4;

// Whether a picture of this size is within BitmapPixelLimit, and not empty.
constexpr bool FitsBitmapLimit(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= BitmapPixelLimit / height;
}
constexpr bool FitsBitmapLimit(QSize size) {
    return FitsBitmapLimit(size.width(), size.height());
}

// The error raised for a picture file that cannot be created:
// "Cannot create file "<full file name>". <reason>".
EFCreateError CreateFileError(const QString& fileName, const QString& reason);

// Reads a Windows bitmap (BMP) file's picture. A zero-byte file gives a null image; a
// file that cannot be opened or is not a regular file raises EFOpenError; one that is not
// a bitmap, is cut short, claims an absurd size or cannot be decoded raises
// EInvalidGraphic.
QImage ReadBitmapFile(const QString& fileName);

// Writes the image as a Windows bitmap file. A null image gives a zero-byte file. Raises
// EFCreateError when the file cannot be created or the image is past BitmapPixelLimit,
// EWriteError when writing fails; false instead when the mode is silent.
bool WriteBitmapFile(const QString& fileName, const QImage& image, TImageFileWrite mode = {});

// Writes the image as a baseline JPEG file of the given quality (0 to 100), with the
// errors of WriteBitmapFile.
void WriteJpegFile(const QString& fileName, const QImage& image, int quality);
