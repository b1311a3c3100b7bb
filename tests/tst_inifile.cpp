// The ini file: reads and writes straight to disk, names without regard to case,
// every untouched byte kept, GB18030 or UTF-8 text as the file holds it, several keys in
// one replacement, the size limit, atomic replacement and write errors.
#include "Exception.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

// Whether GB18030 writes a character of the text in four bytes, as GBK has no such one.
bool beyondGbk(const QString& text) {
    const QByteArray bytes = gbk(text);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (uchar(bytes[i]) < 0x80)
            continue;
        if (i + 1 < bytes.size() && bytes[i + 1] >= '0' && bytes[i + 1] <= '9')
            return true;
        ++i;
    }
    return false;
}

const QByteArray utf8Mark("\xEF\xBB\xBF");

constexpr qsizetype maxFileSize = 1024 * 1024; // what the reader loads at most

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("config.ini")); }

private slots:
    void init() { QFile::remove(path()); }

    void reading_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        const QString fallback = QStringLiteral("<default>");
        QTest::newRow("no file") << QByteArray() << fallback;
        QTest::newRow("no section") << QByteArray("[Other]\nPhotoPath=/x\n") << fallback;
        QTest::newRow("no key") << QByteArray("[Config]\nPhotoType=BMP\n") << fallback;
        QTest::newRow("exact") << QByteArray("[Config]\nPhotoPath=/home/a\n")
                               << QStringLiteral("/home/a");
        QTest::newRow("empty value") << QByteArray("[Config]\nPhotoPath=\n") << QString("");
        QTest::newRow("names in other case")
            << QByteArray("[cONFIG]\nphotopath=/p\n") << QStringLiteral("/p");
        QTest::newRow("blanks around name and value")
            << QByteArray("  [ Config ]  \r\n  PhotoPath  =  /a b  \r\n") << QStringLiteral("/a b");
        QTest::newRow("key in a later section only")
            << QByteArray("[Config]\nA=1\n[Next]\nPhotoPath=/no\n") << fallback;
        QTest::newRow("duplicate keys: the first")
            << QByteArray("[Config]\nPhotoPath=/1\nPhotoPath=/2\n") << QStringLiteral("/1");
        QTest::newRow("duplicate sections: the first")
            << QByteArray("[Config]\nX=1\n[Config]\nPhotoPath=/2\n") << fallback;
        QTest::newRow("GBK text") << QByteArray("[Config]\nPhotoPath=") + gbk(u"/照片/相机"_s)
                                  << QStringLiteral("/照片/相机");
        QTest::newRow("binary garbage")
            << QByteArray("\x00\xff\xfe[\x01=\x02\n\x80\x81", 10) << fallback;
        const QByteArray keyAfterLongLine("\n[Config]\nPhotoPath=/after\n");
        QTest::newRow("a line of almost the size limit before the key")
            << QByteArray((1 << 20) - keyAfterLongLine.size(), 'x') + keyAfterLongLine
            << QStringLiteral("/after");
        QTest::newRow("quoted value, blanks inside kept")
            << QByteArray("[Config]\nPhotoPath = \" /a b \" \n") << QStringLiteral(" /a b ");
        QTest::newRow("a lone quote stays")
            << QByteArray("[Config]\nPhotoPath=\"/a\n") << QStringLiteral("\"/a");
        QTest::newRow("value longer than 2047 bytes is read whole")
            << QByteArray("[Config]\nPhotoPath=/") + QByteArray(3000, 'd')
            << QStringLiteral("/") + QString(3000, u'd');
    }
    void reading() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        if (!content.isEmpty())
            writeBytes(path(), content);
        TIniFile ini(path());
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, u"<default>"_s), expected);
    }

    void everyReadGoesToTheFile() {
        TIniFile ini(path());
        writeBytes(path(), "[Config]\nPhotoType=BMP\n");
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoType"_s, u"JPG"_s), u"BMP"_s);
        writeBytes(path(), "[Config]\nPhotoType=JPG\n");
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoType"_s, u"x"_s), u"JPG"_s);
    }

    void writing_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new file") << QByteArray() << QByteArray("[Config]\nPhotoPath=/new\n");
        QTest::newRow("value replaced in place, the rest byte for byte")
            << QByteArray("; comment\r\n[a]\r\nk=v\r\n[CONFIG]\r\nphotopath = /old\r\nX=1\r\n")
            << QByteArray("; comment\r\n[a]\r\nk=v\r\n[CONFIG]\r\nphotopath =/new\r\nX=1\r\n");
        QTest::newRow("key added at the end of its section")
            << QByteArray("[Config]\nA=1\n\n[Other]\nB=2\n")
            << QByteArray("[Config]\nA=1\nPhotoPath=/new\n\n[Other]\nB=2\n");
        QTest::newRow("section added at the end, line break style kept")
            << QByteArray("[Other]\r\nB=2")
            << QByteArray("[Other]\r\nB=2\r\n[Config]\r\nPhotoPath=/new\r\n");
        QTest::newRow("only the first of duplicate keys")
            << QByteArray("[Config]\nPhotoPath=1\nPhotoPath=2\n")
            << QByteArray("[Config]\nPhotoPath=/new\nPhotoPath=2\n");
    }
    void writing() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (!before.isEmpty())
            writeBytes(path(), before);
        TIniFile ini(path());
        ini.WriteString(u"Config"_s, u"PhotoPath"_s, u"/new"_s);
        QCOMPARE(readBytes(path()), after);
    }

    void writesAndReadsChineseAsGb18030() {
        TIniFile ini(path());
        const QString folder = QStringLiteral("/home/用户/照片𠀀"); // the last one is beyond GBK
        ini.WriteString(u"Config"_s, u"PhotoPath"_s, folder);
        QCOMPARE(readBytes(path()), QByteArray("[Config]\nPhotoPath=") + gbk(folder) + '\n');
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, QString()), folder);
    }

    // A file is read in the encoding it was written in and written back in it, byte for
    // byte but for the value written; "Camera" reads the same before and after.
    void encodings_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("value"); // written to PhotoPath
        QTest::addColumn<QByteArray>("after");
        const QString camera = u"USB 高清摄像头"_s;
        const QString folder = u"/照片/新"_s;
        QTest::newRow("GB18030") << "[Config]\r\nCamera=" + gbk(camera) + "\r\nPhotoPath=/old\r\n"
                                 << camera << folder
                                 << "[Config]\r\nCamera=" + gbk(camera) +
                                        "\r\nPhotoPath=" + gbk(folder) + "\r\n";
        QTest::newRow("UTF-8") << "[Config]\nCamera=" + utf8(camera) + "\nPhotoPath=/old\n"
                               << camera << folder
                               << "[Config]\nCamera=" + utf8(camera) +
                                      "\nPhotoPath=" + utf8(folder) + '\n';
        // The mark no longer hides the first section.
        QTest::newRow("UTF-8 with a byte-order mark")
            << utf8Mark + "[Config]\nCamera=" + utf8(camera) + "\nPhotoPath=/old\n"
            << camera << folder
            << utf8Mark + "[Config]\nCamera=" + utf8(camera) + "\nPhotoPath=" + utf8(folder) + '\n';
        QTest::newRow("UTF-8 with a byte-order mark, ASCII text")
            << utf8Mark + "[Config]\nCamera=/dev/video2\nPhotoPath=/old\n"
            << u"/dev/video2"_s << folder
            << utf8Mark + "[Config]\nCamera=/dev/video2\nPhotoPath=" + utf8(folder) + '\n';
        QTest::newRow("ASCII") << QByteArray("[Config]\nCamera=/dev/video2\nPhotoPath=/old\n")
                               << u"/dev/video2"_s << folder
                               << "[Config]\nCamera=/dev/video2\nPhotoPath=" + gbk(folder) + '\n';
        // A stray byte among UTF-8 characters leaves the file UTF-8.
        QTest::newRow("UTF-8 with a stray byte")
            << "[Config]\nNote=caf\xe9\nCamera=" + utf8(u"照片"_s) + "\nPhotoPath=/old\n"
            << u"照片"_s << folder
            << "[Config]\nNote=caf\xe9\nCamera=" + utf8(u"照片"_s) + "\nPhotoPath=" + utf8(folder) +
                   '\n';
        // GBK that is also valid UTF-8: "图片" of two-byte characters only ("ͼƬ"), "岑光华"
        // of characters nobody writes ("᯹⻪"), "臧鸿波" of hangul and a traditional character
        // ("갺貨") where the GBK reading is everyday Chinese.
        for (const QString& name : {u"/home/u/图片"_s, u"/media/usb/岑光华"_s, u"/media/臧鸿波"_s})
            QTest::addRow("GBK that is also valid UTF-8: %s", qPrintable(name))
                << "[Config]\nCamera=" + gbk(name) + "\nPhotoPath=/old\n"
                << name << folder
                << "[Config]\nCamera=" + gbk(name) + "\nPhotoPath=" + gbk(folder) + '\n';
        // A UTF-8 mark before GB18030 text: read as UTF-8, and the text stays byte for byte.
        QTest::newRow("UTF-8 mark, GB18030 text")
            << utf8Mark + "[Config]\nCamera=" + gbk(camera) + "\nPhotoPath=/old\n"
            << QString::fromUtf8(gbk(camera)) << folder
            << utf8Mark + "[Config]\nCamera=" + gbk(camera) + "\nPhotoPath=" + utf8(folder) + '\n';
        // Where the new bytes alone would read in another encoding: a UTF-8 file gets its
        // mark (the UTF-8 of "᯹⻪" is the GBK of "岑光华"), an ASCII file takes the new value
        // in UTF-8 ("銆丂" in GB18030 is the UTF-8 of "、@"), never the GB18030 mark.
        const QString alsoGbk = QString::fromUtf8(gbk(u"岑光华"_s));
        QTest::newRow("UTF-8 losing its last Chinese character")
            << "[Config]\nCamera=" + utf8(alsoGbk) + "\nPhotoPath=" + utf8(folder) + '\n'
            << alsoGbk << u"/new"_s
            << utf8Mark + "[Config]\nCamera=" + utf8(alsoGbk) + "\nPhotoPath=/new\n";
        QTest::newRow("GB18030 that would read as UTF-8")
            << QByteArray("[Config]\nCamera=/dev/video2\nPhotoPath=/old\n") << u"/dev/video2"_s
            << u"銆丂"_s << "[Config]\nCamera=/dev/video2\nPhotoPath=" + utf8(u"銆丂"_s) + '\n';
    }
    void encodings() {
        QFETCH(QByteArray, before);
        QFETCH(QString, camera);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        writeBytes(path(), before);
        TIniFile ini(path());
        QCOMPARE(ini.ReadString(u"Config"_s, u"Camera"_s, QString()), camera);
        ini.WriteString(u"Config"_s, u"PhotoPath"_s, value);
        QCOMPARE(readBytes(path()), after);
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, QString()), value);
        QCOMPARE(ini.ReadString(u"Config"_s, u"Camera"_s, QString()), camera);
    }

    // Files without a byte-order mark are read in whichever encoding reads as what people
    // write, also where the bytes are valid in both: GBK names that are also UTF-8, UTF-8
    // names whose bytes GB18030 reads without error, simplified and traditional, and
    // GB18030's four-byte characters.
    void encodingIsJudgedByWhatReads_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        const QString names[] = {
            u"岑光华"_s,
            u"張強"_s,
            u"臧鸿波"_s,
            u"/home/u/图片"_s,
            u"/home/陳大文/相片"_s,
            u"黃志強"_s,
            u"林美華"_s,
            u"/media/臺灣/照片"_s,
            u"王伟"_s,
            u"/照片/新"_s,
            u"劉德華"_s,
            u"李娜"_s,
            u"/home/用户/照片𠀀"_s,
            u"刘䶮"_s,
            u"郑爽/證件照"_s,
            u"USB 高清摄像头"_s,
            // GBK whose last character ends in an ASCII byte, and two characters that are one
            // of four UTF-8 bytes ("皓芳", "𩷼").
            u"/tmp/photos/郑韬珺"_s,
            u"/tmp/photos/鲁皓芳"_s,
        };
        for (const QString& name : names) {
            QTest::addRow("%s in %s", qPrintable(name), beyondGbk(name) ? "GB18030" : "GBK")
                << gbk(name) << name;
            QTest::addRow("%s in UTF-8", qPrintable(name)) << utf8(name) << name;
        }
    }
    void encodingIsJudgedByWhatReads() {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        writeBytes(path(), "[Config]\nPhotoPath=" + value + '\n');
        TIniFile ini(path());
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, QString()), expected);
        // A save keeps it: the new value in the same encoding, the old one as it was.
        ini.WriteString(u"Config"_s, u"Camera"_s, u"摄像头"_s);
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, QString()), expected);
        QCOMPARE(ini.ReadString(u"Config"_s, u"Camera"_s, QString()), u"摄像头"_s);
        QVERIFY(readBytes(path()).startsWith("[Config]\nPhotoPath=" + value + '\n'));
    }

    // A file saved as "Unicode" by a Windows editor: UTF-16 with its byte-order mark, read
    // as UTF-16 and written back as UTF-16 with its mark, every other line as it was.
    void utf16KeepsItsEncoding_data() {
        QTest::addColumn<bool>("littleEndian");
        QTest::newRow("little-endian") << true;
        QTest::newRow("big-endian") << false;
    }
    void utf16KeepsItsEncoding() {
        QFETCH(bool, littleEndian);
        QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                               QStringEncoder::Flag::WriteBom);
        const auto utf16 = [&encoder](const QString& text) {
            encoder.resetState();
            return QByteArray(encoder(text));
        };
        const QString before =
            u"; 設定\r\n[Config]\r\nCamera=USB 高清摄像头\r\nPhotoPath=/old\r\n"_s;
        writeBytes(path(), utf16(before));
        TIniFile ini(path());
        QCOMPARE(ini.ReadString(u"Config"_s, u"Camera"_s, QString()), u"USB 高清摄像头"_s);
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, QString()), u"/old"_s);

        ini.WriteStrings(u"Config"_s,
                         {{u"PhotoPath"_s, u"/home/張強/照片"_s}, {u"PhotoType"_s, u"JPG"_s}});
        const QString after = u"; 設定\r\n[Config]\r\nCamera=USB 高清摄像头\r\n"
                              u"PhotoPath=/home/張強/照片\r\nPhotoType=JPG\r\n"_s;
        QCOMPARE(readBytes(path()), utf16(after));
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, QString()), u"/home/張強/照片"_s);

        // A new section goes at the end, still in UTF-16.
        ini.WriteString(u"其他"_s, u"名字"_s, u"值"_s);
        QCOMPARE(readBytes(path()), utf16(after + u"[其他]\r\n名字=值\r\n"_s));
        QCOMPARE(ini.ReadString(u"其他"_s, u"名字"_s, QString()), u"值"_s);
    }

    // UTF-16 with a lone surrogate would not come back as it was: it reads, but no save
    // touches it.
    void brokenUtf16IsNotWritten() {
        const QByteArray before =
            QByteArray("\xFF\xFE", 2) + QByteArray("[\0C\0]\0\n\0A\0=\0\x00\xD8\n\0", 16);
        writeBytes(path(), before);
        TIniFile ini(path());
        QCOMPARE(ini.ReadString(u"C"_s, u"A"_s, QString()).size(), 1);
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.WriteString(u"C"_s, u"B"_s, u"1"_s));
        QCOMPARE(readBytes(path()), before);
        QCOMPARE(ini.ReadString(u"C"_s, u"B"_s, u"none"_s), u"none"_s);
    }

    // Values written as they read change nothing, not even where their bytes are no text
    // of the file's encoding: the file is not written at all.
    void valuesAsTheyReadChangeNothing() {
        const QByteArray before = utf8Mark + "[Config]\r\nPhotoPath = " + gbk(u"/照片"_s) +
                                  "\t\r\nPhotoType=\"JPG\"x\r\n";
        writeBytes(path(), before);
        struct stat was {};
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &was), 0);
        TIniFile ini(path());
        const QString folder = ini.ReadString(u"Config"_s, u"PhotoPath"_s, QString());
        const QString type = ini.ReadString(u"Config"_s, u"PhotoType"_s, QString());
        QCOMPARE(folder, QString::fromUtf8(gbk(u"/照片"_s)));
        QCOMPARE(type, u"\"JPG\"x"_s);
        ini.WriteStrings(u"Config"_s, {{u"PhotoPath"_s, folder}, {u"PhotoType"_s, type}});
        QCOMPARE(readBytes(path()), before);
        struct stat now {};
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &now), 0);
        QCOMPARE(now.st_ino, was.st_ino);
    }

    // GBK text that a new value would make read better as UTF-8 has no way to read back
    // right: the write is refused, and the GB18030 mark, which GBK readers do not know, is
    // not put in front. ("鐓х墖" in GB18030 is the UTF-8 of "照片".)
    void gbkThatAValueWouldTurnIntoUtf8IsNotWritten() {
        const QByteArray before =
            "[Config]\nCamera=" + gbk(u"/home/u/图片"_s) + "\nPhotoPath=/old\n";
        writeBytes(path(), before);
        TIniFile ini(path());
        QVERIFY_THROWS_EXCEPTION(EIniFileException,
                                 ini.WriteString(u"Config"_s, u"PhotoPath"_s, u"鐓х墖"_s));
        QCOMPARE(readBytes(path()), before);
    }

    // A save killed before its rename leaves its temporary behind; the next run's first save
    // of the same file removes it, and nothing else.
    void temporaryLeftByAnEarlierSaveIsRemoved() {
        // A file this run has not saved yet.
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("config.ini"));
        writeBytes(path, "[Config]\nPhotoPath=/old\n");
        const QStringList left{u".config.ini.~Ab12Cd"_s};
        const QStringList others{u".config.ini.~Ab12C"_s, u".config.ini.~Ab12C-"_s,
                                 u".config.ini.~Ab12Cde"_s, u".other.ini.~Ab12Cd"_s, u".~Ab12Cd"_s};
        for (const QString& name : left + others)
            writeBytes(folder.filePath(name), "new content, cut short");
        TIniFile(path).WriteString(u"Config"_s, u"PhotoPath"_s, u"/new"_s);
        QStringList expected = others + QStringList{u"config.ini"_s};
        expected.sort();
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    // Several keys in one pass: the ones there are replaced where they stand, the others
    // added in the order given, a name given twice written once with its last value.
    void severalKeysAtOnce() {
        writeBytes(path(), "[Config]\nPhotoType=JPG\nX=1\n[Other]\nPhotoPath=/no\n");
        TIniFile ini(path());
        ini.WriteStrings(u"config"_s, {{u"PhotoPath"_s, u"/p"_s},
                                       {u"PhotoType"_s, u"BMP"_s},
                                       {u"Camera"_s, u"/dev/video0"_s},
                                       {u"photopath"_s, u"/new"_s}});
        QCOMPARE(readBytes(path()), QByteArray("[Config]\nPhotoType=BMP\nX=1\nPhotoPath=/new\n"
                                               "Camera=/dev/video0\n[Other]\nPhotoPath=/no\n"));
    }

    // No write makes a file the reader would not load: one that would grow past 1 MiB is
    // left as it was, and so are all the keys of a write of several.
    void sizeLimit_data() {
        QTest::addColumn<qsizetype>("over"); // bytes the file would have past the limit
        QTest::addColumn<bool>("twoKeys");   // else PhotoPath alone
        QTest::newRow("exactly at the limit") << qsizetype(0) << false;
        QTest::newRow("one byte over") << qsizetype(1) << false;
        QTest::newRow("two keys at the limit") << qsizetype(0) << true;
        // PhotoPath alone would shrink the file; with PhotoType added it is one byte over.
        QTest::newRow("two keys, one byte over") << qsizetype(1) << true;
    }
    void sizeLimit() {
        QFETCH(qsizetype, over);
        QFETCH(bool, twoKeys);
        const QByteArray oldFolder = '/' + QByteArray(29, 'o');
        const QByteArray head = "[Config]\nPhotoPath=" + oldFolder + '\n';
        const QByteArray typeLine("PhotoType=BMP\n");
        const QByteArray padding = '#' + QByteArray(maxFileSize - head.size() - 2, '-') + '\n';
        const QByteArray before = padding + head;
        QCOMPARE(before.size(), maxFileSize);
        writeBytes(path(), before);
        const qsizetype length = oldFolder.size() - (twoKeys ? typeLine.size() : 0) + over;
        const QString folder = u'/' + QString(length - 1, u'f');
        TIniFile ini(path());
        const auto write = [&] {
            if (twoKeys)
                ini.WriteStrings(u"Config"_s,
                                 {{u"PhotoPath"_s, folder}, {u"PhotoType"_s, u"BMP"_s}});
            else
                ini.WriteString(u"Config"_s, u"PhotoPath"_s, folder);
        };
        if (over > 0) {
            QVERIFY_THROWS_EXCEPTION(EIniFileException, write());
            QCOMPARE(readBytes(path()), before);
            return;
        }
        write();
        QCOMPARE(readBytes(path()), padding + "[Config]\nPhotoPath=" + folder.toLatin1() + '\n' +
                                        (twoKeys ? typeLine : QByteArray()));
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, QString()), folder);
    }

    void writeFailures_data() {
        QTest::addColumn<bool>("readOnlyFile");
        QTest::newRow("read-only file") << true;
        QTest::newRow("folder that does not exist") << false;
    }
    void writeFailures() {
        QFETCH(bool, readOnlyFile);
        const QByteArray before("[Config]\nPhotoPath=/old\n");
        QString file = path();
        if (readOnlyFile) {
            writeBytes(file, before);
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        } else {
            file = dir.filePath(QStringLiteral("missing/config.ini"));
        }
        TIniFile ini(file);
        try {
            ini.WriteString(u"Config"_s, u"PhotoPath"_s, u"/new"_s);
            QFAIL("the write did not fail");
        } catch (const EIniFileException& error) {
            QCOMPARE(error.Message(), u"Unable to write to "_s + QDir::toNativeSeparators(file));
        }
        if (readOnlyFile) {
            QCOMPARE(readBytes(file), before);
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                 readOnlyFile ? 1 : 0); // no temporary file left behind
    }

    // Every value without a line break reads back exactly as it was written.
    void valuesRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line"); // as it stands in the file
        QTest::newRow("plain") << u"/a/b"_s << QByteArray("PhotoPath=/a/b");
        QTest::newRow("inner spaces") << u"/my photos/x"_s << QByteArray("PhotoPath=/my photos/x");
        QTest::newRow("trailing space") << u"/photos "_s << QByteArray("PhotoPath=\"/photos \"");
        QTest::newRow("leading space") << u" /photos"_s << QByteArray("PhotoPath=\" /photos\"");
        QTest::newRow("tab at the end") << u"/photos\t"_s << QByteArray("PhotoPath=\"/photos\t\"");
        QTest::newRow("only a space") << u" "_s << QByteArray("PhotoPath=\" \"");
        QTest::newRow("empty") << QString() << QByteArray("PhotoPath=");
        QTest::newRow("in quotes itself")
            << u"\"/photos\""_s << QByteArray("PhotoPath=\"\"/photos\"\"");
        QTest::newRow("one quote at the start")
            << u"\"/photos"_s << QByteArray("PhotoPath=\"/photos");
        QTest::newRow("a lone quote") << u"\""_s << QByteArray("PhotoPath=\"");
        QTest::newRow("Chinese with a space")
            << u"/照片 "_s << "PhotoPath=\"" + gbk(u"/照片 "_s) + '"';
    }
    void valuesRoundTrip() {
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        TIniFile ini(path());
        ini.WriteString(u"Config"_s, u"PhotoPath"_s, value);
        ini.WriteString(u"Config"_s, u"PhotoType"_s, u"JPG"_s);
        QCOMPARE(readBytes(path()), "[Config]\n" + line + "\nPhotoType=JPG\n");
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, u"<default>"_s), value);
        // Written again over itself, in place.
        ini.WriteString(u"Config"_s, u"PhotoPath"_s, value);
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, u"<default>"_s), value);
    }

    void lineBreaksAreRefused_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("value");
        QTest::newRow("line feed") << true << u"/a\n[Other]"_s;
        QTest::newRow("carriage return") << true << u"/a\rb"_s;
        QTest::newRow("at the end, no file yet") << false << u"/a\r\n"_s;
    }
    void lineBreaksAreRefused() {
        QFETCH(bool, fileExists);
        QFETCH(QString, value);
        const QByteArray before("[Config]\nPhotoPath=/old\n");
        if (fileExists)
            writeBytes(path(), before);
        TIniFile ini(path());
        try {
            ini.WriteString(u"Config"_s, u"PhotoPath"_s, value);
            QFAIL("the write did not fail");
        } catch (const EIniFileException& error) {
            QCOMPARE(error.Message(), u"Unable to write to "_s + path());
        }
        QCOMPARE(QFile::exists(path()), fileExists);
        QCOMPARE(readBytes(path()), fileExists ? before : QByteArray());
    }

    // Anything but a regular file of at most 1 MiB reads as no file, at once, and is never
    // written.
    void filesThatAreNeverLoaded_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("just over 1 MiB") << u"size:1048577"_s;
        QTest::newRow("10 MB") << u"size:10000000"_s;
        QTest::newRow("100 MB") << u"size:100000000"_s;
        QTest::newRow("FIFO") << u"fifo"_s;
        QTest::newRow("link to a device") << u"device"_s;
        QTest::newRow("folder") << u"folder"_s;
    }
    void filesThatAreNeverLoaded() {
        QFETCH(QString, kind);
        const QByteArray head("[Config]\nPhotoPath=/old\n");
        const QByteArray name = QFile::encodeName(path());
        if (kind.startsWith(u"size:")) {
            writeBytes(path(), head);
            QVERIFY(QFile::resize(path(), kind.mid(5).toLongLong())); // sparse: cheap
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == u"device") {
            QVERIFY(QFile::link(u"/dev/zero"_s, path()));
        } else {
            QVERIFY(QDir().mkdir(path()));
        }
        struct stat before {};
        QCOMPARE(::lstat(name.constData(), &before), 0);

        TIniFile ini(path());
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, u"<default>"_s), u"<default>"_s);
        QVERIFY_THROWS_EXCEPTION(EIniFileException,
                                 ini.WriteString(u"Config"_s, u"PhotoPath"_s, u"/new"_s));
        struct stat after {};
        QCOMPARE(::lstat(name.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_size, before.st_size);
        if (kind.startsWith(u"size:"))
            QVERIFY(readBytes(path()).startsWith(head));
        else if (kind == u"device")
            QCOMPARE(QFileInfo(path()).symLinkTarget(), u"/dev/zero"_s);
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{u"config.ini"_s});
        if (kind == u"folder")
            QVERIFY(QDir().rmdir(path()));
    }

    // A config.ini that the user made a link to a file elsewhere stays that link.
    void linkIsWrittenThrough() {
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath(u"real.ini"_s);
        writeBytes(real, "[Config]\nPhotoPath=/old\n");
        QVERIFY(QFile::link(real, path()));
        TIniFile ini(path());
        ini.WriteString(u"Config"_s, u"PhotoPath"_s, u"/new"_s);
        QCOMPARE(QFileInfo(path()).symLinkTarget(), real);
        QCOMPARE(readBytes(real), QByteArray("[Config]\nPhotoPath=/new\n"));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"real.ini"_s});
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
