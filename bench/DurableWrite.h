#pragma once

#include <QByteArray>
#include <QString>

// The least a program must do to replace a file so that a crash leaves the old or the new
// content whole: the bytes to a new file in the same folder, then the new file takes the
// name. With sync, the content is on the disk before the rename (fdatasync) and the rename
// after it (the folder synced), as for a photo; without, as for a scratch file. The floor
// of a save; false when a step fails.
bool WriteDurably(const QString& fileName, const QByteArray& bytes, bool sync);
