// Where a saved photo goes and as what: the folder of the settings or, while that is blank,
// the program folder; the name as typed; ".JPG" as a JPEG for exactly "JPG", ".BMP" as a
// bitmap for anything else; and which typed names are refused.
#include "PhotoFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPhotoFile : public QObject {
    Q_OBJECT

private slots:
    void photoFile_data() {
        // "<program>" stands for a writable program folder, ending in a separator.
        QTest::addColumn<QString>("photoPath");
        QTest::addColumn<QString>("photoType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("jpeg");
        QTest::newRow("JPG") << u"/photos"_s << u"JPG"_s << u"a"_s << u"/photos/a.JPG"_s << true;
        QTest::newRow("BMP") << u"/photos"_s << u"BMP"_s << u"a"_s << u"/photos/a.BMP"_s << false;
        for (const QString& type : {u"jpg"_s, u"Jpg"_s, u" JPG"_s, u"JPG "_s, u""_s, u"PNG"_s})
            QTest::addRow("type \"%s\"", qPrintable(type))
                << u"/photos"_s << type << u"a"_s << u"/photos/a.BMP"_s << false;
        QTest::newRow("folder ending in a separator")
            << u"/photos/"_s << u"JPG"_s << u"a"_s << u"/photos//a.JPG"_s << true;
        QTest::newRow("folder kept untrimmed")
            << u" /photos "_s << u"JPG"_s << u"a"_s << u" /photos /a.JPG"_s << true;
        QTest::newRow("name kept untrimmed")
            << u"/photos"_s << u"JPG"_s << u"  证件照 "_s << u"/photos/  证件照 .JPG"_s << true;
        QTest::newRow("no folder: the program folder")
            << QString() << u"BMP"_s << u"a"_s << u"<program>/a.BMP"_s << false;
        QTest::newRow("blank folder: the program folder")
            << u" \t\x01"_s << u"JPG"_s << u"a"_s << u"<program>/a.JPG"_s << true;
        QTest::newRow("ideographic space is a folder")
            << u"\u3000"_s << u"JPG"_s << u"a"_s << u"\u3000/a.JPG"_s << true;
    }
    void photoFile() {
        QFETCH(QString, photoPath);
        QFETCH(QString, photoType);
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QFETCH(bool, jpeg);
        QTemporaryDir program;
        const TPhotoFile file = PhotoFile(photoPath, photoType, name, program.path() + u'/');
        QCOMPARE(file.fileName, fileName.replace(u"<program>"_s, program.path() + u'/'));
        QCOMPARE(file.format, jpeg ? TPhotoFormat::Jpeg : TPhotoFormat::Bitmap);
    }

    void plainPhotoName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("letters") << u"photo 1"_s << true;
        QTest::newRow("Chinese") << u"证件照"_s << true;
        QTest::newRow("dots") << u".."_s << true; // stays in the folder as "...JPG"
        QTest::newRow("separator") << u"a/b"_s << false;
        QTest::newRow("line feed") << u"a\nb"_s << false;
        QTest::newRow("NUL") << u"a"_s + QChar(0) << false;
        QTest::newRow("escape") << u"a\x1b"_s << false;
        QTest::newRow("delete") << u"a\x7f"_s << false;
    }
    void plainPhotoName() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(PlainPhotoName(name), plain);
    }
};

QTEST_GUILESS_MAIN(TestPhotoFile)
#include "tst_photo_file.moc"
