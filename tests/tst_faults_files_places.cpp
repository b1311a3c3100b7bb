// Where files go when their place is not what it seems: a symbolic link at the snapshot or
// at a photo is replaced and its target left alone, the snapshot's cache folder is used
// only when it is private to the user, there is no snapshot file without a home folder,
// config.ini in a folder that takes no new file is rewritten in place, and a replaced
// config.ini keeps the owner and mode of the old one, its group where the user may.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "TButton.h"
#include "TEdit.h"
#include "UntConfig.h"
#include "support/ActingAsUser.h"
#include "support/SmallVolume.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QScopeGuard>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString saved = u"保存照片成功！"_s;

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

struct stat statusOf(const QString& path) {
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// An environment variable set for the life of the object.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QByteArray& value)
        : FName(name), FOld(qgetenv(name)), FWasSet(qEnvironmentVariableIsSet(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentValue() {
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* FName;
    QByteArray FOld;
    bool FWasSet;
};

} // namespace

class TestFaultsFilesPlaces : public QObject {
    Q_OBJECT
    TestApplication app;
    std::unique_ptr<TemporaryProgramFolder> program;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<QTemporaryDir> cache;
    std::unique_ptr<EnvironmentValue> cacheHome;
    std::unique_ptr<QTemporaryDir> photos;
    std::unique_ptr<QTemporaryDir> elsewhere;

    QString cacheFolder() const { return cache->path() + u"/lanye-camera"_s; }

    // Opens the dialog, frames part of the preview and cuts it.
    static void cut(TFormPhotoOk& form) {
        QVERIFY(showDialog(form));
        dragFrame(form, onPreview(form, 100, 60), onPreview(form, 200, 140));
        QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    }

private slots:
    void init();
    void cleanup();
    void linksAreReplaced_data();
    void linksAreReplaced();
    void cacheFolderIsMadePrivate();
    void cacheFolderNotPrivateIsNotUsed_data();
    void cacheFolderNotPrivateIsNotUsed();
    void noHomeNoSnapshotFile();
    void replacedFileKeepsOwnerAndMode_data();
    void replacedFileKeepsOwnerAndMode();
    void folderWithoutRoomForNewFilesIsWrittenInPlace();
};

void TestFaultsFilesPlaces::init() {
    program = std::make_unique<TemporaryProgramFolder>();
    config = std::make_unique<TConfig>();
    AppConfig = config.get();
    cache = std::make_unique<QTemporaryDir>();
    cacheHome = std::make_unique<EnvironmentValue>("XDG_CACHE_HOME", cache->path().toUtf8());
    photos = std::make_unique<QTemporaryDir>();
    elsewhere = std::make_unique<QTemporaryDir>();
    AppConfig->PhotoPath = photos->path();
    AppConfig->PhotoType = u"BMP"_s;
    app.clearBoxes();
}

void TestFaultsFilesPlaces::cleanup() {
    AppConfig = nullptr;
    config.reset();
    cacheHome.reset();
    cache.reset();
    photos.reset();
    elsewhere.reset();
    program.reset();
}

void TestFaultsFilesPlaces::linksAreReplaced_data() {
    QTest::addColumn<bool>("photo"); // else the snapshot, written by the cut
    QTest::newRow("photo") << true;
    QTest::newRow("snapshot") << false;
}

void TestFaultsFilesPlaces::linksAreReplaced() {
    QFETCH(bool, photo);
    const QString target = elsewhere->filePath(u"target"_s);
    QBuffer picture;
    QVERIFY(picture.open(QIODevice::WriteOnly));
    QVERIFY(quarters(160, 120).save(&picture, "BMP"));
    const QByteArray targetBytes = picture.data();
    writeBytes(target, targetBytes);
    const QString link = photo ? photos->path() + u"/photo.BMP"_s : SnapshotFileName();
    if (photo)
        writeSnapshot(quarters(160, 120));
    QVERIFY(QFile::link(target, link));

    TFormPhotoOk form;
    cut(form);
    if (photo) {
        QTest::keyClicks(form.edtName, u"photo"_s);
        QTest::mouseClick(form.btn1, Qt::LeftButton);
        QCOMPARE(app.messages, QStringList{saved});
    }
    QVERIFY(app.errors.isEmpty());
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(rgb(QImage(link, "BMP")), rgb(photoOf(form)));
    QCOMPARE(fileBytes(target), targetBytes);
    QCOMPARE(entries(elsewhere->path()), QStringList{u"target"_s});
}

void TestFaultsFilesPlaces::cacheFolderIsMadePrivate() {
    QVERIFY(!QFileInfo::exists(cacheFolder()));
    QCOMPARE(SnapshotFileName(), cacheFolder() + u"/SFPhoto.bmp"_s);
    const struct stat status = statusOf(cacheFolder());
    QVERIFY(S_ISDIR(status.st_mode));
    QCOMPARE(status.st_mode & 07777, mode_t(0700));
}

void TestFaultsFilesPlaces::cacheFolderNotPrivateIsNotUsed_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("writable by others") << u"others"_s;
    QTest::newRow("writable by its group") << u"group"_s;
    QTest::newRow("owned by another user") << u"owner"_s;
    QTest::newRow("a link to a folder") << u"link"_s;
}

// What another user could have prepared: the snapshot is not written there, and the cut
// dialog says it cannot open the file.
void TestFaultsFilesPlaces::cacheFolderNotPrivateIsNotUsed() {
    QFETCH(QString, kind);
    const QByteArray folder = QFile::encodeName(cacheFolder());
    if (kind == u"link") {
        QVERIFY(QFile::link(elsewhere->path(), cacheFolder()));
    } else {
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        if (kind == u"others")
            QCOMPARE(::chmod(folder.constData(), 0777), 0);
        else if (kind == u"group")
            QCOMPARE(::chmod(folder.constData(), 0770), 0);
        else if (::geteuid() != 0 || ::chown(folder.constData(), 65534, 65534) != 0)
            QSKIP("Giving a folder to another user needs root");
    }
    const struct stat before = statusOf(cacheFolder());

    QCOMPARE(SnapshotFileName(), QString());
    TFormPhotoOk form;
    cut(form);
    QCOMPARE(app.errors, QStringList{u"Cannot open file \""_s + cacheFolder() +
                                     u"/SFPhoto.bmp\". Permission denied."_s});
    QCOMPARE(photoOf(form).size(), QSize(98, 78)); // the dialog works all the same
    QVERIFY(entries(cacheFolder()).isEmpty());
    QVERIFY(entries(elsewhere->path()).isEmpty());
    const struct stat after = statusOf(cacheFolder());
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
}

void TestFaultsFilesPlaces::noHomeNoSnapshotFile() {
    const EnvironmentValue noCache("XDG_CACHE_HOME", QByteArray());
    const EnvironmentValue noHome("HOME", QByteArray());
    QCOMPARE(SnapshotFileName(), QString());
    TFormPhotoOk form;
    cut(form);
    QCOMPARE(app.errors, QStringList{u"Cannot open file \"\". No such file or directory."_s});
    QCOMPARE(photoOf(form).size(), QSize(98, 78));
    QVERIFY(!QFileInfo::exists(u"/.cache/lanye-camera"_s));
}

void TestFaultsFilesPlaces::replacedFileKeepsOwnerAndMode_data() {
    QTest::addColumn<bool>("user"); // saved by a user, not by root
    QTest::addColumn<uid_t>("owner");
    QTest::addColumn<gid_t>("group");
    QTest::addColumn<gid_t>("newGroup");
    QTest::newRow("root gives the file back to its owner and group")
        << false << uid_t(ActingAsUser::Uid) << gid_t(ActingAsUser::OtherGid)
        << gid_t(ActingAsUser::OtherGid);
    QTest::newRow("a user not in the file's group: the user's group")
        << true << uid_t(ActingAsUser::Uid) << gid_t(ActingAsUser::OtherGid)
        << gid_t(ActingAsUser::Gid);
}

// config.ini replaced through a temporary file, never rewritten in place: the new file has
// the old one's mode and owner, and its group where the user may give it.
void TestFaultsFilesPlaces::replacedFileKeepsOwnerAndMode() {
    QFETCH(bool, user);
    QFETCH(uid_t, owner);
    QFETCH(gid_t, group);
    QFETCH(gid_t, newGroup);
    if (::geteuid() != 0)
        QSKIP("Giving files to another user needs root");
    const QString ini = AppConfig->IniFile->FileName();
    const QByteArray name = QFile::encodeName(ini);
    writeBytes(ini, "[Config]\nPhotoPath=/old\n");
    QCOMPARE(::chmod(name.constData(), 0664), 0);
    QCOMPARE(::chown(name.constData(), owner, group), 0);
    QCOMPARE(::chown(QFile::encodeName(program->path()).constData(), ActingAsUser::Uid,
                     ActingAsUser::Gid),
             0);
    const struct stat before = statusOf(ini);

    {
        std::optional<ActingAsUser> saver;
        if (user)
            QVERIFY(saver.emplace().active());
        AppConfig->IniFile->WriteString(u"Config"_s, u"PhotoPath"_s, u"/new"_s);
    }
    const struct stat after = statusOf(ini);
    QVERIFY(after.st_ino != before.st_ino); // a new file took the name
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, owner);
    QCOMPARE(after.st_gid, newGroup);
    QCOMPARE(fileBytes(ini), QByteArray("[Config]\nPhotoPath=/new\n"));
    QCOMPARE(entries(program->path()).filter(u"config"_s), QStringList{u"config.ini"_s});
}

// A program folder on a read-only volume, with config.ini mounted writable from a
// folder elsewhere: no temporary file can be made beside it, so it is rewritten in place.
void TestFaultsFilesPlaces::folderWithoutRoomForNewFilesIsWrittenInPlace() {
    SmallVolume volume;
    if (!volume.mounted())
        QSKIP("Mounting a file system needs root");
    const QString real = elsewhere->filePath(u"config.ini"_s);
    writeBytes(real, "[Config]\r\nPhotoPath=/a much longer old folder name\r\n");
    const QString ini = volume.path() + u"/config.ini"_s;
    writeBytes(ini, QByteArray());
    QCOMPARE(::mount(QFile::encodeName(real).constData(), QFile::encodeName(ini).constData(),
                     nullptr, MS_BIND, nullptr),
             0);
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(ini).constData(), 0); });
    QVERIFY(volume.breakWith(SmallVolume::ReadOnly));
    const QStringList files = volume.files();

    AppPath = volume.path() + u'/';
    TConfig settings;
    settings.PhotoPath = u"/new"_s;
    settings.PhotoType = u"JPG"_s;
    settings.Save();
    QCOMPARE(fileBytes(real), QByteArray("[Config]\r\nPhotoPath=/new\r\nPhotoType=JPG\r\n"));
    QCOMPARE(volume.files(), files);
}

QTEST_MAIN(TestFaultsFilesPlaces)
#include "tst_faults_files_places.moc"
