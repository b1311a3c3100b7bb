/*
 * Tests a capture window from the outside: GStreamer test pipelines stand in for cameras, window
 * messages steer the window, and the checks read its status text, its painted pixels and the
 * snapshot file. init provides a fresh parent, an empty folder and one working 640x480 driver; a
 * test that needs another camera calls UseDrivers before it connects. Connecting is asynchronous,
 * so a test has to let the event loop run, mostly through CreateConnected or AwaitConnectEnd,
 * before it judges the outcome. The driver list, the creation failure switch and the no-picture
 * wait are global state, which cleanup puts back once the parent and its capture windows are gone.
 */
#include <gst/gst.h>

#include "CaptureDrivers.h"
#include "CaptureFormat.h"
#include "CaptureWindow.h"
#include "GstHandles.h"
#include "Vfw.h"
#include "support/CaptureTestSupport.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QtTest>
#include <memory>

namespace {

// Builds a pipeline description whose live source sends 30 frames a second in real time. The tail
// goes behind the caps and has to bring its own " ! ". It is added after the arg calls, so a % in
// it is left alone.
QString RawDriver(QSize size, const QString& tail = {}) {
    return QStringLiteral("videotestsrc is-live=true pattern=smpte ! "
                          "video/x-raw,width=%1,height=%2,framerate=30/1")
               .arg(size.width())
               .arg(size.height()) +
           tail;
}

// Packed YUV, as a webcam sends its uncompressed frames.
QString YuyvDriver(QSize size) {
    // Relies on RawDriver writing "x-raw" directly before a comma. If that text changes, nothing
    // is replaced and the format is left to negotiation.
    return RawDriver(size).replace(QStringLiteral("x-raw,"), QStringLiteral("x-raw,format=YUY2,"));
}

QString MjpegDriver(QSize size) {
    // A camera tells the size of its JPEG frames.
    return RawDriver(size, QStringLiteral(" ! jpegenc ! image/jpeg,width=%1,height=%2")
                               .arg(size.width())
                               .arg(size.height()));
}

// The position in the list is the driver index that WM_CAP_DRIVER_CONNECT takes in its first
// parameter; an empty list means no camera. The lambda holds its own copy of the descriptions,
// because it is called after this function has returned.
void UseDrivers(const QStringList& descriptions) {
    SetCaptureDriversSeam([descriptions] {
        TCaptureDriverList drivers;
        for (const QString& description : descriptions)
            drivers.push_back(DescribedCaptureDriver(description));
        return drivers;
    });
}

// The colour of the SMPTE test picture at a point of a frame of the given size: seven bars
// across its upper two thirds.
QColor SmpteColour(QPointF point, QSize frame) {
    static const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                                  Qt::magenta, Qt::red,    Qt::blue};
    // In a frame 640 wide, x = 320 gives 320 * 7 / 640 = 3.5, so index 3, green. x must lie from 0
    // up to but not including the width, or the index leaves the array. The height is not looked
    // at; callers must keep to the upper two thirds.
    return bars[int(point.x() * 7 / frame.width())];
}

// Whether the picture holds the seven bars, each in its colour.
bool ShowsSmpteBars(const QImage& picture) {
    for (int bar = 0; bar < 7; ++bar) {
        // The middle of a bar is an odd number of fourteenths of the width: at 640 pixels bar 0 is
        // probed at 45 and bar 6 at 594. A quarter of the height lies well inside the bars, and a
        // picture turned upside down would show other colours there.
        const QPoint centre((2 * bar + 1) * picture.width() / 14, picture.height() / 4);
        if (!Near(picture.pixelColor(centre), SmpteColour(centre, picture.size())))
            return false;
    }
    return true;
}

// A source that, like a media server's, tells no formats before it runs.
TCaptureDriver SilentDriver(const QString& description, const QByteArray& offeredCaps) {
    TCaptureDriver driver = DescribedCaptureDriver(description);
    driver.OfferedCaps = offeredCaps;
    // The capture copies the original maker before the assignment replaces it. Reading
    // driver.CreateSource inside the lambda instead would not reach that original any more.
    driver.CreateSource = [make = driver.CreateSource] {
        GstElement* source = make();
        // gst_element_get_static_pad returns a reference that the caller owns, hence HasRef.
        const TGstPad pad(gst_element_get_static_pad(source, "src"), TRefMode::HasRef);
        // Only the answer to a caps query changes; other queries keep GStreamer's default
        // handling. The lambda captures nothing, as it must convert to a plain C function pointer.
        gst_pad_set_query_function(pad.get(), [](GstPad* pad, GstObject* parent, GstQuery* query) {
            if (GST_QUERY_TYPE(query) != GST_QUERY_CAPS)
                return gst_pad_query_default(pad, parent, query);
            // ANY caps admit every format and so name no size to choose. The query keeps its own
            // reference to them, so this one can go at the end of the block.
            const TGstCaps any(gst_caps_new_any(), TRefMode::HasRef);
            gst_query_set_caps_result(query, any.get());
            return gboolean(TRUE);
        });
        return source;
    };
    return driver;
}

TCaptureWindow* Window(HWND handle) {
    // A handle is the address of the widget, and nothing is checked here. Pass only a handle from
    // a successful creation whose window still exists.
    return reinterpret_cast<TCaptureWindow*>(handle);
}

// Fits inside the 500x400 parent, so no part of the window is cut off. It equals none of the
// tested frame sizes, so stretched and unscaled pictures can be told apart.
const QRect windowBounds(0, 0, 446, 334);

// Connecting goes on after WM_CAP_DRIVER_CONNECT returns; it ends within seconds.
bool AwaitConnectEnd(HWND handle) {
    // qWaitFor runs the event loop while it waits, which lets the window take in the result. It
    // gives false if connecting still goes on after 10 seconds.
    return QTest::qWaitFor([handle] { return !Window(handle)->Connecting(); }, 10000);
}

} // namespace

// The capture window over GStreamer, driven by its two calls and the capture messages.
class TestCaptureWindow : public QObject {
    Q_OBJECT
    TestApplication FApplication;
    // Owns the capture windows as their Qt parent, so tests need not destroy what they create.
    std::unique_ptr<QWidget> FParent;
    // Removes the folder and the snapshots in it when it is replaced or destroyed.
    std::unique_ptr<QTemporaryDir> FFolder;

    HWND Create(QRect bounds = windowBounds) {
        return capCreateCaptureWindowA("My Own Capture Window", WS_CHILD | WS_VISIBLE, bounds.x(),
                                       bounds.y(), bounds.width(), bounds.height(),
                                       WindowHandle(FParent.get()), 0);
    }

    // Connected as the main window connects it, once connecting has come to an end.
    HWND CreateConnected(QRect bounds = windowBounds) {
        const HWND window = Create(bounds);
        SendMessageA(window, WM_CAP_DRIVER_CONNECT, 0, 0);
        // These settings arrive while connecting may still be going on, so the window has to
        // remember them for a camera that delivers later.
        SendMessageA(window, WM_CAP_SET_SCALE, 1, 0);
        // The rate is the time between frames in milliseconds; 66 gives about 15 frames a second.
        SendMessageA(window, WM_CAP_SET_PREVIEWRATE, 66, 0);
        SendMessageA(window, WM_CAP_SET_OVERLAY, 1, 0);
        SendMessageA(window, WM_CAP_SET_PREVIEW, 1, 0);
        // Connecting ends on failure as well, and the result of the wait is dropped, so callers
        // check Connected() or the status text themselves.
        AwaitConnectEnd(window);
        return window;
    }

    QString SnapshotPath() const { return FFolder->filePath(QStringLiteral("SFPhoto.bmp")); }

    LRESULT Snapshot(HWND window) {
        // The message carries only a bare pointer, so these bytes must live until SendMessageA has
        // returned.
        const QByteArray path = QFile::encodeName(SnapshotPath());
        return SendMessageA(window, WM_CAP_FILE_SAVEDIBA, 0,
                            reinterpret_cast<LPARAM>(path.constData()));
    }

private slots:
    void init() {
        FParent = std::make_unique<QWidget>();
        FParent->resize(500, 400);
        FParent->show();
        FFolder = std::make_unique<QTemporaryDir>();
        UseDrivers({RawDriver({640, 480})});
    }

    void cleanup() {
        FParent.reset(); // stops every pipeline
        SetCaptureDriversSeam(nullptr);
        // The tests that change these two values may return early at a failed check, so the values
        // are put back here and not at the end of those tests.
        CaptureWindowCreationFails = false;
        CaptureNoPictureWait = std::chrono::seconds(10);
    }

    void createsAVisibleChildAtTheBounds() {
        const QRect bounds(3, 5, 200, 150);
        const HWND handle = Create(bounds);
        QVERIFY(handle);
        TCaptureWindow* window = Window(handle);
        QCOMPARE(window->parentWidget(), FParent.get());
        QCOMPARE(window->geometry(), bounds);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("My Own Capture Window"));
        // childAt looks only at visible children and uses the parent's coordinates, so this
        // confirms both the showing and the placing.
        QCOMPARE(FParent->childAt(bounds.center()), window);
        // Creating the window opens no camera; that takes WM_CAP_DRIVER_CONNECT.
        QVERIFY(!window->Connected());
    }

    void creationFails_data() {
        QTest::addColumn<bool>("seam");
        QTest::addColumn<bool>("validParent");
        QTest::newRow("seam") << true << true;
        QTest::newRow("parent is no window") << false << false;
    }

    void creationFails() {
        QFETCH(bool, seam);
        QFETCH(bool, validParent);
        CaptureWindowCreationFails = seam;
        // The address of FFolder is readable memory but no widget. Creation has to notice that and
        // return null, not use it as a parent.
        QWidget* parent = validParent ? FParent.get() : reinterpret_cast<QWidget*>(&FFolder);
        const HWND handle = capCreateCaptureWindowA("x", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                                    WindowHandle(parent), 0);
        QCOMPARE(handle, nullptr);
        // A failed creation must not leave a half-made child in the parent either.
        QVERIFY(FParent->findChildren<TCaptureWindow*>().isEmpty());
    }

    void messagesToNoCaptureWindowDoNothing() {
        QCOMPARE(SendMessageA(nullptr, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
        QCOMPARE(SendMessageA(WindowHandle(FParent.get()), WM_CAP_DRIVER_CONNECT, 0, 0), 0);
        const HWND handle = Create();
        QCOMPARE(DestroyWindow(handle), 1);
        QVERIFY(FParent->findChildren<TCaptureWindow*>().isEmpty());
        // The handle now points at a deleted widget. Both calls must recognise that it is no
        // longer a window and answer 0 without using what it points to.
        QCOMPARE(SendMessageA(handle, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
        QCOMPARE(DestroyWindow(handle), 0);
        // DestroyWindow takes only capture windows; an ordinary widget such as the parent is
        // refused.
        QCOMPARE(DestroyWindow(WindowHandle(FParent.get())), 0);
        QVERIFY(FParent);
    }

    // A camera that opens but sends nothing: the window goes on meanwhile, says so, waits
    // for it as long as the camera raises no error, and lets go of it on request.
    void connectingGoesOnWithoutTheWindow() {
        // The valve drops every buffer, so the pipeline runs without an error and yet no frame
        // arrives.
        UseDrivers({RawDriver({640, 480}, " ! valve drop=true")});
        // Shortened from the usual 10 seconds, so that the second status text appears within the
        // time QTRY_COMPARE waits.
        CaptureNoPictureWait = std::chrono::milliseconds(500);
        const HWND handle = Create();
        TCaptureWindow* window = Window(handle);
        // The 1 means that the attempt has begun, not that the camera works.
        QCOMPARE(SendMessageA(handle, WM_CAP_DRIVER_CONNECT, 0, 0), 1);
        QVERIFY(window->Connecting());
        QCOMPARE(window->StatusText(), QStringLiteral("正在连接摄像头…"));
        QVERIFY(!window->Connected());
        QCOMPARE(Snapshot(handle), 0);
        QVERIFY(!QFile::exists(SnapshotPath()));
        bool timerFired = false;
        // A zero timer fires only when the event loop gets to run, so this shows that connecting
        // does not block the GUI thread.
        QTimer::singleShot(0, this, [&] { timerFired = true; });
        QTRY_VERIFY(timerFired);
        QVERIFY(window->Connecting());

        QCOMPARE(SendMessageA(handle, WM_CAP_DRIVER_DISCONNECT, 0, 0), 1);
        QVERIFY(!window->Connecting());
        QVERIFY(window->StatusText().isEmpty());

        SendMessageA(handle, WM_CAP_DRIVER_CONNECT, 0, 0);
        QTRY_COMPARE(window->StatusText(), QStringLiteral("摄像头没有画面，仍在等待…"));
        QVERIFY(window->Connecting());
        // Connecting and Connected hold at the same time here: the camera has raised no error, but
        // the first frame is still awaited. Connected alone therefore does not promise that a
        // snapshot will succeed.
        QVERIFY(window->Connected());
        QCOMPARE(Snapshot(handle), 0);
        QVERIFY(!QFile::exists(SnapshotPath()));

        // A window destroyed while it connects lets go of the camera too.
        QCOMPARE(DestroyWindow(handle), 1);
        UseDrivers({RawDriver({640, 480})});
        QVERIFY(Window(CreateConnected())->Connected());
    }

    void callbackMessagesAreAccepted() {
        const HWND window = Create();
        for (UINT message : {WM_CAP_SET_CALLBACK_VIDEOSTREAM, WM_CAP_SET_CALLBACK_ERRORA,
                             WM_CAP_SET_CALLBACK_STATUSA})
            QCOMPARE(SendMessageA(window, message, 0, 0), 1);
    }

    void paintsFramesStretched_data() {
        QTest::addColumn<QString>("driver");
        // Has to repeat the size written in the driver, because the expected colours are computed
        // from it.
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<bool>("scale");
        QTest::newRow("raw, stretched") << RawDriver({640, 480}) << QSize(640, 480) << true;
        QTest::newRow("MJPEG, stretched") << MjpegDriver({320, 240}) << QSize(320, 240) << true;
        QTest::newRow("MJPEG larger than the window, stretched")
            << MjpegDriver({800, 600}) << QSize(800, 600) << true;
        QTest::newRow("MJPEG wider than the window, stretched")
            << MjpegDriver({1280, 720}) << QSize(1280, 720) << true;
        QTest::newRow("MJPEG larger than the window, not scaled")
            << MjpegDriver({800, 600}) << QSize(800, 600) << false;
        QTest::newRow("raw, not scaled") << RawDriver({320, 240}) << QSize(320, 240) << false;
    }

    void paintsFramesStretched() {
        QFETCH(QString, driver);
        QFETCH(QSize, frame);
        QFETCH(bool, scale);
        UseDrivers({driver});
        const HWND handle = CreateConnected();
        // Overrides the scaling that CreateConnected has just switched on.
        SendMessageA(handle, WM_CAP_SET_SCALE, scale, 0);
        TCaptureWindow* window = Window(handle);
        QVERIFY(window->Connected());
        QVERIFY(window->StatusText().isEmpty());

        // Points in the upper third of the window, at the middle of each bar, and beyond.
        const QSize size = windowBounds.size();
        const QRect part = FourThirdsPart(frame); // what is shown of a wide camera's frame
        // Maps a window point back into the camera's frame and gives the colour due there. If an
        // 800x600 frame is shown whole and stretched to 446x334, the point (223, 83) comes from
        // (400, 149), and 400 * 7 / 800 picks bar 3, green.
        auto expected = [&](QPoint at) -> QColor {
            const QPointF inFrame =
                part.topLeft() + (scale ? QPointF(at.x() * double(part.width()) / size.width(),
                                                  at.y() * double(part.height()) / size.height())
                                        : QPointF(at));
            // Happens when an unscaled frame is smaller than the window: for 320x240 the point
            // (441, 83) lies to the right of the picture, where the window stays black.
            if (inFrame.x() >= part.x() + part.width() || inFrame.y() >= part.y() + part.height())
                return Qt::black;
            // The colours below the bars are not modelled. The invalid colour returned here makes
            // matches skip the point.
            if (inFrame.y() >= frame.height() * 2 / 3)
                return {}; // below the bars
            return SmpteColour(inFrame, frame);
        };
        QList<QPoint> points;
        for (int bar = 0; bar < 7; ++bar) {
            // The middle of each bar, where the window shows it.
            const double middle = (2 * bar + 1) * frame.width() / 14.0 - part.x();
            // For a 640x480 frame shown whole, bar 1 has its middle at 3 * 640 / 14 = 137.1, which
            // lands at 137.1 * 446 / 640, so x = 95.
            const int x = int(scale ? middle * size.width() / part.width() : middle);
            // Leaves out bars that the window does not show. An unscaled frame 800 wide has the
            // middle of bar 4 at 514, beyond the window's 446 pixels.
            if (x >= 0 && x < size.width())
                points << QPoint(x, size.height() / 4);
        }
        points << QPoint(size.width() - 5, size.height() / 4) << QPoint(20, size.height() - 5)
               << QPoint(20, 3); // the frame's top edge, where a letterbox would be
        auto matches = [&] {
            // Grabbed through the parent, to see the window as it sits there. The points fit
            // unchanged only because windowBounds starts at 0,0.
            const QImage shown = FParent->grab(windowBounds).toImage();
            for (QPoint at : points)
                if (expected(at).isValid() && !Near(shown.pixelColor(at), expected(at)))
                    return false;
            return true;
        };
        // Frames that came after the window told the size it draws them at.
        const int shown = window->FramesShown();
        QTRY_VERIFY_WITH_TIMEOUT(window->FramesShown() >= shown + 2, 5000);
        // Tried repeatedly, as a JPEG frame or a repaint at the new scale may take a moment to
        // reach the screen.
        QTRY_VERIFY_WITH_TIMEOUT(matches(), 5000);
    }

    void snapshotWritesTheCurrentFrameAsBmp_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QSize>("frame");
        QTest::newRow("raw 640x480") << RawDriver({640, 480}) << QSize(640, 480);
        QTest::newRow("raw 320x240 in a larger window") << RawDriver({320, 240}) << QSize(320, 240);
        QTest::newRow("YUY2 640x480") << YuyvDriver({640, 480}) << QSize(640, 480);
        QTest::newRow("MJPEG 800x600") << MjpegDriver({800, 600}) << QSize(800, 600);
    }

    void snapshotWritesTheCurrentFrameAsBmp() {
        QFETCH(QString, driver);
        QFETCH(QSize, frame);
        UseDrivers({driver});
        const HWND window = CreateConnected();
        QVERIFY(Window(window)->Connected());
        // Frames shown stretched to the window: the snapshot still has the camera's size.
        const int shown = Window(window)->FramesShown();
        QTRY_VERIFY_WITH_TIMEOUT(Window(window)->FramesShown() >= shown + 2, 5000);
        QCOMPARE(Snapshot(window), 1);

        QFile file(SnapshotPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Just enough of the BMP header: the width is a 4-byte little-endian number at offset 18,
        // the height another at 22, which ends at byte 26.
        const QByteArray header = file.read(26);
        QCOMPARE(header.left(2), QByteArray("BM"));
        const auto int32At = [&](int offset) {
            return qFromLittleEndian<qint32>(header.constData() + offset);
        };
        QCOMPARE(int32At(18), frame.width());
        // BMP stores a negative height when the rows run from top to bottom, and either order is
        // accepted.
        QCOMPARE(std::abs(int32At(22)), frame.height());
        const QImage written(SnapshotPath());
        QCOMPARE(written.size(), frame);
        QVERIFY(ShowsSmpteBars(written));
        // Also shows that saving leaves no temporary file beside the picture.
        QCOMPARE(QDir(FFolder->path()).entryList(QDir::Files), QStringList{"SFPhoto.bmp"});
    }

    void snapshotWritesNothingWithoutAFrame_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("no driver at the index") << QString() << false;
        QTest::newRow("driver failed to start")
            << RawDriver({640, 480}, " ! identity error-after=1") << false;
        QTest::newRow("disconnected") << RawDriver({640, 480}) << true;
    }

    void snapshotWritesNothingWithoutAFrame() {
        QFETCH(QString, driver);
        QFETCH(bool, disconnect);
        UseDrivers(driver.isEmpty() ? QStringList() : QStringList{driver});
        {
            // An older picture lies at the path, so that a refused snapshot can be seen to leave
            // it alone. The block closes the file before the window may touch the path.
            QFile old(SnapshotPath());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier picture");
        }
        const HWND window = CreateConnected();
        if (disconnect)
            SendMessageA(window, WM_CAP_DRIVER_DISCONNECT, 0, 0);
        QVERIFY(!Window(window)->Connected());
        QCOMPARE(Snapshot(window), 0);
        QFile file(SnapshotPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("earlier picture"));

        // With the old file gone, the second try shows that a refused snapshot does not create an
        // empty file either.
        QVERIFY(file.remove());
        QCOMPARE(Snapshot(window), 0);
        QVERIFY(!QFile::exists(SnapshotPath()));
    }

    void saysWhyThereIsNoPicture_data() {
        QTest::addColumn<QStringList>("drivers");
        QTest::addColumn<QString>("status");
        QTest::newRow("no camera") << QStringList() << "未检测到摄像头";
        // An error on the very first frame counts as a camera that could not be opened. The row
        // with error-after=10 lets frames through first, about a third of a second's worth, and is
        // reported as a lost camera.
        QTest::newRow("camera fails on starting")
            << QStringList{RawDriver({640, 480}, " ! identity error-after=1")}
            << "摄像头无法打开，可能正被其他程序使用";
        // No element has this name, so the source cannot even be built; the user sees the same
        // text as for a camera that fails on starting.
        QTest::newRow("camera cannot be made")
            << QStringList{"nosuchsource"} << "摄像头无法打开，可能正被其他程序使用";
        QTest::newRow("camera fails while streaming")
            << QStringList{RawDriver({320, 240}, " ! identity error-after=10")} << "摄像头已断开";
        // The stream ends in an orderly way after 10 buffers, without an error, and must still be
        // reported as a lost camera.
        QTest::newRow("stream ends")
            << QStringList{QStringLiteral("videotestsrc is-live=true num-buffers=10 ! "
                                          "video/x-raw,width=320,height=240,framerate=30/1")}
            << "摄像头已断开";
    }

    void saysWhyThereIsNoPicture() {
        QFETCH(QStringList, drivers);
        QFETCH(QString, status);
        UseDrivers(drivers);
        TCaptureWindow* window = Window(CreateConnected());
        // Connecting may end well before the camera fails, so the text is awaited and not read
        // once.
        QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(), status, 5000);
        QVERIFY(!window->Connected());
        QCOMPARE(Snapshot(WindowHandle(window)), 0);
        QVERIFY(!QFile::exists(SnapshotPath()));

        // One line of light text in the middle of a black window, nothing at the edges.
        const QImage shown = window->grab().toImage();
        const QRect middle(0, shown.height() / 2 - 8, shown.width(), 16);
        int light = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                light += qGray(shown.pixel(x, y)) > 100;
        QVERIFY(light > 20);
        QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(shown.width() - 5, shown.height() - 5), QColor(Qt::black));
    }

    void sourceThatTellsNoFormatsUsesTheDriversOwn_data() {
        QTest::addColumn<QByteArray>("offeredCaps");
        QTest::addColumn<bool>("connects");
        // The snapshot taken later has to be 320x240, the first and larger of the two sizes
        // offered.
        QTest::newRow("driver tells its formats")
            << QByteArray("video/x-raw,format=I420,width=320,height=240; "
                          "video/x-raw,format=I420,width=160,height=120")
            << true;
        // Neither the source nor the driver names a format, so there is nothing to choose from and
        // connecting ends without a camera.
        QTest::newRow("nobody tells") << QByteArray() << false;
    }

    void sourceThatTellsNoFormatsUsesTheDriversOwn() {
        QFETCH(QByteArray, offeredCaps);
        QFETCH(bool, connects);
        // The description fixes only the frame rate, so the size of the picture can come only from
        // offeredCaps.
        SetCaptureDriversSeam([offeredCaps] {
            return TCaptureDriverList{SilentDriver(
                QStringLiteral("videotestsrc is-live=true ! video/x-raw,framerate=30/1"),
                offeredCaps)};
        });
        const HWND window = CreateConnected();
        QCOMPARE(Window(window)->Connected(), connects);
        QCOMPARE(Snapshot(window), LRESULT(connects));
        if (connects)
            QCOMPARE(QImage(SnapshotPath()).size(), QSize(320, 240));
    }

    // The stream fails while the GUI thread is busy, before the window has taken the
    // pipeline from the connect attempt: the window still says so.
    void streamFailingBeforeTheHandOver_data() {
        QTest::addColumn<QString>("tail");
        QTest::newRow("on its first frame") << QStringLiteral(" ! identity error-after=1");
        QTest::newRow("after a few frames") << QStringLiteral(" ! identity error-after=5");
    }

    void streamFailingBeforeTheHandOver() {
        QFETCH(QString, tail);
        UseDrivers({RawDriver({320, 240}, tail)});
        const HWND handle = Create();
        SendMessageA(handle, WM_CAP_DRIVER_CONNECT, 0, 0);
        SendMessageA(handle, WM_CAP_SET_PREVIEW, 1, 0);
        // Sleeps without running the event loop. At 30 frames a second even the fifth frame is due
        // within 0.2 seconds, so the stream has failed long before the window can handle an event.
        // The text expected is therefore the one for a camera that cannot be opened, even after a
        // few good frames.
        QThread::msleep(1000);
        QTRY_COMPARE_WITH_TIMEOUT(Window(handle)->StatusText(),
                                  QStringLiteral("摄像头无法打开，可能正被其他程序使用"), 5000);
        QVERIFY(!Window(handle)->Connected());
        QCOMPARE(Snapshot(handle), 0);
    }

    // A camera that sends one frame and then nothing: the frame is shown, whether it came
    // before the connect attempt handed the pipeline over or after; the window does not wait
    // for a next one.
    void firstFrameIsShownAtTheHandOver() {
        // concat plays its inputs one after the other: first the single test frame, then an appsrc
        // that is never fed and so never ends. Without that second input the stream would end
        // after its frame, and the window would report a lost camera.
        UseDrivers(
            {QStringLiteral("videotestsrc is-live=true num-buffers=1 pattern=smpte ! "
                            "video/x-raw,width=640,height=480,format=I420,framerate=30/1 ! c. "
                            "appsrc is-live=true caps=\"video/x-raw,width=640,height=480,"
                            "format=I420,framerate=30/1\" ! c. concat name=c ! video/x-raw")});
        const HWND handle = CreateConnected();
        TCaptureWindow* window = Window(handle);
        QVERIFY(window->Connected());
        QTRY_COMPARE_WITH_TIMEOUT(window->FramesShown(), 1, 5000);
        QVERIFY(window->StatusText().isEmpty());
        QVERIFY(ShowsSmpteBars(window->grab().toImage()));
    }

    void staysUsableAfterTheCameraFails() {
        // The camera at index 0 fails on its fifth frame; the one at index 1 keeps working.
        UseDrivers({RawDriver({320, 240}, " ! identity error-after=5"), RawDriver({320, 240})});
        const HWND window = CreateConnected();
        QTRY_COMPARE_WITH_TIMEOUT(Window(window)->StatusText(), QStringLiteral("摄像头已断开"),
                                  5000);
        // Connects to the second driver without a disconnect in between, so a failed camera must
        // not stand in the way of the next one.
        QCOMPARE(SendMessageA(window, WM_CAP_DRIVER_CONNECT, 1, 0), 1);
        QVERIFY(AwaitConnectEnd(window));
        QVERIFY(Window(window)->Connected());
        QVERIFY(Window(window)->StatusText().isEmpty());
        QCOMPARE(Snapshot(window), 1);
    }

    void disconnectKeepsTheWindow() {
        const HWND window = CreateConnected();
        QVERIFY(Window(window)->Connected());
        QCOMPARE(SendMessageA(window, WM_CAP_DRIVER_DISCONNECT, 0, 0), 1);
        QVERIFY(!Window(window)->Connected());
        QVERIFY(Window(window)->isVisible());
        // A disconnect on request is no failure, so the window gives no reason for the missing
        // picture.
        QVERIFY(Window(window)->StatusText().isEmpty());
        // The same window connects again.
        QCOMPARE(SendMessageA(window, WM_CAP_DRIVER_CONNECT, 0, 0), 1);
        QVERIFY(AwaitConnectEnd(window));
        QVERIFY(Window(window)->Connected());
    }

    void showsFramesInPreviewOrOverlay_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("overlay");
        QTest::newRow("neither") << YuyvDriver({640, 480}) << false << false;
        QTest::newRow("preview") << YuyvDriver({640, 480}) << true << false;
        QTest::newRow("overlay") << YuyvDriver({640, 480}) << false << true;
        QTest::newRow("neither, MJPEG") << MjpegDriver({800, 600}) << false << false;
    }

    // A frame is converted for the screen only when shown; a snapshot has one all the same.
    void showsFramesInPreviewOrOverlay() {
        QFETCH(QString, driver);
        QFETCH(bool, preview);
        QFETCH(bool, overlay);
        UseDrivers({driver});
        // Create is used here because CreateConnected would switch both preview and overlay on.
        const HWND handle = Create();
        SendMessageA(handle, WM_CAP_DRIVER_CONNECT, 0, 0);
        SendMessageA(handle, WM_CAP_SET_SCALE, 1, 0);
        SendMessageA(handle, WM_CAP_SET_PREVIEW, preview, 0);
        SendMessageA(handle, WM_CAP_SET_OVERLAY, overlay, 0);
        QVERIFY(AwaitConnectEnd(handle));
        TCaptureWindow* window = Window(handle);
        if (preview || overlay) {
            QTRY_VERIFY_WITH_TIMEOUT(window->FramesShown() >= 3, 5000);
        } else {
            // About nine frames pass in this time at 30 a second, enough for one to be shown by
            // mistake.
            QTest::qWait(300);
            QCOMPARE(window->FramesShown(), 0);
        }
        QCOMPARE(Snapshot(handle), 1);
        QVERIFY(ShowsSmpteBars(QImage(SnapshotPath())));
        if (preview || overlay)
            QVERIFY(ShowsSmpteBars(window->grab().toImage()));
    }

    // With the camera's logging switched on, a camera says which format it was asked for
    // and, when it fails, why in GStreamer's own words.
    void logsTheFormatAndWhyTheCameraFailed() {
        // Lines may be logged from other threads than the test's, hence the mutex.
        struct TCapture {
            QMutex Mutex;
            QStringList Lines;
        };
        // Static because a message handler is a plain function pointer, so its lambda cannot
        // capture a local. The lines outlive the test function and are cleared before use.
        static TCapture logged;
        logged.Lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("lanye.camera=true"));
        // While this handler is installed, messages of other categories are dropped, not passed on
        // to the previous handler.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (qstrcmp(context.category, "lanye.camera") == 0) {
                    QMutexLocker lock(&logged.Mutex);
                    logged.Lines << text;
                }
            });
        // A failed check returns from the test at once, so the guard is what puts back the handler
        // and the logging rules on each way out.
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
        });
        UseDrivers({RawDriver({320, 240}, " ! identity error-after=5")});
        TCaptureWindow* window = Window(CreateConnected());
        QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(), QStringLiteral("摄像头已断开"), 5000);

        // GStreamer translates its error texts, so the expected one is looked up in its own
        // catalogue and the test does not depend on the system's language.
        const QString failure =
            QString::fromUtf8(g_dgettext("gstreamer-1.0", "Failed after iterations as requested."));
        QMutexLocker lock(&logged.Mutex);
        // The chosen format is logged once for the connection, not once for each frame.
        QCOMPARE(logged.Lines.filter(QStringLiteral("format: video/x-raw")).size(), 1);
        QVERIFY(logged.Lines.filter(QStringLiteral("format:")).first().contains("width=(int)320"));
        QVERIFY2(!logged.Lines.filter(failure).isEmpty(), qPrintable(logged.Lines.join('\n')));
    }

    void showsAtMostOneFrameAPreviewPeriod() {
        const HWND handle = CreateConnected();
        const int period = 200;
        SendMessageA(handle, WM_CAP_SET_PREVIEWRATE, period, 0);
        TCaptureWindow* window = Window(handle);
        QElapsedTimer elapsed;
        const int before = window->FramesShown();
        elapsed.start();
        QTest::qWait(1200);
        const int shown = window->FramesShown() - before;
        // Uses the time really passed, as qWait may overrun. After 1200 ms the limit is 1200 / 200
        // + 1 = 7; the extra one allows for a frame shown right at the start.
        QVERIFY2(shown <= elapsed.elapsed() / period + 1, qPrintable(QString::number(shown)));
        // The lower bound keeps a window that shows nothing at all from passing.
        QVERIFY(shown >= 2);
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so its moc output must be included below,
// after the declaration.
QTEST_MAIN(TestCaptureWindow)
#include "tst_capture_window.moc"
