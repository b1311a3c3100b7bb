#include "PictureFile.h"

#include "BitmapFile.h"

#include <QFile>
#include <QImageReader>

namespace {

// In MiB: room for the largest picture the bound lets in, at four bytes a pixel, and the
// decoder's own buffers beside it.
constexpr int DecoderAllocationLimit = int(BitmapPixelLimit * 4 / (1024 * 1024)) * 2;

QString TooLarge(QSize size) {
    return QStringLiteral("图片过大（%1 × %2 像素），最多 %3 万像素")
        .arg(size.width())
        .arg(size.height())
        .arg(BitmapPixelLimit / 10000);
}

// Qt's JPEG and BMP decoders give a file cut short as a picture, its missing part grey or
// black. A JPEG's scan ends with its end-of-image marker, which its coded data cannot hold;
// an embedded thumbnail ends before the main picture's scan starts.
bool JpegComplete(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return bytes.lastIndexOf("\xFF\xD9") > bytes.lastIndexOf("\xFF\xDA");
}

} // namespace

TPictureRead ReadPictureFile(const QString& fileName) {
    QImageReader reader(fileName);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(DecoderAllocationLimit);
    if (!reader.canRead())
        return {{}, QStringLiteral("不是 JPEG、PNG 或 BMP 图片")};
    if (reader.format() == "bmp") {
        // The program's own reader refuses a bitmap cut short, and one past the bound.
        try {
            return {ReadBitmapFile(fileName).convertToFormat(QImage::Format_RGB32), {}};
        } catch (const Exception& error) {
            return {{}, error.Message()};
        }
    }
    if (reader.format() == "jpeg" && !JpegComplete(fileName))
        return {{}, QStringLiteral("文件不完整")};
    const QSize size = reader.size();
    if (size.isValid() && !FitsBitmapLimit(size))
        return {{}, TooLarge(size)};
    QImage picture = reader.read();
    if (picture.isNull())
        return {{}, reader.errorString()};
    if (!FitsBitmapLimit(picture.size()))
        return {{}, TooLarge(picture.size())};
    return {picture.convertToFormat(QImage::Format_RGB32), {}};
}
