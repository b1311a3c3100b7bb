#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// Reading files that outside input may have put anything at: only regular files are
// opened (never a FIFO, a device or a folder, and nothing waits for a writer).

// Opens fileName read-only into file. False, with the system's text in reason, when it
// cannot be opened or is not a regular file.
bool OpenRegularFile(QFile& file, const QString& fileName, QString& reason);

// The whole content of a regular file of at most maxSize bytes. A file above that is
// never loaded.
struct TFileContent {
    std::optional<QByteArray> bytes; // empty when the file was not read
    bool missing = false;            // no file at that name
};
TFileContent ReadRegularFile(const QString& fileName, qint64 maxSize);
