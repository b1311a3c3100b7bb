// The six-inch print sheet: the grid of copies on the paper, and the sheet the cut dialog
// saves beside a standard photo.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "FaceDetector.h"
#include "PhotoSizes.h"
#include "PrintSheet.h"
#include "SheetLayout.h"
#include "TButton.h"
#include "TEdit.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QThreadPool>
#include <QtEndian>
#include <memory>

namespace {

const QString photoSaved = QStringLiteral("保存照片成功！");
const QString bothSaved = QStringLiteral("保存照片和六寸排版成功！");
const QRgb cutGrey = qRgb(0xC0, 0xC0, 0xC0);

// The dpi a saved picture's header gives.
int dpiOf(const QImage& image) {
    return qRound(image.dotsPerMeterX() * 0.0254);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestPrintSheet : public QObject {
    Q_OBJECT
    TestApplication app;
    std::unique_ptr<PhotoTestPlaces> places;
    std::unique_ptr<TFormPhotoOk> form;

    // Opens the dialog on a snapshot in the size chosen, cuts a photo and saves it as name.
    void cutAndSave(const QString& name) {
        writeSnapshot(quarters(1920, 1440));
        form = std::make_unique<TFormPhotoOk>();
        QVERIFY(showDialog(*form));
        dragFrame(*form, onPreview(*form, 60, 20), onPreview(*form, 200, 200));
        QTest::mouseClick(form->btnPhotoOk, Qt::LeftButton);
        QVERIFY(!photoOf(*form).isNull());
        QTest::keyClicks(form->edtName, name);
        QTest::mouseClick(form->btn1, Qt::LeftButton);
    }

private slots:
    void init();
    void cleanup();
    void layoutOfEachSize_data();
    void layoutOfEachSize();
    void nothingFitsNoCopy();
    void savedSheet_data();
    void savedSheet();
    void noSheetUnlessAsked_data();
    void noSheetUnlessAsked();
    void sheetFailureKeepsThePhoto();
};

void TestPrintSheet::init() {
    places = std::make_unique<PhotoTestPlaces>();
    // No face in the test pictures, and no detector to build for it.
    FaceDetector::SetFaceFinderSeam([](const QImage&) { return std::vector<QRect>(); });
    app.clearBoxes();
}

void TestPrintSheet::cleanup() {
    form.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    FaceDetector::SetFaceFinderSeam({});
    places.reset();
}

// 6 x 4 inches at the size's dpi; margins of 3 mm and gaps of 2 mm in whole pixels: 36 and
// 24 at 300 dpi, 42 and 28 at 350.
void TestPrintSheet::layoutOfEachSize_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QSize>("sheet");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("last");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("gap");
    // Portrait 3 x 4 against landscape 5 x 2; the grid 933 x 1724 centred on 1200 x 1800.
    QTest::newRow("one inch") << "1inch" << QSize(1200, 1800) << 3 << 4 << QPoint(133, 38)
                              << QPoint(133 + 2 * 319, 38 + 3 * 437) << 36 << 24;
    // 4 x 1 either way: landscape.
    QTest::newRow("two inch, a tie") << "2inch" << QSize(1800, 1200) << 4 << 1 << QPoint(38, 310)
                                     << QPoint(38 + 3 * 437, 310) << 36 << 24;
    // Portrait 3 x 4 against landscape 5 x 2, at 350 dpi.
    QTest::newRow("ID card") << "idcard" << QSize(1400, 2100) << 3 << 4 << QPoint(135, 126)
                             << QPoint(135 + 2 * 386, 126 + 3 * 469) << 42 << 28;
    // Portrait 4 x 4 against landscape 6 x 2; the grid 1112 x 1584.
    QTest::newRow("small one inch")
        << "small1inch" << QSize(1200, 1800) << 4 << 4 << QPoint(44, 108)
        << QPoint(44 + 3 * 284, 108 + 3 * 402) << 36 << 24;
    // 33 x 48 mm: 4 x 1 against 2 x 2, a tie: landscape; the grid 1632 x 567.
    QTest::newRow("passport, a tie") << "passport" << QSize(1800, 1200) << 4 << 1 << QPoint(84, 316)
                                     << QPoint(84 + 3 * 414, 316) << 36 << 24;
    // Landscape 4 x 2 against portrait 2 x 3.
    QTest::newRow("visa") << "visa" << QSize(1800, 1200) << 4 << 2 << QPoint(38, 57)
                          << QPoint(38 + 3 * 437, 57 + 555) << 36 << 24;
    // 2 x 2 inches: 2 x 1 either way: landscape.
    QTest::newRow("United States, a tie") << "us" << QSize(1800, 1200) << 2 << 1 << QPoint(288, 300)
                                          << QPoint(288 + 624, 300) << 36 << 24;
}

void TestPrintSheet::layoutOfEachSize() {
    QFETCH(QString, size);
    QFETCH(QSize, sheet);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QPoint, first);
    QFETCH(QPoint, last);
    QFETCH(int, margin);
    QFETCH(int, gap);
    const TPhotoSize& chosen = PhotoSizeById(size);
    const TSheetLayout layout = SixInchSheetLayout(chosen.Pixels, chosen.Dpi);
    QCOMPARE(layout.Sheet, sheet);
    QCOMPARE(layout.Landscape, sheet.width() > sheet.height());
    QCOMPARE(layout.Columns, columns);
    QCOMPARE(layout.Rows, rows);
    QCOMPARE(int(layout.Copies.size()), columns * rows);
    QCOMPARE(layout.Copies.front(), QRect(first, chosen.Pixels));
    QCOMPARE(layout.Copies.back(), QRect(last, chosen.Pixels));

    // Inside the margins, the gaps between neighbours, centred to within a pixel.
    const QRect inside = QRect(QPoint(0, 0), sheet).adjusted(margin, margin, -margin, -margin);
    QRect grid;
    for (int i = 0; i < int(layout.Copies.size()); ++i) {
        const QRect copy = layout.Copies[size_t(i)];
        QVERIFY(inside.contains(copy));
        grid |= copy;
        if (i % columns > 0)
            QCOMPARE(copy.left() - layout.Copies[size_t(i - 1)].right() - 1, gap);
        if (i >= columns)
            QCOMPARE(copy.top() - layout.Copies[size_t(i - columns)].bottom() - 1, gap);
    }
    QVERIFY(qAbs(grid.left() - (sheet.width() - 1 - grid.right())) <= 1);
    QVERIFY(qAbs(grid.top() - (sheet.height() - 1 - grid.bottom())) <= 1);

    // A cut line in the middle of each gap and half a gap around the grid.
    QCOMPARE(int(layout.CutColumns.size()), columns + 1);
    QCOMPARE(int(layout.CutRows.size()), rows + 1);
    QCOMPARE(layout.CutColumns.front(), grid.left() - gap / 2);
    QCOMPARE(layout.CutColumns.back(), grid.right() + 1 + gap / 2);
    QCOMPARE(layout.CutRows.front(), grid.top() - gap / 2);
    QCOMPARE(layout.CutRows.back(), grid.bottom() + 1 + gap / 2);
    for (int column = 1; column < columns; ++column)
        QCOMPARE(layout.CutColumns[size_t(column)],
                 layout.Copies[size_t(column - 1)].right() + 1 + gap / 2);
    for (int row = 1; row < rows; ++row)
        QCOMPARE(layout.CutRows[size_t(row)],
                 layout.Copies[size_t((row - 1) * columns)].bottom() + 1 + gap / 2);
}

void TestPrintSheet::nothingFitsNoCopy() {
    const TSheetLayout layout = SheetLayout(QSizeF(6, 4), QSize(1500, 1500), 300, 3, 2);
    QCOMPARE(layout.Sheet, QSize(1800, 1200));
    QVERIFY(layout.Copies.empty());
    QVERIFY(layout.CutColumns.empty());
    // Drawn, it is blank paper.
    const QImage sheet = DrawPrintSheet(quarters(1500, 1500), layout, 300);
    QCOMPARE(sheet.size(), QSize(1800, 1200));
    QCOMPARE(sheet.pixel(900, 600), qRgb(255, 255, 255));
}

void TestPrintSheet::savedSheet_data() {
    QTest::addColumn<QString>("type");
    QTest::newRow("JPEG") << "JPG";
    QTest::newRow("bitmap") << "BMP";
}

// Two inch at 300 dpi: four copies in a row at x 38, 475, 912 and 1349, y 310; cut lines at
// x 26, 463, 900, 1337 and 1774 from y 298 to 901, and at y 298 and 901 from x 26 to 1774.
void TestPrintSheet::savedSheet() {
    QFETCH(QString, type);
    AppConfig->PhotoSize = QStringLiteral("2inch");
    AppConfig->PrintSheet = true;
    AppConfig->PhotoType = type;
    cutAndSave(QStringLiteral("portrait"));
    QCOMPARE(app.messages, QStringList(bothSaved));
    QVERIFY(app.errors.isEmpty());
    QCOMPARE(
        entries(places->Photos.path()),
        QStringList({QStringLiteral("portrait.") + type, QStringLiteral("portrait_排版.") + type}));

    const QString file = places->Photos.filePath(QStringLiteral("portrait_排版.") + type);
    const QImage sheet = rgb(QImage(file));
    QCOMPARE(sheet.size(), QSize(1800, 1200));
    QCOMPARE(dpiOf(QImage(file)), 300);
    const QByteArray bytes = fileBytes(file);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const bool jpeg = type == QLatin1String("JPG");
    if (jpeg) {
        QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(int(data[13]), 1); // JFIF density in dots per inch
        QCOMPARE(int(qFromBigEndian<quint16>(data + 14)), 300);
    } else {
        QVERIFY(bytes.startsWith("BM"));
        QCOMPARE(qFromLittleEndian<qint32>(data + 38), qRound(300 / 0.0254));
    }

    const QImage photo = rgb(photoOf(*form));
    QCOMPARE(photo.size(), QSize(413, 579));
    // JPEG's error is small on flat colours away from their edges.
    const auto near = [jpeg](QRgb a, QRgb b) {
        const int tolerance = jpeg ? 24 : 0;
        return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
               qAbs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    const QRgb white = qRgb(255, 255, 255);
    for (const int x : {38, 475, 912, 1349})
        for (const QPoint at :
             {QPoint(8, 8), QPoint(404, 8), QPoint(8, 570), QPoint(404, 570), QPoint(206, 289)})
            QVERIFY2(near(sheet.pixel(x + at.x(), 310 + at.y()), photo.pixel(at)),
                     qPrintable(
                         QStringLiteral("copy at %1, pixel %2,%3").arg(x).arg(at.x()).arg(at.y())));
    for (const int x : {26, 463, 900, 1337, 1774}) {
        for (const int y : {298, 600, 901})
            QVERIFY2(near(sheet.pixel(x, y), cutGrey), qPrintable(QString::number(x)));
        if (!jpeg) {
            QCOMPARE(sheet.pixel(x, 297), white);
            QCOMPARE(sheet.pixel(x, 902), white);
            QCOMPARE(sheet.pixel(x - 1, 600), white);
            QCOMPARE(sheet.pixel(x + 1, 600), white);
        }
    }
    for (const int y : {298, 901})
        for (const int x : {27, 200, 1000, 1773})
            QVERIFY(near(sheet.pixel(x, y), cutGrey));
    // The paper around it is white.
    for (const QPoint at : {QPoint(5, 5), QPoint(1794, 1194), QPoint(900, 150), QPoint(900, 1050)})
        QVERIFY(near(sheet.pixel(at), white));
    if (!jpeg) {
        // Nothing else is grey: 5 lines of 604 pixels, 2 of 1749, crossing at 10.
        int grey = 0;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                grey += sheet.pixel(x, y) == cutGrey;
        QCOMPARE(grey, 5 * 604 + 2 * 1749 - 10);
    }
}

// The free cut has no print size; without the item no sheet either.
void TestPrintSheet::noSheetUnlessAsked_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("printSheet");
    QTest::newRow("free cut, item on") << "free" << true;
    QTest::newRow("one inch, item off") << "1inch" << false;
}

void TestPrintSheet::noSheetUnlessAsked() {
    QFETCH(QString, size);
    QFETCH(bool, printSheet);
    AppConfig->PhotoSize = size;
    AppConfig->PrintSheet = printSheet;
    cutAndSave(QStringLiteral("portrait"));
    QCOMPARE(app.messages, QStringList(photoSaved));
    QCOMPARE(entries(places->Photos.path()), QStringList(QStringLiteral("portrait.JPG")));
}

// A sheet that cannot be written is a failure, told after the photo was saved.
void TestPrintSheet::sheetFailureKeepsThePhoto() {
    AppConfig->PhotoSize = QStringLiteral("passport");
    AppConfig->PrintSheet = true;
    AppConfig->PhotoType = QStringLiteral("BMP");
    // A folder in the sheet's place takes no file.
    QVERIFY(QDir(places->Photos.path()).mkdir(QStringLiteral("portrait_排版.BMP")));
    cutAndSave(QStringLiteral("portrait"));
    QVERIFY(app.messages.isEmpty());
    QCOMPARE(app.errors.size(), 1);
    QVERIFY2(app.errors.front().startsWith(QStringLiteral("照片已保存，但六寸排版未能保存：")),
             qPrintable(app.errors.front()));
    QVERIFY(app.errors.front().contains(QStringLiteral("portrait_排版.BMP")));
    QCOMPARE(QImage(places->Photos.filePath(QStringLiteral("portrait.BMP"))).size(),
             QSize(390, 567));
    QVERIFY(QFileInfo(places->Photos.filePath(QStringLiteral("portrait_排版.BMP"))).isDir());
    // The name stays for another try.
    QCOMPARE(form->edtName->text(), QStringLiteral("portrait"));
}

QTEST_MAIN(TestPrintSheet)
#include "tst_print_sheet.moc"
