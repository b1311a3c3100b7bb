#include "CurrentDir.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

void ChDir(const QString& folder) {
    if (::chdir(QFile::encodeName(folder).constData()) != 0)
        throw EInOutError(QString::fromLocal8Bit(std::strerror(errno)));
}

QString GetCurrentDir() {
    return QDir::currentPath();
}
