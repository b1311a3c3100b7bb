/*
 * Asks the system, without creating a trial file, whether a folder takes new entries, which on
 * Unix needs write and search permission.
 */
#include "FolderAccess.h"

#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

bool CanWriteInFolder(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
#if defined(Q_OS_UNIX)
    return access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
#else
    return QFileInfo(folder).isWritable();
#endif
}
