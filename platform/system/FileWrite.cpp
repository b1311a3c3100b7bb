#include "FileWrite.h"

#include "SysUtils.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TFileWriteResult Failed(TFileWriteResult::Stage stage, int error) {
    return {stage, SystemReason(error)};
}

QByteArray FolderOf(const QByteArray& name) {
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

// The file a chain of symbolic links ends at; the name itself when it is no link.
QByteArray LinkTarget(QByteArray name) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(name.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name.constData(), target, sizeof target);
        if (length <= 0 || length == ssize_t(sizeof target))
            break;
        const QByteArray next(target, length);
        name = next.startsWith('/') ? next : FolderOf(name) + '/' + next;
    }
    return name;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

// A file with a random short name in folder, so that the final name may be as long as
// the file system allows.
int CreateTemporary(const QByteArray& folder, mode_t mode, QByteArray& name) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/.~";
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the temporary file the owner, group and mode of the file it replaces, as far as
// the user may. A group the user is not in cannot be given: the new file keeps the user's,
// which is no reason to write the old file in place instead.
void TakeOver(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    // After fchown, which clears the set-user-ID bit.
    (void)::fchmod(fd, old.st_mode & 07777);
}

// Reserves room for length bytes from the start of the file without changing its size or
// content, or fails. Not posix_fallocate: where the file system cannot reserve, glibc's
// falls back to writing into the file and growing it, the very thing this must not do.
bool Reserve(int fd, qsizetype length) {
    if (length == 0)
        return true;
#if defined(Q_OS_LINUX)
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(length)) == 0;
#else
    errno = EOPNOTSUPP;
    return false;
#endif
}

// Where the name cannot be replaced: the room for the new content is reserved first, so
// that a full disk fails before a byte changes; only then is the file overwritten, cut to
// length and synced.
TFileWriteResult WriteInPlace(const QByteArray& name, const QByteArray& bytes,
                              TFileWriteMode mode) {
    const int fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Failed(TFileWriteResult::Create, errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Failed(TFileWriteResult::Create, EINVAL);
    }
    const bool ok = Reserve(fd, bytes.size()) && WriteAll(fd, bytes) &&
                    ::ftruncate(fd, off_t(bytes.size())) == 0 &&
                    (!mode.sync || ::fdatasync(fd) == 0);
    const int error = errno;
    if (::close(fd) != 0 || !ok)
        return Failed(TFileWriteResult::Write, ok ? errno : error);
    return {};
}

} // namespace

TFileWriteResult WriteWholeFile(const QString& fileName, const QByteArray& bytes,
                                TFileWriteMode mode) {
    QByteArray name = QFile::encodeName(fileName);
    if (name.isEmpty())
        return Failed(TFileWriteResult::Create, ENOENT);
    // The system would cut the name at a NUL and write another file.
    if (name.contains('\0'))
        return Failed(TFileWriteResult::Create, EINVAL);
    if (mode.followLink)
        name = LinkTarget(name);

    struct stat old {};
    const bool exists = ::lstat(name.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return {TFileWriteResult::Create, QStringLiteral("Filename refers to a directory")};
    const bool replacing = exists && S_ISREG(old.st_mode);
    if (replacing && ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        return {TFileWriteResult::Create,
                QStringLiteral("Existing file %1 is not writable").arg(fileName)};

    QByteArray temporary;
    const int fd =
        CreateTemporary(FolderOf(name), replacing ? (old.st_mode & 0777) : 0666, temporary);
    if (fd < 0) {
        const int error = errno;
        // A folder that takes no new file: the only way left is the file itself.
        if (replacing)
            return WriteInPlace(name, bytes, mode);
        return Failed(TFileWriteResult::Create, error);
    }
    const auto discard = [&](TFileWriteResult::Stage stage, int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return Failed(stage, error);
    };
    if (replacing)
        TakeOver(fd, old);
    if (!WriteAll(fd, bytes) || (mode.sync && ::fdatasync(fd) != 0))
        return discard(TFileWriteResult::Write, errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return Failed(TFileWriteResult::Write, error);
    }
    if (::rename(temporary.constData(), name.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        // A file mounted over its name cannot be replaced, only rewritten.
        if (error == EBUSY && replacing)
            return WriteInPlace(name, bytes, mode);
        return Failed(TFileWriteResult::Create, error);
    }
    return {};
}
