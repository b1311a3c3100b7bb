#pragma once

#include <QImage>
#include <QString>

// Windows bitmap (BMP) files, read and written with the form library's error texts.

// Reads the file's picture. A zero-byte file gives a null image; a file that cannot be
// opened raises EFOpenError; one that is not a bitmap, is cut short, claims an absurd size
// or cannot be decoded raises EInvalidGraphic.
QImage ReadBitmapFile(const QString& fileName);

// Writes the image to the file, created or replaced as a whole: a failed write leaves an
// existing file untouched. A null image gives a zero-byte file. Raises EFCreateError when
// the file cannot be created, EWriteError when writing fails.
void WriteBitmapFile(const QString& fileName, const QImage& image);
