// The settings store and the program folder: defaults, loading, each save writing its own
// keys in one replacement, a failing save, and the folder of the running executable.
#include "Application.h"
#include "Exception.h"
#include "PhotoSizes.h"
#include "SysUtils.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. No text mode is
// used, so line ends are compared as stored.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly empties an existing file first, and the file is closed when the function returns, so a
// TConfig created afterwards reads exactly these bytes.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Passes through the test tables as an int, to be turned into a call by runSave().
enum Save {
    SavePhoto,
    SaveCamera,
    SaveFullResolution,
    SavePhotoSize,
    SavePrintSheet,
    SaveMaxFileKB,
    SaveAutoShutter
};

// New values for every setting, of which a save writes its own.
void changeAll(TConfig& config) {
    // Each value differs from what the tests store or get by default, so a save that wrote a key
    // not its own would change the file visibly.
    config.PhotoPath = u"/new"_s;
    config.PhotoType = u"BMP"_s;
    config.Camera = u"/dev/video4"_s;
    config.FullResolution = true;
    config.PhotoSize = u"passport"_s;
    config.PrintSheet = true;
    config.MaxFileKB = 100;
    config.AutoShutter = true;
}

// Calls the one save method that belongs to the table's value. SaveMaxFileKB has no case of its
// own and is reached through default.
void runSave(TConfig& config, int save) {
    switch (save) {
    case SavePhoto:
        config.Save();
        break;
    case SaveCamera:
        config.SaveCamera();
        break;
    case SaveFullResolution:
        config.SaveFullResolution();
        break;
    case SavePhotoSize:
        config.SavePhotoSize();
        break;
    case SavePrintSheet:
        config.SavePrintSheet();
        break;
    case SaveAutoShutter:
        config.SaveAutoShutter();
        break;
    default:
        config.SaveMaxFileKB();
        break;
    }
}

} // namespace

// The program folder must be created before the TConfig, which has its file name from construction
// on. Tests that expect or rule out an error report also create a TestApplication, which collects
// the messages.
class TestConfig : public QObject {
    Q_OBJECT

private slots:
    void firstRunUsesDefaultsAndCreatesNothing() {
        TemporaryProgramFolder folder;
        TConfig config;
        // The path is fixed before Load() is called.
        QCOMPARE(config.IniFile->FileName(), folder.file(u"config.ini"_s));
        config.Load();
        QCOMPARE(config.PhotoPath, QString());
        QCOMPARE(config.PhotoType, u"JPG"_s);
        // Loading alone must not create the file; only a save does.
        QVERIFY(!QFile::exists(folder.file(u"config.ini"_s)));
    }

    void loadReadsBothKeys() {
        TemporaryProgramFolder folder;
        QFile file(folder.file(u"config.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Section and key names differ in case from those a save writes and must still match. The
        // BMP under [other] must not be taken for the setting.
        file.write("[other]\nPhotoType=BMP\n[config]\nPHOTOTYPE=\nphotoPath=/srv/photos\n");
        // Closing flushes the text to disk before the settings are read through another handle.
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
        // A newly created file is stored as GB18030, so decoding it is part of the check: UTF-8
        // bytes would come out as other characters than the Chinese folder name.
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
        // The folder itself stays writable, and on Linux replacing a file by renaming needs only
        // that. The save therefore has to respect the permission of the old file to fail here.
        QFile::setPermissions(path, QFile::ReadOwner);
        TConfig config;
        config.Load();
        config.PhotoPath = u"/new"_s;
        config.PhotoType = u"BMP"_s;
        // Dispatch() turns the exception into an entry in app.errors, so the test goes on and can
        // look at the fields and the file.
        Dispatch([&] { config.Save(); });
        QCOMPARE(app.errors, QStringList{u"Unable to write to "_s + path + u'.'});
        QCOMPARE(app.lastCaption, u"澜页软件"_s);
        // The fields keep the new values although the file keeps the old ones; a failed save does
        // not roll them back.
        QCOMPARE(config.PhotoPath, u"/new"_s);
        QCOMPARE(config.PhotoType, u"BMP"_s);
        QCOMPARE(readBytes(path), QByteArray("[Config]\nPhotoPath=/old\nPhotoType=JPG\n"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A UTF-16 file that begins with two byte-order marks, the second of them the character
    // U+FEFF: it reads, the save writes it back with both marks, and it reads as saved.
    void utf16WithTwoMarksIsSaved() {
        TestApplication app;
        TemporaryProgramFolder folder;
        const QString path = folder.file(u"config.ini"_s);
        // This encoder writes no byte-order mark of its own, so the first mark is added by hand as
        // FF FE and the second is the U+FEFF in the text.
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        writeBytes(path, QByteArray("\xFF\xFE", 2) +
                             QByteArray(utf16(u"\uFEFF[Config]\r\nPhotoPath=/旧\r\n"_s)));
        TConfig config;
        config.Load();
        QCOMPARE(config.PhotoPath, u"/旧"_s);
        config.PhotoPath = u"/新"_s;
        Dispatch([&] { config.Save(); });
        QCOMPARE(app.errors, QStringList());
        // Save() writes both of its keys, so the default JPG is added although the file had no
        // PhotoType. The new line takes over the CR LF and the encoding of the rest.
        QCOMPARE(readBytes(path),
                 QByteArray("\xFF\xFE", 2) +
                     QByteArray(utf16(u"\uFEFF[Config]\r\nPhotoPath=/新\r\nPhotoType=JPG\r\n"_s)));
        // A fresh object reads from disk, so the value cannot come from the fields set above.
        TConfig reloaded;
        reloaded.Load();
        QCOMPARE(reloaded.PhotoPath, u"/新"_s);
    }

    // Each save writes its own keys, and only those.
    void savesWriteTheirKeys_data() {
        QTest::addColumn<int>("save");
        QTest::addColumn<QByteArray>("after");
        // Both keys are replaced in place; Camera and FullResolution keep their old values
        // although the fields have changed.
        QTest::newRow("Save") << int(SavePhoto)
                              << QByteArray("[Config]\nPhotoPath=/new\nPhotoType=BMP\n"
                                            "Camera=/dev/video0\nFullResolution=0\n");
        QTest::newRow("SaveCamera") << int(SaveCamera)
                                    << QByteArray("[Config]\nPhotoPath=/old\nPhotoType=JPG\n"
                                                  "Camera=/dev/video4\nFullResolution=0\n");
        QTest::newRow("SaveFullResolution")
            << int(SaveFullResolution)
            << QByteArray("[Config]\nPhotoPath=/old\nPhotoType=JPG\nCamera=/dev/video0\n"
                          "FullResolution=1\n");
        // A key the file does not have yet is added at the end of the section; the lines before it
        // stay as they are.
        QTest::newRow("SavePhotoSize")
            << int(SavePhotoSize)
            << QByteArray("[Config]\nPhotoPath=/old\nPhotoType=JPG\nCamera=/dev/video0\n"
                          "FullResolution=0\nPhotoSize=passport\n");
        QTest::newRow("SavePrintSheet")
            << int(SavePrintSheet)
            << QByteArray("[Config]\nPhotoPath=/old\nPhotoType=JPG\nCamera=/dev/video0\n"
                          "FullResolution=0\nPrintSheet=1\n");
        QTest::newRow("SaveMaxFileKB")
            << int(SaveMaxFileKB)
            << QByteArray("[Config]\nPhotoPath=/old\nPhotoType=JPG\nCamera=/dev/video0\n"
                          "FullResolution=0\nMaxFileKB=100\n");
        QTest::newRow("SaveAutoShutter")
            << int(SaveAutoShutter)
            << QByteArray("[Config]\nPhotoPath=/old\nPhotoType=JPG\nCamera=/dev/video0\n"
                          "FullResolution=0\nAutoShutter=1\n");
    }
    void savesWriteTheirKeys() {
        QFETCH(int, save);
        QFETCH(QByteArray, after);
        TemporaryProgramFolder folder;
        const QString path = folder.file(u"config.ini"_s);
        // Holds four of the settings and leaves out the other four, so the table covers both
        // replacing a line and adding one.
        writeBytes(path, "[Config]\nPhotoPath=/old\nPhotoType=JPG\nCamera=/dev/video0\n"
                         "FullResolution=0\n");
        TConfig config;
        config.Load();
        QCOMPARE(config.FullResolution, false);
        // Has to follow Load(), which would otherwise overwrite the new values with the stored
        // ones.
        changeAll(config);
        runSave(config, save);
        QCOMPARE(readBytes(path), after);
    }

    void fullResolutionIsOnOnlyAsOne_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << QByteArray("FullResolution=1") << true;
        QTest::newRow("0") << QByteArray("FullResolution=0") << false;
        // Only the exact text 1 counts as on, so a hand-written true is off.
        QTest::newRow("true") << QByteArray("FullResolution=true") << false;
        QTest::newRow("absent") << QByteArray() << false;
    }
    void fullResolutionIsOnOnlyAsOne() {
        QFETCH(QByteArray, line);
        QFETCH(bool, on);
        TemporaryProgramFolder folder;
        writeBytes(folder.file(u"config.ini"_s), "[Config]\n" + line + '\n');
        TConfig config;
        config.Load();
        QCOMPARE(config.FullResolution, on);
        // The opposite value makes the save change the setting in every row, including those where
        // the key is absent or holds another word. Reading it back shows that what is written is
        // also understood.
        config.FullResolution = !on;
        config.SaveFullResolution();
        TConfig reread;
        reread.Load();
        QCOMPARE(reread.FullResolution, !on);
    }

    // The photo size is kept by its id; an id this version does not know is the free cut.
    void photoSizeReadsByItsId_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("pixels");
        // The id is what the file stores; the name and the pixels come from the table of sizes.
        QTest::newRow("one inch") << QByteArray("PhotoSize=1inch") << u"一寸（295×413）"_s
                                  << QSize(295, 413);
        QTest::newRow("ID card") << QByteArray("PhotoSize=idcard") << u"身份证·社保卡（358×441）"_s
                                 << QSize(358, 441);
        // The key kept its name when the passport's photo became 33 x 48 mm.
        QTest::newRow("passport") << QByteArray("PhotoSize=passport")
                                  << u"护照·港澳通行证（390×567）"_s << QSize(390, 567);
        // The free cut has no fixed size, which the default QSize, an invalid one, stands for.
        QTest::newRow("unknown") << QByteArray("PhotoSize=3inch") << u"自由剪切"_s << QSize();
        QTest::newRow("absent") << QByteArray() << u"自由剪切"_s << QSize();
    }
    void photoSizeReadsByItsId() {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(QSize, pixels);
        TemporaryProgramFolder folder;
        writeBytes(folder.file(u"config.ini"_s), "[Config]\n" + line + '\n');
        TConfig config;
        config.Load();
        QCOMPARE(PhotoSizeById(config.PhotoSize).Text(), name);
        QCOMPARE(PhotoSizeById(config.PhotoSize).Pixels, pixels);
    }

    // The print sheet is on only as "1"; the file-size limit as any whole number from 1 to
    // 10000, else none.
    void printSheetAndLimitRead_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("printSheet");
        QTest::addColumn<int>("maxFileKB");
        QTest::newRow("absent") << QByteArray() << false << 0;
        QTest::newRow("on, 50 KB") << QByteArray("PrintSheet=1\nMaxFileKB=50") << true << 50;
        QTest::newRow("200 KB") << QByteArray("PrintSheet=0\nMaxFileKB=200") << false << 200;
        // The limit need not be one of the menu's choices: 25 is kept as it is. The same row shows
        // that PrintSheet=true is off.
        QTest::newRow("not offered by the menu")
            << QByteArray("PrintSheet=true\nMaxFileKB=25") << false << 25;
        // The whole value must be a number; the leading 20 is not picked out, and the result is 0,
        // no limit.
        QTest::newRow("not a number") << QByteArray("MaxFileKB=20KB") << false << 0;
    }
    void printSheetAndLimitRead() {
        QFETCH(QByteArray, lines);
        QFETCH(bool, printSheet);
        QFETCH(int, maxFileKB);
        TemporaryProgramFolder folder;
        writeBytes(folder.file(u"config.ini"_s), "[Config]\n" + lines + '\n');
        TConfig config;
        // Checked before Load(), so these are the values of a new object and not the result of
        // reading the file.
        QCOMPARE(config.PrintSheet, false);
        QCOMPARE(config.MaxFileKB, 0);
        config.Load();
        QCOMPARE(config.PrintSheet, printSheet);
        QCOMPARE(config.MaxFileKB, maxFileKB);
    }

    // config.ini at the reader's limit of 1 MiB: a save that would make it larger fails
    // and changes nothing, not even the key that would have fitted alone.
    void failingSaveChangesNoKey_data() {
        QTest::addColumn<int>("save");
        // Replacing the 14 characters of /an old folder with /new frees 10 bytes, but the added
        // line PhotoType=BMP needs 14, so the file would grow by 4. The folder alone would have
        // fitted, yet it must not be written either.
        QTest::newRow("Save: a shorter folder, and the photo type added") << int(SavePhoto);
        // /dev/video4 is 8 characters longer than usb, enough to pass the limit.
        QTest::newRow("SaveCamera") << int(SaveCamera);
        QTest::newRow("SaveFullResolution: the key added") << int(SaveFullResolution);
        QTest::newRow("SavePhotoSize: the key added") << int(SavePhotoSize);
        QTest::newRow("SavePrintSheet: the key added") << int(SavePrintSheet);
        QTest::newRow("SaveMaxFileKB: the key added") << int(SaveMaxFileKB);
    }
    void failingSaveChangesNoKey() {
        QFETCH(int, save);
        TestApplication app;
        TemporaryProgramFolder folder;
        const QString path = folder.file(u"config.ini"_s);
        const QByteArray settings("[Config]\nPhotoPath=/an old folder\nCamera=usb\n");
        // The comment line fills the file to exactly 1 MiB. The settings take 45 bytes, the # and
        // its line end 2, which leaves 1048576 - 47 = 1048529 dashes.
        const QByteArray before =
            '#' + QByteArray((1 << 20) - settings.size() - 2, '-') + '\n' + settings;
        writeBytes(path, before);
        TConfig config;
        // A file exactly at the limit is still read; only growth beyond it fails.
        config.Load();
        changeAll(config);
        Dispatch([&] { runSave(config, save); });
        QCOMPARE(app.errors, QStringList{u"Unable to write to "_s + path + u'.'});
        // Comparing all the bytes also rules out a file cut short or written in part.
        QCOMPARE(readBytes(path), before);
        TConfig reread;
        reread.Load();
        QCOMPARE(reread.PhotoPath, u"/an old folder"_s);
        // The file never had a PhotoType, so JPG is the default again and the BMP of the failed
        // save left no trace.
        QCOMPARE(reread.PhotoType, u"JPG"_s);
    }

    void pathHelpers_data() {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("ini");
        QTest::newRow("chinese folder")
            << u"/opt/相机/拍照"_s << u"/opt/相机/"_s << u"/opt/相机/config.ini"_s;
        QTest::newRow("root") << u"/拍照"_s << u"/"_s << u"/config.ini"_s;
        // The dot in the folder must not count as the start of an extension, or the result would
        // be /a.ini.
        QTest::newRow("dots in folder") << u"/a.b/c"_s << u"/a.b/"_s << u"/a.b/config.ini"_s;
        // Without a separator the folder is empty, and the settings file gets a relative name.
        QTest::newRow("no separator") << u"prog"_s << QString() << u"config.ini"_s;
    }
    void pathHelpers() {
        QFETCH(QString, exe);
        QFETCH(QString, folder);
        QFETCH(QString, ini);
        QCOMPARE(ExtractFilePath(exe), folder);
        // The name has no extension yet, so .ini is appended rather than put in place of one.
        QCOMPARE(ChangeFileExt(folder + u"config"_s, u".ini"_s), ini);
    }

    void trimRemovesOnlyControlCodesAndSpace() {
        QCOMPARE(Trim(QString::fromUtf8("\x01\t \n name \r\x1f")), u"name"_s);
        // U+3000, the ideographic space, lies above the ordinary space and stays.
        // QString::trimmed() would remove it, so it cannot replace Trim().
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
        // A real copy makes the new folder the one the running program finds itself in.
        // QFile::copy() carries over the permissions, so the copy can be executed.
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + u"/apppath_probe"_s, probe));
        QFile ini(folder + u"/config.ini"_s);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Config]\nPhotoPath=/p\nPhotoType=BMP\n");
        // The file must be complete on disk before the other process starts reading it.
        ini.close();
        QProcess process;
        process.start(probe, {});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        // value() gives an empty string for a line that is not there, so short output fails the
        // comparison instead of stopping the test program.
        QCOMPARE(lines.value(0), folder + u'/');
        QCOMPARE(lines.value(1), u"/p"_s);
        QCOMPARE(lines.value(2), u"BMP"_s);
        QCOMPARE(lines.value(3), u"finalized"_s);
    }
};

QTEST_MAIN(TestConfig)
#include "tst_config.moc"
