/*
 * Saves an image as BMP, replacing the target only after a complete write.
 */
#include "platform/DibFile.h"

#include <QImage>
#include <QSaveFile>

bool WriteDibFile(const QImage& image, const QString& fileName) {
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "BMP") && file.commit();
}
