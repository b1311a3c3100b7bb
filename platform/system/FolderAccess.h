#pragma once

#include <QString>

// Whether this process may create files in the folder: its permissions, and a read-only
// file system, which stops even the superuser.
bool CanWriteInFolder(const QString& folder);
