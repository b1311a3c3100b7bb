#pragma once

#include <QString>

// The file that a snapshot and each cut write and the cut-photo dialog reads: one fixed
// file per user, in a cache folder private to the user. The folder is created (mode 0700)
// when missing. Empty when there is no such place: no home folder, or a folder that is
// not the user's own or that others may write to.
QString SnapshotFileName();

// Where the snapshot file would be, whether or not its folder may be used; empty without
// a home folder.
QString SnapshotFilePlace();
