#include "SnapshotFile.h"

#include <QDir>

QString SnapshotFileName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("C:\\SFPhoto.bmp");
#else
    // Per user, never a fixed name in a shared folder that another user could replace.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = cache + QStringLiteral("/lanye-camera");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/SFPhoto.bmp");
#endif
}
