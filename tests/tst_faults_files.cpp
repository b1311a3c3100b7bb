// A disk that is full, fills up during the write, or turns read-only while config.ini, a
// photo or the snapshot (by a cut) is written: the error box gives the error, the file that
// was there stays whole, nothing is left behind, and the dialog goes on working. config.ini
// and a photo are also saved by a user in a folder that takes no new file, where the file
// is rewritten in place, and over a file whose group the user is not in.
// The disk is a small tmpfs mounted by the test, so it runs only as root.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "CardEdtBut.h"
#include "Config.h"
#include "Exception.h"
#include "FileWrite.h"
#include "IniFile.h"
#include "TButton.h"
#include "TEdit.h"
#include "UntConfig.h"
#include "support/ActingAsUser.h"
#include "support/SmallVolume.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Bytes of about size that start with head.
QByteArray oldContent(const QByteArray& head, int size = 4000) {
    QByteArray bytes = head;
    while (bytes.size() < size)
        bytes += "old line " + QByteArray::number(bytes.size()) + '\n';
    return bytes;
}

const QString saved = u"保存照片成功！"_s;

// Who saves the file, and where.
enum Place {
    Replaced,     // root: the file is replaced through a temporary file
    InPlace,      // a user, in a folder that takes no new file: the file is rewritten
    ForeignGroup, // a user, over a file whose group the user is not in
};

// A column "place" and a column "fault", with a row for each pair.
void addPlaceAndFaultRows() {
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("fault");
    const std::pair<const char*, int> places[] = {{"replaced", Replaced},
                                                  {"in place, folder takes no new file", InPlace},
                                                  {"group that cannot be kept", ForeignGroup}};
    for (const auto& [placeName, place] : places)
        for (const auto& [faultName, fault] : SmallVolume::faults())
            QTest::addRow("%s, %s", placeName, faultName) << place << fault;
}

// Gives the file, and for ForeignGroup its folder, to the user who saves it.
bool prepare(int place, const QString& folder, const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    switch (place) {
    case InPlace:
        return ::chown(name.constData(), ActingAsUser::Uid, ActingAsUser::Gid) == 0;
    case ForeignGroup:
        return ::chown(QFile::encodeName(folder).constData(), ActingAsUser::Uid,
                       ActingAsUser::Gid) == 0 &&
               ::chown(name.constData(), ActingAsUser::Uid, ActingAsUser::OtherGid) == 0 &&
               ::chmod(name.constData(), 0664) == 0;
    default:
        return true;
    }
}

ino_t inodeOf(const QString& file) {
    struct stat status {};
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_ino : 0;
}

// The system call that fails after an in-place write has begun, and how many times.
struct InjectedFault {
    TFileWriteCall call = TFileWriteCall::Write;
    int failures = 0;
};
InjectedFault injected;

int injectFault(TFileWriteCall call) {
    if (call != injected.call || injected.failures == 0)
        return 0;
    --injected.failures;
    return EIO;
}

// A small btrfs, a copy-on-write file system, mounted from an image while the object exists.
// Needs root, mkfs.btrfs and loop devices; mounted() says whether it worked.
class CopyOnWriteVolume {
public:
    CopyOnWriteVolume() {
        const QString image = FImage.filePath(u"btrfs.img"_s);
        QFile file(image);
        FMounted = ::geteuid() == 0 && file.open(QIODevice::WriteOnly) &&
                   file.resize(120 * 1024 * 1024) &&
                   QProcess::execute(u"mkfs.btrfs"_s, {u"-q"_s, image}) == 0 &&
                   QProcess::execute(u"mount"_s, {u"-o"_s, u"loop"_s, image, FDir.path()}) == 0;
    }
    ~CopyOnWriteVolume() {
        if (FMounted)
            ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return FMounted; }
    QString path() const { return FDir.path(); }

private:
    QTemporaryDir FImage;
    QTemporaryDir FDir;
    bool FMounted = false;
};

// A folder name long enough that config.ini grows by more than the room DiskFillsUp leaves.
const QString longFolder = u"/new/"_s + QString(16000, u'n');

} // namespace

class TestFaultsFiles : public QObject {
    Q_OBJECT
    TestApplication app;
    std::unique_ptr<SmallVolume> volume;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<QTemporaryDir> roomy; // a folder with room, on the ordinary disk
    QByteArray FOldCache;

    static QString writeError(int fault, const QString& file) {
        return fault == SmallVolume::ReadOnly
                   ? u"Cannot create file \""_s + file + u"\". Existing file "_s + file +
                         u" is not writable."_s
                   : u"Stream write error."_s;
    }

    // config.ini in the program folder on the small volume, holding old, loaded as the
    // program's settings.
    QString loadConfigIni(const QByteArray& old) {
        AppPath = volume->path() + u'/';
        config = std::make_unique<TConfig>();
        AppConfig = config.get();
        const QString ini = AppPath + u"config.ini"_s;
        writeBytes(ini, old);
        AppConfig->Load();
        return ini;
    }

    void useCacheFolder(const QString& folder) { qputenv("XDG_CACHE_HOME", folder.toLocal8Bit()); }

    // Frames part of the preview and cuts it: a 98 x 78 photo.
    static void cut(TFormPhotoOk& form) {
        dragFrame(form, onPreview(form, 100, 60), onPreview(form, 200, 140));
        QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    }

    static void saveAs(TFormPhotoOk& form, const QString& name) {
        form.edtName->clear();
        QTest::keyClicks(form.edtName, name);
        QTest::mouseClick(form.btn1, Qt::LeftButton);
    }

private slots:
    void init();
    void cleanup();
    void configIni_data();
    void configIni();
    void photo_data();
    void photo();
    void inPlaceFaultAfterTheWrite_data();
    void inPlaceFaultAfterTheWrite();
    void inPlaceIsRefusedOnCopyOnWrite();
    void inPlaceOnAFullDiskSavesWhatFits_data();
    void inPlaceOnAFullDiskSavesWhatFits();
    void cutSnapshot_data();
    void cutSnapshot();
};

void TestFaultsFiles::init() {
    volume = std::make_unique<SmallVolume>();
    if (!volume->mounted())
        QSKIP("Mounting a small file system needs root");
    FOldCache = qgetenv("XDG_CACHE_HOME");
    roomy = std::make_unique<QTemporaryDir>();
    AppPath = roomy->path() + u'/';
    config = std::make_unique<TConfig>();
    AppConfig = config.get();
    AppConfig->PhotoType = u"BMP"_s; // a bitmap is larger than the room DiskFillsUp leaves
    app.clearBoxes();
}

void TestFaultsFiles::cleanup() {
    SetFileWriteFault(nullptr);
    qputenv("XDG_CACHE_HOME", FOldCache);
    AppConfig = nullptr;
    config.reset();
    AppPath.clear();
    roomy.reset();
    volume.reset();
}

void TestFaultsFiles::configIni_data() {
    addPlaceAndFaultRows();
}

// The settings dialog's OK saves config.ini in the program folder.
void TestFaultsFiles::configIni() {
    QFETCH(int, place);
    QFETCH(int, fault);
    const QByteArray old = oldContent("[Config]\nPhotoPath=/old\nPhotoType=JPG\n[Notes]\n");
    const QString ini = loadConfigIni(old);
    QVERIFY(prepare(place, volume->path(), ini));
    QVERIFY(volume->breakWith(fault));
    const QStringList files = volume->files();

    TFormConfig form;
    const int result = showModalAndDrive(form, [&] {
        form.EdtPath->setText(longFolder);
        {
            std::optional<ActingAsUser> user;
            if (place != Replaced)
                QVERIFY(user.emplace().active());
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
        }
        QCOMPARE(app.errors, QStringList{u"Unable to write to "_s + ini + u'.'});
        QVERIFY(app.messages.isEmpty());
        QVERIFY(form.isVisible());
        QCOMPARE(AppConfig->PhotoPath, longFolder);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    });
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(fileBytes(ini), old);
    QCOMPARE(volume->files(), files);
}

void TestFaultsFiles::photo_data() {
    addPlaceAndFaultRows();
}

// "确定保存" writes the cut photo into the photo folder, over a photo of the same name.
void TestFaultsFiles::photo() {
    QFETCH(int, place);
    QFETCH(int, fault);
    useCacheFolder(roomy->path());
    writeSnapshot(quarters(160, 120));
    AppConfig->PhotoPath = volume->path();
    const QString photo = volume->path() + u"/photo.BMP"_s;
    const QByteArray old = oldContent("BM an earlier photo\n");
    writeBytes(photo, old);
    QVERIFY(prepare(place, volume->path(), photo));
    QVERIFY(volume->breakWith(fault));
    const QStringList files = volume->files();

    TFormPhotoOk form;
    const int result = showModalAndDrive(form, [&] {
        cut(form);
        {
            std::optional<ActingAsUser> user;
            if (place != Replaced)
                QVERIFY(user.emplace().active());
            saveAs(form, u"photo"_s);
        }
        QCOMPARE(app.errors, QStringList{writeError(fault, photo)});
        QVERIFY(app.messages.isEmpty());
        QCOMPARE(form.edtName->text(), u"photo"_s);
        // The dialog goes on working: the same photo saves where there is room.
        AppConfig->PhotoPath = roomy->path();
        QTest::mouseClick(form.btn1, Qt::LeftButton);
        QCOMPARE(app.messages, QStringList{saved});
        QCOMPARE(rgb(QImage(roomy->path() + u"/photo.BMP"_s, "BMP")), rgb(photoOf(form)));
        QTest::mouseClick(form.B4, Qt::LeftButton);
    });
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(app.errors.size(), 1);
    QCOMPARE(fileBytes(photo), old);
    QCOMPARE(volume->files(), files);
}

void TestFaultsFiles::inPlaceFaultAfterTheWrite_data() {
    QTest::addColumn<int>("call");
    QTest::addColumn<bool>("putBackFails");
    const std::pair<const char*, TFileWriteCall> calls[] = {
        {"write", TFileWriteCall::Write},
        {"cut to length", TFileWriteCall::Truncate},
        {"sync", TFileWriteCall::Sync},
        {"close", TFileWriteCall::Close}};
    for (const auto& [name, call] : calls) {
        QTest::addRow("%s fails, old content put back", name) << int(call) << false;
        QTest::addRow("%s fails, and so does putting back", name) << int(call) << true;
    }
}

// Rewritten in place, config.ini is changed from its first byte on: a call that fails after
// that puts the old content back before the box, or the box says what the file may hold.
void TestFaultsFiles::inPlaceFaultAfterTheWrite() {
    QFETCH(int, call);
    QFETCH(bool, putBackFails);
    const QByteArray old = oldContent("[Config]\nPhotoPath=/old\nPhotoType=JPG\n[Notes]\n");
    const QString ini = loadConfigIni(old);
    QVERIFY(prepare(InPlace, volume->path(), ini));
    const QStringList files = volume->files();
    injected = {TFileWriteCall(call), putBackFails ? 1000 : 1};
    SetFileWriteFault(injectFault);

    TFormConfig form;
    showModalAndDrive(form, [&] {
        form.EdtPath->setText(u"/new"_s);
        {
            const ActingAsUser user;
            QVERIFY(user.active());
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
        }
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    });
    QCOMPARE(injected.failures, putBackFails ? 998 : 0); // failed once, and once more putting back
    QCOMPARE(app.errors,
             QStringList{
                 u"Unable to write to "_s + ini +
                 (putBackFails ? u". The file may now hold part of the new content."_s : u"."_s)});
    if (!putBackFails)
        QCOMPARE(fileBytes(ini), old);
    QCOMPARE(volume->files(), files);
}

// A copy-on-write file system writes an overwrite to new blocks, which no room reserved
// beforehand holds: a full disk would leave the file part new, part old. The save in place
// is refused before a byte changes.
void TestFaultsFiles::inPlaceIsRefusedOnCopyOnWrite() {
    const CopyOnWriteVolume cow;
    if (!cow.mounted())
        QSKIP("Mounting a btrfs image needs root, mkfs.btrfs and loop devices");
    const QString ini = cow.path() + u"/config.ini"_s;
    const QByteArray old = oldContent("[Config]\nPhotoPath=/old\n");
    writeBytes(ini, old);
    QVERIFY(::chmod(QFile::encodeName(cow.path()).constData(), 0755) == 0);
    QVERIFY(prepare(InPlace, cow.path(), ini));
    const ActingAsUser user;
    QVERIFY(user.active());
    TIniFile file(ini);
    QVERIFY_THROWS_EXCEPTION(EIniFileException,
                             file.WriteString(u"Config"_s, u"PhotoPath"_s, u"/new"_s));
    QCOMPARE(fileBytes(ini), old);
}

void TestFaultsFiles::inPlaceOnAFullDiskSavesWhatFits_data() {
    QTest::addColumn<bool>("photo"); // else config.ini
    QTest::newRow("config.ini") << false;
    QTest::newRow("photo") << true;
}

// Rewritten in place, a file that needs no more room than it has is saved whole, even on a
// full disk.
void TestFaultsFiles::inPlaceOnAFullDiskSavesWhatFits() {
    QFETCH(bool, photo);
    useCacheFolder(roomy->path());
    writeSnapshot(quarters(160, 120));
    AppPath = volume->path() + u'/';
    config = std::make_unique<TConfig>();
    AppConfig = config.get();
    AppConfig->PhotoPath = volume->path();
    AppConfig->PhotoType = u"BMP"_s;
    const QString file = volume->path() + (photo ? u"/photo.BMP"_s : u"/config.ini"_s);
    writeBytes(file, oldContent("[Config]\nPhotoPath=/old\n", 40000));
    QVERIFY(prepare(InPlace, volume->path(), file));
    const ino_t inode = inodeOf(file);
    QVERIFY(volume->breakWith(SmallVolume::DiskFull));

    if (photo) {
        TFormPhotoOk form;
        showModalAndDrive(form, [&] {
            cut(form);
            {
                const ActingAsUser user;
                QVERIFY(user.active());
                saveAs(form, u"photo"_s);
            }
            QTest::mouseClick(form.B4, Qt::LeftButton);
        });
        QCOMPARE(app.messages, QStringList{saved});
        QCOMPARE(rgb(QImage(file, "BMP")), rgb(photoOf(form)));
    } else {
        {
            const ActingAsUser user;
            QVERIFY(user.active());
            Dispatch([] { AppConfig->Save(); });
        }
        TConfig reread;
        reread.Load();
        QCOMPARE(reread.PhotoPath, volume->path());
        QCOMPARE(reread.PhotoType, u"BMP"_s);
    }
    QVERIFY(app.errors.isEmpty());
    QCOMPARE(inodeOf(file), inode);
}

void TestFaultsFiles::cutSnapshot_data() {
    SmallVolume::addFaultRows();
}

// "剪切照片(&B)" writes the cut photo over the snapshot file.
void TestFaultsFiles::cutSnapshot() {
    QFETCH(int, fault);
    useCacheFolder(volume->path());
    writeSnapshot(quarters(160, 120));
    const QString snapshot = SnapshotFileName();
    QVERIFY(snapshot.startsWith(volume->path()));
    const QByteArray old = fileBytes(snapshot);
    AppConfig->PhotoPath = roomy->path();
    QVERIFY(volume->breakWith(fault));
    const QStringList files = volume->files();

    TFormPhotoOk form;
    const int result = showModalAndDrive(form, [&] {
        QVERIFY(app.errors.isEmpty()); // the snapshot still reads
        cut(form);
        QCOMPARE(app.errors, QStringList{writeError(fault, snapshot)});
        // The cut photo is shown all the same, the frame is hidden, and the photo saves.
        QCOMPARE(photoOf(form).size(), QSize(98, 78));
        QCOMPARE(form.shp1->Height(), 0);
        saveAs(form, u"cut"_s);
        QCOMPARE(app.messages, QStringList{saved});
        QCOMPARE(rgb(QImage(roomy->path() + u"/cut.BMP"_s, "BMP")), rgb(photoOf(form)));
        QTest::mouseClick(form.B4, Qt::LeftButton);
    });
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(app.errors.size(), 1);
    QCOMPARE(fileBytes(snapshot), old);
    QCOMPARE(volume->files(), files);
}

QTEST_MAIN(TestFaultsFiles)
#include "tst_faults_files.moc"
