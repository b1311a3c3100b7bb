// The main window with cameras that the device monitor lists, plugged in and out while it
// runs: cameras of the test's own device provider, whose pictures are test patterns.
#include "Camera.h"
#include "CameraChoice.h"
#include "CameraWatch.h"
#include "CaptureDrivers.h"
#include "CaptureThreads.h"
#include "CaptureWindow.h"
#include "GStreamer.h"
#include "SnapshotFile.h"
#include "TPanel.h"
#include "UntConfig.h"
#include "support/CaptureTestSupport.h"
#include "support/FakeCameras.h"
#include "support/PluggedCameras.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <memory>
#include <thread>

Q_DECLARE_METATYPE(TFakeCamera)

using namespace PluggedCameras;

namespace {

// Two cameras of one name, without a device path, as a media server lists them.
const TFakeCamera redTwin{{},
                          "Twin Camera",
                          "video/x-raw,format=NV12,width=640,height=480",
                          "videotestsrc is-live=true pattern=red"};
const TFakeCamera greenTwin{{},
                            "Twin Camera",
                            "video/x-raw,format=NV12,width=640,height=480",
                            "videotestsrc is-live=true pattern=green"};

const QString lost = QStringLiteral("摄像头已断开");

// The camera, opening only after delay milliseconds; -1: until the test ends.
TFakeCamera SlowToOpen(TFakeCamera camera, int delay) {
    camera.Source = QStringLiteral("lanyeslowopen open-delay=%1 ").arg(delay) + camera.Source;
    return camera;
}

// The camera at another device path, so that it comes elsewhere in the order.
TFakeCamera At(TFakeCamera camera, const QString& path) {
    camera.Path = path;
    return camera;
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

    // Shown, once the cameras plugged in are known and its capture window has come to the
    // end of connecting.
    TFormCamera* ShowForm() {
        static_cast<void>(AwaitCameraWatch());
        FForm = std::make_unique<TFormCamera>();
        FForm->show();
        // One still connecting fails the checks that follow.
        static_cast<void>(QTest::qWaitFor(
            [this] { return CaptureWindow() && !CaptureWindow()->Connecting(); }, 10000));
        return FForm.get();
    }

    QString Shown() const {
        TCaptureWindow* window = CaptureWindow();
        return window ? Pattern(FForm->grab(window->geometry()).toImage()) : QString();
    }

private slots:
    void initTestCase() {
        InitGStreamer();
        FakeCameras::Register();
        TCameraWatch::Instance();
    }

    void init() {
        FCache = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(FCache->path()));
        FApplication.clearBoxes();
    }

    void cleanup() {
        FForm.reset();
        SetCaptureDriversSeam(nullptr);
        FakeCameras::EndStalls();
        FakeCameras::UnplugAll();
        TCameraChoice::SetPreferred({});
        QVERIFY(AwaitCameraWatch());
        // Attempts cancelled on a hung camera end by themselves once it answers.
        QVERIFY(CaptureThreads::AwaitAll(std::chrono::seconds(10)));
    }

    void colourCameraShownOverAnInfraredOneListedFirst() {
        FakeCameras::Plug(infrared);
        FakeCameras::Plug(webcam);
        ShowForm();
        QVERIFY(CaptureWindow()->Connected());
        QCOMPARE(CaptureWindow()->CameraKey(), webcam.Path);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 5000);
    }

    // The key in config.ini, handed down as the program's start-up does.
    void cameraKeyChoosesTheCamera_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no key") << QByteArray() << bars;
        QTest::newRow("by path") << QByteArray("/dev/video6") << red;
        QTest::newRow("by name") << QByteArray("Document Camera") << red;
        QTest::newRow("by name, without colour") << QByteArray("Integrated IR Camera") << grey;
        QTest::newRow("a missing camera") << QByteArray("/dev/video9") << bars;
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
        TCameraChoice::SetPreferred(config.Camera);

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
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 5000);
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
        QVERIFY(AwaitCameraWatch());
        QVERIFY(window->Connected());

        FakeCameras::Unplug(webcam.Name);
        QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(), lost, 5000);
        QVERIFY(!window->Connected());
        QVERIFY(window->CameraKey().isEmpty());
        QCOMPARE(SendMessageA(
                     WindowHandle(window), WM_CAP_FILE_SAVEDIBA, 0,
                     reinterpret_cast<LPARAM>(QFile::encodeName(SnapshotFileName()).constData())),
                 0);
        QVERIFY(!QFile::exists(SnapshotFileName()));

        QPointer<TCaptureWindow> gone = window;
        FakeCameras::Plug(webcam);
        QTRY_VERIFY_WITH_TIMEOUT(!gone, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(CaptureWindow() && CaptureWindow()->Connected(), 10000);
        QCOMPARE(CaptureWindow()->geometry(), form->pnl1->geometry());
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 5000);
    }

    // A loose cable while the camera still opens: the window notices at once, and the
    // camera plugged back in ends as a live picture with no click.
    void unplugAndPlugBackInWhileConnecting() {
        const TFakeCamera slow = SlowToOpen(webcam, 2000);
        FakeCameras::Plug(slow);
        QVERIFY(AwaitCameraWatch());
        FForm = std::make_unique<TFormCamera>();
        FForm->show();
        QPointer<TCaptureWindow> window = CaptureWindow();
        QCOMPARE(window->StatusText(), QStringLiteral("正在连接摄像头…"));
        QTRY_COMPARE_WITH_TIMEOUT(window->CameraKey(), slow.Path, 1000);

        FakeCameras::Unplug(slow.Name);
        QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(), lost, 1000);
        QVERIFY(!window->Connecting());

        FakeCameras::Plug(slow);
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(CaptureWindow() && CaptureWindow()->FramesShown() > 0, 10000);
        QVERIFY(CaptureWindow()->StatusText().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 5000);
    }

    // Two cameras of one name without a device path each have a key of their own:
    // unplugging the one not shown leaves the picture of the other alone.
    void twinsWithoutAPath() {
        FakeCameras::Plug(redTwin);
        FakeCameras::Plug(greenTwin);
        ShowForm();
        TCaptureWindow* window = CaptureWindow();
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), red, 5000);
        const QString key = window->CameraKey();
        QVERIFY(key.startsWith(redTwin.Name));

        FakeCameras::Unplug(greenTwin.Name, 1);
        QVERIFY(AwaitCameraWatch());
        const int shown = window->FramesShown();
        QTRY_VERIFY_WITH_TIMEOUT(window->FramesShown() > shown + 2, 5000);
        QVERIFY(window->Connected());
        QCOMPARE(window->CameraKey(), key);
        QCOMPARE(Shown(), red);

        FakeCameras::Unplug(redTwin.Name);
        QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(), lost, 5000);
    }

    // A camera plugged in while the window has no picture is connected when it is the one
    // to show: the preferred camera, or while that is missing any camera, and during a
    // connect only one that comes before the camera being connected.
    void cameraArrivingWhileThereIsNoPicture_data() {
        QTest::addColumn<TFakeCamera>("present");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("status"); // while it has no picture
        QTest::addColumn<TFakeCamera>("arriving");
        QTest::addColumn<QString>("shown"); // empty: the window stays as it is
        const TFakeCamera hung = SlowToOpen(webcam, -1);
        TFakeCamera busy = webcam;
        busy.Source += QStringLiteral(" ! identity error-after=1");
        const TFakeCamera first = At(documentCamera, QStringLiteral("/dev/video1"));
        const QString connecting = QStringLiteral("正在连接摄像头…");
        QTest::newRow("during a connect") << hung << QString() << connecting << first << red;
        QTest::newRow("after a failed open")
            << busy << QString() << QStringLiteral("摄像头无法打开，可能正被其他程序使用") << first
            << red;
        QTest::newRow("the preferred camera during a connect")
            << hung << documentCamera.Name << connecting << documentCamera << red;
        QTest::newRow("one after the camera being connected")
            << hung << QString() << connecting << documentCamera << QString();
        QTest::newRow("another than the preferred camera")
            << hung << webcam.Path << connecting << first << QString();
    }

    void cameraArrivingWhileThereIsNoPicture() {
        QFETCH(TFakeCamera, present);
        QFETCH(QString, preferred);
        QFETCH(QString, status);
        QFETCH(TFakeCamera, arriving);
        QFETCH(QString, shown);
        TCameraChoice::SetPreferred(preferred);
        FakeCameras::Plug(present);
        QVERIFY(AwaitCameraWatch());
        FForm = std::make_unique<TFormCamera>();
        FForm->show();
        QPointer<TCaptureWindow> window = CaptureWindow();
        QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(), status, 5000);
        if (window->Connecting())
            QTRY_VERIFY_WITH_TIMEOUT(!window->CameraKey().isEmpty(), 5000);

        FakeCameras::Plug(arriving);
        QVERIFY(AwaitCameraWatch());
        if (shown.isEmpty()) {
            QTest::qWait(300);
            QVERIFY(window);
            QCOMPARE(window->StatusText(), status);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(CaptureWindow() && CaptureWindow()->FramesShown() > 0, 10000);
        QCOMPARE(CaptureWindow()->CameraKey(), arriving.Path);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), shown, 5000);
    }

    // A USB unplug: the stream fails at once and the watch tells a moment later; or the
    // other way round. Either way the other camera stands in.
    void otherCameraStandsInWhicheverIsToldFirst_data() {
        QTest::addColumn<bool>("errorFirst");
        QTest::newRow("error, then the removal") << true;
        QTest::newRow("removal, then the error") << false;
    }

    void otherCameraStandsInWhicheverIsToldFirst() {
        QFETCH(bool, errorFirst);
        TFakeCamera failing = webcam;
        failing.Source += QStringLiteral(" ! identity error-after=30");
        FakeCameras::Plug(errorFirst ? failing : webcam);
        FakeCameras::Plug(documentCamera);
        ShowForm();
        QPointer<TCaptureWindow> window = CaptureWindow();
        QCOMPARE(window->CameraKey(), webcam.Path);
        if (errorFirst) {
            QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(), lost, 5000);
            QTest::qWait(200);
            QVERIFY(window); // nothing else to show until the watch tells more
        }
        FakeCameras::Unplug(webcam.Name);
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(CaptureWindow() && CaptureWindow()->FramesShown() > 0, 10000);
        QCOMPARE(CaptureWindow()->CameraKey(), documentCamera.Path);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), red, 5000);
    }

    // Without a Camera key: the camera shown first is unplugged, another stands in, and the
    // first comes back on being plugged in again, whether the one standing in comes after it
    // in the order of device paths or before it (plugged in while the first was shown).
    void standInGivesWayToTheCameraShownFirst_data() {
        QTest::addColumn<TFakeCamera>("standIn");
        QTest::addColumn<bool>("pluggedWhileShown");
        QTest::newRow("after it in the order") << documentCamera << false;
        QTest::newRow("before it in the order")
            << At(documentCamera, QStringLiteral("/dev/video1")) << true;
    }

    void standInGivesWayToTheCameraShownFirst() {
        QFETCH(TFakeCamera, standIn);
        QFETCH(bool, pluggedWhileShown);
        FakeCameras::Plug(webcam);
        if (!pluggedWhileShown)
            FakeCameras::Plug(standIn);
        ShowForm();
        QPointer<TCaptureWindow> first = CaptureWindow();
        QCOMPARE(first->CameraKey(), webcam.Path);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 5000);
        if (pluggedWhileShown) {
            FakeCameras::Plug(standIn);
            QVERIFY(AwaitCameraWatch());
            QTest::qWait(300);
            QVERIFY(first);
            QCOMPARE(first->CameraKey(), webcam.Path);
        }

        FakeCameras::Unplug(webcam.Name);
        QTRY_VERIFY_WITH_TIMEOUT(!first, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(CaptureWindow() && CaptureWindow()->FramesShown() > 0, 10000);
        QPointer<TCaptureWindow> standingIn = CaptureWindow();
        QCOMPARE(standingIn->CameraKey(), standIn.Path);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), red, 5000);

        FakeCameras::Plug(webcam);
        QTRY_VERIFY_WITH_TIMEOUT(!standingIn, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(CaptureWindow() && CaptureWindow()->FramesShown() > 0, 10000);
        QCOMPARE(CaptureWindow()->CameraKey(), webcam.Path);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 5000);
        QVERIFY(FApplication.messages.isEmpty());
    }

    // The camera goes after the attempt listed it, before it says which camera it connects:
    // the other camera stands in all the same.
    void cameraUnpluggedBeforeTheAttemptNamesIt() {
        FakeCameras::Plug(webcam);
        FakeCameras::Plug(documentCamera);
        QVERIFY(AwaitCameraWatch());
        SetCaptureDriversSeam([]() -> TCaptureDriverList {
            SetCaptureDriversSeam(nullptr);
            const TCaptureDriverList drivers = CaptureDrivers();
            FakeCameras::Unplug(webcam.Name);
            // Time for the window to hear of it before the attempt names the camera; should
            // it hear later, the camera is merely unplugged while connecting.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return drivers;
        });
        FForm = std::make_unique<TFormCamera>();
        FForm->show();
        QPointer<TCaptureWindow> window = CaptureWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(CaptureWindow() && CaptureWindow()->FramesShown() > 0, 10000);
        QCOMPARE(CaptureWindow()->CameraKey(), documentCamera.Path);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), red, 5000);
    }

    // A camera that comes while the preview has a live picture changes nothing.
    void cameraPluggedInWhileLiveIsLeftAlone() {
        FakeCameras::Plug(webcam);
        ShowForm();
        QPointer<TCaptureWindow> window = CaptureWindow();
        QVERIFY(window->Connected());
        FakeCameras::Plug(At(documentCamera, QStringLiteral("/dev/video1")));
        QVERIFY(AwaitCameraWatch());
        QTest::qWait(300);
        QVERIFY(window);
        QVERIFY(window->Connected());
    }
};

QTEST_MAIN(TestCameraHotplug)
#include "tst_camera_hotplug.moc"
