/*
 * Changes and reads the process's working directory, turning a failed chdir into an EInOutError
 * built from errno.
 */
#include "CurrentDir.h"

#include "SysUtils.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <unistd.h>

void ChDir(const QString& folder) {
    if (::chdir(QFile::encodeName(folder).constData()) != 0)
        throw EInOutError(SystemReason(errno));
}

QString GetCurrentDir() {
    return QDir::currentPath();
}
