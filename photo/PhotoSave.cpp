/*
 * Saves a cut photo and, when a sheet is asked for, a print sheet made from it, and returns which
 * of them was written. The photo goes first, so a sheet that fails leaves the photo's file in
 * place.
 */
#include "PhotoSave.h"

#include "BitmapFile.h"
#include "Exception.h"
#include "ImageBytes.h"
#include "JpegQuality.h"
#include "PrintSheet.h"

#include <optional>

namespace {

// The quality of a JPEG photo without a limit.
constexpr int JpegQuality = 95;

void WritePicture(const QString& fileName, const QImage& image, TPhotoFormat format) {
    if (format == TPhotoFormat::Jpeg)
        WriteJpegFile(fileName, image, JpegQuality);
    else
        WriteBitmapFile(fileName, image);
}

} // namespace

TPhotoSaved SavePhoto(const QImage& photo, const TPhotoFile& file, TPhotoSaveOptions options) {
    // A limit given with a bitmap is ignored: the plain branch below takes it.
    if (options.MaxFileKB > 0 && file.format == TPhotoFormat::Jpeg) {
        const std::optional<TJpegEncoding> within =
            HighestQualityWithin(qint64(options.MaxFileKB) * 1000,
                                 [&photo](int quality) { return EncodeJpeg(photo, quality); });
        if (!within)
            return TPhotoSaved::NothingTooLarge;
        // These are the very bytes the search measured against the limit; nothing is encoded
        // again.
        WriteEncodedFile(file.fileName, within->Bytes);
    } else {
        WritePicture(file.fileName, photo, file.format);
    }
    if (options.SheetDpi <= 0)
        return TPhotoSaved::Photo;
    // The error is raised anew so that its text tells the user the photo itself was kept.
    try {
        WritePicture(PrintSheetFileName(file), SixInchPrintSheet(photo, options.SheetDpi),
                     file.format);
    } catch (const Exception& error) {
        throw EWriteError(
            QStringLiteral("照片已保存，但六寸排版未能保存：%1").arg(error.Message()));
    }
    return TPhotoSaved::PhotoAndSheet;
}
