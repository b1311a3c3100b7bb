/*
 * Encodes pictures into memory and writes finished bytes out as whole files, two steps that
 * callers can take separately. Encoding reports failure by an absent result with a reason, while
 * writing throws unless the mode is silent.
 */
#include "ImageBytes.h"

#include "FileWrite.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>

QString FullFileName(const QString& fileName) {
    return QDir::isAbsolutePath(fileName) ? fileName
                                          : QDir::currentPath() + QLatin1Char('/') + fileName;
}

std::optional<QByteArray> EncodeImage(const QImage& image, const char* format, int quality,
                                      QString& reason) {
    QByteArray bytes;
    // An empty array, not nullopt: a null image counts as success and reason is left as it was.
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setOptimizedWrite(false);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(image)) {
        reason = writer.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool WriteEncodedFile(const QString& fileName, const QByteArray& bytes, TImageFileWrite mode) {
    const TFileWriteResult result =
        WriteWholeFile(fileName, bytes, {.sync = mode.sync, .followLink = false});
    if (result || mode.silent)
        return bool(result);
    if (result.stage == TFileWriteResult::Create)
        throw CreateFileError(fileName, result.reason);
    // The old file may already be damaged at this stage, so the message names it by its absolute
    // path.
    if (result.stage == TFileWriteResult::Mixed)
        throw EWriteError(QStringLiteral("Stream write error. %1 may now hold part of the new "
                                         "content")
                              .arg(FullFileName(fileName)));
    throw EWriteError(QStringLiteral("Stream write error"));
}

QByteArray EncodeJpeg(const QImage& image, int quality) {
    QString reason;
    // The reason is dropped, so a null image and a failed encoding look the same to the caller.
    return EncodeImage(image, "jpeg", quality, reason).value_or(QByteArray());
}
