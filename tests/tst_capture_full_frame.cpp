// The camera's full frame for photos at its resolution, and cameras whose JPEG frames are
// all spoilt, through the capture window on real GStreamer.
#include <gst/gst.h>

#include "CaptureDrivers.h"
#include "CaptureWindow.h"
#include "GStreamer.h"
#include "GstHandles.h"
#include "Vfw.h"
#include "support/CaptureTestSupport.h"
#include "support/FakeCameras.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <memory>

namespace {

const QRect windowBounds(0, 0, 446, 334);

// A camera that offers each of the formats (caps), encoding the test picture when they are
// JPEG, as most 1080p webcams offer 640 x 480 and 1920 x 1080 MJPEG.
QString Camera(const QString& formats, bool jpeg) {
    return QStringLiteral("videotestsrc is-live=true pattern=smpte%1 ! capsfilter caps=\"%2\"")
        .arg(jpeg ? QStringLiteral(" ! jpegenc") : QString(), formats);
}

const QString fullHdWebcam =
    Camera(QStringLiteral("image/jpeg,width=640,height=480,framerate=15/1; "
                          "image/jpeg,width=1920,height=1080,framerate=15/1"),
           true);
// A 1080p MJPEG webcam that fails, as one short of USB bandwidth, to stream any size of
// more pixels than given.
QString BandwidthShortWebcam(qint64 maxPixels) {
    return QStringLiteral("videotestsrc is-live=true pattern=smpte ! jpegenc ! "
                          "lanyemisbehave max-pixels=%1 ! capsfilter caps=\"%2\"")
        .arg(maxPixels)
        .arg(QStringLiteral("image/jpeg,width=640,height=480,framerate=30/1; "
                            "image/jpeg,width=1280,height=960,framerate=15/1; "
                            "image/jpeg,width=1920,height=1080,framerate=15/1"));
}

// Its largest size comes at 5 frames a second only: the next one is its full frame.
const QString slowLargeRawCamera =
    Camera(QStringLiteral("video/x-raw,format=YUY2,width=640,height=480,framerate=30/1; "
                          "video/x-raw,format=YUY2,width=1280,height=960,framerate=15/1; "
                          "video/x-raw,format=YUY2,width=2560,height=1920,framerate=5/1"),
           false);

// The SMPTE bars across the upper two thirds of the picture, which is the centred 4:3 part
// of a wide frame when part is set.
bool ShowsBars(const QImage& picture, bool part) {
    static const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                                  Qt::magenta, Qt::red,    Qt::blue};
    for (double at : {0.05, 0.3, 0.5, 0.7, 0.95}) {
        const double inWhole = part ? 0.125 + 0.75 * at : at;
        for (double height : {0.1, 0.6})
            if (!Near(picture.pixelColor(int(at * picture.width()), int(height * picture.height())),
                      bars[int(inWhole * 7)]))
                return false;
    }
    return true;
}

// Every JPEG frame cut to its first half, on the source's streaming thread.
GstPadProbeReturn CutFrame(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    gst_buffer_resize(buffer, 0, gssize(gst_buffer_get_size(buffer) / 2));
    return GST_PAD_PROBE_OK;
}

TCaptureDriver CuttingDriver(const QString& description) {
    TCaptureDriver driver = DescribedCaptureDriver(description);
    driver.CreateSource = [make = driver.CreateSource] {
        GstElement* source = make();
        const TGstPad pad(gst_element_get_static_pad(source, "src"), TRefMode::HasRef);
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, CutFrame, nullptr, nullptr);
        return source;
    };
    return driver;
}

TCaptureWindow* Window(HWND handle) {
    return reinterpret_cast<TCaptureWindow*>(handle);
}

} // namespace

class TestCaptureFullFrame : public QObject {
    Q_OBJECT
    TestApplication FApplication;
    std::unique_ptr<QWidget> FParent;
    std::unique_ptr<QTemporaryDir> FFolder;

    // Connected as the main window connects it, with the camera's full frame or not.
    HWND Connect(bool fullFrame) {
        const HWND window = capCreateCaptureWindowA(
            "My Own Capture Window", WS_CHILD | WS_VISIBLE, windowBounds.x(), windowBounds.y(),
            windowBounds.width(), windowBounds.height(), WindowHandle(FParent.get()), 0);
        capSetFullFrame(window, fullFrame);
        SendMessageA(window, WM_CAP_DRIVER_CONNECT, 0, 0);
        SendMessageA(window, WM_CAP_SET_SCALE, 1, 0);
        SendMessageA(window, WM_CAP_SET_PREVIEWRATE, 66, 0);
        SendMessageA(window, WM_CAP_SET_PREVIEW, 1, 0);
        return window;
    }

    // Waits for a few frames on the screen, then takes the snapshot as the program does.
    QImage Snapshot(HWND window) {
        const int shown = Window(window)->FramesShown();
        if (!QTest::qWaitFor([&] { return Window(window)->FramesShown() >= shown + 3; }, 15000))
            return {};
        const QString path = FFolder->filePath(QStringLiteral("SFPhoto.bmp"));
        const QByteArray name = QFile::encodeName(path);
        if (SendMessageA(window, WM_CAP_FILE_SAVEDIBA, 0, reinterpret_cast<LPARAM>(name.data())) !=
            1)
            return {};
        return QImage(path);
    }

private slots:
    void initTestCase() {
        InitGStreamer();
        FakeCameras::Register();
        CollectCameraWarnings(true);
    }

    void cleanupTestCase() { CollectCameraWarnings(false); }

    void init() {
        ClearCameraWarnings();
        FParent = std::make_unique<QWidget>();
        FParent->resize(500, 400);
        FParent->show();
        FFolder = std::make_unique<QTemporaryDir>();
    }

    void cleanup() {
        FParent.reset(); // stops every pipeline
        SetCaptureDriversSeam(nullptr);
    }

    void snapshotHasTheFrameAskedFor_data() {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<bool>("fullFrame");
        QTest::addColumn<QSize>("snapshot");
        QTest::newRow("1080p MJPEG webcam, full frame")
            << fullHdWebcam << true << QSize(1440, 1080);
        QTest::newRow("1080p MJPEG webcam, ordinary") << fullHdWebcam << false << QSize(640, 480);
        QTest::newRow("raw camera too slow at its largest size, full frame")
            << slowLargeRawCamera << true << QSize(1280, 960);
        QTest::newRow("raw camera too slow at its largest size, ordinary")
            << slowLargeRawCamera << false << QSize(640, 480);
    }

    // The snapshot carries the camera's full frame (the 4:3 part of a wide one) only when
    // asked; otherwise the ordinary 640 x 480 as ever.
    void snapshotHasTheFrameAskedFor() {
        QFETCH(QString, camera);
        QFETCH(bool, fullFrame);
        QFETCH(QSize, snapshot);
        UseDriver(camera);
        const HWND window = Connect(fullFrame);
        const QImage written = Snapshot(window);
        QCOMPARE(written.size(), snapshot);
        QVERIFY(ShowsBars(written, snapshot == QSize(1440, 1080)));
    }

    void cameraFailingAtItsLargestSize_data() {
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<QStringList>("givenUp");
        QTest::addColumn<QSize>("snapshot"); // invalid: none
        QTest::newRow("fails at 1920x1080: shown at 1280x960")
            << qint64(1280 * 960) << QStringList{"image/jpeg 1920x1080"} << QSize(1280, 960);
        QTest::newRow("fails above 640x480: its ordinary format")
            << qint64(640 * 480) << QStringList{"image/jpeg 1920x1080", "image/jpeg 1280x960"}
            << QSize(640, 480);
        QTest::newRow("fails at every size")
            << qint64(1000) << QStringList{"image/jpeg 1920x1080", "image/jpeg 1280x960"}
            << QSize();
    }

    // With the full frame wanted, a camera that cannot stream its largest size is shown at
    // the next smaller size that qualifies, and at last in its ordinary format; the log
    // names each size given up and why. One that fails at every size says so.
    void cameraFailingAtItsLargestSize() {
        QFETCH(qint64, maxPixels);
        QFETCH(QStringList, givenUp);
        QFETCH(QSize, snapshot);
        UseDriver(BandwidthShortWebcam(maxPixels));
        const HWND window = Connect(true);
        QTRY_VERIFY_WITH_TIMEOUT(!Window(window)->Connecting(), 20000);
        if (snapshot.isValid()) {
            QVERIFY(Window(window)->Connected());
            const QImage written = Snapshot(window);
            QCOMPARE(written.size(), snapshot);
            QVERIFY(ShowsBars(written, false));
        } else {
            QCOMPARE(Window(window)->StatusText(),
                     QStringLiteral("摄像头无法打开，可能正被其他程序使用"));
            QCOMPARE(Window(window)->FramesShown(), 0);
        }
        const QStringList gaveUp = CameraWarnings().filter(QStringLiteral("gave up"));
        QCOMPARE(gaveUp.size(), givenUp.size());
        for (int i = 0; i < givenUp.size(); ++i) {
            QVERIFY2(gaveUp[i].contains(givenUp[i]), qPrintable(gaveUp[i]));
            QVERIFY2(gaveUp[i].contains(QStringLiteral("too little USB bandwidth")),
                     qPrintable(gaveUp[i]));
        }
    }

    // Changing the wish while the picture is shown reconnects in the new size at once, and
    // back again.
    void changingTheWishReconnects() {
        UseDriver(fullHdWebcam);
        const HWND window = Connect(false);
        QCOMPARE(Snapshot(window).size(), QSize(640, 480));
        capSetFullFrame(window, true);
        QVERIFY(Window(window)->Connecting());
        QTRY_VERIFY_WITH_TIMEOUT(Window(window)->Connected() && !Window(window)->Connecting(),
                                 15000);
        QCOMPARE(Snapshot(window).size(), QSize(1440, 1080));
        capSetFullFrame(window, false);
        QTRY_VERIFY_WITH_TIMEOUT(Window(window)->Connected() && !Window(window)->Connecting(),
                                 15000);
        QCOMPARE(Snapshot(window).size(), QSize(640, 480));
    }

    // A camera that keeps sending frames of which none is whole shows nothing and is lost
    // once they have kept coming for three seconds; a snapshot writes nothing.
    void cameraWithOnlySpoiltFramesIsLost() {
        SetCaptureDriversSeam([] {
            return TCaptureDriverList{CuttingDriver(
                QStringLiteral("videotestsrc is-live=true pattern=smpte ! "
                               "video/x-raw,width=640,height=480,framerate=30/1 ! jpegenc"))};
        });
        QElapsedTimer clock;
        clock.start();
        const HWND window = Connect(false);
        QTRY_COMPARE_WITH_TIMEOUT(Window(window)->StatusText(), QStringLiteral("摄像头已断开"),
                                  15000);
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(Window(window)->FramesShown(), 0);
        const QByteArray name = QFile::encodeName(FFolder->filePath(QStringLiteral("x.bmp")));
        QCOMPARE(
            SendMessageA(window, WM_CAP_FILE_SAVEDIBA, 0, reinterpret_cast<LPARAM>(name.data())),
            0);
        QVERIFY(!QFile::exists(QString::fromLocal8Bit(name)));
    }
};

QTEST_MAIN(TestCaptureFullFrame)
#include "tst_capture_full_frame.moc"
