// A camera plugged in while the camera watch starts, after the first connect found none: it
// is connected as one plugged in later would be; and the camera menu, opened before the
// watch has started, asks no device. The watch starts once a process, so this is a program
// of its own.
#include "Camera.h"
#include "CameraMenu.h"
#include "CameraWatch.h"
#include "CaptureDrivers.h"
#include "CaptureThreads.h"
#include "CaptureWindow.h"
#include "GStreamer.h"
#include "support/FakeCameras.h"
#include "support/PluggedCameras.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <atomic>
#include <memory>

using namespace PluggedCameras;

class TestCameraWatchStart : public QObject {
    Q_OBJECT
    TestApplication FApplication;

private slots:
    void initTestCase() {
        InitGStreamer();
        FakeCameras::Register();
    }

    void cameraPluggedInWhileTheWatchStartsIsConnected() {
        QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        // The first connect lists the cameras before the camera comes: it finds none.
        auto firstList = std::make_shared<std::atomic_bool>(true);
        SetCaptureDriversSeam([firstList]() -> TCaptureDriverList {
            if (firstList->exchange(false))
                return {};
            SetCaptureDriversSeam(nullptr);
            return CaptureDrivers();
        });
        FakeCameras::PlugOnStart(webcam);

        // The menu, opened first, starts the watch: it lists nothing yet, and asks no device
        // on this thread.
        QWidget menuParent;
        auto* menu = new TCameraMenu({}, false, {[](const TCamera&) {}, [](bool) {}}, &menuParent);
        const auto menuTexts = [menu] {
            QStringList texts;
            for (const QAction* action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text();
            return texts;
        };
        QCOMPARE(menuTexts(), QStringList(QStringLiteral("按摄像头分辨率保存照片")));

        auto form = std::make_unique<TFormCamera>();
        form->show();
        QTRY_VERIFY_WITH_TIMEOUT(TCameraWatch::Instance().HasStarted(), 10000);
        QCOMPARE(menuTexts(), (QStringList{webcam.Name, QStringLiteral("按摄像头分辨率保存照片")}));
        const auto captureWindow = [&] {
            const auto windows = form->findChildren<TCaptureWindow*>(Qt::FindDirectChildrenOnly);
            return windows.size() == 1 ? windows.first() : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(captureWindow() && captureWindow()->FramesShown() > 0, 10000);
        QCOMPARE(captureWindow()->CameraKey(), webcam.Path);
        QTRY_COMPARE_WITH_TIMEOUT(Pattern(form->grab(captureWindow()->geometry()).toImage()), bars,
                                  5000);
        QCOMPARE(FakeCameras::ProbesOnThisThread(), 0);
        form.reset();
        QVERIFY(CaptureThreads::AwaitAll(std::chrono::seconds(10)));
    }
};

QTEST_MAIN(TestCameraWatchStart)
#include "tst_camera_watch_start.moc"
