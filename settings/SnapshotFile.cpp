#include "SnapshotFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why there is no snapshot file. Silent unless switched on, as in
// QT_LOGGING_RULES="lanye.snapshot=true".
Q_LOGGING_CATEGORY(lcSnapshot, "lanye.snapshot", QtFatalMsg)

const QString FileName = QStringLiteral("SFPhoto.bmp");

// The user's cache folder ($XDG_CACHE_HOME, else ~/.cache), as for the program's other
// places. The toolkit takes a relative $XDG_CACHE_HOME as it stands, which the XDG rules
// say to ignore, and without a home folder it names one below the root, which is no
// user's own.
QString SnapshotFolder() {
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    cache = QDir::cleanPath(cache);
    if (!QDir::isAbsolutePath(cache) || cache == u"/.cache")
        return QString();
    return cache + QStringLiteral("/lanye-camera");
}

// Another user who could write to the folder could put a link or a FIFO at the
// snapshot's name, or read the user's snapshots.
bool PrivateFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).path());
    ::mkdir(name.constData(), 0700);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        qCWarning(lcSnapshot) << "cannot make a folder for the snapshot at" << folder;
        return false;
    }
    if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH))) {
        qCWarning(lcSnapshot) << "not using" << folder
                              << "for the snapshot: it is not private to this user";
        return false;
    }
    return true;
}

} // namespace

QString SnapshotFilePlace() {
#if defined(Q_OS_WIN)
    return QStringLiteral("C:\\SFPhoto.bmp");
#else
    const QString folder = SnapshotFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + FileName;
#endif
}

QString SnapshotFileName() {
#if defined(Q_OS_WIN)
    return SnapshotFilePlace();
#else
    const QString folder = SnapshotFolder();
    return !folder.isEmpty() && PrivateFolder(folder) ? folder + u'/' + FileName : QString();
#endif
}
