/*
 * Mounts a tiny tmpfs on a temporary folder and makes writing to it fail on demand. A test takes a
 * fault from the rows, passes it to breakWith, and can compare files() before and after. The
 * destructor unmounts only what the constructor mounted.
 */
#include "support/SmallVolume.h"

#include <QDirIterator>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr const char* Options = "size=256k,mode=0755";

} // namespace

SmallVolume::SmallVolume() {
    // Mounting needs root, so for other users FMounted stays false and no mount is tried.
    FMounted = geteuid() == 0 && FDir.isValid() &&
               mount("tmpfs", FDir.path().toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                     Options) == 0;
}

SmallVolume::~SmallVolume() {
    if (FMounted)
        umount2(FDir.path().toLocal8Bit().constData(), MNT_DETACH);
}

QList<std::pair<const char*, int>> SmallVolume::faults() {
    return {{"disk full", DiskFull},
            {"disk fills up during the write", DiskFillsUp},
            {"folder turned read-only", ReadOnly}};
}

void SmallVolume::addFaultRows() {
    QTest::addColumn<int>("fault");
    for (const auto& [name, fault] : faults())
        QTest::newRow(name) << fault;
}

// Any value other than the two disk faults makes the volume read-only.
bool SmallVolume::breakWith(int fault) {
    switch (fault) {
    case DiskFull:
        return fill(0);
    case DiskFillsUp:
        return fill(8192);
    default:
        return makeReadOnly();
    }
}

QStringList SmallVolume::files() const {
    QStringList names;
    QDirIterator it(path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(path().size());
    // QDirIterator promises no order, so sorting makes two listings comparable.
    names.sort();
    return names;
}

// Fills the volume with a file of its own, then frees freeBytes (whole pages) of it.
bool SmallVolume::fill(qint64 freeBytes) {
    const QByteArray filler = (path() + QStringLiteral("/filler")).toLocal8Bit();
    const int fd = open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const QByteArray chunk(16384, 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t written = write(fd, chunk.constData(), size_t(chunk.size()));
        if (written <= 0)
            break;
        size += written;
    }
    // Read before ftruncate and close, which may overwrite errno.
    const bool full = errno == ENOSPC;
    // With 4096-byte pages, 8192 gives back the last two; 0 leaves the volume full.
    const bool freed = ftruncate(fd, size - off_t(freeBytes)) == 0;
    close(fd);
    return full && freed && available() == freeBytes;
}

bool SmallVolume::makeReadOnly() {
    // A remount replaces the mount flags, so nosuid and nodev are repeated. It fails while a file
    // there is open for writing.
    return mount(nullptr, FDir.path().toLocal8Bit().constData(), nullptr,
                 MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, Options) == 0;
}

qint64 SmallVolume::available() const {
    struct statvfs info {};
    // Free blocks times block size, such as 2 x 4096 = 8192; -1 on failure never equals the size
    // fill() expects.
    return statvfs(FDir.path().toLocal8Bit().constData(), &info) == 0
               ? qint64(info.f_bavail) * qint64(info.f_frsize)
               : -1;
}
