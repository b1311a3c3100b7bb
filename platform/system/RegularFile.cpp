/*
 * Opens and reads a file only after its type was checked on the open descriptor rather than on the
 * name, so nothing can be swapped in between check and use. ReadRegularFile goes through
 * OpenRegularFile and leaves bytes unset on each failure, which keeps an empty file distinct from
 * an unread one.
 */
#include "RegularFile.h"

#include "SysUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool OpenRegularFile(QFile& file, const QString& fileName, QString& reason) {
    const QByteArray name = QFile::encodeName(fileName);
    // The system call stops at the first NUL, so a name holding one would open a different,
    // shorter name.
    if (name.isEmpty() || name.contains('\0')) {
        reason = SystemReason(ENOENT);
        return false;
    }
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = SystemReason(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason =
            S_ISDIR(status.st_mode) ? SystemReason(EISDIR) : QStringLiteral("Not a regular file");
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

TFileContent ReadRegularFile(const QString& fileName, qint64 maxSize) {
    TFileContent content;
    QFile file;
    QString reason;
    if (!OpenRegularFile(file, fileName, reason)) {
        // A link whose target is missing counts as missing: writing creates the target.
        struct stat status {};
        const QByteArray name = QFile::encodeName(fileName);
        content.missing =
            !name.isEmpty() && ::stat(name.constData(), &status) != 0 && errno == ENOENT;
        return content;
    }
    const qint64 size = file.size();
    if (size > maxSize)
        return content;
    // The file may grow meanwhile: never more than the limit is read.
    QByteArray bytes = file.read(size + 1);
    // More than size bytes means the file grew. With size 10 and maxSize 100 the first read asks
    // for 11 bytes and this one for 90 more: 101 in all, just enough to show that the limit is
    // passed.
    if (bytes.size() > size)
        bytes += file.read(maxSize + 1 - bytes.size());
    if (bytes.size() > maxSize || file.error() != QFileDevice::NoError)
        return content;
    content.bytes = std::move(bytes);
    return content;
}
