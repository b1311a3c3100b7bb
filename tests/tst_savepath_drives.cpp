// The drives of the folder chooser: the kinds of mounted file systems, pseudo file
// systems left out, the text of each kind of item, and the mounted volumes of this
// machine as the drive combo box lists them.
#include "CurrentDir.h"
#include "TDriveComboBox.h"
#include "Volumes.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The first two tests feed made-up values to functions that need no real volume, so they give the
// same result on any machine. The combo box test reads the real mounts and can therefore only
// compare the box with MountedVolumes(), not with fixed names.
class TestDrives : public QObject {
    Q_OBJECT

    TestApplication app;

private slots:
    void kinds_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("removable");
        QTest::addColumn<TDriveType>("kind");
        const auto none = TDriveType::dtNone;
        QTest::newRow("proc") << "proc"_ba << u"/proc"_s << false << none;
        QTest::newRow("sysfs") << "sysfs"_ba << u"/sys"_s << false << none;
        QTest::newRow("cgroup") << "cgroup"_ba << u"/sys/fs/cgroup/cpu"_s << false << none;
        // Mounted outside /sys, so the type alone has to rule it out.
        QTest::newRow("cgroup2") << "cgroup2"_ba << u"/mnt/cg"_s << false << none;
        QTest::newRow("devpts") << "devpts"_ba << u"/dev/pts"_s << false << none;
        // For tmpfs the mount point decides: under /sys or /dev it is left out, while the same
        // type at /tmp, further down, is a RAM disk.
        QTest::newRow("tmpfs under /sys") << "tmpfs"_ba << u"/sys/fs/cgroup"_s << false << none;
        QTest::newRow("tmpfs under /dev") << "tmpfs"_ba << u"/dev/shm"_s << false << none;
        QTest::newRow("squashfs") << "squashfs"_ba << u"/snap/core/1"_s << false << none;
        QTest::newRow("ext4") << "ext4"_ba << u"/"_s << false << TDriveType::dtFixed;
        // An overlay mounted as the root, as in a container, counts as a fixed drive, so the root
        // is still listed there.
        QTest::newRow("overlay root") << "overlay"_ba << u"/"_s << false << TDriveType::dtFixed;
        QTest::newRow("btrfs home") << "btrfs"_ba << u"/home"_s << false << TDriveType::dtFixed;
        QTest::newRow("memory stick")
            << "vfat"_ba << u"/media/usb"_s << true << TDriveType::dtRemovable;
        QTest::newRow("nfs4") << "nfs4"_ba << u"/mnt/nfs"_s << false << TDriveType::dtNetwork;
        QTest::newRow("cifs") << "cifs"_ba << u"/mnt/share"_s << false << TDriveType::dtNetwork;
        // The type carries the FUSE prefix; what follows it makes this a network drive.
        QTest::newRow("sshfs") << "fuse.sshfs"_ba << u"/mnt/ssh"_s << false
                               << TDriveType::dtNetwork;
        // The removable flag is set here as for the memory stick, but the file system type comes
        // first: iso9660 and udf are optical discs either way.
        QTest::newRow("iso9660") << "iso9660"_ba << u"/media/cdrom"_s << true
                                 << TDriveType::dtCDROM;
        QTest::newRow("udf") << "udf"_ba << u"/media/dvd"_s << true << TDriveType::dtCDROM;
        QTest::newRow("tmpfs") << "tmpfs"_ba << u"/tmp"_s << false << TDriveType::dtRAM;
        QTest::newRow("ramfs") << "ramfs"_ba << u"/mnt/ram"_s << false << TDriveType::dtRAM;
    }
    void kinds() {
        QFETCH(QByteArray, type);
        QFETCH(QString, root);
        QFETCH(bool, removable);
        QFETCH(TDriveType, kind);
        QCOMPARE(DriveTypeOf(type, root, removable), kind);
    }

    void itemTexts_data() {
        QTest::addColumn<TDriveType>("kind");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("text");
        // A removable drive shows its mount point only; the label STICK is not used.
        QTest::newRow("removable") << TDriveType::dtRemovable << u"/media/USB"_s << u"STICK"_s
                                   << u"/dev/sdb1"_s << u"/media/USB"_s;
        // The label is put in brackets in lower case, Data becoming [data]. The brackets stay when
        // there is no label, as the next row shows.
        QTest::newRow("fixed") << TDriveType::dtFixed << u"/data"_s << u"Data"_s << u"/dev/sda2"_s
                               << u"/data [data]"_s;
        QTest::newRow("fixed without label")
            << TDriveType::dtFixed << u"/"_s << u""_s << u"/dev/sda1"_s << u"/ []"_s;
        // A share shows its device name with its case kept and ignores the label X. Only when the
        // device name is missing does the label come back in brackets, as in the next row.
        QTest::newRow("network share") << TDriveType::dtNetwork << u"/mnt/share"_s << u"X"_s
                                       << u"//server/Photos"_s << u"/mnt/share //server/Photos"_s;
        QTest::newRow("network without name")
            << TDriveType::dtNetwork << u"/mnt/n"_s << u"Net"_s << u""_s << u"/mnt/n [net]"_s;
        QTest::newRow("optical") << TDriveType::dtCDROM << u"/media/cdrom"_s << u"DISC_1"_s
                                 << u"/dev/sr0"_s << u"/media/cdrom [disc_1]"_s;
        QTest::newRow("RAM disk") << TDriveType::dtRAM << u"/tmp"_s << u""_s << u"tmpfs"_s
                                  << u"/tmp []"_s;
    }
    void itemTexts() {
        QFETCH(TDriveType, kind);
        QFETCH(QString, root);
        QFETCH(QString, label);
        QFETCH(QString, device);
        QFETCH(QString, text);
        // The braces fill a TVolume in the order root, label, device, kind.
        QCOMPARE(TDriveComboBox::VolumeText({root, label, device, kind}), text);
    }

    void comboListsTheMountedDrivesFromTheCurrentOne() {
        const QList<TVolume> volumes = MountedVolumes();
        // With no volumes the loop below would check nothing and still pass.
        QVERIFY(!volumes.isEmpty());
        TDriveComboBox combo;
        QCOMPARE(combo.count(), volumes.size());
        for (int i = 0; i < volumes.size(); ++i) {
            QVERIFY(volumes[i].Kind != TDriveType::dtNone);
            QVERIFY(!volumes[i].RootPath.startsWith(u"/proc"_s));
            QVERIFY(!volumes[i].RootPath.startsWith(u"/sys"_s));
            // The combo box reads the volumes for itself, so comparing row by row requires the
            // same order as MountedVolumes(), not just the same entries.
            QCOMPARE(combo.itemText(i), TDriveComboBox::VolumeText(volumes[i]));
            QVERIFY(!combo.itemIcon(i).isNull());
        }
        // A new combo box starts on the volume that holds the current directory, not simply on its
        // first row.
        QCOMPARE(combo.Drive(), VolumeRootOf(volumes, GetCurrentDir()));
    }

    void volumeRootIsTheLongestMountPoint() {
        const QList<TVolume> volumes{{u"/"_s, {}, {}, TDriveType::dtFixed},
                                     {u"/media/usb"_s, {}, {}, TDriveType::dtRemovable},
                                     {u"/media/usb2"_s, {}, {}, TDriveType::dtRemovable}};
        // The path also begins with the text "/media/usb", and with "/"; the longest mount point
        // that holds it wins.
        QCOMPARE(VolumeRootOf(volumes, u"/media/usb2/photos"_s), u"/media/usb2"_s);
        QCOMPARE(VolumeRootOf(volumes, u"/media/usb"_s), u"/media/usb"_s);
        // Only whole path parts count: "/media/usbx" begins with the text "/media/usb" but does
        // not lie under it, so the root volume is the answer.
        QCOMPARE(VolumeRootOf(volumes, u"/media/usbx"_s), u"/"_s);
        QCOMPARE(VolumeRootOf(volumes, u"/"_s), u"/"_s);
    }
};

// Supplies a main() with a QApplication, which the combo box needs as a widget.
QTEST_MAIN(TestDrives)
#include "tst_savepath_drives.moc"
