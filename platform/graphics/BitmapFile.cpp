#include "BitmapFile.h"

#include "Exception.h"
#include "FileWrite.h"
#include "ImageBytes.h"
#include "RegularFile.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

const char* const BitmapFormat = "bmp";

// Decoding never allocates more than this: the largest bitmap admitted, at four bytes a
// pixel, fits in it.
constexpr int AllocationLimitMB = int(BitmapPixelLimit * 4 / (1024 * 1024));

constexpr quint32 BI_RGB = 0;
constexpr quint32 BI_BITFIELDS = 3;

QString InvalidBitmap() {
    return QStringLiteral("Bitmap image is not valid");
}

// What the headers say, as far as the checks and the plain reader need it.
struct TBitmapHeader {
    quint32 InfoSize = 0;
    qint64 Width = 0;
    qint64 Height = 0; // negative: rows stored top-down
    qint64 Planes = 1;
    qint64 BitCount = 0;
    quint32 Compression = BI_RGB;
    qint32 XPelsPerMeter = 0;
    qint32 YPelsPerMeter = 0;
    qint64 DataStart = 0; // the decoder reads the pixels after the headers, or at the offset
    qint64 RowBytes = 0;
};

std::optional<TBitmapHeader> ReadHeader(QFile& file) {
    const QByteArray head = file.read(54);
    if (head.size() < 26 || !head.startsWith("BM"))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    TBitmapHeader header;
    header.InfoSize = qFromLittleEndian<quint32>(bytes + 14);
    if (header.InfoSize == 12) { // the old OS/2 header
        header.Width = qFromLittleEndian<quint16>(bytes + 18);
        header.Height = qFromLittleEndian<qint16>(bytes + 20);
        header.Planes = qFromLittleEndian<quint16>(bytes + 22);
        header.BitCount = qFromLittleEndian<quint16>(bytes + 24);
    } else if (header.InfoSize >= 40 && head.size() == 54) {
        header.Width = qFromLittleEndian<qint32>(bytes + 18);
        header.Height = qFromLittleEndian<qint32>(bytes + 22);
        header.Planes = qFromLittleEndian<quint16>(bytes + 26);
        header.BitCount = qFromLittleEndian<quint16>(bytes + 28);
        header.Compression = qFromLittleEndian<quint32>(bytes + 30);
        header.XPelsPerMeter = qFromLittleEndian<qint32>(bytes + 38);
        header.YPelsPerMeter = qFromLittleEndian<qint32>(bytes + 42);
    } else {
        return std::nullopt;
    }
    header.DataStart =
        qMax<qint64>(qFromLittleEndian<quint32>(bytes + 10), 14 + qint64(header.InfoSize));
    header.RowBytes = (header.Width * header.BitCount + 31) / 32 * 4;
    return header;
}

// Checks the headers before the decoder sees the file: a sane size, and for uncompressed
// pixels that the file holds all the rows the header promises (the decoder would otherwise
// accept a file cut short).
bool HeaderFitsFile(const TBitmapHeader& header, qint64 fileSize) {
    const qint64 height = qAbs(header.Height);
    if (!FitsBitmapLimit(header.Width, height))
        return false;
    if (header.Compression == BI_RGB || header.Compression == BI_BITFIELDS)
        return header.DataStart + header.RowBytes * height <= fileSize;
    return true;
}

// The snapshot's kind, and the commonest: 24 bits a pixel, uncompressed, the 40-byte header.
// Qt's decoder reads it a pixel at a time, several times slower than this; the result is
// the same.
bool IsPlainBitmap(const TBitmapHeader& header) {
    return header.InfoSize == 40 && header.Planes == 1 && header.BitCount == 24 &&
           header.Compression == BI_RGB;
}

std::optional<QImage> ReadPlainBitmap(QFile& file, const TBitmapHeader& header) {
    const int width = int(header.Width);
    const int height = int(qAbs(header.Height));
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull() || !file.seek(header.DataStart))
        return std::nullopt;
    // A few hundred KiB at a time: few calls, and the rows stay in the cache.
    const int rowsAtOnce = int(qBound<qint64>(1, (256 << 10) / header.RowBytes, qint64(height)));
    QByteArray chunk(qsizetype(header.RowBytes * rowsAtOnce), Qt::Uninitialized);
    for (int first = 0; first < height; first += rowsAtOnce) {
        const int rows = qMin(rowsAtOnce, height - first);
        const qint64 wanted = header.RowBytes * rows;
        if (file.read(chunk.data(), wanted) != wanted)
            return std::nullopt;
        for (int row = 0; row < rows; ++row) {
            const int stored = first + row;
            const int y = header.Height < 0 ? stored : height - 1 - stored;
            const auto* from =
                reinterpret_cast<const uchar*>(chunk.constData()) + header.RowBytes * row;
            auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x, from += 3)
                to[x] = qRgb(from[2], from[1], from[0]);
        }
    }
    image.setDotsPerMeterX(header.XPelsPerMeter);
    image.setDotsPerMeterY(header.YPelsPerMeter);
    return image;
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
    QString reason;
    const std::optional<QByteArray> bytes = EncodeImage(image, format, quality, reason);
    if (!bytes) {
        if (mode.silent)
            return false;
        throw CreateFileError(fileName, reason);
    }
    return WriteEncodedFile(fileName, *bytes, mode);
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
    const std::optional<TBitmapHeader> header = ReadHeader(file);
    if (!header || !HeaderFitsFile(*header, file.size()))
        throw EInvalidGraphic(InvalidBitmap());
    if (IsPlainBitmap(*header)) {
        if (std::optional<QImage> image = ReadPlainBitmap(file, *header))
            return *image;
        throw EInvalidGraphic(InvalidBitmap());
    }
    if (!file.seek(0))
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
    // Nothing is written that the reader would refuse.
    if (!image.isNull() && !FitsBitmapLimit(image.size())) {
        if (mode.silent)
            return false;
        throw CreateFileError(fileName, QStringLiteral("The picture is too large for a bitmap"));
    }
    return WriteImageFile(fileName, image, BitmapFormat, -1, mode);
}

void WriteJpegFile(const QString& fileName, const QImage& image, int quality) {
    WriteImageFile(fileName, image, "jpeg", quality, {});
}
