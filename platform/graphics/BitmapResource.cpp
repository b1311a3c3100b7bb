/*
 * Scans the resource folder and compares base names itself, as resource paths are case-sensitive;
 * a match that fails to decode is passed over and the search goes on.
 */
#include "BitmapResource.h"

#include <QDir>
#include <QFileInfo>

QImage LoadBitmapResource(const QString& name) {
    const QDir folder(QStringLiteral(":/bitmaps"));
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files))
        if (file.completeBaseName().compare(name, Qt::CaseInsensitive) == 0) {
            QImage image(file.filePath(), "BMP");
            if (!image.isNull())
                return image;
        }
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
}
