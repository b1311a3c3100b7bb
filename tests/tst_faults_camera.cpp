// Cameras that misbehave, through the main window and its capture window on real
// GStreamer: one that never delivers a frame, one whose frames declare a size that is not
// their format's, and one that fails while the window is open; and a snapshot onto a disk
// that is full or read-only. Each time the window says what it can, goes on answering clicks,
// and a snapshot never spoils the picture already saved.
#include "Camera.h"
#include "CaptureDrivers.h"
#include "CaptureWindow.h"
#include "GStreamer.h"
#include "Photo.h"
#include "SnapshotFile.h"
#include "TBitmap.h"
#include "TButton.h"
#include "TImage.h"
#include "TPicture.h"
#include "UntConfig.h"
#include "support/CaptureTestSupport.h"
#include "support/FakeCameras.h"
#include "support/SmallVolume.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString lost = QStringLiteral("摄像头已断开");
const QString noPicture = QStringLiteral("摄像头没有画面，仍在等待…");

QString Caps(const char* mediaType, QSize size) {
    return QStringLiteral("%1,width=%2,height=%3")
        .arg(QLatin1String(mediaType))
        .arg(size.width())
        .arg(size.height());
}

QString LiveSource(QSize size, const QString& properties = {}) {
    return QStringLiteral("videotestsrc is-live=true %1 ! %2,framerate=30/1")
        .arg(properties, Caps("video/x-raw", size));
}

// Frames of the first size (the SMPTE bars) for about two seconds, then of the second size
// (plain green) for good. The MJPEG driver goes on claiming the first size, as some
// cameras do, so its frames then declare another size than their format; raw frames cannot
// get past the size the pipeline chose. The switch tells no formats before it runs, so what
// follows it does.
QString SizeChangingDriver(QSize first, QSize second, bool mjpeg) {
    const QString encode = mjpeg ? QStringLiteral(" ! jpegenc") : QString();
    const QString claim =
        mjpeg ? QStringLiteral(" ! capssetter caps=\"%1\" ! %1").arg(Caps("image/jpeg", first))
              : QStringLiteral(" ! video/x-raw");
    return LiveSource(first, QStringLiteral("num-buffers=60 pattern=smpte")) + encode +
           QStringLiteral(" ! c. ") + LiveSource(second, QStringLiteral("pattern=green")) + encode +
           QStringLiteral(" ! c. concat name=c") + claim;
}

// The size a BMP file states, or an invalid size when the file is not one whole bitmap:
// every header field agrees with the file's length.
QSize WholeBmpSize(const QByteArray& file) {
    if (file.size() < 54 || !file.startsWith("BM"))
        return {};
    const auto at32 = [&](int offset) {
        return qFromLittleEndian<qint32>(file.constData() + offset);
    };
    const int width = at32(18);
    const int height = std::abs(at32(22));
    const int bitCount = qFromLittleEndian<quint16>(file.constData() + 28);
    const qint64 rowBytes = (qint64(width) * bitCount + 31) / 32 * 4;
    const bool whole = at32(2) == file.size() && at32(10) + rowBytes * height == file.size();
    return whole ? QSize(width, height) : QSize();
}

// The SMPTE bars: white at the left, blue at the right of the upper two thirds.
bool ShowsBars(const QImage& picture) {
    const int y = picture.height() / 4;
    return Near(picture.pixelColor(picture.width() / 14, y), Qt::white) &&
           Near(picture.pixelColor(picture.width() * 13 / 14, y), Qt::blue);
}

// A line of light text across the middle of a black picture.
bool ShowsStatusText(const QImage& picture) {
    int light = 0;
    for (int y = picture.height() / 2 - 8; y < picture.height() / 2 + 8; ++y)
        for (int x = 0; x < picture.width(); ++x)
            light += qGray(picture.pixel(x, y)) > 100;
    return light > 20 && picture.pixelColor(5, 5) == QColor(Qt::black);
}

// Clicks the button and, once the modal dialog it opens is up, runs during() in it and
// cancels it. Returns the dialog's class name, empty when no dialog opened.
QString ClickThroughDialog(QWidget* button, const std::function<void(TForm&)>& during = {}) {
    QString opened;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TForm*>(QApplication::activeModalWidget());
        if (!opened.isEmpty() || !dialog || !dialog->IsModal() || dialog->ModalResult() != mrNone)
            return;
        opened = QString::fromLatin1(dialog->metaObject()->className());
        if (during)
            during(*dialog);
        dialog->SetModalResult(mrCancel);
    });
    poll.start(10);
    QTest::mouseClick(button, Qt::LeftButton);
    return opened;
}

// The size of the picture the cut dialog loaded when it opened.
QSize CutDialogPicture(TForm& dialog) {
    auto* photo = qobject_cast<TFormPhotoOk*>(&dialog);
    const TBitmap* shown = photo ? photo->img1->Picture()->Graphic() : nullptr;
    return shown ? QSize(shown->Width(), shown->Height()) : QSize();
}

} // namespace

class TestFaultsCamera : public QObject {
    Q_OBJECT
    TestApplication FApplication;
    std::unique_ptr<QTemporaryDir> FCache;
    std::unique_ptr<TemporaryProgramFolder> FProgramFolder;
    std::unique_ptr<TConfig> FConfig;
    std::unique_ptr<TFormCamera> FForm;

    TCaptureWindow* CurrentCaptureWindow() const {
        const auto windows = FForm->findChildren<TCaptureWindow*>(Qt::FindDirectChildrenOnly);
        return windows.isEmpty() ? nullptr : windows.last();
    }

    // Shown, once its capture window has come to the end of connecting.
    TFormCamera* ShowForm() {
        FForm = std::make_unique<TFormCamera>();
        FForm->show();
        // One still connecting fails the checks that follow.
        static_cast<void>(QTest::qWaitFor(
            [this] { return CurrentCaptureWindow() && !CurrentCaptureWindow()->Connecting(); },
            10000));
        return FForm.get();
    }

    // An earlier snapshot, a real bitmap that the cut dialog can show; returns its bytes.
    QByteArray WriteEarlierSnapshot() {
        QImage earlier(200, 150, QImage::Format_RGB32);
        earlier.fill(Qt::darkCyan);
        if (!earlier.save(SnapshotFileName(), "BMP"))
            return {};
        return FileContent(SnapshotFileName());
    }

    // "拍下这个造型": the size of the picture the cut dialog opened on, invalid when it did
    // not open.
    QSize TakeSnapshot() {
        QSize shown;
        const QString dialog =
            ClickThroughDialog(FForm->btnPhoto, [&](TForm& cut) { shown = CutDialogPicture(cut); });
        return dialog == QLatin1String("TFormPhotoOk") ? shown : QSize();
    }

private slots:
    void initTestCase() {
        InitGStreamer();
        FakeCameras::Register();
    }

    void init() {
        FCache = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(FCache->path()));
        FProgramFolder = std::make_unique<TemporaryProgramFolder>();
        FConfig = std::make_unique<TConfig>();
        FConfig->Load();
        AppConfig = FConfig.get();
        FApplication.clearBoxes();
    }

    void cleanup() {
        FForm.reset(); // stops every pipeline
        AppConfig = nullptr;
        FConfig.reset();
        FProgramFolder.reset();
        SetCaptureDriversSeam(nullptr);
        CaptureNoPictureWait = std::chrono::seconds(10);
    }

    void cameraThatNeverDeliversAFrame_data() {
        QTest::addColumn<QString>("driver");
        QTest::newRow("every frame dropped")
            << LiveSource({640, 480}) + QStringLiteral(" ! valve drop=true");
        QTest::newRow("source never pushes")
            << QStringLiteral("appsrc is-live=true caps=\"%1,format=I420,framerate=30/1\" ! %1")
                   .arg(Caps("video/x-raw", {640, 480}));
        QTest::newRow("frames held back an hour")
            << LiveSource({640, 480}) +
                   QStringLiteral(" ! identity sync=true ts-offset=3600000000000");
    }

    void cameraThatNeverDeliversAFrame() {
        QFETCH(QString, driver);
        UseDriver(driver);
        CaptureNoPictureWait = std::chrono::seconds(1);
        const QByteArray earlier = WriteEarlierSnapshot();
        QVERIFY(!earlier.isEmpty());

        // While it connects, the window answers clicks, and a snapshot takes nothing.
        FForm = std::make_unique<TFormCamera>();
        TFormCamera* form = FForm.get();
        form->show();
        TCaptureWindow* window = CurrentCaptureWindow();
        QVERIFY(window);
        QCOMPARE(window->StatusText(), QStringLiteral("正在连接摄像头…"));
        bool connectingMeanwhile = true;
        const auto stillConnecting = [&](TForm&) { connectingMeanwhile &= window->Connecting(); };
        QCOMPARE(ClickThroughDialog(form->btnAbout, stillConnecting), QStringLiteral("TFormAbout"));
        QSize shown;
        QCOMPARE(ClickThroughDialog(form->btnPhoto,
                                    [&](TForm& cut) {
                                        stillConnecting(cut);
                                        shown = CutDialogPicture(cut);
                                    }),
                 QStringLiteral("TFormPhotoOk"));
        QVERIFY(connectingMeanwhile);
        QCOMPARE(shown, QSize(200, 150));
        QCOMPARE(FileContent(SnapshotFileName()), earlier);

        // After a while it says the camera sends no picture, and goes on waiting for one.
        QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(), noPicture, 5000);
        QVERIFY(window->Connecting());
        QTRY_VERIFY_WITH_TIMEOUT(ShowsStatusText(window->grab().toImage()), 2000);

        QCOMPARE(ClickThroughDialog(form->btnAbout), QStringLiteral("TFormAbout"));
        QCOMPARE(TakeSnapshot(), QSize(200, 150));
        QCOMPARE(FileContent(SnapshotFileName()), earlier);
        QVERIFY(FApplication.messages.isEmpty());
        QVERIFY(FApplication.errors.isEmpty());
    }

    void cameraThatStallsAfterStarting() {
        // A second of frames, then a source that never pushes and never ends.
        UseDriver(LiveSource({640, 480}, QStringLiteral("num-buffers=30 pattern=smpte")) +
                  QStringLiteral(" ! c. appsrc is-live=true caps=\"%1,format=I420\" ! c. "
                                 "concat name=c ! video/x-raw")
                      .arg(Caps("video/x-raw", {640, 480})));
        TFormCamera* form = ShowForm();
        TCaptureWindow* window = CurrentCaptureWindow();
        QVERIFY(window->Connected());
        QTest::qWait(2000);
        const int shown = window->FramesShown();
        QTest::qWait(500);
        QCOMPARE(window->FramesShown(), shown);

        // Nothing tells a frozen camera from a still scene: the last frame stays and is
        // the snapshot, whole.
        QVERIFY(window->Connected());
        QVERIFY(ShowsBars(form->grab(window->geometry()).toImage()));
        QCOMPARE(TakeSnapshot(), QSize(640, 480));
        const QByteArray written = FileContent(SnapshotFileName());
        QCOMPARE(WholeBmpSize(written), QSize(640, 480));
        QVERIFY(ShowsBars(QImage::fromData(written, "BMP")));

        // Letting go of the stuck camera does not hang the window.
        const QPointer<TCaptureWindow> closing = window;
        QTest::mouseClick(form->btnClose, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(!closing);
    }

    void hugeHeadersAmongWholeFrames_data() {
        QTest::addColumn<QSize>("declared");
        QTest::newRow("16000 x 12000") << QSize(16000, 12000);
        QTest::newRow("65000 x 65000") << QSize(65000, 65000);
    }

    // Every other frame of a 640 x 480 MJPEG camera declares a huge size: those frames are
    // skipped, the picture goes on, and a snapshot holds a whole frame at once, which the cut
    // dialog shows.
    void hugeHeadersAmongWholeFrames() {
        QFETCH(QSize, declared);
        UseDriver(LiveSource({640, 480}, QStringLiteral("pattern=smpte")) +
                  QStringLiteral(" ! jpegenc ! lanyemisbehave every=2 declare-width=%1 "
                                 "declare-height=%2 ! %3")
                      .arg(declared.width())
                      .arg(declared.height())
                      .arg(Caps("image/jpeg", {640, 480})));
        TFormCamera* form = ShowForm();
        TCaptureWindow* window = CurrentCaptureWindow();
        QVERIFY(window->Connected());
        const int shown = window->FramesShown();
        QTRY_VERIFY_WITH_TIMEOUT(window->FramesShown() > shown + 5, 5000);
        QVERIFY(ShowsBars(form->grab(window->geometry()).toImage()));
        for (int shot = 0; shot < 3; ++shot) {
            QCOMPARE(TakeSnapshot(), QSize(640, 480));
            const QByteArray written = FileContent(SnapshotFileName());
            QCOMPARE(WholeBmpSize(written), QSize(640, 480));
            QVERIFY(ShowsBars(QImage::fromData(written, "BMP")));
        }
        QVERIFY(window->Connected());
        QVERIFY(FApplication.messages.isEmpty());
        QVERIFY(FApplication.errors.isEmpty());
    }

    void cameraFailsWhileTheWindowIsOpen_data() {
        QTest::addColumn<QString>("driver");
        QTest::newRow("stream ends") << LiveSource({640, 480}, QStringLiteral("num-buffers=30"));
        QTest::newRow("element errors")
            << LiveSource({640, 480}) + QStringLiteral(" ! identity error-after=30");
        QTest::newRow("raw frames change size")
            << SizeChangingDriver({640, 480}, {320, 240}, false);
        QTest::newRow("JPEG frames shrink against their format")
            << SizeChangingDriver({640, 480}, {320, 240}, true);
        QTest::newRow("JPEG frames grow against their format")
            << SizeChangingDriver({320, 240}, {800, 600}, true);
    }

    void cameraFailsWhileTheWindowIsOpen() {
        QFETCH(QString, driver);
        UseDriver(driver);
        const QByteArray earlier = WriteEarlierSnapshot();
        QVERIFY(!earlier.isEmpty());
        TFormCamera* form = ShowForm();
        TCaptureWindow* window = CurrentCaptureWindow();
        QVERIFY(window->Connected());

        // The camera goes while a dialog is open; the window behind it takes note.
        QCOMPARE(ClickThroughDialog(
                     form->btnAbout,
                     [&](TForm&) { QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(), lost, 8000); }),
                 QStringLiteral("TFormAbout"));
        QCOMPARE(window->StatusText(), lost);
        QVERIFY(!window->Connected());
        QTRY_VERIFY_WITH_TIMEOUT(ShowsStatusText(window->grab().toImage()), 2000);
        QCOMPARE(ClickThroughDialog(form->btnSet), QStringLiteral("TFormConfig"));

        QCOMPARE(TakeSnapshot(), QSize(200, 150));
        QCOMPARE(FileContent(SnapshotFileName()), earlier);
        QVERIFY(FApplication.messages.isEmpty());
        QVERIFY(FApplication.errors.isEmpty());

        UseDriver(goodDriver);
        const QPointer<TCaptureWindow> lost = window;
        QTest::mouseClick(form->btnReCamera, Qt::LeftButton);
        QVERIFY(!lost);
        QTRY_VERIFY_WITH_TIMEOUT(!CurrentCaptureWindow()->Connecting(), 10000);
        TCaptureWindow* current = CurrentCaptureWindow();
        QVERIFY(current->Connected());
        QVERIFY(current->StatusText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(ShowsBars(form->grab(current->geometry()).toImage()), 5000);
        QCOMPARE(TakeSnapshot(), QSize(640, 480));
        QCOMPARE(WholeBmpSize(FileContent(SnapshotFileName())), QSize(640, 480));
    }

    void snapshotOnAFailingDisk_data() { SmallVolume::addFaultRows(); }

    // The snapshot's disk is full or read-only: the shot fails without a word (nobody
    // examines the capture window's answer), the cut dialog opens on the earlier snapshot,
    // which stays whole, nothing is left behind, and the preview goes on.
    void snapshotOnAFailingDisk() {
        QFETCH(int, fault);
        SmallVolume volume;
        if (!volume.mounted())
            QSKIP("Mounting a small file system needs root");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(volume.path()));
        UseDriver(goodDriver);
        const QByteArray earlier = WriteEarlierSnapshot();
        QVERIFY(!earlier.isEmpty());
        QVERIFY(SnapshotFileName().startsWith(volume.path()));
        TFormCamera* form = ShowForm();
        TCaptureWindow* window = CurrentCaptureWindow();
        QVERIFY(window->Connected());
        QVERIFY(volume.breakWith(fault));
        const QStringList files = volume.files();

        QCOMPARE(TakeSnapshot(), QSize(200, 150));
        QCOMPARE(FileContent(SnapshotFileName()), earlier);
        QCOMPARE(volume.files(), files);
        QVERIFY(FApplication.messages.isEmpty());
        QVERIFY(FApplication.errors.isEmpty());
        const int shown = window->FramesShown();
        QTRY_VERIFY_WITH_TIMEOUT(window->FramesShown() > shown + 2, 5000);
        QVERIFY(ShowsBars(form->grab(window->geometry()).toImage()));
    }
};

QTEST_MAIN(TestFaultsCamera)
#include "tst_faults_camera.moc"
