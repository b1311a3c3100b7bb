/*
 * Chooses the places for settings and photos by testing whether the program folder can be written
 * to.
 */
#include "ProgramPlaces.h"

#include "FolderAccess.h"
#include "SysUtils.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString ConfigFileName(const QString& programFolder) {
    // programFolder has to end in a separator, because the file name is appended directly.
    const QString beside =
        ChangeFileExt(programFolder + QStringLiteral("config"), QStringLiteral(".ini"));
    // An existing file wins even in a read-only folder.
    if (QFile::exists(beside) || CanWriteInFolder(programFolder))
        return beside;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/lanye-camera/config.ini");
}

QString DefaultPhotoFolder(const QString& programFolder) {
    if (CanWriteInFolder(programFolder))
        return programFolder;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        return programFolder;
    QDir().mkpath(pictures);
    return pictures;
}
