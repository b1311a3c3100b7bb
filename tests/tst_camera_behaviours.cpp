// Cameras as they really behave, through the main window: slow to open, hung, late with
// their first frame, busy, failing, missing a decoder. A table of what the preview says and
// shows, and how long a click waits while such a camera is being connected.
#include "Camera.h"
#include "CameraWatch.h"
#include "CaptureThreads.h"
#include "CaptureWindow.h"
#include "GStreamer.h"
#include "GstHandles.h"
#include "SnapshotFile.h"
#include "TButton.h"
#include "support/CaptureTestSupport.h"
#include "support/FakeCameras.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(TFakeCamera)

namespace {

int Entries(const char* folder) {
    return int(QDir(QString::fromLatin1(folder))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                   .size());
}

int Threads() {
    return Entries("/proc/self/task");
}

int Descriptors() {
    return Entries("/proc/self/fd");
}

using TGstPlugin = TGstHandle<GstPlugin, GstHandleTraits::Object<GstPlugin>>;
using TGstPluginFeature = TGstHandle<GstPluginFeature, GstHandleTraits::Object<GstPluginFeature>>;

const QString connecting = QStringLiteral("正在连接摄像头…");
const QString noPicture = QStringLiteral("摄像头没有画面，仍在等待…");
const QString cannotOpen = QStringLiteral("摄像头无法打开，可能正被其他程序使用");
const QString noDecoder = QStringLiteral("缺少视频解码组件（GStreamer 插件）");
const QString lost = QStringLiteral("摄像头已断开");
const QString live; // no status: the picture

const QByteArray rawCaps("video/x-raw,format=YUY2,width=640,height=480,framerate=30/1");
const QString bars = QStringLiteral("videotestsrc is-live=true pattern=smpte");

TFakeCamera Camera(const QString& source, const QByteArray& caps = rawCaps) {
    return {QStringLiteral("/dev/video0"), QStringLiteral("USB Camera"), caps, source};
}

QString SlowToOpen(int delay) {
    return QStringLiteral("lanyeslowopen open-delay=%1 ").arg(delay) + bars;
}

// Long enough for the window to see a frame in time, short enough for a quick test.
constexpr std::chrono::milliseconds noPictureWait(1000);
// A click that waits for the camera waits seconds; one that does not, moments.
constexpr qint64 answeredAtOnce = 500;

} // namespace

class TestCameraBehaviours : public QObject {
    Q_OBJECT
    TestApplication FApplication;
    std::unique_ptr<QTemporaryDir> FCache;
    std::unique_ptr<TFormCamera> FForm;
    TGstPluginFeature FRemovedElement;

    TCaptureWindow* CaptureWindow() const {
        const auto windows = FForm->findChildren<TCaptureWindow*>(Qt::FindDirectChildrenOnly);
        return windows.size() == 1 ? windows.first() : nullptr;
    }

    TFormCamera* ShowForm(const TFakeCamera& camera) {
        FakeCameras::Plug(camera);
        static_cast<void>(AwaitCameraWatch());
        FForm = std::make_unique<TFormCamera>();
        FForm->show();
        return FForm.get();
    }

    bool Snapshot() const {
        const QByteArray file = QFile::encodeName(SnapshotFileName());
        return SendMessageA(WindowHandle(CaptureWindow()), WM_CAP_FILE_SAVEDIBA, 0,
                            reinterpret_cast<LPARAM>(file.constData())) != 0;
    }

    // As a plugin package that is not installed: GStreamer has no JPEG decoder. Its plugin
    // is loaded first, since loading it (for the camera's JPEG encoder) would bring the
    // decoder back.
    void RemoveConverter() {
        const TGstPlugin plugin(gst_plugin_load_by_name("videoconvertscale"), TRefMode::HasRef);
        QVERIFY(plugin);
        GstRegistry* registry = gst_registry_get();
        FRemovedElement = TGstPluginFeature(gst_registry_lookup_feature(registry, "videoconvert"),
                                            TRefMode::HasRef);
        QVERIFY(FRemovedElement);
        gst_registry_remove_feature(registry, FRemovedElement.get());
    }

private slots:
    void initTestCase() {
        InitGStreamer();
        FakeCameras::Register();
        TCameraWatch::Instance();
        CaptureNoPictureWait = noPictureWait;
    }

    void init() {
        FCache = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(FCache->path()));
    }

    void cleanup() {
        FForm.reset();
        if (FRemovedElement)
            gst_registry_add_feature(gst_registry_get(), FRemovedElement.release());
        FakeCameras::EndStalls();
        FakeCameras::UnplugAll();
        QVERIFY(AwaitCameraWatch());
        // An attempt cancelled on a hung camera ends by itself once the camera answers.
        QVERIFY(CaptureThreads::AwaitAll(std::chrono::seconds(10)));
    }

    void whatThePreviewSays_data() {
        QTest::addColumn<TFakeCamera>("camera");
        QTest::addColumn<bool>("withoutConverter");
        QTest::addColumn<QStringList>("statuses"); // in the order shown, the last one kept
        QTest::newRow("opens in 3 s")
            << Camera(SlowToOpen(3000)) << false << QStringList{connecting, noPicture, live};
        QTest::newRow("first frame after 3 s")
            << Camera(bars + QStringLiteral(" ! identity sync=true ts-offset=3000000000")) << false
            << QStringList{connecting, noPicture, live};
        QTest::newRow("never opens")
            << Camera(SlowToOpen(-1)) << false << QStringList{connecting, noPicture};
        QTest::newRow("opens but sends nothing")
            << Camera(bars + QStringLiteral(" ! valve drop=true")) << false
            << QStringList{connecting, noPicture};
        QTest::newRow("busy") << Camera(bars + QStringLiteral(" ! identity error-after=1")) << false
                              << QStringList{connecting, cannotOpen};
        QTest::newRow("fails after frames")
            << Camera(bars + QStringLiteral(" ! identity error-after=45")) << false
            << QStringList{connecting, live, lost};
        QTest::newRow("without a colour converter")
            << Camera(bars) << true << QStringList{connecting, noDecoder};
    }

    // Only an error of the camera ends connecting: until then the preview waits, and a
    // frame that comes late is shown with no click. A snapshot without a picture writes
    // nothing.
    void whatThePreviewSays() {
        QFETCH(TFakeCamera, camera);
        QFETCH(bool, withoutConverter);
        QFETCH(QStringList, statuses);
        if (withoutConverter)
            RemoveConverter();
        ShowForm(camera);
        QPointer<TCaptureWindow> window = CaptureWindow();
        QStringList shown{window->StatusText()};
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (window && window->StatusText() != shown.last())
                shown << window->StatusText();
        });
        watch.start(10);
        QTRY_COMPARE_WITH_TIMEOUT(shown, statuses, 10000);
        QTest::qWait(300);
        QCOMPARE(shown, statuses);
        QVERIFY(window);

        QCOMPARE(window->FramesShown() > 0, statuses.contains(live));
        const bool isLive = statuses.last() == live;
        QCOMPARE(Snapshot(), isLive);
        QCOMPARE(QFile::exists(SnapshotFileName()), isLive);
        QVERIFY(FApplication.messages.isEmpty());
    }

    void clicksAreAnsweredAtOnce_data() {
        QTest::addColumn<int>("openDelay");
        QTest::addColumn<QString>("click");
        for (int delay : {8000, -1}) {
            const QString camera =
                delay < 0 ? QStringLiteral("never opens") : QStringLiteral("opens in 8 s");
            for (const char* click : {"重新获取图像", "关闭", "disconnect", "destroy"})
                QTest::addRow("%s, %s", qPrintable(camera), click) << delay << QString(click);
        }
    }

    // While the camera is still opening: "重新获取图像", "关闭", disconnecting and destroying
    // the capture window each return at once, whatever the camera does.
    void clicksAreAnsweredAtOnce() {
        QFETCH(int, openDelay);
        QFETCH(QString, click);
        TFormCamera* form = ShowForm(Camera(SlowToOpen(openDelay)));
        QPointer<TCaptureWindow> window = CaptureWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window->CameraKey().isEmpty(), 5000);
        QTest::qWait(200); // well inside its opening
        QVERIFY(window->Connecting());

        QElapsedTimer elapsed;
        elapsed.start();
        if (click == QStringLiteral("重新获取图像"))
            QTest::mouseClick(form->btnReCamera, Qt::LeftButton);
        else if (click == QStringLiteral("关闭"))
            QTest::mouseClick(form->btnClose, Qt::LeftButton);
        else if (click == QStringLiteral("disconnect"))
            SendMessageA(WindowHandle(window), WM_CAP_DRIVER_DISCONNECT, 0, 0);
        else
            DestroyWindow(WindowHandle(window));
        const qint64 waited = elapsed.elapsed();
        QVERIFY2(waited < answeredAtOnce, qPrintable(QString::number(waited)));

        if (click == QStringLiteral("重新获取图像")) {
            QVERIFY(!window);
            QCOMPARE(CaptureWindow()->StatusText(), connecting);
        } else if (click == QStringLiteral("关闭")) {
            QVERIFY(!form->isVisible());
            QVERIFY(!window);
        } else if (click == QStringLiteral("disconnect")) {
            QVERIFY(!window->Connecting());
            QVERIFY(window->StatusText().isEmpty());
        } else {
            QVERIFY(!window);
        }
    }

    // A device that never answers: each "重新获取图像" waits for the attempt still stuck in
    // it instead of opening it again, so threads and descriptors do not pile up.
    void reconnectsToAStuckCameraStayBounded() {
        TFormCamera* form = ShowForm(Camera(SlowToOpen(-1)));
        QTRY_VERIFY_WITH_TIMEOUT(!CaptureWindow()->CameraKey().isEmpty(), 5000);
        QTest::mouseClick(form->btnReCamera, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!CaptureWindow()->CameraKey().isEmpty(), 5000);
        QTest::qWait(100);
        const int threads = Threads();
        const int descriptors = Descriptors();
        for (int click = 0; click < 50; ++click) {
            QTest::mouseClick(form->btnReCamera, Qt::LeftButton);
            QTest::qWait(click % 10 == 0 ? 100 : 10);
        }
        // Also clicks after a while: an attempt that waited long was once let in all the same.
        for (int click = 0; click < 2; ++click) {
            QTest::qWait(2500);
            QTest::mouseClick(form->btnReCamera, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!CaptureWindow()->CameraKey().isEmpty(), 5000);
        QTest::qWait(2500);
        // The one attempt stuck in the device and the one waiting for it.
        QVERIFY2(Threads() <= threads,
                 qPrintable(QStringLiteral("%1 threads, %2 before").arg(Threads()).arg(threads)));
        QVERIFY2(
            Descriptors() <= descriptors + 1,
            qPrintable(
                QStringLiteral("%1 descriptors, %2 before").arg(Descriptors()).arg(descriptors)));
        QVERIFY(CaptureWindow()->Connecting());

        // Once the device answers, the waiting attempt opens it and shows its picture.
        QTRY_VERIFY_WITH_TIMEOUT((FakeCameras::EndStalls(), CaptureWindow()->FramesShown() > 0),
                                 10000);
    }
};

QTEST_MAIN(TestCameraBehaviours)
#include "tst_camera_behaviours.moc"
