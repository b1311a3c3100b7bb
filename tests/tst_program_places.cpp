// Where a portable and an installed copy keep config.ini and photos: a copy of a small
// program that saves both runs from a writable folder and from one it cannot write to.
#include "FolderAccess.h"
#include "ProgramPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Makes a folder read-only for this process and its children while the object exists. As
// the superuser, whom permission bits do not stop, the folder is bind-mounted read-only.
class ReadOnlyFolder {
public:
    // After construction made() tells whether the folder really became read-only; a failure is not
    // reported in any other way.
    explicit ReadOnlyFolder(const QString& path) : FPath(QFile::encodeName(path)) {
        if (geteuid() != 0) {
            // Read and execute stay, so the folder can still be listed and the program in it
            // started; without write no entry can be added or removed.
            FChanged = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        // Binding the folder onto itself gives it a mount of its own, so the read-only flag
        // doesn't touch the rest of the file system. It takes a second call because Linux ignores
        // MS_RDONLY while making a bind mount. Without the right to mount, both flags stay false.
        FMounted = mount(FPath.constData(), FPath.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (FMounted)
            FChanged = mount(nullptr, FPath.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                             nullptr) == 0;
    }
    ~ReadOnlyFolder() {
        // Tests FMounted, not FChanged, so a bind whose read-only remount failed is taken off too.
        // MNT_DETACH detaches the folder even while something still uses it.
        if (FMounted)
            umount2(FPath.constData(), MNT_DETACH);
        else if (FChanged)
            QFile::setPermissions(QFile::decodeName(FPath),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A copy would lift the lock when the first of the two objects is destroyed.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool made() const { return FChanged; }

private:
    QByteArray FPath;
    bool FMounted = false;
    bool FChanged = false;
};

// A file that can't be opened reads as empty. The contents expected below are never empty, so a
// missing file fails the comparison.
QByteArray fileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each row puts a copy of the probe in a temporary program folder, runs it with its own HOME, then
// compares its output and the files it left with the row.
class TestProgramPlaces : public QObject {
    Q_OBJECT

private slots:
    // <program>, <home>, <config> stand for the program folder, HOME and XDG_CONFIG_HOME.
    void settingsAndPhotos_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("iniBefore");
        QTest::addColumn<bool>("xdgConfigHome");
        QTest::addColumn<QString>("iniFile");
        QTest::addColumn<QByteArray>("iniAfter");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("photoFile");
        // The order of keys matters, as files are compared byte by byte: a new file has PhotoPath
        // before PhotoType.
        const QByteArray fresh("[Config]\nPhotoPath=\nPhotoType=BMP\n");
        const QString saved = u"保存照片成功！"_s;
        QTest::newRow("portable: writable folder")
            << false << QByteArray() << true << u"<program>/config.ini"_s << fresh
            << QStringList{saved} << u"<program>/证件照.BMP"_s;
        // A key already there keeps its line and a new one goes below: PhotoType=JPG becomes
        // PhotoType=BMP, then PhotoPath= follows, the reverse of the order in a new file.
        QTest::newRow("portable: config.ini already beside it")
            << false << QByteArray("[Config]\nPhotoType=JPG\n") << true << u"<program>/config.ini"_s
            << QByteArray("[Config]\nPhotoType=BMP\nPhotoPath=\n") << QStringList{saved}
            << u"<program>/证件照.BMP"_s;
        QTest::newRow("installed: read-only folder")
            << true << QByteArray() << true << u"<config>/lanye-camera/config.ini"_s << fresh
            << QStringList{saved} << u"<home>/Pictures/证件照.BMP"_s;
        QTest::newRow("installed: no XDG_CONFIG_HOME")
            << true << QByteArray() << false << u"<home>/.config/lanye-camera/config.ini"_s << fresh
            << QStringList{saved} << u"<home>/Pictures/证件照.BMP"_s;
        // A config.ini beside the program is used as long as it is there, even read-only.
        QTest::newRow("read-only folder holding config.ini")
            << true << QByteArray("[Config]\nPhotoType=JPG\n") << true << u"<program>/config.ini"_s
            << QByteArray("[Config]\nPhotoType=JPG\n")
            << QStringList{u"Unable to write to <program>/config.ini."_s, saved}
            << u"<home>/Pictures/证件照.BMP"_s;
    }
    void settingsAndPhotos() {
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, iniBefore);
        QFETCH(bool, xdgConfigHome);
        QFETCH(QString, iniFile);
        QFETCH(QByteArray, iniAfter);
        QFETCH(QStringList, boxes);
        QFETCH(QString, photoFile);

        QTemporaryDir root;
        const QString program = root.filePath(u"程序"_s);
        const QString home = root.filePath(u"home"_s);
        // Only the path is set here; the folder isn't created, so the installed row passes only if
        // the program makes it.
        const QString config = root.filePath(u"config"_s);
        QVERIFY(QDir().mkpath(program) && QDir().mkpath(home));
        // The probe must lie beside the test executable. QFile::copy keeps the permissions, so the
        // copy can be run.
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + u"/places_probe"_s,
                            program + u"/lanye-camera"_s));
        // Must come before the lock, after which the test itself could not write here either.
        if (!iniBefore.isEmpty()) {
            QFile ini(program + u"/config.ini"_s);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(iniBefore);
        }
        const auto place = [&](QString path) {
            return path.replace(u"<program>"_s, program)
                .replace(u"<home>"_s, home)
                .replace(u"<config>"_s, config);
        };

        // Declared after root, so it is destroyed first, also when a failed check returns early:
        // the folder must be writable again before QTemporaryDir deletes the tree.
        std::optional<ReadOnlyFolder> locked;
        if (readOnly) {
            locked.emplace(program);
            if (!locked->made())
                QSKIP("the program folder could not be made read-only");
        }
        // Checks the starting condition with the program's own function, so a lock without effect
        // shows up here and not as a puzzling path later.
        QCOMPARE(CanWriteInFolder(program), !readOnly);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"HOME"_s, home);
        env.insert(u"XDG_CACHE_HOME"_s, root.filePath(u"cache"_s));
        // Removed first, so that a value from the tester's own environment can't reach the row
        // that runs without one.
        env.remove(u"XDG_CONFIG_HOME"_s);
        if (xdgConfigHome)
            env.insert(u"XDG_CONFIG_HOME"_s, config);
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(program + u"/lanye-camera"_s, {u"证件照"_s});
        // Also false when the probe could not be started, so the exit code is read only after a
        // real run.
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        const QStringList lines =
            QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // The output is the settings path, then one line per message box in order. The last row
        // expects three: the path, the write error and the success message.
        QStringList expectedLines{place(iniFile)};
        for (const QString& box : boxes)
            expectedLines << place(box);
        QCOMPARE(lines, expectedLines);

        QCOMPARE(fileBytes(place(iniFile)), iniAfter);
        // "BM" opens a bitmap file. In the last row this shows the photo was saved in the new type
        // although config.ini still says JPG.
        QVERIFY(fileBytes(place(photoFile)).startsWith("BM"));
        // Nothing lands beside a program that cannot write there, nor in the user's
        // folders for a portable one.
        QStringList beside{u"lanye-camera"_s};
        // Expected if it was there before or could be created: a read-only folder that began
        // without one holds just the program.
        if (!iniBefore.isEmpty() || !readOnly)
            beside << u"config.ini"_s;
        if (!readOnly)
            beside << u"证件照.BMP"_s;
        // Both lists are sorted the same way, as entryList may order names by other rules.
        beside.sort();
        QStringList files = QDir(program).entryList(QDir::Files);
        files.sort();
        QCOMPARE(files, beside);
        if (!readOnly) {
            QVERIFY(!QFile::exists(config + u"/lanye-camera"_s));
            QVERIFY(!QFile::exists(home + u"/Pictures"_s));
        }
    }

    // A program folder that is gone cannot take photos either.
    void photosOfAMissingProgramFolderGoToPictures() {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const QString folder = DefaultPhotoFolder(home.filePath(u"gone/"_s));
        // HOME is restored before the checks, because a failed one returns from the function and
        // would leave the changed value behind.
        qputenv("HOME", oldHome);
        QCOMPARE(folder, home.filePath(u"Pictures"_s));
        QVERIFY(QFileInfo(folder).isDir());
    }
};

// The test needs no GUI application of its own; the probe is a separate process and gets the
// offscreen platform through its environment.
QTEST_GUILESS_MAIN(TestProgramPlaces)
#include "tst_program_places.moc"
