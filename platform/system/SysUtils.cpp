/*
 * Stateless helpers for file names, trimming and system error texts.
 */
#include "SysUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

bool isSeparator(QChar c) {
    return c == PathDelim || c == u':';
}

} // namespace

QString ExecutableFileName() {
#if defined(Q_OS_LINUX)
    // With an error code the failed read does not throw but falls through to Qt's own answer.
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return QString::fromStdString(path.string());
#endif
    return QCoreApplication::applicationFilePath();
}

QString ExtractFilePath(const QString& fileName) {
    for (qsizetype i = fileName.size() - 1; i >= 0; --i)
        if (isSeparator(fileName[i]))
            return fileName.left(i + 1);
    return QString();
}

QString ChangeFileExt(const QString& fileName, const QString& extension) {
    // Stopping at a separator keeps a folder's dot out of it: "/a.b/c" with ".ini" becomes
    // "/a.b/c.ini", not "/a.ini".
    for (qsizetype i = fileName.size() - 1; i >= 0 && !isSeparator(fileName[i]); --i)
        if (fileName[i] == u'.')
            return fileName.left(i) + extension;
    return fileName + extension;
}

QString Trim(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    // The bound last > first ends the scan on text that is all blanks, which gives an empty
    // string.
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
