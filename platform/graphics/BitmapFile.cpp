#include "BitmapFile.h"

#include "Exception.h"
#include "FileWrite.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>

namespace {

const char* const BitmapFormat = "bmp";

// Decoding never allocates more than this; the largest bitmap it admits, at four bytes
// a pixel, fits in it.
constexpr int AllocationLimitMB = 256;
constexpr qint64 MaxPixels = qint64(AllocationLimitMB) * 1024 * 1024 / 4;

constexpr quint32 BI_RGB = 0;
constexpr quint32 BI_BITFIELDS = 3;

QString InvalidBitmap() {
    return QStringLiteral("Bitmap image is not valid");
}

// The name as the messages show it: absolute, otherwise unchanged.
QString FullFileName(const QString& fileName) {
    return QDir::isAbsolutePath(fileName) ? fileName
                                          : QDir::currentPath() + QLatin1Char('/') + fileName;
}

// Checks the headers before the decoder sees the file: the signature, a sane size, and
// for uncompressed pixels that the file holds all the rows the header promises (the
// decoder would otherwise accept a file cut short).
bool HeaderFitsFile(QFile& file) {
    const QByteArray head = file.read(54);
    if (head.size() < 26 || !head.startsWith("BM"))
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    const quint32 dataOffset = qFromLittleEndian<quint32>(bytes + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(bytes + 14);
    qint64 width = 0;
    qint64 height = 0;
    qint64 bitCount = 0;
    quint32 compression = BI_RGB;
    if (infoSize == 12) { // the old OS/2 header
        width = qFromLittleEndian<quint16>(bytes + 18);
        height = qFromLittleEndian<qint16>(bytes + 20);
        bitCount = qFromLittleEndian<quint16>(bytes + 24);
    } else if (infoSize >= 40 && head.size() == 54) {
        width = qFromLittleEndian<qint32>(bytes + 18);
        height = qFromLittleEndian<qint32>(bytes + 22);
        bitCount = qFromLittleEndian<quint16>(bytes + 28);
        compression = qFromLittleEndian<quint32>(bytes + 30);
    } else {
        return false;
    }
    height = qAbs(height); // negative: rows stored top-down
    if (width <= 0 || height == 0 || width > MaxPixels / height)
        return false;
    if (compression == BI_RGB || compression == BI_BITFIELDS) {
        const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
        const qint64 dataStart = qMax<qint64>(dataOffset, 14 + qint64(infoSize));
        if (dataStart + rowBytes * height > file.size())
            return false;
    }
    return true;
}

// A palette may be shorter than the indices its pixels use. Such pixels show black; the
// palette grows to say so, or a copy saved again would show them in another colour.
void CoverPixelIndices(QImage& image) {
    if (image.format() != QImage::Format_Indexed8 && image.depth() != 1)
        return;
    int highest = image.depth() == 1 ? 1 : 0;
    if (image.format() == QImage::Format_Indexed8) {
        for (int y = 0; y < image.height() && highest < 255; ++y) {
            const uchar* row = image.constScanLine(y);
            highest = qMax<int>(highest, *std::max_element(row, row + image.width()));
        }
    }
    if (highest < image.colorCount())
        return;
    QList<QRgb> colours = image.colorTable();
    colours.resize(highest + 1, qRgb(0, 0, 0));
    image.setColorTable(colours);
}

// Encodes the picture in memory first, so that nothing touches the disk when the format
// cannot be written.
bool WriteImageFile(const QString& fileName, const QImage& image, const char* format, int quality,
                    TImageFileWrite mode) {
    QByteArray bytes;
    if (!image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(quality);
        writer.setOptimizedWrite(false);
        writer.setProgressiveScanWrite(false);
        if (!writer.write(image)) {
            if (mode.silent)
                return false;
            throw CreateFileError(fileName, writer.errorString());
        }
    }
    const TFileWriteResult result =
        WriteWholeFile(fileName, bytes, {.sync = mode.sync, .followLink = false});
    if (result || mode.silent)
        return bool(result);
    if (result.stage == TFileWriteResult::Create)
        throw CreateFileError(fileName, result.reason);
    if (result.stage == TFileWriteResult::Mixed)
        throw EWriteError(QStringLiteral("Stream write error. %1 may now hold part of the new "
                                         "content")
                              .arg(FullFileName(fileName)));
    throw EWriteError(QStringLiteral("Stream write error"));
}

} // namespace

EFCreateError CreateFileError(const QString& fileName, const QString& reason) {
    return EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(FullFileName(fileName), reason));
}

QImage ReadBitmapFile(const QString& fileName) {
    QFile file;
    QString reason;
    if (!OpenRegularFile(file, fileName, reason))
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(FullFileName(fileName), reason));
    if (file.size() == 0)
        return {};
    if (!HeaderFitsFile(file) || !file.seek(0))
        throw EInvalidGraphic(InvalidBitmap());
    QImageReader::setAllocationLimit(AllocationLimitMB);
    QImageReader reader(&file, BitmapFormat);
    // The decoder fills its image in place when it has the size and format of the file's
    // picture; run-length data that ends early then leaves colour 0, not whatever the
    // memory held before.
    QImage image(reader.size(), reader.imageFormat());
    image.fill(0);
    if (!reader.read(&image) || image.isNull())
        throw EInvalidGraphic(InvalidBitmap());
    CoverPixelIndices(image);
    return image;
}

bool WriteBitmapFile(const QString& fileName, const QImage& image, TImageFileWrite mode) {
    return WriteImageFile(fileName, image, BitmapFormat, -1, mode);
}

void WriteJpegFile(const QString& fileName, const QImage& image, int quality) {
    WriteImageFile(fileName, image, "jpeg", quality, {});
}
