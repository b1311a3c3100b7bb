// Pictures, bitmaps, bitmap files and the drawing surfaces of the platform layer.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "BitmapFile.h"
#include "Colors.h"
#include "Edges.h"
#include "Exception.h"
#include "TBevel.h"
#include "TBitmap.h"
#include "TBitmapCanvas.h"
#include "TControlCanvas.h"
#include "TImage.h"
#include "TPanel.h"
#include "TPicture.h"
#include "TShape.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// Four coloured quarters, so that position, orientation and scaling all show.
QImage quarters(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    // The right and lower quarters take what the division leaves, so an odd size is covered in
    // full: 37 x 21 gives w = 18 and h = 10, and the last quarter is 19 x 11. A gap would show the
    // image's uninitialised memory.
    const int w = width / 2, h = height / 2;
    painter.fillRect(0, 0, w, h, QColor(200, 30, 30));
    painter.fillRect(w, 0, width - w, h, QColor(30, 160, 40));
    painter.fillRect(0, h, w, height - h, QColor(40, 50, 210));
    painter.fillRect(w, h, width - w, height - h, QColor(230, 210, 20));
    return image;
}

QByteArray bmpBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The bytes are taken by value, so one good file can serve many rows. T decides how many bytes are
// overwritten, which is why callers spell it out: quint16 at 28 changes the bit count alone, while
// a four-byte value would run into the next field. The offset must leave room for T; nothing
// checks it.
template <class T> QByteArray patched(QByteArray bytes, int offset, T value) {
    qToLittleEndian(value, bytes.data() + offset);
    return bytes;
}

// Returns void because the QtTest macros leave by a bare return. They leave this helper alone: a
// failed write is recorded, but the calling test goes on. The file is closed on return, so its
// content can be read at once.
void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads the same as an empty one; callers compare with content that
// is not empty, so a missing file still fails.
QByteArray readFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Images of different formats compare unequal even when they look alike, so both sides of a
// comparison are brought to one format first.
QImage rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// The message of the platform error that action raises, or "" when it raises none.
template <class E, class F> QString errorOf(F action) {
    try {
        // An exception that is not an E passes through to the test; one derived from E is caught
        // and its message returned.
        action();
    } catch (const E& error) {
        return error.Message();
    }
    return QString();
}

// What a widget shows, rendered at one pixel per layout pixel.
QImage shown(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_RGB32);
    // Rendering includes the child widgets and needs no window on screen, so the tests can draw a
    // panel with its image or shape without showing it.
    widget.render(&image);
    return image;
}

// Makes writes that go beyond a few kilobytes fail, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with an error that the code under test can report. It is ignored before
        // the limit is lowered, so that no write can meet the default handling.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit keeps its old value, as the destructor
        // could not raise it again without privileges.
        const rlimit limit{bytes, FOld.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The reverse order of the constructor: the limit is lifted while the signal is still
        // ignored, then the old handler comes back.
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

// Whether each pixel has the colour that its letter in rows names; '.' is any colour.
bool MatchesMap(const QImage& image, const QStringList& rows, const QHash<QChar, QColor>& colours) {
    // The size has to match exactly, one string for each image row and one letter for each pixel,
    // so the map also checks the size of what was drawn.
    if (image.height() != rows.size())
        return false;
    for (int y = 0; y < rows.size(); ++y) {
        if (image.width() != rows[y].size())
            return false;
        // A letter with no entry in colours is compared as black, the value of a default QColor.
        // The comparison includes alpha, so the image should be opaque, as the RGB32 images of
        // both callers are.
        for (int x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] != u'.' && image.pixel(x, y) != colours.value(rows[y][x]).rgb())
                return false;
    }
    return true;
}

} // namespace

class TestGraphics : public QObject {
    Q_OBJECT
    TestApplication app;
    // One folder serves every test and is removed with the test object. Files stay in it from row
    // to row, and names such as source.bmp are used by more than one test; writeFile truncates
    // what it finds.
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void bitmapFileRoundTrip_data();
    void bitmapFileRoundTrip();
    void plainBitmapsReadAsQtReadsThem_data();
    void plainBitmapsReadAsQtReadsThem();
    void zeroByteFileGivesEmptyPicture();
    void missingFileCannotBeOpened();
    void invalidFilesAreRefused_data();
    void invalidFilesAreRefused();
    void pictureChoosesReaderByExtension();
    void savingReplacesExistingFile();
    void emptyBitmapSavesEmptyFile();
    void fileThatCannotBeCreated_data();
    void fileThatCannotBeCreated();
    void failedWriteKeepsExistingFile();
    void imageDrawsPicture_data();
    void imageDrawsPicture();
    void imageCanvasCreatesWhiteBitmapOfControlSize();
    void bitmapCanvasCopiesAndScales();
    void controlCanvasReadsShownPixels();
    void shapeDrawsDottedOutlineOnly();
    void shapeKeepsSignedBounds_data();
    void shapeKeepsSignedBounds();
    void shapeTakesPressesOnlyWithPositiveSize_data();
    void shapeTakesPressesOnlyWithPositiveSize();
    void edgeLines_data();
    void edgeLines();
    void bevelBoxIsEtched_data();
    void bevelBoxIsEtched();
};

void TestGraphics::bitmapFileRoundTrip_data() {
    QTest::addColumn<QImage>("image");
    // Bitmap rows are padded to a multiple of four bytes. At 37 pixels, 24 bits need 111 bytes and
    // take 112, 8 bits need 37 and take 40, 1 bit needs 5 and takes 8, so each row of this test
    // has padding to get right.
    const QImage colour = quarters(37, 21); // odd width: padded rows
    QTest::newRow("24-bit") << colour;
    QTest::newRow("8-bit palette") << colour.convertToFormat(QImage::Format_Indexed8);
    // The conversion loses the colours, which does no harm: the test compares with the converted
    // image, not with the coloured one.
    QTest::newRow("1-bit") << colour.convertToFormat(QImage::Format_Mono);
}

void TestGraphics::bitmapFileRoundTrip() {
    QFETCH(QImage, image);
    const QString source = path("source.bmp");
    const QString copy = path("copy.bmp");
    writeFile(source, bmpBytes(image));

    TPicture picture;
    picture.LoadFromFile(source);
    QVERIFY(picture.Graphic());
    QCOMPARE(rgb(picture.Graphic()->Image()), rgb(image));
    picture.SaveToFile(copy);

    const QByteArray written = readFile(copy);
    QVERIFY(written.startsWith("BM"));
    QCOMPARE(qFromLittleEndian<quint32>(written.constData() + 14), 40u); // information header
    const quint16 bitCount = qFromLittleEndian<quint16>(written.constData() + 28);
    // A depth of 32 marks the RGB32 row, whose unused fourth byte is not to be stored.
    if (image.depth() == 32)
        QCOMPARE(bitCount, quint16(24));
    else
        QVERIFY(bitCount <= 8); // palette pictures keep a palette
    // Reading the copy back checks its pixels and palette, which the header fields above say
    // nothing about.
    TBitmap again;
    again.LoadFromFile(copy);
    QCOMPARE(rgb(again.Image()), rgb(image));
}

// 24-bit uncompressed bitmaps have a reader of their own; whatever their header says, it
// reads them as Qt's decoder does.
void TestGraphics::plainBitmapsReadAsQtReadsThem_data() {
    QTest::addColumn<QByteArray>("bytes");
    QImage varied(37, 21, QImage::Format_RGB32); // odd width: padded rows
    // Red follows the column and green the row, so every pixel is unique and a shifted, mirrored
    // or swapped row shows. The largest values are 36 * 7 = 252 and 20 * 12 = 240, and blue goes
    // down to 255 - 36 - 20 = 199, so no channel overflows.
    for (int y = 0; y < varied.height(); ++y)
        for (int x = 0; x < varied.width(); ++x)
            varied.setPixel(x, y, qRgb(x * 7, y * 12, 255 - x - y));
    const QByteArray good = bmpBytes(varied);
    QTest::newRow("bottom-up") << good;
    // A negative height says that the first stored row is the top one. The pixel bytes stay as
    // they were, so this row's picture is the first one's upside down.
    QTest::newRow("top-down") << patched<qint32>(good, 22, -21);
    // Three bytes of pixel and one of padding in each row.
    QTest::newRow("one pixel wide") << bmpBytes(varied.copy(5, 0, 1, 21));
    // Ten filler bytes go in after the 54 bytes of headers and the pixel offset at 10 becomes 64.
    // A reader that took the pixels from 54 regardless would show the filler.
    QTest::newRow("pixels later than the headers")
        << patched<quint32>(good.left(54) + QByteArray(10, '\x55') + good.mid(54), 10, 64);
    QTest::newRow("pixel offset inside the headers") << patched<quint32>(good, 10, 20);
    QTest::newRow("bytes after the pixels") << good + QByteArray(7, '\x33');
    // The two directions get different values, so that a reader that swaps them fails.
    QTest::newRow("pixels per metre")
        << patched<qint32>(patched<qint32>(good, 38, 11811), 42, 3780);
    QTest::newRow("negative pixels per metre") << patched<qint32>(good, 38, -2);
    // The count at 46 is changed but no palette is added: the pixels still start at 54.
    QTest::newRow("a palette size given") << patched<quint32>(good, 46, 5);
}

void TestGraphics::plainBitmapsReadAsQtReadsThem() {
    QFETCH(QByteArray, bytes);
    const QString name = path("plain.bmp");
    writeFile(name, bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader qt(&buffer, "bmp");
    const QImage expected = qt.read();
    // Without this check a row that Qt refuses could pass by comparing one null image with
    // another.
    QVERIFY(!expected.isNull());
    const QImage read = ReadBitmapFile(name);
    QCOMPARE(read.format(), expected.format());
    QCOMPARE(read, expected);
    // Comparing QImages leaves out the resolution, so it is checked by itself.
    QCOMPARE(read.dotsPerMeterX(), expected.dotsPerMeterX());
    QCOMPARE(read.dotsPerMeterY(), expected.dotsPerMeterY());
}

void TestGraphics::zeroByteFileGivesEmptyPicture() {
    const QString name = path("empty.bmp");
    writeFile(name, {});
    TPicture picture;
    picture.LoadFromFile(name);
    // An empty file is not an error: the picture gets a graphic, but one without pixels.
    // emptyBitmapSavesEmptyFile covers the way back.
    QVERIFY(picture.Graphic());
    QVERIFY(picture.Graphic()->Empty());
}

void TestGraphics::missingFileCannotBeOpened() {
    const QString name = path("missing.bmp");
    TPicture picture;
    QCOMPARE(errorOf<EFOpenError>([&] { picture.LoadFromFile(name); }),
             QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(name));
    // A load that fails at opening leaves a new picture without a graphic.
    QVERIFY(!picture.Graphic());

    // A relative name is reported in full.
    const QString previous = QDir::currentPath();
    // The working folder belongs to the whole process. It is put back before the comparison,
    // because a failing QCOMPARE returns at once and would leave the later tests in the temporary
    // folder.
    QDir::setCurrent(dir.path());
    const QString message = errorOf<EFOpenError>([&] { picture.LoadFromFile("missing.bmp"); });
    QDir::setCurrent(previous);
    // The canonical path is expected because the working folder is reported with symbolic links
    // resolved, while the temporary folder's own path may contain one.
    QCOMPARE(message, QStringLiteral("Cannot open file \"%1\". No such file or directory")
                          .arg(QDir(dir.path()).canonicalPath() + "/missing.bmp"));
}

void TestGraphics::invalidFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    // A row of 40 pixels takes 120 bytes and needs no padding, so 30 rows make the 3600 bytes and
    // the file has 3654.
    const QByteArray good = bmpBytes(quarters(40, 30)); // 24-bit, 40-byte header, 54 + 3600
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        quarters(40, 30).save(&buffer, "PNG");
    }
    // The test stores this under a .bmp name, so the refusal has to come from the content.
    QTest::newRow("PNG file") << png;
    // The text begins with the letters BM on purpose: it gets past a check of the signature, and
    // its 24 bytes are more than the file header but too few for the headers that follow.
    QTest::newRow("text") << QByteArray("BMP is what this is not\n");
    QTest::newRow("only the file header") << good.left(14);
    // 40 bytes are the 14 of the file header and 26 of the 40 in the information header.
    QTest::newRow("header cut short") << good.left(40);
    // The headers are whole and promise 30 rows, but the last one has 110 of its 120 bytes.
    QTest::newRow("pixel rows cut short") << good.left(good.size() - 10);
    // The headers ask for rows of 300,000 bytes, 100,000 of them: 30 GB, far beyond a 32-bit size.
    // The file has to be refused from its header and its real length, not by trying to allocate
    // that.
    QTest::newRow("absurd size") << patched<qint32>(patched<qint32>(good, 18, 100000), 22, 100000);
    // The innermost call sets the width, the next the height and the outer one the compression.
    // 60000 * 60000 is 3.6 billion pixels, more than a signed 32-bit integer holds, and the
    // negative height adds the top-down case.
    QTest::newRow("absurd size, compressed")
        << patched<quint32>(patched<qint32>(patched<qint32>(good, 18, 60000), 22, -60000), 30, 1);
    QTest::newRow("zero width") << patched<qint32>(good, 18, 0);
    QTest::newRow("zero height") << patched<qint32>(good, 22, 0);
    QTest::newRow("7 bits a pixel") << patched<quint16>(good, 28, 7);
    QTest::newRow("JPEG compression") << patched<quint32>(good, 30, 4);
    QTest::newRow("PNG compression") << patched<quint32>(good, 30, 5);
    QTest::newRow("unknown compression") << patched<quint32>(good, 30, 77);
    QTest::newRow("unknown header size") << patched<quint32>(good, 14, 20);
}

void TestGraphics::invalidFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    const QString name = path("invalid.bmp");
    writeFile(name, bytes);
    TPicture picture;
    // The picture holds a bitmap of a known size before the load, so that the checks at the end
    // can tell an untouched graphic from a replaced or a resized one.
    picture.Bitmap()->SetSize(3, 2);
    const TBitmap* before = picture.Graphic();
    QCOMPARE(errorOf<EInvalidGraphic>([&] { picture.LoadFromFile(name); }),
             QStringLiteral("Bitmap image is not valid"));
    QCOMPARE(picture.Graphic(), before); // the picture is left as it was
    QCOMPARE(picture.Graphic()->Image().size(), QSize(3, 2));
}

void TestGraphics::pictureChoosesReaderByExtension() {
    const QByteArray bytes = bmpBytes(quarters(8, 6));
    writeFile(path("upper.BMP"), bytes);
    // The same valid bitmap bytes under another extension: the refusal below can only come from
    // the name.
    writeFile(path("other.png"), bytes);
    TPicture picture;
    picture.LoadFromFile(path("upper.BMP"));
    QCOMPARE(picture.Graphic()->Image().size(), QSize(8, 6));
    QCOMPARE(errorOf<EInvalidGraphic>([&] { picture.LoadFromFile(path("other.png")); }),
             QStringLiteral("Unknown picture file extension (.png)"));
}

void TestGraphics::savingReplacesExistingFile() {
    const QString name = path("replaced.bmp");
    // The old content is longer than the new bitmap and has no bitmap signature, so the load below
    // works only if the start of the file was really replaced.
    writeFile(name, QByteArray(100000, 'x'));
    TBitmap bitmap;
    bitmap.SetSize(5, 4);
    bitmap.SaveToFile(name);
    TBitmap loaded;
    loaded.LoadFromFile(name);
    QCOMPARE(rgb(loaded.Image()), rgb(bitmap.Image()));
    // The pattern also matches names that continue after .bmp, so a working file left beside the
    // target under such a name would be found.
    QCOMPARE(QDir(dir.path()).entryList({"replaced.bmp*"}, QDir::Files),
             QStringList{"replaced.bmp"});
}

void TestGraphics::emptyBitmapSavesEmptyFile() {
    const QString name = path("nothing.bmp");
    // The old content shows that saving empties an existing file rather than skipping the write
    // because there is nothing to store.
    writeFile(name, "old");
    TBitmap().SaveToFile(name);
    QVERIFY(QFileInfo::exists(name));
    QCOMPARE(QFileInfo(name).size(), 0);
}

void TestGraphics::fileThatCannotBeCreated_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << path("no/such/folder/a.bmp") << "No such file or directory";
    // The character takes three bytes in UTF-8, so the name has 904 bytes, above the 255 that
    // common Linux file systems allow.
    QTest::newRow("name too long") << path(QString(300, u'长') + ".bmp") << "File name too long";
    // The zero character is added as a QChar, since a C string literal would end there.
    QTest::newRow("NUL in the name")
        << path(QStringLiteral("a") + QChar(0) + "b.bmp") << "Invalid argument";
    // The folder is made while the rows are set up, so it exists before the test function first
    // runs and is already in the listing taken there.
    QDir().mkpath(path("folder.bmp"));
    QTest::newRow("a folder of that name")
        << path("folder.bmp") << "Filename refers to a directory";
}

void TestGraphics::fileThatCannotBeCreated() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // The folder is listed before and after the attempt: a failed save may neither leave a file
    // behind nor remove one.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    QCOMPARE(errorOf<EFCreateError>([&] { bitmap.SaveToFile(name); }),
             QStringLiteral("Cannot create file \"%1\". %2").arg(name, reason));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestGraphics::failedWriteKeepsExistingFile() {
    const QString name = path("kept.bmp");
    const QByteArray old = bmpBytes(quarters(64, 64));
    writeFile(name, old);
    TBitmap bitmap;
    // Even at one bit a pixel, 300 rows of 40 bytes make 12,000 bytes, so the save is bound to
    // meet the limit of 4096.
    bitmap.SetSize(300, 300);
    QString message;
    {
        // The limit holds for every file the process writes, a test log included, so it covers the
        // save alone and is gone before the comparisons can report anything.
        const FileSizeLimit limit(4096);
        message = errorOf<EWriteError>([&] { bitmap.SaveToFile(name); });
    }
    QCOMPARE(message, QStringLiteral("Stream write error"));
    // A save that wrote straight into the target would have truncated it before failing; the old
    // bytes have to be there in full.
    QCOMPARE(readFile(name), old);
    QCOMPARE(QDir(dir.path()).entryList({"kept.bmp*"}, QDir::Files), QStringList{"kept.bmp"});
}

void TestGraphics::imageDrawsPicture_data() {
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("center");
    QTest::addColumn<QRect>("drawn");
    QTest::newRow("top left") << false << false << QRect(0, 0, 20, 10);
    // The control is 60 x 40 and the picture 20 x 10, so centring leaves (60 - 20) / 2 = 20 pixels
    // at the left and (40 - 10) / 2 = 15 at the top.
    QTest::newRow("centred") << false << true << QRect(20, 15, 20, 10);
    QTest::newRow("stretched") << true << false << QRect(0, 0, 60, 40);
    QTest::newRow("stretch wins over centre") << true << true << QRect(0, 0, 60, 40);
}

void TestGraphics::imageDrawsPicture() {
    QFETCH(bool, stretch);
    QFETCH(bool, center);
    QFETCH(QRect, drawn);
    const QString name = path("picture.bmp");
    const QImage source = quarters(20, 10);
    writeFile(name, bmpBytes(source));

    TPanel parent;
    // Without a bevel the panel is plain white right up to the image, so any other colour outside
    // the picture comes from the image control.
    parent.SetBevelOuter(bvNone);
    parent.SetColor(Qt::white);
    parent.resize(80, 60);
    TImage image(&parent);
    image.setGeometry(10, 10, 60, 40);
    image.SetStretch(stretch);
    image.SetCenter(center);
    image.Picture()->LoadFromFile(name);

    const QImage pixels = shown(parent);
    // The expected rectangle is given in the image's coordinates; the image itself sits at (10,
    // 10) in the panel.
    const QRect onParent = drawn.translated(10, 10);
    // Scaling here is without smoothing and ignores the proportions, so the control has to stretch
    // in the same way. From 20 x 10 to 60 x 40 the factors are 3 and 4, and the quarters meet
    // exactly at (30, 20).
    QCOMPARE(pixels.copy(onParent), rgb(source).scaled(drawn.size()));
    // Outside the picture the parent shows through.
    for (const QPoint p :
         {onParent.topLeft() - QPoint(1, 1), onParent.bottomRight() + QPoint(1, 1)})
        QCOMPARE(pixels.pixelColor(p), QColor(Qt::white));
}

void TestGraphics::imageCanvasCreatesWhiteBitmapOfControlSize() {
    TImage image;
    image.resize(33, 17);
    // Asking for the canvas is what creates the bitmap, in the size the control has at that
    // moment; the checks below rely on this side effect.
    TBitmapCanvas& canvas = image.Canvas();
    QVERIFY(image.Picture()->Graphic());
    QCOMPARE(image.Picture()->Graphic()->Image().size(), QSize(33, 17));
    QImage white(33, 17, QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(rgb(image.Picture()->Graphic()->Image()), white);

    // A picture that holds a graphic keeps it.
    image.resize(50, 50);
    // The second request returns the same canvas object, and the bitmap stays 33 x 17 though the
    // control is now 50 x 50.
    QCOMPARE(&image.Canvas(), &canvas);
    QCOMPARE(image.Picture()->Graphic()->Image().size(), QSize(33, 17));
}

void TestGraphics::bitmapCanvasCopiesAndScales() {
    const QString name = path("source.bmp");
    const QImage source = quarters(10, 10);
    writeFile(name, bmpBytes(source));
    TBitmap from;
    from.LoadFromFile(name);
    TBitmap to;
    to.SetSize(30, 30);
    // Twice the source's size, placed at (5, 5), the copy covers 5 to 24 in both directions. The
    // points (4, 4) and (25, 25) checked below lie just outside it and have to keep the white of a
    // new bitmap.
    to.Canvas().CopyRect(QRect(5, 5, 20, 20), from.Canvas(), QRect(0, 0, 10, 10));

    const QImage result = rgb(to.Image());
    QCOMPARE(result.copy(5, 5, 20, 20), rgb(source).scaled(20, 20));
    QCOMPARE(result.pixelColor(4, 4), QColor(Qt::white));
    QCOMPARE(result.pixelColor(25, 25), QColor(Qt::white));
    // Beyond the source surface the copy reads white.
    QCOMPARE(from.Canvas().Pixels(QRect(8, 8, 4, 4)).pixelColor(3, 3), QColor(Qt::white));
    QCOMPARE(from.Canvas().Pixels(QRect(8, 8, 4, 4)).pixelColor(0, 0),
             rgb(source).pixelColor(8, 8));
}

void TestGraphics::controlCanvasReadsShownPixels() {
    TPanel panel;
    // The bevel gives the panel edges unlike its middle, so an area read from the wrong place does
    // not match.
    panel.SetBevelOuter(bvLowered);
    panel.SetColor(QColor(10, 120, 200));
    panel.resize(40, 30);
    const QImage whole = shown(panel);

    const QImage inside = TControlCanvas(&panel).Pixels(QRect(0, 0, 40, 30));
    QCOMPARE(inside, whole);
    // Only the first 10 x 10 pixels of this area lie on the 40 x 30 panel. The result still has
    // the full size asked for, and its pixel (15, 15) stands for (45, 35), beyond the control.
    const QImage part = TControlCanvas(&panel).Pixels(QRect(30, 20, 20, 20));
    QCOMPARE(part.size(), QSize(20, 20));
    QCOMPARE(part.copy(0, 0, 10, 10), whole.copy(30, 20, 10, 10));
    QCOMPARE(part.pixelColor(15, 15), QColor(Qt::white)); // beyond the control
}

void TestGraphics::shapeDrawsDottedOutlineOnly() {
    TPanel parent;
    parent.SetBevelOuter(bvNone);
    parent.SetColor(Qt::white);
    parent.resize(60, 50);
    TShape shape(&parent);
    shape.SetLeft(10);
    shape.SetTop(8);
    shape.SetWidth(30);
    shape.SetHeight(20);
    const QImage pixels = shown(parent);

    const QRect outline(10, 8, 30, 20);
    // Black pixels on the left, right, top and bottom sides, in that order. A corner lies on two
    // sides and counts for both.
    int blackOnEdges[4] = {};
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor colour = pixels.pixelColor(x, y);
            // On the outline means inside the 30 x 20 rectangle but outside the 28 x 18 one within
            // it, a line one pixel wide. Everything else, the shape's interior included, has to
            // show the white parent.
            const bool onOutline =
                outline.contains(x, y) && !outline.adjusted(1, 1, -1, -1).contains(x, y);
            if (!onOutline) {
                QCOMPARE(colour, QColor(Qt::white));
                continue;
            }
            QVERIFY(colour == QColor(Qt::black) || colour == QColor(Qt::white));
            if (colour == QColor(Qt::black)) {
                blackOnEdges[0] += x == outline.left();
                blackOnEdges[1] += x == outline.right();
                blackOnEdges[2] += y == outline.top();
                blackOnEdges[3] += y == outline.bottom();
            }
        }
    for (int count : blackOnEdges) {
        QVERIFY(count > 2);          // every side is drawn,
        QVERIFY(count < 30 * 3 / 4); // dotted
    }
}

void TestGraphics::shapeKeepsSignedBounds_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("outline");
    QTest::newRow("down right") << 30 << 20 << QRect(50, 40, 30, 20);
    // From (50, 40) a negative size reaches back: the left edge is 50 - 30 = 20 and the top 40 -
    // 20 = 20, with the size made positive.
    QTest::newRow("up left") << -30 << -20 << QRect(20, 20, 30, 20);
    QTest::newRow("up right") << 30 << -20 << QRect(50, 20, 30, 20);
    // An empty rectangle stands for a shape that is not to be visible; one zero side is enough.
    QTest::newRow("no height") << 30 << 0 << QRect();
    QTest::newRow("no width") << 0 << -20 << QRect();
}

void TestGraphics::shapeKeepsSignedBounds() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, outline);
    QWidget parent;
    parent.resize(200, 200);
    TShape shape(&parent);
    shape.SetLeft(50);
    shape.SetTop(40);
    shape.SetWidth(width);
    shape.SetHeight(height);
    // isVisible() is false for any child of a hidden parent, so the parent has to be shown before
    // the check below means anything.
    parent.show();
    // The position and the signed size read back as they were set; just the outline and the
    // widget's geometry are turned into a positive rectangle.
    QCOMPARE(shape.Left(), 50);
    QCOMPARE(shape.Top(), 40);
    QCOMPARE(shape.Width(), width);
    QCOMPARE(shape.Height(), height);
    QCOMPARE(shape.isVisible(), !outline.isEmpty());
    if (!outline.isEmpty()) {
        QCOMPARE(shape.Outline(), outline);
        QCOMPARE(shape.geometry(), outline);
    }
}

void TestGraphics::shapeTakesPressesOnlyWithPositiveSize_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("taken");
    QTest::newRow("positive") << 40 << 30 << true;
    QTest::newRow("negative width") << -40 << 30 << false;
    QTest::newRow("negative height") << 40 << -30 << false;
}

void TestGraphics::shapeTakesPressesOnlyWithPositiveSize() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, taken);
    QWidget parent;
    parent.resize(200, 200);
    TImage image(&parent);
    image.setGeometry(0, 0, 200, 200);
    // Created after the image, the shape lies above it: a press inside the outline reaches the
    // image only if the shape lets it through.
    TShape shape(&parent);
    shape.SetLeft(100);
    shape.SetTop(100);
    shape.SetWidth(width);
    shape.SetHeight(height);
    int presses = 0;
    image.OnMouseDown = [&](QObject*, TMouseButton, TShiftState, int, int) { ++presses; };
    parent.show();
    // The clicks travel through the window, so it has to be on screen before they are sent.
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    // Taken from the outline, the point is inside the shape for either sign: about (119, 114) at
    // width 40 and (79, 114) at width -40.
    const QPoint insideShape = shape.Outline().center();
    QTest::mouseClick(&parent, Qt::LeftButton, {}, insideShape);
    QTest::mouseClick(&parent, Qt::RightButton, {}, insideShape);
    QCOMPARE(presses, taken ? 0 : 2);
    // A point clear of the shape adds one press in every row, which shows that the image does
    // receive presses and that a count of 0 was the shape's doing.
    QTest::mouseClick(&parent, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(presses, taken ? 1 : 3);
}

// R is the top-left colour (red), B the bottom-right one (blue), W the untouched white.
void TestGraphics::edgeLines_data() {
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("withTopLeft");
    QTest::addColumn<int>("sides");
    QTest::addColumn<QStringList>("rows");
    const QRect whole(0, 0, 5, 4);
    QTest::newRow("bottom-right takes both far corners")
        << whole << true << int(esAll) << QStringList{"RRRRB", "RWWWB", "RWWWB", "BBBBB"};
    // The rectangle is 3 x 2 at (1, 1), so its lines are next to each other with no inside; the
    // white border shows that nothing is drawn beyond it.
    QTest::newRow("inside the image") << QRect(1, 1, 3, 2) << true << int(esAll)
                                      << QStringList{"WWWWW", "WRRBW", "WBBBW", "WWWWW"};
    QTest::newRow("an invalid colour draws nothing")
        << whole << false << int(esAll) << QStringList{"WWWWB", "WWWWB", "WWWWB", "BBBBB"};
    // Without the right side the top line keeps its last pixel, which would otherwise go to the
    // bottom-right colour.
    QTest::newRow("top and bottom only") << whole << true << int(esTop | esBottom)
                                         << QStringList{"RRRRR", "WWWWW", "WWWWW", "BBBBB"};
}

void TestGraphics::edgeLines() {
    QFETCH(QRect, rect);
    QFETCH(bool, withTopLeft);
    QFETCH(int, sides);
    QFETCH(QStringList, rows);
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawEdge(painter, rect, withTopLeft ? QColor(Qt::red) : QColor(), Qt::blue, TEdgeSides(sides));
    // Painting is ended before the pixels are read, so that everything drawn is in the image.
    painter.end();
    QVERIFY(MatchesMap(image, rows, {{u'R', Qt::red}, {u'B', Qt::blue}, {u'W', Qt::white}}));
}

// S is the button shadow, H the highlight; the inside is left to the parent.
void TestGraphics::bevelBoxIsEtched_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("rows");
    // Two edges, one inside the other: the outer has shadow at the top left and highlight at the
    // bottom right, the inner, one pixel in, has the colours swapped. In both the bottom-right
    // colour takes the two far corners, as in edgeLines. At 6 x 5 this leaves an inside of 2 x 1
    // pixels.
    QTest::newRow("lowered") << int(bsLowered)
                             << QStringList{"SSSSSH", "SHHHSH", "SH..SH", "SSSSSH", "HHHHHH"};
    QTest::newRow("raised") << int(bsRaised)
                            << QStringList{"HHHHHS", "HSSSHS", "HS..HS", "HHHHHS", "SSSSSS"};
}

void TestGraphics::bevelBoxIsEtched() {
    QFETCH(int, style);
    QFETCH(QStringList, rows);
    TBevel bevel;
    bevel.SetShape(bsBox);
    bevel.SetStyle(style);
    bevel.resize(6, 5);
    // The bevel has no parent here, so whatever shows in its inside says nothing about it; the
    // dots in the map leave those pixels out.
    const QImage shown = bevel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(MatchesMap(shown, rows, {{u'S', clBtnShadow()}, {u'H', clBtnHighlight()}}));
}

QTEST_MAIN(TestGraphics)
#include "tst_graphics.moc"
