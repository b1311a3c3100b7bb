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

// Writes bytes as the whole new content of fileName. A failed write leaves the old file
// byte for byte as it was, and nothing behind.
//
// The bytes go to a temporary file with a short name of its own in the same folder, which
// then replaces the directory entry. The new file keeps the old one's mode, and its owner
// and group where the user may give them; otherwise it is the user's, with the user's
// group. Only where the name cannot be replaced (a folder that takes no new file, a file
// mounted over its name) is an existing regular file rewritten in place, and then only
// once room for all of the new content is reserved, so that a full disk fails before a
// byte changes.
//
// Not QSaveFile: it keeps no owner or group, its in-place fallback truncates the old file
// before the new content is known to fit, and it always writes through a symbolic link.
TFileWriteResult WriteWholeFile(const QString& fileName, const QByteArray& bytes,
                                TFileWriteMode mode = {});
