#pragma once

#include <QByteArray>
#include <QString>

// How a file is replaced.
struct TFileWriteMode {
    // Waits for the disk to confirm the content before the file takes its name.
    bool sync = true;
    // A symbolic link at the name is followed and its target replaced, rather than the
    // link itself. Only for files whose links the user made on purpose.
    bool followLink = false;
};

// Why a write failed: the file could not be created (or take its name), or writing its
// content failed. reason is the system's text for it.
struct TFileWriteResult {
    enum Stage { Done, Create, Write };
    Stage stage = Done;
    QString reason;
    explicit operator bool() const { return stage == Done; }
};

// Writes bytes as the whole new content of fileName. The bytes go to a temporary file
// with a short name of its own in the same folder, which then replaces the directory
// entry: a failed write leaves the old file as it was and nothing behind. A replaced
// file keeps its owner and mode. Where no temporary file can be made beside it (a folder
// without write access) or the owner cannot be kept, an existing regular file is
// rewritten in place instead.
TFileWriteResult WriteWholeFile(const QString& fileName, const QByteArray& bytes,
                                TFileWriteMode mode = {});
