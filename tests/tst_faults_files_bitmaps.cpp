// Bitmap files whose run-length data ends before the picture is full: the pixels no run
// reaches read as colour 0 of the palette, never as whatever memory held before.
#include "BitmapFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

constexpr quint32 BI_RLE8 = 1;
constexpr quint32 BI_RLE4 = 2;

// Palette: R(ed) is colour 0, G(reen) 1, B(lue) 2.
const QList<QRgb> palette{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

template <class T> void append(QByteArray& bytes, T value) {
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

QByteArray rleBitmap(quint16 bits, quint32 compression, qint32 width, qint32 height,
                     const QByteArray& data) {
    QByteArray colours;
    for (QRgb c : palette)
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
    append<quint32>(bytes, quint32(palette.size()));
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
            const qsizetype index = palette.indexOf(image.pixel(x, y) | 0xff000000u);
            text += index < 0 ? u'?' : QChar(u"RGB"[index]);
        }
    }
    return text;
}

} // namespace

class TestFaultsFilesBitmaps : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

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
        const QString file = dir.filePath(QStringLiteral("rle.bmp"));
        const QByteArray bytes =
            rleBitmap(quint16(bits), bits == 8 ? BI_RLE8 : BI_RLE4, 4, 2, data);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
        out.close();
        QCOMPARE(letters(ReadBitmapFile(file)), picture);
    }
};

QTEST_MAIN(TestFaultsFilesBitmaps)
#include "tst_faults_files_bitmaps.moc"
