#include "SnapshotFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why there is no snapshot file. Silent unless switched on, as in
// QT_LOGGING_RULES="lanye.snapshot=true".
Q_LOGGING_CATEGORY(lcSnapshot, "lanye.snapshot", QtFatalMsg)

const QString FileName = QStringLiteral("SFPhoto.bmp");

QString SnapshotFolder() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home) || QDir::cleanPath(home) == u"/")
            return QString();
        cache = home + QStringLiteral("/.cache");
    }
    return QDir::cleanPath(cache) + QStringLiteral("/lanye-camera");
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
