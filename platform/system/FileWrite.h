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

// Why a write failed: the file could not be created (or take its name), writing its
// content failed, or a write in place failed and the old content could not be put back
// either, so that the file may hold part of the new content. reason is the system's text
// for it.
struct TFileWriteResult {
    enum Stage { Done, Create, Write, Mixed };
    Stage stage = Done;
    QString reason;
    explicit operator bool() const { return stage == Done; }
};

// Writes bytes as the whole new content of fileName. A failed write leaves the old file
// byte for byte as it was, and nothing behind, but for a Mixed result.
//
// The bytes go to a temporary file in the same folder, named "." + the file's name + ".~"
// + six letters or digits (".~" + six alone where the name is too long for that), which
// then replaces the directory entry; the folder is synced after with the file. Such a
// temporary of the same file that an earlier run left behind (killed before the rename) is
// removed by the run's first save of the file, where it is the user's own. The new file keeps the
// old one's mode, and its owner and group where the user may give them; otherwise it is the user's,
// with the user's group.
//
// Only where the name cannot be replaced (a folder that takes no new file, a file mounted
// over its name) is an existing regular file rewritten in place, and then only on a file
// system that can reserve room for an overwrite (not a copy-on-write one such as btrfs)
// and once room for all of the new content is reserved, so that a full disk fails before a
// byte changes. A failure after that (a write, the cut to length, the sync, the close)
// puts the old content back, which is kept in memory for it; only if that fails too is the
// result Mixed.
//
// Not QSaveFile: it keeps no owner or group, its in-place fallback truncates the old file
// before the new content is known to fit, and it always writes through a symbolic link.
TFileWriteResult WriteWholeFile(const QString& fileName, const QByteArray& bytes,
                                TFileWriteMode mode = {});

// For tests: the system calls of a write that a fault can fail.
enum class TFileWriteCall { Write, Truncate, Sync, Close };

// For tests: fault is asked before each such call; an error number it gives fails the call
// with that error (a failing write has written part of its bytes first, a failing close has
// closed the file all the same). nullptr, the default, fails none.
using TFileWriteFault = int (*)(TFileWriteCall call);
void SetFileWriteFault(TFileWriteFault fault);
