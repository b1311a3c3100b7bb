// The main window with cameras that the device monitor lists, plugged in and out while it
// runs: cameras of the test's own device provider, whose pictures are test patterns.
#include "Camera.h"
#include "CaptureDrivers.h"
#include "CaptureWindow.h"
#include "GStreamer.h"
#include "SnapshotFile.h"
#include "TPanel.h"
#include "UntConfig.h"
#include "support/FakeCameras.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <memory>

namespace {

const TFakeCamera webcam{"/dev/video4", "USB HD Webcam",
                         "video/x-raw,format=YUY2,width=640,height=480; "
                         "image/jpeg,width=1280,height=720"};
const TFakeCamera documentCamera{"/dev/video6", "Document Camera",
                                 "video/x-raw,format=NV12,width=640,height=480",
                                 "videotestsrc is-live=true pattern=red"};
const TFakeCamera infrared{"/dev/video2", "Integrated IR Camera",
                           "video/x-raw,format=GRAY8,width=640,height=360",
                           "videotestsrc is-live=true pattern=white"};

// Which camera a picture comes from: the webcam's colour bars (white at the left, blue at
// the right), the document camera's red, or the infrared camera's grey.
QString Source(const QImage& picture) {
    const QColor left = picture.pixelColor(picture.width() / 14, picture.height() / 4);
    const QColor right = picture.pixelColor(picture.width() * 13 / 14, picture.height() / 4);
    auto on = [](int channel) { return channel > 127; };
    if (on(left.red()) && on(left.green()) && on(left.blue()) && !on(right.red()) &&
        !on(right.green()) && on(right.blue()))
        return webcam.Name;
    if (on(left.red()) && !on(left.green()) && !on(left.blue()) && left == right)
        return documentCamera.Name;
    if (on(left.red()) && left.red() == left.green() && left.green() == left.blue() &&
        left == right)
        return infrared.Name;
    return {};
}

} // namespace

class TestCameraHotplug : public QObject {
    Q_OBJECT
    TestApplication FApplication;
    std::unique_ptr<QTemporaryDir> FCache;
    std::unique_ptr<TFormCamera> FForm;

    TCaptureWindow* CaptureWindow() const {
        const auto windows = FForm->findChildren<TCaptureWindow*>(Qt::FindDirectChildrenOnly);
        return windows.size() == 1 ? windows.first() : nullptr;
    }

    // Shown, once its capture window has come to the end of connecting.
    TFormCamera* ShowForm() {
        FForm = std::make_unique<TFormCamera>();
        FForm->show();
        // One still connecting fails the checks that follow.
        static_cast<void>(QTest::qWaitFor(
            [this] { return CaptureWindow() && !CaptureWindow()->Connecting(); }, 10000));
        return FForm.get();
    }

    QString Shown() const {
        TCaptureWindow* window = CaptureWindow();
        return window ? Source(FForm->grab(window->geometry()).toImage()) : QString();
    }

private slots:
    void initTestCase() {
        InitGStreamer();
        FakeCameras::Register();
    }

    void init() {
        FCache = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(FCache->path()));
        FApplication.clearBoxes();
    }

    void cleanup() {
        FForm.reset();
        FakeCameras::UnplugAll();
        SetPreferredCamera({});
    }

    void colourCameraShownOverAnInfraredOneListedFirst() {
        FakeCameras::Plug(infrared);
        FakeCameras::Plug(webcam);
        ShowForm();
        QVERIFY(CaptureWindow()->Connected());
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), webcam.Name, 5000);
    }

    // The key in config.ini, handed down as the program's start-up does.
    void cameraKeyChoosesTheCamera_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no key") << QByteArray() << webcam.Name;
        QTest::newRow("by path") << QByteArray("/dev/video6") << documentCamera.Name;
        QTest::newRow("by name") << QByteArray("Document Camera") << documentCamera.Name;
        QTest::newRow("by name, without colour")
            << QByteArray("Integrated IR Camera") << infrared.Name;
        QTest::newRow("a missing camera") << QByteArray("/dev/video9") << webcam.Name;
    }

    void cameraKeyChoosesTheCamera() {
        QFETCH(QByteArray, key);
        QFETCH(QString, shown);
        TemporaryProgramFolder programFolder;
        QFile ini(programFolder.file(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Config]\nPhotoType=BMP\n" + (key.isNull() ? "" : "Camera=" + key + "\n"));
        ini.close();
        TConfig config;
        config.Load();
        SetPreferredCamera(config.Camera);

        for (const TFakeCamera& camera : {infrared, webcam, documentCamera})
            FakeCameras::Plug(camera);
        ShowForm();
        QVERIFY(CaptureWindow()->Connected());
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), shown, 5000);
    }

    void cameraPluggedInAfterNoneWasFoundIsConnected() {
        ShowForm();
        QPointer<TCaptureWindow> none = CaptureWindow();
        QCOMPARE(none->StatusText(), QStringLiteral("未检测到摄像头"));

        FakeCameras::Plug(webcam);
        // As "重新获取图像" does it: a new capture window, connected, with no click.
        QTRY_VERIFY_WITH_TIMEOUT(!none, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(CaptureWindow() && CaptureWindow()->Connected(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), webcam.Name, 5000);
        QVERIFY(FApplication.messages.isEmpty());
    }

    void unplugThenPlugBackIn() {
        FakeCameras::Plug(webcam);
        FakeCameras::Plug(infrared);
        TFormCamera* form = ShowForm();
        TCaptureWindow* window = CaptureWindow();
        QVERIFY(window->Connected());

        // Another camera going changes nothing.
        FakeCameras::Unplug(infrared.Name);
        QTest::qWait(200);
        QVERIFY(window->Connected());

        FakeCameras::Unplug(webcam.Name);
        QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(), QStringLiteral("摄像头已断开"), 5000);
        QVERIFY(!window->Connected());
        QCOMPARE(SendMessageA(
                     WindowHandle(window), WM_CAP_FILE_SAVEDIBA, 0,
                     reinterpret_cast<LPARAM>(QFile::encodeName(SnapshotFileName()).constData())),
                 0);
        QVERIFY(!QFile::exists(SnapshotFileName()));

        QPointer<TCaptureWindow> lost = window;
        FakeCameras::Plug(webcam);
        QTRY_VERIFY_WITH_TIMEOUT(!lost, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(CaptureWindow() && CaptureWindow()->Connected(), 10000);
        QCOMPARE(CaptureWindow()->geometry(), form->pnl1->geometry());
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), webcam.Name, 5000);
    }

    // A camera that comes while the preview has a live picture or failed to open changes
    // nothing: only a missing or lost camera is replaced on its own.
    void cameraPluggedInWhileLiveIsLeftAlone() {
        FakeCameras::Plug(webcam);
        ShowForm();
        QPointer<TCaptureWindow> window = CaptureWindow();
        QVERIFY(window->Connected());
        FakeCameras::Plug(documentCamera);
        QTest::qWait(300);
        QVERIFY(window);
        QVERIFY(window->Connected());
    }
};

QTEST_MAIN(TestCameraHotplug)
#include "tst_camera_hotplug.moc"
