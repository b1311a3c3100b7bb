// Standard photo sizes in the cut dialog: the frame around the face, a frame that keeps the
// size's proportions by mouse and keys, and the photo at the size's pixels and dpi.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "FaceDetector.h"
#include "FaceLandmarks.h"
#include "FrameKeys.h"
#include "OnDemandModule.h"
#include "PhotoSizes.h"
#include "PictureRegion.h"
#include "PortraitFrame.h"
#include "TButton.h"
#include "TEdit.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

const TPhotoSize& sized(const char* id) {
    return PhotoSizeById(QString::fromLatin1(id));
}

// The frame on the preview keeps the size's proportions of the snapshot's pixels, to
// within the rounding of its width to a whole pixel.
void verifyRatio(const QRect& frame, const TPhotoSize& size, QSize preview, QSize snapshot) {
    const double shown = size.Ratio() * (double(preview.width()) / snapshot.width()) /
                         (double(preview.height()) / snapshot.height());
    QVERIFY2(std::abs(std::abs(frame.width()) - std::abs(frame.height()) * shown) <= 0.5,
             qPrintable(QStringLiteral("%1 x %2").arg(frame.width()).arg(frame.height())));
}

// A face finder that answers only when released, and counts its calls.
struct HeldFinder {
    std::vector<QRect> faces;
    QSemaphore release;
    std::atomic<int> calls{0};
    std::atomic<int> answered{0};

    void install() {
        FaceDetector::SetFaceFinderSeam([this](const QImage&) {
            ++calls;
            release.acquire();
            ++answered;
            return faces;
        });
    }
};

const QRect face640(270, 150, 100, 100);

} // namespace

class TestPhotoSizes : public QObject {
    Q_OBJECT
    TestApplication app;
    std::unique_ptr<TemporaryProgramFolder> program;
    std::unique_ptr<ScopedAppConfig> config;
    std::unique_ptr<SnapshotCache> cache;
    std::unique_ptr<QTemporaryDir> photos;
    std::unique_ptr<HeldFinder> finder;

    // Lets the finder answer and waits until its answer has reached the dialog, and the
    // frame measured around the face after it. On a busy machine the worker may not have
    // asked yet, so it waits for the worker to end.
    void answer() {
        finder->release.release();
        for (int worker = 0; worker < 2; ++worker) {
            QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
            QCoreApplication::sendPostedEvents();
        }
    }

private slots:
    void init();
    void cleanup();
    void portraitFrame_data();
    void portraitFrame();
    void withRatio();
    void keysKeepTheRatio_data();
    void keysKeepTheRatio();
    void dragKeepsTheRatio_data();
    void dragKeepsTheRatio();
    void dragPastAnEdgeStaysOnThePicture_data();
    void dragPastAnEdgeStaysOnThePicture();
    void firstKeyFrameKeepsTheRatio();
    void faceFoundFirstPlacesTheFrame();
    void pressBeforeTheAnswerWins_data();
    void pressBeforeTheAnswerWins();
    void noFaceLeavesTheFrameHidden();
    void freeCutLooksForNoFace();
    void photoHasTheSizesPixelsAndDpi_data();
    void photoHasTheSizesPixelsAndDpi();
    void realFaceIsFramed();
};

void TestPhotoSizes::init() {
    program = std::make_unique<TemporaryProgramFolder>();
    config = std::make_unique<ScopedAppConfig>();
    AppConfig->PhotoSize = QStringLiteral("passport");
    cache = std::make_unique<SnapshotCache>();
    photos = std::make_unique<QTemporaryDir>();
    finder = std::make_unique<HeldFinder>();
    finder->install();
    // The faces here are boxes on drawn quarters, not heads: framed from the box alone.
    FaceLandmarks::SetLandmarkSeam([](const QImage&, const QRect&) {
        FaceLandmarks::TLandmarks none;
        none.Error = QStringLiteral("no landmarks module");
        return none;
    });
    app.clearBoxes();
}

void TestPhotoSizes::cleanup() {
    // A finder still holding keeps no worker waiting, and no worker of this test asks the
    // next test's finder.
    finder->release.release(100);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    FaceDetector::SetFaceFinderSeam({});
    FaceLandmarks::SetLandmarkSeam({});
    finder.reset();
    photos.reset();
    cache.reset();
    config.reset();
    program.reset();
}

void TestPhotoSizes::portraitFrame_data() {
    QTest::addColumn<QRect>("face");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<QRectF>("frame");
    const QRect vga(0, 0, 640, 480);
    // Each rule placed on a head of ordinary proportions (TypicalHeadInPhoto): the visa's
    // head 34 mm (401.57 px) of its 531 px, its crown 4 mm (47.24 px) below the top. The head
    // of 150 from row 100 gives a frame of 531 / 401.57 x 150 = 198.34, its top 17.65 above
    // the crown.
    const double visa = 150 / (34 / 25.4 * 300);
    QTest::newRow("visa in the middle")
        << face640 << "visa" << vga
        << QRectF(320 - 413 * visa / 2, 100 - 4 / 25.4 * 300 * visa, 413 * visa, 531 * visa);
    // ID card: the face 207 px wide; an ordinary head is 2.1 / 1.27 as tall, 342.3 px, its
    // crown 14 px below the top.
    const double card = 150 / (207 * 2.1 / 1.27);
    QTest::newRow("ID card") << face640 << "idcard" << vga
                             << QRectF(320 - 358 * card / 2, 100 - 14 * card, 358 * card,
                                       441 * card);
    // One inch, a face of 60 at the top left: the head 90 is 66 % of 136.36; the frame would
    // start above and left of the picture, and is moved in.
    QTest::newRow("clamped at the top and left") << QRect(10, 20, 60, 60) << "1inch" << vga
                                                 << QRectF(0, 0, 90 / 0.66 * 295 / 413, 90 / 0.66);
    QTest::newRow("clamped at the bottom and right")
        << QRect(600, 430, 40, 40) << "1inch" << vga
        << QRectF(640 - 60 / 0.66 * 295 / 413, 480 - 60 / 0.66, 60 / 0.66 * 295 / 413, 60 / 0.66);
    // Two inch around a face of 250 on 640 x 480: 568.2 tall, shrunk to the picture's
    // height about its centre, then moved down to the top edge.
    QTest::newRow("larger than the picture shrinks")
        << QRect(200, 150, 250, 250) << "2inch" << vga
        << QRectF(325 - 480 * 413 / 579.0 / 2, 0, 480 * 413 / 579.0, 480);
    // The visa's 92.6 x 119 about (50, 118.9) in a picture 80 wide: as wide as the picture.
    QTest::newRow("narrow picture") << QRect(20, 100, 60, 60) << "visa" << QRect(0, 0, 80, 400)
                                    << QRectF(0, 67.4864, 80, 80 * 531 / 413.0);
}

void TestPhotoSizes::portraitFrame() {
    QFETCH(QRect, face);
    QFETCH(QString, size);
    QFETCH(QRect, picture);
    QFETCH(QRectF, frame);
    const QRectF found = PortraitFrame(face, PhotoSizeById(size), picture);
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.01; };
    QVERIFY2(near(found.x(), frame.x()) && near(found.y(), frame.y()) &&
                 near(found.width(), frame.width()) && near(found.height(), frame.height()),
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(found.x())
                            .arg(found.y())
                            .arg(found.width())
                            .arg(found.height())));
}

void TestPhotoSizes::withRatio() {
    QCOMPARE(WithRatio(QRect(10, 10, 100, 100), 0.5), QRect(35, 10, 50, 100));
    QCOMPARE(WithRatio(QRect(10, 10, 100, 100), 2.0), QRect(10, 35, 100, 50));
    QCOMPARE(WithRatio(QRect(0, 0, 295, 413), 295 / 413.0), QRect(0, 0, 295, 413));
}

void TestPhotoSizes::keysKeepTheRatio_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QRect>("expected");
    const QRect frame(100, 50, 50, 100);
    QTest::newRow("down grows both")
        << frame << int(Qt::Key_Down) << true << QRect(100, 50, 55, 110);
    QTest::newRow("up shrinks both") << frame << int(Qt::Key_Up) << true << QRect(100, 50, 45, 90);
    QTest::newRow("right grows both")
        << frame << int(Qt::Key_Right) << true << QRect(100, 50, 60, 120);
    QTest::newRow("left shrinks both")
        << frame << int(Qt::Key_Left) << false << QRect(100, 50, 49, 98);
    // Its bottom may move 4 rows down before it reaches the preview's.
    QTest::newRow("growth stops at the bottom edge")
        << QRect(100, 142, 50, 100) << int(Qt::Key_Down) << true << QRect(100, 142, 52, 104);
    QTest::newRow("growth stops at the right edge")
        << QRect(260, 30, 50, 100) << int(Qt::Key_Right) << true << QRect(260, 30, 57, 114);
    QTest::newRow("never smaller than 3 wide")
        << QRect(100, 50, 4, 8) << int(Qt::Key_Up) << true << QRect(100, 50, 3, 6);
}

void TestPhotoSizes::keysKeepTheRatio() {
    QFETCH(QRect, frame);
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(QRect, expected);
    const QRect preview(19, 24, 298, 222);
    const std::optional<QPoint> step = FrameKeys::ArrowStep(key, ctrl);
    QVERIFY(step);
    QCOMPARE(FrameKeys::Resized(frame, *step, preview, 0.5), expected);
}

void TestPhotoSizes::dragKeepsTheRatio_data() {
    QTest::addColumn<QPoint>("from"); // in the preview's coordinates
    QTest::addColumn<QPoint>("to");
    QTest::newRow("down and right") << QPoint(100, 40) << QPoint(230, 180);
    QTest::newRow("down and left") << QPoint(200, 40) << QPoint(20, 180);
    QTest::newRow("up and right") << QPoint(100, 200) << QPoint(110, 20);
    QTest::newRow("up and left") << QPoint(200, 200) << QPoint(190, 30);
}

void TestPhotoSizes::dragKeepsTheRatio() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    const QSize snapshot(1280, 720);
    writeSnapshot(quarters(snapshot.width(), snapshot.height()));
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    QTest::mousePress(&form, Qt::LeftButton, {}, onPreview(form, from.x(), from.y()));
    QTest::mouseMove(&form, onPreview(form, to.x(), to.y()));
    const QRect frame = frameOf(form);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, onPreview(form, to.x(), to.y()));
    // The height follows the pointer, the width the height, towards the pointer.
    QCOMPARE(frame.topLeft(), onPreview(form, from.x(), from.y()));
    QCOMPARE(frame.height(), to.y() - from.y());
    QVERIFY((frame.width() < 0) == (to.x() < from.x()));
    verifyRatio(frame, sized("passport"), form.img1->size(), snapshot);
    QCOMPARE(frameOf(form), frame);
}

void TestPhotoSizes::dragPastAnEdgeStaysOnThePicture_data() {
    QTest::addColumn<QPoint>("from"); // in the preview's coordinates, which is 298 x 222
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("edge"); // the one the frame stops at
    QTest::newRow("past the bottom") << QPoint(120, 60) << QPoint(130, 400) << "bottom";
    QTest::newRow("past the top") << QPoint(120, 160) << QPoint(130, -150) << "top";
    QTest::newRow("past the right, over the panel")
        << QPoint(200, 10) << QPoint(520, 215) << "right";
    QTest::newRow("past the left, off the dialog") << QPoint(60, 10) << QPoint(-80, 210) << "left";
    QTest::newRow("past the bottom, over the buttons")
        << QPoint(20, 120) << QPoint(60, 330) << "bottom";
    QTest::newRow("past the top left corner") << QPoint(150, 150) << QPoint(-40, -60) << "top";
    QTest::newRow("past the bottom right corner")
        << QPoint(250, 100) << QPoint(420, 300) << "right";
}

// With a size chosen, the frame dragged past an edge stops there with its ratio, so that
// the photo is cut from what it framed.
void TestPhotoSizes::dragPastAnEdgeStaysOnThePicture() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QString, edge);
    const QSize snapshot(1280, 720);
    writeSnapshot(quarters(snapshot.width(), snapshot.height()));
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    const QRect preview = form.img1->geometry();
    QTest::mousePress(&form, Qt::LeftButton, {}, onPreview(form, from.x(), from.y()));
    // On its way out, then out.
    QTest::mouseMove(&form, onPreview(form, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    QTest::mouseMove(&form, onPreview(form, to.x(), to.y()));
    QTest::mouseRelease(&form, Qt::LeftButton, {}, onPreview(form, to.x(), to.y()));

    const QRect frame = frameOf(form);
    QCOMPARE(frame.topLeft(), onPreview(form, from.x(), from.y()));
    QCOMPARE(frame.width() < 0, to.x() < from.x());
    QCOMPARE(frame.height() < 0, to.y() < from.y());
    verifyRatio(frame, sized("passport"), form.img1->size(), snapshot);
    const QRect outline = form.shp1->Outline();
    QVERIFY2(preview.contains(outline), qPrintable(QStringLiteral("%1,%2 %3 x %4")
                                                       .arg(outline.x())
                                                       .arg(outline.y())
                                                       .arg(outline.width())
                                                       .arg(outline.height())));
    const int reached = edge == u"bottom"  ? outline.bottom() - preview.bottom()
                        : edge == u"top"   ? outline.top() - preview.top()
                        : edge == u"right" ? outline.right() - preview.right()
                                           : outline.left() - preview.left();
    // Exactly where the height stops it; within the width's rounding where the width does.
    QVERIFY2(std::abs(reached) <= 1, qPrintable(QString::number(reached)));

    // The part cut is the frame's inside, whole: no other part of the picture is taken to
    // make up for one that lay off it.
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    const QRect inside = outline.adjusted(1, 1, -1, -1);
    const QRect region = PictureRegion(inside, preview, snapshot);
    const QRect cut = WithRatio(region, sized("passport").Ratio());
    QVERIFY(std::abs(cut.center().x() - region.center().x()) <= 2);
    QVERIFY(std::abs(cut.center().y() - region.center().y()) <= 2);
    QVERIFY(std::abs(cut.width() - region.width()) <= 8);
    QVERIFY(std::abs(cut.height() - region.height()) <= 8);
    QCOMPARE(photoOf(form).size(), sized("passport").Pixels);
}

void TestPhotoSizes::firstKeyFrameKeepsTheRatio() {
    const QSize snapshot(640, 480);
    writeSnapshot(quarters(snapshot.width(), snapshot.height()));
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    form.img1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.img1, Qt::Key_Up);
    const QRect first = frameOf(form);
    // Half the preview's height, in its middle.
    QCOMPARE(first.height(), 111);
    QCOMPARE(first.center().x(), form.img1->geometry().center().x());
    verifyRatio(first, sized("passport"), form.img1->size(), snapshot);
    QTest::keyClick(form.img1, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    QVERIFY(frameOf(form).height() > first.height());
    verifyRatio(frameOf(form), sized("passport"), form.img1->size(), snapshot);
    QTest::keyClick(form.img1, Qt::Key_Down);
    QCOMPARE(frameOf(form).top(), first.top() + 1);
}

void TestPhotoSizes::faceFoundFirstPlacesTheFrame() {
    AppConfig->PhotoPath = photos->path();
    AppConfig->PhotoType = QStringLiteral("BMP");
    const QImage snapshot = quarters(640, 480);
    writeSnapshot(snapshot);
    finder->faces = {QRect(10, 10, 30, 30), face640, QRect(500, 300, 60, 60)};
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    QVERIFY(!form.shp1->isVisible());
    answer();

    // Around the largest face: the passport frame (238.8, 80.3, 162.4, 236.1) of the snapshot
    // (an ordinary head 63.5 % of its height, its crown 8.3 % below the top) on the preview,
    // 298 / 640 across and 222 / 480 down.
    QVERIFY(form.shp1->isVisible());
    QCOMPARE(frameOf(form), QRect(19 + 112, 24 + 37, 75, 109));
    verifyRatio(frameOf(form), sized("passport"), form.img1->size(), snapshot.size());
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    QCOMPARE(photoOf(form).size(), QSize(390, 567));
    // The face's quarters meet in the photo's middle column, below its top.
    const QImage photo = rgb(photoOf(form));
    QCOMPARE(photo.pixelColor(100, 10), topLeftColour);
    QCOMPARE(photo.pixelColor(290, 10), topRightColour);
    QCOMPARE(photo.pixelColor(100, 520), bottomLeftColour);
}

void TestPhotoSizes::pressBeforeTheAnswerWins_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("mouse") << false;
    QTest::newRow("frame key") << true;
}

void TestPhotoSizes::pressBeforeTheAnswerWins() {
    QFETCH(bool, byKey);
    writeSnapshot(quarters(640, 480));
    finder->faces = {face640};
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    if (byKey) {
        form.img1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.img1, Qt::Key_Up);
    } else {
        dragFrame(form, onPreview(form, 10, 10), onPreview(form, 60, 80));
    }
    const QRect users = frameOf(form);
    QVERIFY(form.shp1->isVisible());
    answer();
    QCOMPARE(finder->calls.load(), 1);
    QCOMPARE(frameOf(form), users);
}

void TestPhotoSizes::noFaceLeavesTheFrameHidden() {
    writeSnapshot(quarters(640, 480));
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    answer();
    QCOMPARE(finder->calls.load(), 1);
    QVERIFY(!form.shp1->isVisible());
    QCOMPARE(form.shp1->Height(), 0);
}

// The free cut: no face is looked for, and the frame follows the pointer freely.
void TestPhotoSizes::freeCutLooksForNoFace() {
    AppConfig->PhotoSize = QStringLiteral("free");
    writeSnapshot(quarters(640, 480));
    finder->faces = {face640};
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    QTest::qWait(100);
    QCOMPARE(finder->calls.load(), 0);
    dragFrame(form, onPreview(form, 10, 10), onPreview(form, 200, 40));
    QCOMPARE(frameOf(form).size(), QSize(190, 30));
}

void TestPhotoSizes::photoHasTheSizesPixelsAndDpi_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("type");
    QTest::newRow("one inch, JPEG") << "1inch"
                                    << "JPG";
    QTest::newRow("one inch, BMP") << "1inch"
                                   << "BMP";
    QTest::newRow("ID card, JPEG") << "idcard"
                                   << "JPG";
    QTest::newRow("ID card, BMP") << "idcard"
                                  << "BMP";
}

void TestPhotoSizes::photoHasTheSizesPixelsAndDpi() {
    QFETCH(QString, size);
    QFETCH(QString, type);
    const TPhotoSize& chosen = PhotoSizeById(size);
    AppConfig->PhotoSize = size;
    AppConfig->PhotoPath = photos->path();
    AppConfig->PhotoType = type;
    writeSnapshot(quarters(1920, 1440));
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    dragFrame(form, onPreview(form, 60, 20), onPreview(form, 200, 200));
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);

    // Shown on the right scaled to fit the panel, proportions kept.
    const QSize fitted = chosen.Pixels.scaled(298, 222, Qt::KeepAspectRatio);
    QCOMPARE(form.img2->size(), fitted);
    QCOMPARE(form.img2->geometry().center(), QRect(1, 1, 298, 222).center());
    // The snapshot file holds the cut.
    QCOMPARE(QImage(SnapshotFileName(), "BMP").size(), chosen.Pixels);

    QTest::keyClicks(form.edtName, QStringLiteral("portrait"));
    QTest::mouseClick(form.btn1, Qt::LeftButton);
    QCOMPARE(app.messages, QStringList(QStringLiteral("保存照片成功！")));
    const QString file = photos->filePath(QStringLiteral("portrait.") + type);
    const QImage saved(file);
    QCOMPARE(saved.size(), chosen.Pixels);
    QCOMPARE(qRound(saved.dotsPerMeterX() * 0.0254), chosen.Dpi);
    QCOMPARE(qRound(saved.dotsPerMeterY() * 0.0254), chosen.Dpi);

    // The header itself: JFIF density in dots per inch, or the bitmap's pixels per metre.
    const QByteArray bytes = fileBytes(file);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (type == QLatin1String("JPG")) {
        QVERIFY(bytes.mid(6, 5) == QByteArray("JFIF", 5));
        QCOMPARE(int(data[13]), 1);
        QCOMPARE(int(qFromBigEndian<quint16>(data + 14)), chosen.Dpi);
        QCOMPARE(int(qFromBigEndian<quint16>(data + 16)), chosen.Dpi);
    } else {
        const int dotsPerMetre = qRound(chosen.Dpi / 0.0254);
        QVERIFY(bytes.startsWith("BM"));
        QCOMPARE(qFromLittleEndian<qint32>(data + 38), dotsPerMetre);
        QCOMPARE(qFromLittleEndian<qint32>(data + 42), dotsPerMetre);
    }
}

// The real detector on a real portrait: the one-inch frame appears around the head and
// shoulders, and the saved photo is 295 x 413 at 300 dpi.
void TestPhotoSizes::realFaceIsFramed() {
    FaceDetector::SetFaceFinderSeam({});
    FaceLandmarks::SetLandmarkSeam({});
    SetProgramFileFolders({QStringLiteral(MODULE_FOLDER)});
    AppConfig->PhotoSize = QStringLiteral("1inch");
    AppConfig->PhotoPath = photos->path();
    AppConfig->PhotoType = QStringLiteral("JPG");
    const QImage portrait(QStringLiteral(PORTRAIT_FIXTURE));
    QCOMPARE(portrait.size(), QSize(640, 480));
    writeSnapshot(portrait.convertToFormat(QImage::Format_RGB32));
    const std::vector<QRect> faces = FaceDetector::FindFaces(portrait);
    QCOMPARE(faces.size(), size_t(1));

    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    QTRY_VERIFY_WITH_TIMEOUT(form.shp1->isVisible(), 20000);
    const QRect frame = frameOf(form);
    verifyRatio(frame, sized("1inch"), form.img1->size(), portrait.size());
    // The face box on the preview: inside the frame, with room above it for the forehead
    // and hair, and below it for the neck and shoulders.
    const double sx = double(form.img1->width()) / portrait.width();
    const double sy = double(form.img1->height()) / portrait.height();
    const QRect face = faces.front();
    const QRect faceShown =
        QRectF(face.x() * sx, face.y() * sy, face.width() * sx, face.height() * sy)
            .toRect()
            .translated(form.img1->pos());
    qInfo() << "face" << face << "frame" << frame << "face on the preview" << faceShown;
    QVERIFY(frame.contains(faceShown));
    QVERIFY(faceShown.top() - frame.top() > faceShown.height() / 2);
    QVERIFY(frame.bottom() - faceShown.bottom() > faceShown.height() / 2);
    QVERIFY(std::abs(frame.center().x() - faceShown.center().x()) <= 2 ||
            frame.left() == form.img1->x() || frame.right() == form.img1->geometry().right());

    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    QTest::keyClicks(form.edtName, QStringLiteral("astronaut"));
    QTest::mouseClick(form.btn1, Qt::LeftButton);
    QCOMPARE(app.messages, QStringList(QStringLiteral("保存照片成功！")));
    const QImage saved(photos->filePath(QStringLiteral("astronaut.JPG")));
    QCOMPARE(saved.size(), QSize(295, 413));
    QCOMPARE(qRound(saved.dotsPerMeterX() * 0.0254), 300);
}

QTEST_MAIN(TestPhotoSizes)
#include "tst_photo_sizes.moc"
