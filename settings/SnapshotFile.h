#pragma once

#include <QString>

// The file that a snapshot and each cut write and the cut-photo dialog reads: one
// fixed file per user. Its folder is created when missing.
QString SnapshotFileName();
