// The cut at the snapshot's own resolution: the frame drawn on the stretched preview takes
// the snapshot's pixels under it, while the dialog shows the photo at the preview's scale.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "PictureRegion.h"
#include "TButton.h"
#include "TEdit.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <cmath>
#include <memory>

namespace {

// The part of the frame's inside that lies on the preview, in the preview's coordinates.
QRect insideOnPreview(const TFormPhotoOk& form) {
    const QRect inside = form.shp1->Outline().adjusted(1, 1, -1, -1);
    return (inside & form.img1->geometry()).translated(-form.img1->pos());
}

// The frame made with the keyboard: the first arrow key's frame, moved by Ctrl+Right.
void frameByKeys(TFormPhotoOk& form) {
    form.img1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.img1, Qt::Key_Up);
    QTest::keyClick(form.img1, Qt::Key_Right, Qt::ControlModifier);
}

// The photo is the snapshot's pixels under inside (preview coordinates), scaled with the
// stretch's proportions: its size within a pixel, its place within a pixel, never a pixel
// from outside the snapshot.
void verifyMapped(const QImage& photo, const QImage& snapshot, const QRect& inside,
                  const QSize& preview) {
    const double sx = double(snapshot.width()) / preview.width();
    const double sy = double(snapshot.height()) / preview.height();
    QVERIFY2(std::abs(photo.width() - inside.width() * sx) <= 1.0,
             qPrintable(QString::number(photo.width())));
    QVERIFY2(std::abs(photo.height() - inside.height() * sy) <= 1.0,
             qPrintable(QString::number(photo.height())));
    const QImage pixels = rgb(photo);
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            const QRect at(qRound(inside.left() * sx) + dx, qRound(inside.top() * sy) + dy,
                           photo.width(), photo.height());
            found = snapshot.rect().contains(at) && rgb(snapshot.copy(at)) == pixels;
        }
    QVERIFY2(found, "the photo is not the snapshot's pixels under the frame");
}

// Pixels in which two pictures of the same size differ.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace

class TestPhotoFullResolution : public QObject {
    Q_OBJECT
    TestApplication app;
    std::unique_ptr<TemporaryProgramFolder> program;
    std::unique_ptr<ScopedAppConfig> config;
    std::unique_ptr<SnapshotCache> cache;
    std::unique_ptr<QTemporaryDir> photos;

    // On a shown dialog: the frame by mouse (from, to in the preview's coordinates) or by
    // keyboard; returns its inside on the preview before the cut hides it.
    QRect frameAndCut(TFormPhotoOk& form, bool byKeyboard, QPoint from, QPoint to) {
        if (byKeyboard)
            frameByKeys(form);
        else
            dragFrame(form, onPreview(form, from.x(), from.y()), onPreview(form, to.x(), to.y()));
        const QRect inside = insideOnPreview(form);
        QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
        return inside;
    }

private slots:
    void init();
    void cleanup();
    void pictureRegion_data();
    void pictureRegion();
    void cutTakesSnapshotPixels_data();
    void cutTakesSnapshotPixels();
    void nothingUnderFrameCutsNothing_data();
    void nothingUnderFrameCutsNothing();
};

void TestPhotoFullResolution::init() {
    program = std::make_unique<TemporaryProgramFolder>();
    config = std::make_unique<ScopedAppConfig>();
    AppConfig->FullResolution = true;
    cache = std::make_unique<SnapshotCache>();
    photos = std::make_unique<QTemporaryDir>();
    app.clearBoxes();
}

void TestPhotoFullResolution::cleanup() {
    photos.reset();
    cache.reset();
    config.reset();
    program.reset();
}

void TestPhotoFullResolution::pictureRegion_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("control");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("region");
    const QRect preview(19, 24, 298, 222);
    QTest::newRow("the whole preview")
        << preview << preview << QSize(640, 480) << QRect(0, 0, 640, 480);
    // 1 * 640 / 298 = 2.15, 98 * 640 / 298 = 210.5; 1 * 480 / 222 = 2.2, 78 * 480 / 222 = 168.6
    QTest::newRow("edges rounded to the nearest pixel")
        << QRect(20, 25, 97, 77) << preview << QSize(640, 480) << QRect(2, 2, 208, 167);
    QTest::newRow("halves round up")
        << QRect(1, 1, 1, 1) << QRect(0, 0, 4, 4) << QSize(6, 6) << QRect(2, 2, 1, 1);
    QTest::newRow("clamped at the top left") << QRect(-10, -10, 50, 50) << QRect(0, 0, 100, 100)
                                             << QSize(200, 200) << QRect(0, 0, 80, 80);
    QTest::newRow("clamped at the bottom right") << QRect(90, 90, 50, 50) << QRect(0, 0, 100, 100)
                                                 << QSize(150, 150) << QRect(135, 135, 15, 15);
    QTest::newRow("one pixel kept")
        << QRect(19, 24, 1, 1) << preview << QSize(2, 2) << QRect(0, 0, 1, 1);
    QTest::newRow("one pixel kept at the far edge")
        << QRect(316, 245, 1, 1) << preview << QSize(2, 2) << QRect(1, 1, 1, 1);
    QTest::newRow("beside the control")
        << QRect(200, 0, 10, 10) << QRect(0, 0, 100, 100) << QSize(640, 480) << QRect();
    QTest::newRow("no picture") << preview << preview << QSize() << QRect();
}

void TestPhotoFullResolution::pictureRegion() {
    QFETCH(QRect, area);
    QFETCH(QRect, control);
    QFETCH(QSize, picture);
    QFETCH(QRect, region);
    QCOMPARE(PictureRegion(area, control, picture), region);
}

void TestPhotoFullResolution::cutTakesSnapshotPixels_data() {
    QTest::addColumn<QSize>("snapshotSize");
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<QPoint>("from"); // the drag, in the preview's coordinates
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("photoType");
    QTest::addColumn<QList<QColor>>("corners"); // top left, top right, bottom left, bottom right

    const QList<QColor> all{topLeftColour, topRightColour, bottomLeftColour, bottomRightColour};
    const QPoint a(100, 60), b(200, 140);
    QTest::newRow("640 x 480 across the centre")
        << QSize(640, 480) << false << a << b << "BMP" << all;
    QTest::newRow("1920 x 1080 across the centre")
        << QSize(1920, 1080) << false << a << b << "BMP" << all;
    QTest::newRow("1920 x 1080 dragged up and left, saved as JPG")
        << QSize(1920, 1080) << false << b << a << "JPG" << all;
    QTest::newRow("640 x 480 by keyboard")
        << QSize(640, 480) << true << QPoint() << QPoint() << "BMP" << all;
    QTest::newRow("1920 x 1080 by keyboard")
        << QSize(1920, 1080) << true << QPoint() << QPoint() << "BMP" << all;
    QTest::newRow("640 x 480 beyond the top and left edges")
        << QSize(640, 480) << false << QPoint(40, 30) << QPoint(-15, -15) << "BMP"
        << QList<QColor>(4, topLeftColour);
    QTest::newRow("1920 x 1080 beyond the bottom and right edges")
        << QSize(1920, 1080) << false << QPoint(250, 180) << QPoint(320, 240) << "BMP"
        << QList<QColor>(4, bottomRightColour);
}

void TestPhotoFullResolution::cutTakesSnapshotPixels() {
    QFETCH(QSize, snapshotSize);
    QFETCH(bool, byKeyboard);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QString, photoType);
    QFETCH(QList<QColor>, corners);
    AppConfig->PhotoPath = photos->path();
    AppConfig->PhotoType = photoType;
    const QImage snapshot = quarters(snapshotSize.width(), snapshotSize.height());
    writeSnapshot(snapshot);

    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    const QSize preview = form.img1->size();
    const QImage previewBefore = dialogPixels(form);
    const QRect inside = frameAndCut(form, byKeyboard, from, to);
    QVERIFY(!inside.isEmpty());
    QVERIFY(!form.shp1->isVisible());

    const QImage photo = photoOf(form);
    verifyMapped(photo, snapshot, inside, preview);
    if (QTest::currentTestFailed())
        return;
    const QPoint last(photo.width() - 1, photo.height() - 1);
    QCOMPARE(photo.pixelColor(0, 0), corners[0]);
    QCOMPARE(photo.pixelColor(last.x(), 0), corners[1]);
    QCOMPARE(photo.pixelColor(0, last.y()), corners[2]);
    QCOMPARE(photo.pixelColor(last), corners[3]);
    QCOMPARE(rgb(QImage(SnapshotFileName(), "BMP")), rgb(photo));

    // On the right the photo is shown as large as the frame's inside on the preview, with
    // the preview's pixels: a stretch of other pixels may differ by one column or row at
    // the quarters' borders.
    QCOMPARE(form.img2->geometry(), QRect(QPoint(1, 1), inside.size()));
    const QImage shown =
        dialogPixels(form).copy(QRect(form.img2->mapTo(&form, QPoint(0, 0)), inside.size()));
    const QImage onPreview = previewBefore.copy(inside.translated(form.img1->pos()));
    QVERIFY2(differingPixels(shown, onPreview) <= inside.width() + inside.height(),
             qPrintable(QString::number(differingPixels(shown, onPreview))));

    QTest::keyClicks(form.edtName, QStringLiteral("full"));
    QTest::mouseClick(form.btn1, Qt::LeftButton);
    QCOMPARE(app.messages, QStringList{QStringLiteral("保存照片成功！")});
    const QImage saved(photos->filePath("full." + photoType));
    QCOMPARE(saved.size(), photo.size());
    if (photoType == QLatin1String("BMP"))
        QCOMPARE(rgb(saved), rgb(photo));

    // Shown again, the cut is the snapshot, and the same frame maps from its pixels.
    TFormPhotoOk again;
    QVERIFY(showDialog(again));
    const QRect secondInside = frameAndCut(again, byKeyboard, from, to);
    verifyMapped(photoOf(again), photo, secondInside, preview);
}

void TestPhotoFullResolution::nothingUnderFrameCutsNothing_data() {
    QTest::addColumn<QByteArray>("snapshotFile");
    QTest::addColumn<QPoint>("to"); // dragged from the preview's top left corner

    QByteArray bitmap;
    {
        QBuffer buffer(&bitmap);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(quarters(640, 480).save(&buffer, "BMP"));
    }
    QTest::newRow("frame beside the picture") << bitmap << QPoint(-18, -20);
    // An empty snapshot file shows no picture, and no message.
    QTest::newRow("no picture") << QByteArray() << QPoint(100, 80);
}

void TestPhotoFullResolution::nothingUnderFrameCutsNothing() {
    QFETCH(QByteArray, snapshotFile);
    QFETCH(QPoint, to);
    writeBytes(SnapshotFileName(), snapshotFile);
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    dragFrame(form, onPreview(form, 0, 0), onPreview(form, to.x(), to.y()));
    QVERIFY(form.shp1->isVisible());

    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    QVERIFY(form.shp1->isVisible());
    QVERIFY(photoOf(form).isNull());
    QCOMPARE(fileBytes(SnapshotFileName()), snapshotFile);
    QVERIFY(app.errors.isEmpty());
}

QTEST_MAIN(TestPhotoFullResolution)
#include "tst_photo_full_resolution.moc"
