// Bitmap files that promise less than their pixels need: run-length data that ends before
// the picture is full (the pixels no run reaches read as colour 0 of the palette, never as
// whatever memory held before), and pixels that name colours past the end of the palette
// (they read as black, and a copy saved again shows the same). And the one bound on a
// bitmap's size, which the writer and the reader keep alike.
#include "BitmapFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

constexpr quint32 BI_RGB = 0;
constexpr quint32 BI_RLE8 = 1;
constexpr quint32 BI_RLE4 = 2;

// Palette: R(ed) is colour 0, G(reen) 1, B(lue) 2. Blac(K) is not in it.
const QList<QRgb> palette{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
const QList<QRgb> shades = palette + QList<QRgb>{qRgb(0, 0, 0)};

template <class T> void append(QByteArray& bytes, T value) {
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

QByteArray bitmap(quint16 bits, quint32 compression, qint32 width, qint32 height,
                  const QByteArray& data, qsizetype paletteSize = palette.size()) {
    QByteArray colours;
    for (QRgb c : palette.first(paletteSize))
        append<quint32>(colours, c & 0xffffffu); // blue, green, red, 0
    const quint32 offset = 14 + 40 + quint32(colours.size());
    QByteArray bytes("BM");
    append<quint32>(bytes, offset + quint32(data.size()));
    append<quint32>(bytes, 0);
    append<quint32>(bytes, offset);
    append<quint32>(bytes, 40);
    append<qint32>(bytes, width);
    append<qint32>(bytes, height);
    append<quint16>(bytes, 1);
    append<quint16>(bytes, bits);
    append<quint32>(bytes, compression);
    append<quint32>(bytes, quint32(data.size()));
    append<qint32>(bytes, 2835);
    append<qint32>(bytes, 2835);
    append<quint32>(bytes, quint32(paletteSize));
    append<quint32>(bytes, 0);
    return bytes + colours + data;
}

// The picture as letters, top row first, rows separated by "/".
QString letters(const QImage& image) {
    QString text;
    for (int y = 0; y < image.height(); ++y) {
        if (y > 0)
            text += u'/';
        for (int x = 0; x < image.width(); ++x) {
            const qsizetype index = shades.indexOf(image.pixel(x, y) | 0xff000000u);
            text += index < 0 ? u'?' : QChar(u"RGBK"[index]);
        }
    }
    return text;
}

} // namespace

class TestFaultsFilesBitmaps : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString written(const QByteArray& bytes) {
        const QString file = dir.filePath(QStringLiteral("input.bmp"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write the test bitmap");
        return file;
    }

private slots:
    void runsEndingEarly_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("picture");
        // Rows are stored bottom row first; 0 0 ends a row, 0 1 ends the picture.
        QTest::newRow("RLE8 ends at once") << 8 << QByteArray("\0\1", 2) << "RRRR/RRRR";
        QTest::newRow("RLE8 ends after a run") << 8 << QByteArray("\2\1\0\1", 4) << "RRRR/GGRR";
        QTest::newRow("RLE8 ends after a short row")
            << 8 << QByteArray("\1\2\0\0\0\1", 6) << "RRRR/BRRR";
        QTest::newRow("RLE4 ends after an empty row")
            << 4 << QByteArray("\0\0\2\x12\0\1", 6) << "GBRR/RRRR";
        QTest::newRow("RLE4 data simply stops") << 4 << QByteArray("\3\x21", 2) << "RRRR/BGBR";
    }
    void runsEndingEarly() {
        QFETCH(int, bits);
        QFETCH(QByteArray, data);
        QFETCH(QString, picture);
        const QString file =
            written(bitmap(quint16(bits), bits == 8 ? BI_RLE8 : BI_RLE4, 4, 2, data));
        QCOMPARE(letters(ReadBitmapFile(file)), picture);
    }

    void indicesPastThePalette_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<quint32>("compression");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("paletteSize");
        QTest::addColumn<QString>("picture");
        // Rows are stored bottom row first; the palette is R, G, B or only R.
        QTest::newRow("8 bits") << 8 << BI_RGB << QByteArray("\x00\x01\x02\x03\x13\x11\xff\x00", 8)
                                << 3 << "KKKR/RGBK";
        QTest::newRow("4 bits") << 4 << BI_RGB << QByteArray("\x01\x2f\x00\x00\x30\x45\x00\x00", 8)
                                << 3 << "KRKK/RGBK";
        QTest::newRow("RLE8") << 8 << BI_RLE8
                              << QByteArray("\x02\x01\x02\x07\x00\x00\x04\x02\x00\x01", 10) << 3
                              << "BBBB/GGKK";
        QTest::newRow("1 bit, one colour")
            << 1 << BI_RGB << QByteArray("\xa0\x00\x00\x00\x50\x00\x00\x00", 8) << 1 << "RKRK/KRKR";
    }
    void indicesPastThePalette() {
        QFETCH(int, bits);
        QFETCH(quint32, compression);
        QFETCH(QByteArray, data);
        QFETCH(int, paletteSize);
        QFETCH(QString, picture);
        const QImage read =
            ReadBitmapFile(written(bitmap(quint16(bits), compression, 4, 2, data, paletteSize)));
        QCOMPARE(letters(read), picture);
        QCOMPARE(letters(read.convertToFormat(QImage::Format_RGB32)), picture);

        const QString again = dir.filePath(QStringLiteral("again.bmp"));
        QVERIFY(WriteBitmapFile(again, read, {}));
        QCOMPARE(letters(ReadBitmapFile(again)), picture);
    }

    void oneBoundForWriterAndReader_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("within");
        QTest::newRow("at the bound") << QSize(8192, 8192) << true;
        QTest::newRow("one row past it") << QSize(8192, 8193) << false;
        QTest::newRow("one column past it") << QSize(8193, 8192) << false;
    }

    // What the writer writes, the reader reads back; what the reader would refuse, the
    // writer does not write. One-bit pictures keep the files small.
    void oneBoundForWriterAndReader() {
        QFETCH(QSize, size);
        QFETCH(bool, within);
        QImage picture(size, QImage::Format_Mono);
        picture.fill(1);
        const QString file = dir.filePath(QStringLiteral("bound.bmp"));
        QFile::remove(file);
        if (within) {
            QVERIFY(WriteBitmapFile(file, picture, {}));
            QCOMPARE(ReadBitmapFile(file).size(), size);
            return;
        }
        QVERIFY_THROWS_EXCEPTION(EFCreateError, WriteBitmapFile(file, picture, {}));
        QVERIFY(!WriteBitmapFile(file, picture, {.sync = false, .silent = true}));
        QVERIFY(!QFile::exists(file));
        const qsizetype rowBytes = (size.width() + 31) / 32 * 4;
        const QByteArray claiming = bitmap(1, BI_RGB, size.width(), size.height(),
                                           QByteArray(rowBytes * size.height(), '\0'), 2);
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, ReadBitmapFile(written(claiming)));
    }
};

QTEST_MAIN(TestFaultsFilesBitmaps)
#include "tst_faults_files_bitmaps.moc"
