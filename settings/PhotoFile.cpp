/*
 * Composes the file names of a photo and its print sheet and checks typed names, without touching
 * the photo files themselves.
 */
#include "PhotoFile.h"

#include "ProgramPlaces.h"
#include "SysUtils.h"
#include "UntConfig.h"

#include <algorithm>

TPhotoFile PhotoFile(const QString& photoPath, const QString& photoType, const QString& name,
                     const QString& programFolder) {
    const QString folder =
        Trim(photoPath).isEmpty() ? DefaultPhotoFolder(programFolder) : photoPath;
    const TPhotoFormat format =
        photoType == JpegPhotoType ? TPhotoFormat::Jpeg : TPhotoFormat::Bitmap;
    const QLatin1StringView extension(format == TPhotoFormat::Jpeg ? ".JPG" : ".BMP");
    return {folder + PathDelim + name + extension, format};
}

QString PrintSheetFileName(const TPhotoFile& photo) {
    // The last dot starts the extension, as the name itself may contain dots: "a.b.JPG" becomes
    // "a.b_排版.JPG".
    const qsizetype extension = photo.fileName.lastIndexOf(u'.');
    return photo.fileName.left(extension) + QStringLiteral("_排版") + photo.fileName.mid(extension);
}

bool PlainPhotoName(const QString& name) {
    // An empty name passes, since no character in it fails.
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == PathDelim || c.unicode() < 32 || c.unicode() == 127;
    });
}
