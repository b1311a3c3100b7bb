#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The kinds of drives a user can pick: the mounted volumes of the machine.
enum class TDriveType { dtNone, dtRemovable, dtFixed, dtNetwork, dtCDROM, dtRAM };

struct TVolume {
    QString RootPath; // the mount point; "/" keeps its one separator
    QString Label;    // the volume label, "" when it has none
    QString Device;   // what is mounted: a block device, a network share, ...
    TDriveType Kind = TDriveType::dtNone;
};

// The kind of a mounted file system; dtNone for pseudo file systems (proc, sysfs,
// cgroup, ...), which are not drives. removableMedia tells whether the device holding it
// reports removable media.
TDriveType DriveTypeOf(const QByteArray& fileSystemType, const QString& rootPath,
                       bool removableMedia);

// The mounted volumes that are drives, sorted by mount point.
QList<TVolume> MountedVolumes();

// The mount point of the volume that holds path (the longest mount point it lies under).
QString VolumeRootOf(const QList<TVolume>& volumes, const QString& path);
