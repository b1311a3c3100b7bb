#pragma once

#include "BitmapFile.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// Pictures encoded in memory, and encoded pictures written as files (BitmapFile.h writes
// through these).

// A file's name as the error messages show it: absolute, otherwise unchanged.
QString FullFileName(const QString& fileName);

// The picture's file bytes in the format (a Qt image format name) at quality, baseline and
// unoptimised; nothing when it cannot be encoded, with the encoder's reason. A null image
// gives no bytes.
std::optional<QByteArray> EncodeImage(const QImage& image, const char* format, int quality,
                                      QString& reason);

// The image as the bytes of a baseline JPEG file of the given quality, as WriteJpegFile
// writes it; no bytes when it cannot be encoded.
QByteArray EncodeJpeg(const QImage& image, int quality);

// Writes bytes already encoded as the whole picture file, with the errors of
// WriteBitmapFile; false instead when the mode is silent.
bool WriteEncodedFile(const QString& fileName, const QByteArray& bytes, TImageFileWrite mode = {});
