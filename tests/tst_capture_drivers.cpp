#include <gst/gst.h>

#include "CaptureDrivers.h"
#include "CaptureFormat.h"
#include "GStreamer.h"

#include <QtTest>

Q_DECLARE_METATYPE(TCaptureFormat)

// Which camera becomes which driver index, and which of a camera's formats is asked for.
class TestCaptureDrivers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InitGStreamer(); }

    void formatChoice_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<TCaptureFormat>("chosen");
        const QSize window(446, 334);
        const auto raw = [](int w, int h) { return TCaptureFormat{"video/x-raw", QSize(w, h)}; };
        const auto jpeg = [](int w, int h) { return TCaptureFormat{"image/jpeg", QSize(w, h)}; };

        QTest::newRow("640x480 among others") << "video/x-raw,format=YUY2,width=1280,height=720; "
                                                 "video/x-raw,format=YUY2,width=640,height=480; "
                                                 "image/jpeg,width=1920,height=1080"
                                              << window << raw(640, 480);
        QTest::newRow("raw before JPEG at 640x480")
            << "image/jpeg,width=640,height=480; video/x-raw,format=YUY2,width=640,height=480"
            << window << raw(640, 480);
        QTest::newRow("MJPEG-only camera")
            << "image/jpeg,width=1280,height=720; image/jpeg,width=640,height=480" << window
            << jpeg(640, 480);
        QTest::newRow("640x480 in JPEG only beats a larger raw size")
            << "video/x-raw,format=YUY2,width=1280,height=720; image/jpeg,width=640,height=480"
            << window << jpeg(640, 480);
        QTest::newRow("size ranges") << "video/x-raw,format=NV12,width=[16,4096],height=[16,2160]"
                                     << window << raw(640, 480);
        QTest::newRow("no 640x480: smallest covering the window")
            << "video/x-raw,width=320,height=240; video/x-raw,width=1920,height=1080; "
               "video/x-raw,width=800,height=600"
            << window << raw(800, 600);
        QTest::newRow("covering depends on the window")
            << "video/x-raw,width=800,height=600; video/x-raw,width=1280,height=720"
            << QSize(1000, 700) << raw(1280, 720);
        QTest::newRow("none covers the window: the largest")
            << "video/x-raw,width=160,height=120; video/x-raw,width=320,height=240" << window
            << raw(320, 240);
        QTest::newRow("unusable types only")
            << "video/x-h264,width=640,height=480; video/x-bayer" << window << TCaptureFormat();
        QTest::newRow("other memory left out")
            << "video/x-raw(memory:DMABuf),width=640,height=480; video/x-raw,width=320,height=240"
            << window << raw(320, 240);
    }

    void formatChoice() {
        QFETCH(QString, offered);
        QFETCH(QSize, window);
        QFETCH(TCaptureFormat, chosen);
        GstCaps* caps = gst_caps_from_string(offered.toUtf8().constData());
        QVERIFY(caps);
        const TCaptureFormat format = ChooseCaptureFormat(caps, window);
        gst_caps_unref(caps);
        QCOMPARE(format.MediaType, chosen.MediaType);
        QCOMPARE(format.Size, chosen.Size);
    }

    void driverOrder_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QList<bool>>("direct"); // found by the V4L2 provider itself
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("V4L2 by path, numbers as numbers")
            << QStringList{"/dev/video10", "/dev/video2", "/dev/video0"}
            << QList<bool>{true, true, true} << QList<int>{2, 1, 0};
        QTest::newRow("V4L2 before other kinds, which keep their order")
            << QStringList{"", "/dev/video1", "", "/dev/video0"}
            << QList<bool>{false, true, false, true} << QList<int>{3, 1, 0, 2};
        QTest::newRow("one camera through two providers: the V4L2 provider's, once")
            << QStringList{"/dev/video2", "/dev/video0", "/dev/video0"}
            << QList<bool>{false, false, true} << QList<int>{2, 0};
        QTest::newRow("nothing found") << QStringList{} << QList<bool>{} << QList<int>{};
    }

    void driverOrder() {
        QFETCH(QStringList, paths);
        QFETCH(QList<bool>, direct);
        QFETCH(QList<int>, order);
        std::vector<TFoundCamera> found;
        for (int i = 0; i < paths.size(); ++i)
            found.push_back({paths[i], QStringLiteral("camera %1").arg(i), direct[i]});
        const std::vector<int> result = CaptureDriverOrder(found);
        QCOMPARE(QList<int>(result.begin(), result.end()), order);
    }

    void seamReplacesTheMachinesList() {
        CaptureDriversSeam = [] {
            return TCaptureDriverList{DescribedCaptureDriver(QStringLiteral("videotestsrc"))};
        };
        const TCaptureDriverList drivers = CaptureDrivers();
        CaptureDriversSeam = nullptr;
        QCOMPARE(int(drivers.size()), 1);
        QCOMPARE(drivers[0].Name, QStringLiteral("videotestsrc"));
        GstElement* source = drivers[0].CreateSource();
        QVERIFY(source);
        GstPad* pad = gst_element_get_static_pad(source, "src");
        QVERIFY(pad);
        gst_object_unref(pad);
        gst_object_unref(gst_object_ref_sink(source));
    }

    void badDescriptionMakesNoSource() {
        const TCaptureDriver driver = DescribedCaptureDriver(QStringLiteral("nosuchelement ! x"));
        QCOMPARE(driver.CreateSource(), nullptr);
    }
};

QTEST_MAIN(TestCaptureDrivers)
#include "tst_capture_drivers.moc"
