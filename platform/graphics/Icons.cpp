#include "Icons.h"

#include <QDir>

QIcon ResourceIcon(const QString& name) {
    QIcon icon;
    const QDir folder(QStringLiteral(":/icons"));
    for (const QString& file : folder.entryList({name + QStringLiteral("-*.png")}, QDir::Files))
        icon.addFile(folder.filePath(file));
    return icon;
}
