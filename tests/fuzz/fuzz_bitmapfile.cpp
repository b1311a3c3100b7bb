// Fuzzes the bitmap loader: arbitrary bytes as a .bmp file, loaded into a picture as the
// cut-photo dialog loads the snapshot. Loading either succeeds or raises the picture error;
// a loaded bitmap saved again must load back with the same pixels; a loaded 24-bit
// uncompressed bitmap, which has a reader of its own, reads as Qt's decoder reads it.
#include "Exception.h"
#include "TBitmap.h"
#include "TPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// The colours as they show, whatever the pixel format or palette.
QImage shown(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

bool isPlainBitmap(const uint8_t* data, size_t size) {
    return size >= 54 && qFromLittleEndian<quint32>(data + 14) == 40 &&
           qFromLittleEndian<quint16>(data + 26) == 1 &&
           qFromLittleEndian<quint16>(data + 28) == 24 &&
           qFromLittleEndian<quint32>(data + 30) == 0;
}

QImage readByQt(const uint8_t* data, size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "bmp").read();
}

// Saving large pictures only makes the run slow; the writer is the same for all sizes.
constexpr qint64 MaxSavedPixels = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.bmp"));
    const QString saved = dir.filePath(QStringLiteral("saved.bmp"));
    {
        QFile file(input);
        check(file.open(QIODevice::WriteOnly));
        check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }

    TPicture picture;
    try {
        picture.LoadFromFile(input);
    } catch (const EInvalidGraphic&) {
        check(picture.Graphic() == nullptr); // a failed load leaves the picture as it was
        return 0;
    }
    TBitmap* bitmap = picture.Graphic();
    check(bitmap != nullptr);
    check(bitmap->Empty() == (size == 0));
    if (isPlainBitmap(data, size)) {
        const QImage qt = readByQt(data, size);
        check(qt == bitmap->Image() && qt.dotsPerMeterX() == bitmap->Image().dotsPerMeterX() &&
              qt.dotsPerMeterY() == bitmap->Image().dotsPerMeterY());
    }
    if (bitmap->Empty() || qint64(bitmap->Width()) * bitmap->Height() > MaxSavedPixels)
        return 0;

    bitmap->SaveToFile(saved);
    TPicture again;
    again.LoadFromFile(saved);
    check(again.Graphic() != nullptr);
    check(shown(again.Graphic()->Image()) == shown(bitmap->Image()));
    return 0;
}
