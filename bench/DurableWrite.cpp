/*
 * Writes the bytes to a temporary file beside the target and renames it over the target only once
 * the write, the optional fdatasync and the close have all succeeded.
 */
#include "DurableWrite.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A signal came before any byte was written, so the same range is tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

bool WriteDurably(const QString& fileName, const QByteArray& bytes, bool sync) {
    const QByteArray name = QFile::encodeName(fileName);
    const QByteArray temporary = name + ".~new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, bytes) && (!sync || ::fdatasync(fd) == 0);
    // The close stands first so that the descriptor is released even after a failed write.
    if (::close(fd) != 0 || !written || ::rename(temporary.constData(), name.constData()) != 0)
        return false;
    // "/a/b.jpg" gives the folder "/a", whose sync makes the rename itself durable.
    return !sync || SyncFolder(name.left(name.lastIndexOf('/')));
}
