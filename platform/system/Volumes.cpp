/*
 * Lists the mounted file systems that count as drives and tells which of them a path lies on.
 * MountedVolumes hands each mount's type, root path and removable flag to DriveTypeOf, drops what
 * comes back as dtNone, makes sure "/" is present and sorts by path. VolumeRootOf works on the
 * list it is given, by the longest matching root, and so does not depend on that order.
 */
#include "Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace {

bool isOneOf(const QByteArray& value, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return value == name; });
}

// The added slash keeps "/media/usb2" from counting as under "/media/usb". The root needs its own
// case, as adding a slash to it would ask for paths starting with "//".
bool isUnder(const QString& path, const QString& folder) {
    if (folder == QLatin1String("/"))
        return path.startsWith(u'/');
    return path == folder || path.startsWith(folder + u'/');
}

// Whether the block device (e.g. /dev/sdb1) sits on a disk that reports removable media.
bool hasRemovableMedia(const QByteArray& device) {
    if (!device.startsWith("/dev/"))
        return false;
    // The device may be a link, such as one under /dev/mapper, while sysfs knows only the kernel's
    // name, so links are followed first. A device that does not exist gives an empty name.
    const QString name =
        QFileInfo(QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return false;
    // A partition's sysfs folder lies inside its disk's folder.
    QDir block(QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath());
    // A whole disk has the flag in its own folder, at level 0. For sdb1 there is none at level 0,
    // so level 1 reads the one of sdb.
    for (int level = 0; level < 2 && block.exists(); ++level) {
        QFile flag(block.filePath(QStringLiteral("removable")));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
        block.cdUp();
    }
    return false;
}

} // namespace

// The first matching test decides, so their order matters: a tmpfs at /dev/shm is dtNone rather
// than dtRAM, and an iso9660 disc in a drive with removable media is dtCDROM rather than
// dtRemovable. A type on no list ends as dtRemovable or dtFixed.
TDriveType DriveTypeOf(const QByteArray& fileSystemType, const QString& rootPath,
                       bool removableMedia) {
    // The kernel's own interfaces: neither these file systems nor anything mounted below
    // these folders is a drive.
    if (isOneOf(fileSystemType,
                {"proc",      "sysfs",       "cgroup",   "cgroup2",     "devpts",
                 "devtmpfs",  "mqueue",      "debugfs",  "tracefs",     "securityfs",
                 "pstore",    "bpf",         "configfs", "fusectl",     "hugetlbfs",
                 "autofs",    "binfmt_misc", "efivarfs", "nsfs",        "rpc_pipefs",
                 "selinuxfs", "squashfs",    "rootfs",   "fuse.portal", "fuse.gvfsd-fuse"}))
        return TDriveType::dtNone;
    for (const char* system : {"/proc", "/sys", "/dev"})
        if (isUnder(rootPath, QLatin1String(system)))
            return TDriveType::dtNone;
    if (isOneOf(fileSystemType, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p",
                                 "ceph", "fuse.sshfs", "fuse.glusterfs", "davfs", "fuse.davfs"}))
        return TDriveType::dtNetwork;
    if (isOneOf(fileSystemType, {"iso9660", "udf"}))
        return TDriveType::dtCDROM;
    if (isOneOf(fileSystemType, {"tmpfs", "ramfs"}))
        return TDriveType::dtRAM;
    if (removableMedia)
        return TDriveType::dtRemovable;
    return TDriveType::dtFixed;
}

QList<TVolume> MountedVolumes() {
    QList<TVolume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        const TDriveType kind = DriveTypeOf(storage.fileSystemType(), storage.rootPath(),
                                            hasRemovableMedia(storage.device()));
        if (kind == TDriveType::dtNone)
            continue;
        volumes.append(
            {storage.rootPath(), storage.name(), QString::fromLocal8Bit(storage.device()), kind});
    }
    // Every folder lies on the root volume, even where it is not listed as mounted (a
    // chroot, or a root file system of a pseudo type).
    const bool hasRoot = std::any_of(volumes.begin(), volumes.end(), [](const TVolume& v) {
        return v.RootPath == QLatin1String("/");
    });
    // Runs before the sort, so the added root takes its place in the order like the others.
    if (!hasRoot)
        volumes.append({QStringLiteral("/"), QString(), QString(), TDriveType::dtFixed});
    std::sort(volumes.begin(), volumes.end(),
              [](const TVolume& a, const TVolume& b) { return a.RootPath < b.RootPath; });
    return volumes;
}

// Nested mounts all match, and the deepest wins: with "/", "/media" and "/media/usb", the path
// "/media/usb/a" gives "/media/usb". A path under no listed volume, a relative one included, gives
// "/".
QString VolumeRootOf(const QList<TVolume>& volumes, const QString& path) {
    QString root;
    for (const TVolume& volume : volumes)
        if (isUnder(path, volume.RootPath) && volume.RootPath.size() > root.size())
            root = volume.RootPath;
    return root.isEmpty() ? QStringLiteral("/") : root;
}
