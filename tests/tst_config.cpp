// The settings store and the program folder: defaults, loading, saving in order, a
// failing save, and the folder of the running executable.
#include "Application.h"
#include "Exception.h"
#include "SysUtils.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestConfig : public QObject {
    Q_OBJECT

private slots:
    void firstRunUsesDefaultsAndCreatesNothing() {
        TemporaryProgramFolder folder;
        TConfig config;
        QCOMPARE(config.IniFile->FileName(), folder.file(u"config.ini"_s));
        config.Load();
        QCOMPARE(config.PhotoPath, QString());
        QCOMPARE(config.PhotoType, u"JPG"_s);
        QVERIFY(!QFile::exists(folder.file(u"config.ini"_s)));
    }

    void loadReadsBothKeys() {
        TemporaryProgramFolder folder;
        QFile file(folder.file(u"config.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[other]\nPhotoType=BMP\n[config]\nPHOTOTYPE=\nphotoPath=/srv/photos\n");
        file.close();
        TConfig config;
        config.Load();
        QCOMPARE(config.PhotoPath, u"/srv/photos"_s);
        QCOMPARE(config.PhotoType, QString("")); // present but empty: not the default
    }

    void saveCreatesExactlyThreeLinesInOrder() {
        TemporaryProgramFolder folder;
        TConfig config;
        config.PhotoPath = u"/home/用户/照片"_s;
        config.PhotoType = u"BMP"_s;
        config.Save();
        QStringDecoder gb18030("GB18030");
        QCOMPARE(QString(gb18030(readBytes(folder.file(u"config.ini"_s)))),
                 u"[Config]\nPhotoPath=/home/用户/照片\nPhotoType=BMP\n"_s);
    }

    void saveFailureKeepsFieldsAndReportsWithFullStop() {
        TestApplication app;
        TemporaryProgramFolder folder;
        const QString path = folder.file(u"config.ini"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Config]\nPhotoPath=/old\nPhotoType=JPG\n");
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner);
        TConfig config;
        config.Load();
        config.PhotoPath = u"/new"_s;
        config.PhotoType = u"BMP"_s;
        Dispatch([&] { config.Save(); });
        QCOMPARE(app.errors, QStringList{u"Unable to write to "_s + path + u'.'});
        QCOMPARE(app.lastCaption, u"澜页软件"_s);
        QCOMPARE(config.PhotoPath, u"/new"_s);
        QCOMPARE(config.PhotoType, u"BMP"_s);
        QCOMPARE(readBytes(path), QByteArray("[Config]\nPhotoPath=/old\nPhotoType=JPG\n"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void pathHelpers_data() {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("ini");
        QTest::newRow("chinese folder")
            << u"/opt/相机/拍照"_s << u"/opt/相机/"_s << u"/opt/相机/config.ini"_s;
        QTest::newRow("root") << u"/拍照"_s << u"/"_s << u"/config.ini"_s;
        QTest::newRow("dots in folder") << u"/a.b/c"_s << u"/a.b/"_s << u"/a.b/config.ini"_s;
        QTest::newRow("no separator") << u"prog"_s << QString() << u"config.ini"_s;
    }
    void pathHelpers() {
        QFETCH(QString, exe);
        QFETCH(QString, folder);
        QFETCH(QString, ini);
        QCOMPARE(ExtractFilePath(exe), folder);
        QCOMPARE(ChangeFileExt(folder + u"config"_s, u".ini"_s), ini);
    }

    void trimRemovesOnlyControlCodesAndSpace() {
        QCOMPARE(Trim(QString::fromUtf8("\x01\t \n name \r\x1f")), u"name"_s);
        QCOMPARE(Trim(u"\u3000名字\u3000"_s), u"\u3000名字\u3000"_s);
        QCOMPARE(Trim(u" \t "_s), QString());
    }

    // The real start-up of the settings unit, run by a copy of a small program placed
    // in a folder with a Chinese name that also holds a config.ini.
    void startUpInAChineseFolder() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"澜页 相机"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString probe = folder + u"/apppath_probe"_s;
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + u"/apppath_probe"_s, probe));
        QFile ini(folder + u"/config.ini"_s);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Config]\nPhotoPath=/p\nPhotoType=BMP\n");
        ini.close();
        QProcess process;
        process.start(probe, {});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        QCOMPARE(lines.value(0), folder + u'/');
        QCOMPARE(lines.value(1), u"/p"_s);
        QCOMPARE(lines.value(2), u"BMP"_s);
        QCOMPARE(lines.value(3), u"finalized"_s);
    }
};

QTEST_MAIN(TestConfig)
#include "tst_config.moc"
