// The live head guide in the main window: drawn over the preview only while a standard photo
// size is chosen and the window is on screen, never part of the snapshot, its hint told to
// screen readers at most twice a second, and the real face detector's hints for a portrait
// placed in front of the camera.
#include "Accessibility.h"
#include "Camera.h"
#include "CameraMenu.h"
#include "CaptureDrivers.h"
#include "CaptureWindow.h"
#include "FaceDetector.h"
#include "FaceWatch.h"
#include "GuideOverlay.h"
#include "HeadGuide.h"
#include "OnDemandModule.h"
#include "PhotoSizes.h"
#include "PortraitFrame.h"
#include "SnapshotFile.h"
#include "TButton.h"
#include "TPanel.h"
#include "UntConfig.h"
#include "support/CaptureTestSupport.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QPainter>
#include <QtTest>
#include <cstdio>
#include <memory>


namespace {

const QString freeCut = QStringLiteral("自由剪切");
const QString oneInch = QStringLiteral("一寸（295×413）");
const QString visa = QStringLiteral("签证·小二寸（413×531）");
const QColor plainGrey(128, 128, 128);

// The portrait of tests/data, scaled by scale and placed with its head's centre (as the
// framing rule finds it) at the one-inch oval's centre of a 640 x 480 picture, moved by
// (dx, dy), on grey.
QImage Portrait(double scale, double dx, double dy) {
    const QImage portrait(QStringLiteral(PORTRAIT_FIXTURE));
    QImage scene(640, 480, QImage::Format_RGB32);
    scene.fill(plainGrey);
    QPainter painter(&scene);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The detector's face box in the portrait is (217, 93, 126, 125); the one-inch oval of a
    // 640 x 480 picture is centred at (320, 203.5).
    const QPointF head(280, 124.25);
    painter.drawImage(
        QRectF(QPointF(320 + dx, 203.5 + dy) - head * scale, QSizeF(portrait.size()) * scale),
        portrait);
    return scene;
}

// A frontal, evenly lit, neutral face (tests/data/README.md), placed so that its head (as the
// framing rule finds it from the detector's box) fills the one-inch oval of a 640 x 480 picture,
// on grey; turned by degrees (clockwise on screen) about its head's centre first.
struct TPlaced {
    QImage Scene;
    QRectF Head; // in the scene
};

TPlaced Neutral(double degrees = 0) {
    const QImage portrait(QStringLiteral(NEUTRAL_FIXTURE));
    const std::vector<QRect> faces = FaceDetector::FindFaces(portrait);
    if (faces.empty())
        qFatal("no face in the neutral portrait");
    const QRectF head = HeadOfFace(faces.front());
    const QRectF oval = HeadGuide(PhotoSizeById(QStringLiteral("1inch")), QSizeF(640, 480)).Oval;
    const auto place = [&](double scale) {
        QImage scene(640, 480, QImage::Format_RGB32);
        scene.fill(plainGrey);
        QPainter painter(&scene);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(oval.center());
        painter.rotate(degrees);
        painter.scale(scale, scale);
        painter.translate(-head.center());
        painter.drawImage(0, 0, portrait);
        return scene;
    };
    // The detector's boxes come in steps of a fifth of their size: of the scales about the one
    // the portrait's own box asks for, the first whose box in the picture the live guide looks
    // at fills the oval.
    const double asked = oval.height() / head.height();
    QImage scene = place(asked);
    for (double scale = 0.8 * asked; scale < 1.2 * asked; scale += 0.02 * asked) {
        QImage tried = place(scale);
        const std::vector<QRect> found = FaceDetector::FindFaces(
            tried.scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        if (!found.empty() &&
            std::abs(2 * HeadOfFace(found.front()).height() / oval.height() - 1) < 0.06) {
            scene = tried;
            break;
        }
    }
    return {scene, oval};
}

// Every pixel of the part of the picture at share of its colour values.
QImage Darkened(QImage picture, const QRect& part, double share) {
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            picture.setPixelColor(
                x, y, QColor::fromRgbF(c.redF() * share, c.greenF() * share, c.blueF() * share));
        }
    return picture;
}

// The face's half on the picture's left at 45 %.
QImage HalfInShadow() {
    const TPlaced placed = Neutral();
    return Darkened(placed.Scene, QRect(0, 0, int(placed.Head.center().x()), placed.Scene.height()),
                    0.45);
}

QImage InTheDark() {
    const TPlaced placed = Neutral();
    return Darkened(placed.Scene, placed.Scene.rect(), 0.3);
}

// A second person beside, their head 70 % as large.
QImage WithSecondFace() {
    const TPlaced placed = Neutral();
    const QRectF head =
        placed.Head.adjusted(-placed.Head.width() * 0.3, 0, placed.Head.width() * 0.3, 0);
    const QImage copy = placed.Scene.copy(head.toAlignedRect());
    QImage scene = placed.Scene;
    QPainter painter(&scene);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(640 - copy.width() * 0.7 - 4, 120), copy.size() * 0.7), copy);
    return scene;
}

// The picture moved right by dx, on grey.
QImage Shifted(const QImage& scene, int dx) {
    QImage moved(scene.size(), QImage::Format_RGB32);
    moved.fill(plainGrey);
    QPainter(&moved).drawImage(dx, 0, scene);
    return moved;
}

QImage PlainGrey() {
    QImage scene(640, 480, QImage::Format_RGB32);
    scene.fill(plainGrey);
    return scene;
}

// Cancels the cut dialog that a snapshot opens.
class DialogCanceller {
public:
    DialogCanceller() {
        QObject::connect(&FTimer, &QTimer::timeout, [] {
            auto* dialog = qobject_cast<TForm*>(QApplication::activeModalWidget());
            if (dialog && dialog->ModalResult() == mrNone)
                dialog->SetModalResult(mrCancel);
        });
        FTimer.start(20);
    }

private:
    QTimer FTimer;
};

} // namespace

class TestGuidePreview : public QObject {
    Q_OBJECT
    TestApplication FApplication;
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TemporaryProgramFolder> FProgramFolder;
    std::unique_ptr<ScopedAppConfig> FConfig;
    std::unique_ptr<TFormCamera> FForm;

    TCaptureWindow* Preview() const {
        const auto windows = FForm->findChildren<TCaptureWindow*>(Qt::FindDirectChildrenOnly);
        return windows.size() == 1 ? windows.first() : nullptr;
    }

    TGuideOverlay* Guide() const {
        TCaptureWindow* preview = Preview();
        return preview ? preview->findChild<TGuideOverlay*>() : nullptr;
    }

    bool Watching() const { return FForm->findChild<TFaceWatch*>() != nullptr; }

    // The camera shows the picture, still, as YUY2 at 640 x 480.
    void ShowCamera(const QImage& scene) {
        const QString file = FFolder->filePath(QStringLiteral("scene.png"));
        QVERIFY(scene.save(file));
        UseDriver(QStringLiteral("filesrc location=\"%1\" ! pngdec ! videoconvert ! "
                                 "imagefreeze is-live=true ! "
                                 "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1")
                      .arg(file));
        FForm = std::make_unique<TFormCamera>();
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        QTRY_VERIFY_WITH_TIMEOUT(Preview() && Preview()->FramesShown() > 0, 10000);
    }

    // The camera shows the picture of a file that may change while it runs: read anew five
    // times a second.
    void ShowChangingCamera(const QImage& scene) {
        const QString file = FFolder->filePath(QStringLiteral("changing.png"));
        ChangeScene(scene);
        UseDriver(QStringLiteral("multifilesrc location=\"%1\" loop=true caps=image/png ! "
                                 "identity sleep-time=200000 ! pngdec ! videoconvert ! "
                                 "imagefreeze is-live=true allow-replace=true ! "
                                 "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1")
                      .arg(file));
        FForm = std::make_unique<TFormCamera>();
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        QTRY_VERIFY_WITH_TIMEOUT(Preview() && Preview()->FramesShown() > 0, 10000);
    }

    // Replaces the changing camera's picture at once, never leaving half a file to be read.
    void ChangeScene(const QImage& scene) {
        const QString file = FFolder->filePath(QStringLiteral("changing.png"));
        const QString next = FFolder->filePath(QStringLiteral("next.png"));
        QVERIFY(scene.save(next));
        QVERIFY(std::rename(QFile::encodeName(next).constData(),
                            QFile::encodeName(file).constData()) == 0);
    }

    // Chooses the photo size in the preview's menu, as a user does.
    void ChooseSize(const QString& text) {
        const QPoint at = FForm->pnl1->geometry().center();
        QWidget* under = FForm->childAt(at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, under->mapFrom(FForm.get(), at),
                                FForm->mapToGlobal(at));
        QApplication::sendEvent(under, &event);
        TCameraMenu* menu = FForm->findChild<TCameraMenu*>();
        QVERIFY(menu && menu->isVisible());
        QAction* sizesItem = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("照片规格"))
                sizesItem = action;
        QVERIFY(sizesItem);
        QMenu* sizes = sizesItem->menu();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(sizesItem).center());
        QTRY_VERIFY(sizes->isVisible());
        for (QAction* action : sizes->actions())
            if (action->text() == text)
                QTest::mouseClick(sizes, Qt::LeftButton, {},
                                  sizes->actionGeometry(action).center());
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(PhotoSizeById(AppConfig->PhotoSize).Text(), text);
    }

    // The preview as the screen shows it, and the capture window's own painting alone.
    static QImage Shown(QWidget* preview) {
        return preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QImage PaintedAlone(QWidget* preview) {
        QPixmap alone(preview->size() * preview->devicePixelRatio());
        alone.setDevicePixelRatio(preview->devicePixelRatio());
        preview->render(&alone, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return alone.toImage().convertToFormat(QImage::Format_RGB32);
    }

private slots:
    // The face detector's module as the build folder holds it.
    void initTestCase() { SetProgramFileFolders({QStringLiteral(MODULE_FOLDER)}); }

    void init() {
        FFolder = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(FFolder->path()));
        FProgramFolder = std::make_unique<TemporaryProgramFolder>();
        FConfig = std::make_unique<ScopedAppConfig>();
        FApplication.clearBoxes();
    }

    void cleanup() {
        FForm.reset();
        SetCaptureDriversSeam(nullptr);
        FConfig.reset();
        FProgramFolder.reset();
        FFolder.reset();
    }

    // With the free cut nothing is drawn over the capture window's own picture, before a
    // size is chosen and after going back to it; with a size the guide is drawn.
    void freeCutPaintsExactlyAsBefore() {
        ShowCamera(Portrait(1.2, 0, 0));
        TCaptureWindow* preview = Preview();
        QVERIFY(!Guide());
        QVERIFY(!Watching());
        QCOMPARE(Shown(preview), PaintedAlone(preview));

        ChooseSize(oneInch);
        QVERIFY(Guide());
        QVERIFY(Watching());
        QTRY_VERIFY(Shown(preview) != PaintedAlone(preview));

        ChooseSize(freeCut);
        QVERIFY(!Guide());
        QVERIFY(!Watching());
        QCOMPARE(Shown(preview), PaintedAlone(preview));
        QVERIFY(preview->accessibleDescription().isEmpty());
        QVERIFY(FApplication.errors.isEmpty());
    }

    // Hidden or minimised, the window neither draws the guide nor looks for faces.
    void stopsWhileTheWindowIsHidden() {
        ShowCamera(PlainGrey());
        ChooseSize(visa);
        QVERIFY(Guide() && Watching());
        FForm->showMinimized();
        QTRY_VERIFY(!Watching());
        QVERIFY(!Guide());
        FForm->showNormal();
        QTRY_VERIFY(Watching());
        QVERIFY(Guide());
        FForm->hide();
        QVERIFY(!Watching());
        QVERIFY(!Guide());
        FForm->show();
        QVERIFY(Guide() && Watching());
        QTRY_COMPARE_WITH_TIMEOUT(Preview()->accessibleDescription(), QStringLiteral("请正对镜头"),
                                  30000);
    }

    // The snapshot is the camera's picture: plain grey, without a line of the guide or its
    // band, whatever the hint says.
    void snapshotHoldsNoGuide() {
        ShowCamera(PlainGrey());
        ChooseSize(oneInch);
        QTRY_VERIFY_WITH_TIMEOUT(Guide()->Hint() == TGuideHint::NoFace, 30000);
        QTRY_VERIFY(Shown(Preview()) != PaintedAlone(Preview()));
        {
            DialogCanceller canceller;
            QTest::mouseClick(FForm->btnPhoto, Qt::LeftButton);
        }
        const QImage snapshot(SnapshotFileName());
        QVERIFY(!snapshot.isNull());
        for (int y = 0; y < snapshot.height(); ++y)
            for (int x = 0; x < snapshot.width(); ++x) {
                const QColor pixel = snapshot.pixelColor(x, y);
                QVERIFY2(std::abs(pixel.red() - 128) <= 8 && std::abs(pixel.green() - 128) <= 8 &&
                             std::abs(pixel.blue() - 128) <= 8,
                         qPrintable(QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(pixel.name())));
            }
    }

    // Behind a modal dialog, such as the cut dialog that looks for the face itself, the
    // guide's worker does not look; it looks again once the dialog is closed.
    void noLooksBehindAModalDialog() {
        ShowCamera(PlainGrey());
        ChooseSize(oneInch);
        auto* watch = FForm->findChild<TFaceWatch*>();
        QVERIFY(watch);
        QTRY_VERIFY_WITH_TIMEOUT(watch->Looks() > 0, 30000);
        int whenShown = -1;
        int whenClosed = -1;
        QElapsedTimer open;
        QTimer behind;
        QObject::connect(&behind, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TForm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (whenShown < 0) {
                whenShown = watch->Looks();
                open.start();
            } else if (open.elapsed() >= 1000) {
                whenClosed = watch->Looks();
                dialog->SetModalResult(mrCancel);
            }
        });
        behind.start(20);
        QTest::mouseClick(FForm->btnPhoto, Qt::LeftButton);
        behind.stop();
        QVERIFY(whenShown > 0);
        QCOMPARE(whenClosed, whenShown);
        QTRY_VERIFY(watch->Looks() > whenClosed);
    }

    // The hint becomes the preview's accessible description, and screen readers are told of
    // each change; the description goes with the guide.
    void hintReachesScreenReaders() {
        ShowCamera(PlainGrey());
        QStringList heard;
        DescriptionChangeHeard = [&heard, preview = Preview()](QWidget* widget) {
            if (widget == preview)
                heard << widget->accessibleDescription();
        };
        const auto restore = qScopeGuard([] { DescriptionChangeHeard = nullptr; });
        ChooseSize(oneInch);
        QTRY_COMPARE_WITH_TIMEOUT(Preview()->accessibleDescription(), QStringLiteral("请正对镜头"),
                                  30000);
        QCOMPARE(heard, QStringList(QStringLiteral("请正对镜头")));
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(Preview());
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Description), QStringLiteral("请正对镜头"));
        ChooseSize(freeCut);
        QCOMPARE(heard, QStringList({QStringLiteral("请正对镜头"), QString()}));
        QCOMPARE(read->text(QAccessible::Description), QString());
    }

    // A new hint waits until the last change is half a second old; one that a later look
    // replaced meanwhile is never shown.
    void hintChangesAtMostTwiceASecond() {
        QWidget preview;
        preview.resize(446, 334);
        const TPhotoSize& size = PhotoSizeById(QStringLiteral("1inch"));
        TGuideOverlay guide(size, &preview);
        const QSize looked(320, 240);
        // Faces of the round numbers of a 320 x 240 picture's one-inch guide: the oval is
        // 126.72 high about (160, 102.72); a box 83 high all but fills it.
        const QRect good(119, 81, 83, 83);
        const QRect right(119 + 40, 81, 83, 83);
        QElapsedTimer clock;
        clock.start();
        guide.FacesFound({}, looked);
        QCOMPARE(preview.accessibleDescription(), QStringLiteral("请正对镜头"));
        guide.FacesFound({good}, looked);
        guide.FacesFound({right}, looked);
        QCOMPARE(preview.accessibleDescription(), QStringLiteral("请正对镜头"));
        QStringList seen;
        while (clock.elapsed() < 2000) {
            const QString now = preview.accessibleDescription();
            if (seen.isEmpty() || seen.last() != now)
                seen << now;
            if (now == QStringLiteral("请向右移一点"))
                break;
            QTest::qWait(10);
        }
        QVERIFY(clock.elapsed() >= 500);
        QCOMPARE(seen, QStringList({QStringLiteral("请正对镜头"), QStringLiteral("请向右移一点")}));
        QVERIFY(guide.Hint() == TGuideHint::Right);
    }

    // 自动拍摄 with a person placed and passing every check: a second later the countdown is
    // drawn over the picture, and then the cut dialog opens by itself with a snapshot that
    // holds the camera's picture and no number.
    void autoShutterTakesAPlacedPerson() {
        AppConfig->AutoShutter = true;
        const QImage scene = Neutral().Scene;
        ShowCamera(scene);
        ChooseSize(oneInch);
        QTRY_COMPARE_WITH_TIMEOUT(Preview()->accessibleDescription(), u"位置合适"_qs, 30000);
        QList<int> counted;
        TForm* dialog = nullptr;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (Guide() && Guide()->Countdown() > 0 &&
                (counted.isEmpty() || counted.last() != Guide()->Countdown()))
                counted << Guide()->Countdown();
            if (!dialog)
                dialog = qobject_cast<TForm*>(QApplication::activeModalWidget());
            if (dialog && dialog->ModalResult() == mrNone)
                dialog->SetModalResult(mrCancel);
        });
        watch.start(20);
        QTRY_VERIFY_WITH_TIMEOUT(dialog, 15000);
        QCOMPARE(counted, QList<int>({3, 2, 1}));
        const QImage snapshot = QImage(SnapshotFileName()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(snapshot.size(), scene.size());
        // The countdown is drawn white at the picture's centre, over the face.
        const QRect centre(280, 200, 80, 80);
        double difference = 0;
        for (int y = centre.top(); y <= centre.bottom(); ++y)
            for (int x = centre.left(); x <= centre.right(); ++x)
                difference += std::abs(qGray(snapshot.pixel(x, y)) - qGray(scene.pixel(x, y)));
        QVERIFY2(difference / (80 * 80) < 12, qPrintable(QString::number(difference / 6400)));
        QVERIFY(FApplication.errors.isEmpty());
    }

    // A person who is not placed is never taken.
    void autoShutterWaitsForPlacement() {
        AppConfig->AutoShutter = true;
        ShowCamera(Shifted(Neutral().Scene, 70));
        ChooseSize(oneInch);
        QTRY_COMPARE_WITH_TIMEOUT(Preview()->accessibleDescription(), u"请向右移一点"_qs, 30000);
        bool counted = false;
        bool opened = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            counted = counted || Guide()->Countdown() > 0;
            opened = opened || QApplication::activeModalWidget();
        });
        watch.start(20);
        QTest::qWait(6000);
        QVERIFY(!counted);
        QVERIFY(!opened);
    }

    // A check that fails during the countdown stops it: the person moves aside.
    void autoShutterStopsWhenACheckFails() {
        AppConfig->AutoShutter = true;
        const QImage placed = Neutral().Scene;
        ShowChangingCamera(placed);
        ChooseSize(oneInch);
        QTRY_VERIFY_WITH_TIMEOUT(Guide()->Countdown() == 3, 30000);
        bool opened = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout,
                [&] { opened = opened || QApplication::activeModalWidget(); });
        watch.start(20);
        ChangeScene(Shifted(placed, 70));
        QTRY_COMPARE_WITH_TIMEOUT(Guide()->Countdown(), 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Preview()->accessibleDescription(), u"请向右移一点"_qs, 5000);
        QTest::qWait(4000);
        QCOMPARE(Guide()->Countdown(), 0);
        QVERIFY(!opened);
    }

    // The real detector on the portrait placed in front of the camera.
    void realFaceGivesTheHint_data() {
        SetProgramFileFolders({QStringLiteral(MODULE_FOLDER)});
        QTest::addColumn<QImage>("scene");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("hint");
        // Her smile shows her teeth: an official photo wants a neutral face.
        QTest::newRow("smile in the oval") << Portrait(1.2, 0, 0) << oneInch << u"请闭上嘴巴"_qs;
        QTest::newRow("neutral face in the oval") << Neutral().Scene << oneInch << u"位置合适"_qs;
        // His head leans 5° clockwise already.
        QTest::newRow("turned 12°") << Neutral(12).Scene << oneInch << u"请把头摆正"_qs;
        QTest::newRow("half in shadow")
            << HalfInShadow() << oneInch << u"脸部光线不均匀，请面向光源"_qs;
        QTest::newRow("in the dark") << InTheDark() << oneInch << u"光线太暗"_qs;
        QTest::newRow("a second person") << WithSecondFace() << oneInch << u"画面中只能有一个人"_qs;
        QTest::newRow("on the picture's right")
            << Portrait(1.2, 60, 0) << oneInch << u"请向右移一点"_qs;
        QTest::newRow("on the picture's left")
            << Portrait(1.2, -60, 0) << oneInch << u"请向左移一点"_qs;
        QTest::newRow("low") << Portrait(1.2, 0, 60) << oneInch << u"请向上一点"_qs;
        QTest::newRow("high") << Portrait(1.2, 0, -60) << oneInch << u"请向下一点"_qs;
        QTest::newRow("too near") << Portrait(1.8, 0, 0) << oneInch << u"请离远一点"_qs;
        // The visa's head is larger in its photo: the same head is too small for it.
        QTest::newRow("too far for a visa") << Portrait(1.2, 0, 0) << visa << u"请靠近一点"_qs;
        QTest::newRow("nobody") << PlainGrey() << oneInch << u"请正对镜头"_qs;
    }

    void realFaceGivesTheHint() {
        QFETCH(QImage, scene);
        QFETCH(QString, size);
        QFETCH(QString, hint);
        ShowCamera(scene);
        ChooseSize(size);
        QTRY_COMPARE_WITH_TIMEOUT(Preview()->accessibleDescription(), hint, 30000);
        // It stays so while the camera shows the same picture.
        QTest::qWait(1000);
        QCOMPARE(Preview()->accessibleDescription(), hint);
    }
};

QTEST_MAIN(TestGuidePreview)
#include "tst_guide_preview.moc"
