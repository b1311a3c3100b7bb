// The ini file: reads and writes straight to disk, names without regard to case,
// every untouched byte kept, GB18030 text, atomic replacement and write errors.
#include "Exception.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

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
        QTest::newRow("a line of megabytes before the key")
            << QByteArray(4 << 20, 'x') + "\n[Config]\nPhotoPath=/after\n"
            << QStringLiteral("/after");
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
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
