#include "DibFile.h"

#include <QImage>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

bool WriteDibFile(const QImage& image, const QString& fileName) {
    // The snapshot is rewritten on every shot and read back at once, so nothing waits for
    // the disk to confirm it, as QSaveFile would on every shot: the temporary file only
    // keeps the old snapshot whole until the new one is complete, and goes with its object
    // when anything fails.
    QTemporaryFile file(fileName + QStringLiteral(".XXXXXX"));
    if (!file.open() || !image.save(&file, "BMP") || !file.flush())
        return false;
    file.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(file.fileName().toStdU16String()),
                            std::filesystem::path(fileName.toStdU16String()), error);
    return !error;
}
