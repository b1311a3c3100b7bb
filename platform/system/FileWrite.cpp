#include "FileWrite.h"

#include "SysUtils.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

std::atomic<TFileWriteFault> Fault{nullptr};

// The error a test's fault gives the call, 0 for none.
int FaultOf(TFileWriteCall call) {
    const TFileWriteFault fault = Fault.load();
    return fault ? fault(call) : 0;
}

ssize_t SysWrite(int fd, const char* data, size_t size, off_t offset) {
    if (const int error = FaultOf(TFileWriteCall::Write)) {
        (void)::pwrite(fd, data, size / 2, offset);
        errno = error;
        return -1;
    }
    return ::pwrite(fd, data, size, offset);
}

int SysTruncate(int fd, off_t length) {
    if (const int error = FaultOf(TFileWriteCall::Truncate)) {
        errno = error;
        return -1;
    }
    return ::ftruncate(fd, length);
}

int SysSync(int fd) {
    if (const int error = FaultOf(TFileWriteCall::Sync)) {
        errno = error;
        return -1;
    }
    return ::fdatasync(fd);
}

int SysClose(int fd) {
    const int error = FaultOf(TFileWriteCall::Close);
    const int result = ::close(fd);
    if (error)
        errno = error;
    return error ? -1 : result;
}

TFileWriteResult Failed(TFileWriteResult::Stage stage, int error) {
    return {stage, SystemReason(error)};
}

QByteArray FolderOf(const QByteArray& name) {
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

QByteArray BaseNameOf(const QByteArray& name) {
    return name.mid(name.lastIndexOf('/') + 1);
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
            SysWrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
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

bool ReadAll(int fd, qsizetype size, QByteArray& bytes) {
    bytes.resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(size - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO; // the file shrank while it was read
            return false;
        }
        done += got;
    }
    return true;
}

constexpr const char TemporaryLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int TemporaryRandomLength = 6;

// What the names of a file's temporaries start with: "." + its name + ".~", or "" where
// that would make a name longer than a file system takes.
QByteArray TemporaryPrefix(const QByteArray& name) {
    const QByteArray prefix = '.' + BaseNameOf(name) + ".~";
    return prefix.size() + TemporaryRandomLength <= NAME_MAX ? prefix : QByteArray();
}

// Removes the temporaries an earlier save of the file left behind: regular files of the
// owner of the new temporary fd, the user, whose names are the prefix and six letters or
// digits.
void RemoveLeftTemporaries(const QByteArray& temporary, int fd, const QByteArray& prefix) {
    struct stat own {};
    if (prefix.isEmpty() || ::fstat(fd, &own) != 0)
        return;
    const QByteArray folder = FolderOf(temporary);
    const QByteArray ownName = BaseNameOf(temporary);
    DIR* directory = ::opendir(folder.constData());
    if (!directory)
        return;
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArrayView entryName(entry->d_name);
        if (entryName.size() != prefix.size() + TemporaryRandomLength ||
            !entryName.startsWith(prefix))
            continue;
        const QByteArrayView random = entryName.sliced(prefix.size());
        const bool ours = std::all_of(random.begin(), random.end(), [](char c) {
            return c != '\0' && std::strchr(TemporaryLetters, c) != nullptr;
        });
        struct stat status {};
        if (ours && entryName != ownName &&
            ::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == own.st_uid)
            (void)::unlinkat(::dirfd(directory), entry->d_name, 0);
    }
    ::closedir(directory);
}

// Whether this is the first save of the file in this run. A save removes its temporary
// whatever fails, so only a run that ended in the middle of a save leaves one behind: the
// first save of a run finds them all, and the folder, which may hold thousands of photos,
// is not listed again on every save.
bool FirstSaveThisRun(const QByteArray& name) {
    static std::mutex mutex;
    static QSet<QByteArray>* const saved = new QSet<QByteArray>; // read by saves at exit
    std::lock_guard lock(mutex);
    if (saved->contains(name))
        return false;
    saved->insert(name);
    return true;
}

// A file with a random name in folder beside the file name.
int CreateTemporary(const QByteArray& name, mode_t mode, QByteArray& temporary) {
    const QByteArray prefix = TemporaryPrefix(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = FolderOf(name) + '/' + (prefix.isEmpty() ? QByteArray(".~") : prefix);
        for (int i = 0; i < TemporaryRandomLength; ++i)
            temporary += TemporaryLetters[QRandomGenerator::global()->bounded(
                int(sizeof TemporaryLetters) - 1)];
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

// Whether the file system writes an overwrite to new blocks (copy on write), so that no
// room reserved beforehand holds it.
bool CopiesOnWrite(int fd) {
#if defined(Q_OS_LINUX)
    constexpr std::uint32_t copyOnWrite[] = {
        0x9123683E, // btrfs
        0x2FC12FC1, // ZFS
        0xCA451A4E, // bcachefs
        0x3434,     // NILFS
    };
    struct statfs volume {};
    return ::fstatfs(fd, &volume) == 0 && std::find(std::begin(copyOnWrite), std::end(copyOnWrite),
                                                    volume.f_type) != std::end(copyOnWrite);
#else
    Q_UNUSED(fd);
    return false;
#endif
}

// Reserves room for length bytes from the start of the file without changing its size or
// content, or fails. Not posix_fallocate: where the file system cannot reserve, glibc's
// falls back to writing into the file and growing it, the very thing this must not do.
bool Reserve(int fd, qsizetype length) {
    if (length == 0)
        return true;
#if defined(Q_OS_LINUX)
    if (CopiesOnWrite(fd)) {
        errno = EOPNOTSUPP;
        return false;
    }
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(length)) == 0;
#else
    errno = EOPNOTSUPP;
    return false;
#endif
}

// Writes bytes over the file, cuts it to their length and, for sync, waits for the disk.
bool Overwrite(int fd, const QByteArray& bytes, bool sync) {
    return WriteAll(fd, bytes) && SysTruncate(fd, off_t(bytes.size())) == 0 &&
           (!sync || SysSync(fd) == 0);
}

// Puts the old content back after a failed overwrite, through fd or, where it is closed
// already (-1), through the name.
bool PutBack(int fd, const QByteArray& name, const QByteArray& old, bool sync) {
    if (fd >= 0)
        return Overwrite(fd, old, sync);
    fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = Overwrite(fd, old, sync);
    return SysClose(fd) == 0 && ok;
}

// Where the name cannot be replaced: the room for the new content is reserved first, so
// that a full disk fails before a byte changes; only then is the file overwritten, cut to
// length and synced. A failure from there on puts the old content back.
TFileWriteResult WriteInPlace(const QByteArray& name, const QByteArray& bytes,
                              TFileWriteMode mode) {
    const int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Failed(TFileWriteResult::Create, errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Failed(TFileWriteResult::Create, EINVAL);
    }
    QByteArray old;
    if (!ReadAll(fd, qsizetype(status.st_size), old) ||
        !Reserve(fd, std::max(bytes.size(), old.size()))) {
        const int error = errno;
        ::close(fd);
        return Failed(TFileWriteResult::Write, error);
    }
    if (!Overwrite(fd, bytes, mode.sync)) {
        const int error = errno;
        const bool putBack = PutBack(fd, name, old, mode.sync);
        ::close(fd);
        return Failed(putBack ? TFileWriteResult::Write : TFileWriteResult::Mixed, error);
    }
    if (SysClose(fd) != 0) {
        const int error = errno;
        return Failed(PutBack(-1, name, old, mode.sync) ? TFileWriteResult::Write
                                                        : TFileWriteResult::Mixed,
                      error);
    }
    return {};
}

// Makes the folder's new entry last. A folder that cannot be synced changes nothing: the
// file is whole under its name, old or new.
void SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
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
    const int fd = CreateTemporary(name, replacing ? (old.st_mode & 0777) : 0666, temporary);
    if (fd < 0) {
        const int error = errno;
        // A folder that takes no new file: the only way left is the file itself.
        if (replacing)
            return WriteInPlace(name, bytes, mode);
        return Failed(TFileWriteResult::Create, error);
    }
    if (FirstSaveThisRun(name))
        RemoveLeftTemporaries(temporary, fd, TemporaryPrefix(name));
    if (replacing)
        TakeOver(fd, old);
    if (!WriteAll(fd, bytes) || (mode.sync && SysSync(fd) != 0)) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return Failed(TFileWriteResult::Write, error);
    }
    if (SysClose(fd) != 0) {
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
    if (mode.sync)
        SyncFolder(FolderOf(name));
    return {};
}

void SetFileWriteFault(TFileWriteFault fault) {
    Fault.store(fault);
}
