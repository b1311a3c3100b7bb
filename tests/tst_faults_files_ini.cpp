// Settings files with a character cut short at the end of a line: the broken character reads
// as a replacement character, and a write leaves every name reading as it did, new names
// included.
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFaultsFilesIni : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void cutCharacters_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // what the key reads before the write
        QTest::newRow("value cut short at the end of the file")
            << QByteArray("[Config]\nPhotoPath=/p\xd5") << u"Config"_s << u"PhotoPath"_s
            << u"/p\uFFFD"_s;
        // The decoders swallow the line break that follows these, into the broken character.
        QTest::newRow("UTF-8 value cut short at the end of the file")
            << QByteArray("\xEF\xBB\xBF[Config]\nPhotoPath=/p\xE4\xB8") << u"Config"_s
            << u"PhotoPath"_s << u"/p\uFFFD"_s;
        QTest::newRow("GB18030 value cut short inside a four-byte character")
            << QByteArray("[Config]\nPhotoPath=/p\x81\x30") << u"Config"_s << u"PhotoPath"_s
            << u"/p\uFFFD0"_s;
        QTest::newRow("section name cut short before a last carriage return")
            << QByteArray("[\x9a\r") << u"\uFFFD"_s << u"PhotoPath"_s << u"<none>"_s;
    }
    void cutCharacters() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString path = dir.filePath(u"config.ini"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        file.close();
        TIniFile ini(path);
        QCOMPARE(ini.ReadString(section, key, u"<none>"_s), value);

        // A name in a section of its own, added after the last line.
        ini.WriteString(QString(), u"added"_s, u"new"_s);
        QCOMPARE(ini.ReadString(QString(), u"added"_s, u"<none>"_s), u"new"_s);
        QCOMPARE(ini.ReadString(section, key, u"<none>"_s), value);
    }
};

QTEST_MAIN(TestFaultsFilesIni)
#include "tst_faults_files_ini.moc"
