#include <gst/gst.h>

#include "CaptureDrivers.h"
#include "CaptureFormat.h"
#include "GStreamer.h"
#include "GstHandles.h"
#include "support/FakeCameras.h"

#include <QtTest>

Q_DECLARE_METATYPE(TCaptureFormat)
Q_DECLARE_METATYPE(TFakeCamera)

// Which camera becomes which driver index, and which of a camera's formats is asked for.
class TestCaptureDrivers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        InitGStreamer();
        FakeCameras::Register();
    }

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
        const TGstCaps caps(gst_caps_from_string(offered.toUtf8().constData()), TRefMode::HasRef);
        QVERIFY(caps);
        const TCaptureFormat format = ChooseCaptureFormat(caps.get(), window);
        QCOMPARE(format.MediaType, chosen.MediaType);
        QCOMPARE(format.Size, chosen.Size);
    }

    void driverOrder_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QList<bool>>("direct"); // found by the V4L2 provider itself
        QTest::addColumn<QList<bool>>("colour");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("V4L2 by path, numbers as numbers")
            << QStringList{"/dev/video10", "/dev/video2", "/dev/video0"}
            << QList<bool>{true, true, true} << QList<bool>{true, true, true} << QString()
            << QList<int>{2, 1, 0};
        QTest::newRow("V4L2 before other kinds, which keep their order")
            << QStringList{"", "/dev/video1", "", "/dev/video0"}
            << QList<bool>{false, true, false, true} << QList<bool>{true, true, true, true}
            << QString() << QList<int>{3, 1, 0, 2};
        QTest::newRow("one camera through two providers: the V4L2 provider's, once")
            << QStringList{"/dev/video2", "/dev/video0", "/dev/video0"}
            << QList<bool>{false, false, true} << QList<bool>{true, true, true} << QString()
            << QList<int>{2, 0};
        QTest::newRow("colour first, the others after in their order")
            << QStringList{"/dev/video0", "/dev/video1", "", "/dev/video3", "/dev/video2"}
            << QList<bool>{true, true, false, true, true}
            << QList<bool>{false, true, true, false, false} << QString()
            << QList<int>{1, 2, 0, 4, 3};
        QTest::newRow("no colour camera")
            << QStringList{"/dev/video1", "/dev/video0"} << QList<bool>{true, true}
            << QList<bool>{false, false} << QString() << QList<int>{1, 0};
        QTest::newRow("preferred by path, even without colour")
            << QStringList{"/dev/video0", "/dev/video1", "/dev/video2"}
            << QList<bool>{true, true, true} << QList<bool>{true, false, true}
            << QString("/dev/video1") << QList<int>{1, 0, 2};
        QTest::newRow("preferred by name")
            << QStringList{"/dev/video0", "", "/dev/video1"} << QList<bool>{true, false, true}
            << QList<bool>{true, true, true} << QString("camera 1") << QList<int>{1, 0, 2};
        QTest::newRow("preferred camera missing")
            << QStringList{"/dev/video1", "/dev/video0"} << QList<bool>{true, true}
            << QList<bool>{true, true} << QString("/dev/video9") << QList<int>{1, 0};
        QTest::newRow("nothing found") << QStringList{} << QList<bool>{} << QList<bool>{}
                                       << QString("/dev/video0") << QList<int>{};
    }

    void driverOrder() {
        QFETCH(QStringList, paths);
        QFETCH(QList<bool>, direct);
        QFETCH(QList<bool>, colour);
        QFETCH(QString, preferred);
        QFETCH(QList<int>, order);
        std::vector<TFoundCamera> found;
        for (int i = 0; i < paths.size(); ++i)
            found.push_back({paths[i], QStringLiteral("camera %1").arg(i), direct[i], colour[i]});
        const std::vector<int> result = CaptureDriverOrder(found, preferred);
        QCOMPARE(QList<int>(result.begin(), result.end()), order);
    }

    void showsColour_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("colour");
        QTest::newRow("YUY2") << "video/x-raw,format=YUY2,width=640,height=480" << true;
        QTest::newRow("MJPEG only") << "image/jpeg,width=1280,height=720" << true;
        QTest::newRow("infrared GRAY8") << "video/x-raw,format=GRAY8,width=640,height=360" << false;
        QTest::newRow("grey formats in a list")
            << "video/x-raw,format={GRAY8,GRAY16_LE},width=640,height=360" << false;
        QTest::newRow("grey and colour in a list")
            << "video/x-raw,format={GRAY8,NV12},width=640,height=360" << true;
        QTest::newRow("grey and MJPEG")
            << "video/x-raw,format=GRAY16_LE,width=640,height=360; image/jpeg" << true;
        QTest::newRow("Bayer only") << "video/x-bayer,format=grbg,width=1920,height=1080" << false;
        QTest::newRow("colour only in other memory")
            << "video/x-raw(memory:DMABuf),format=NV12; video/x-raw,format=GRAY8" << false;
        QTest::newRow("nothing told") << "ANY" << true;
    }

    void showsColour() {
        QFETCH(QString, offered);
        QFETCH(bool, colour);
        const TGstCaps caps(gst_caps_from_string(offered.toUtf8().constData()), TRefMode::HasRef);
        QVERIFY(caps);
        QCOMPARE(ShowsColour(caps.get()), colour);
    }

    // The machine's cameras as the device monitor finds them, here the test's own.
    void machineCamerasInChoiceOrder_data() {
        QTest::addColumn<QList<TFakeCamera>>("cameras");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QStringList>("order");
        const TFakeCamera ir{"/dev/video2", "Integrated IR Camera",
                             "video/x-raw,format=GRAY8,width=640,height=360"};
        const TFakeCamera webcam{"/dev/video4", "USB HD Webcam",
                                 "video/x-raw,format=YUY2,width=640,height=480; "
                                 "image/jpeg,width=1280,height=720"};
        const TFakeCamera bayer0{"/dev/video0", "ipu6 0", "video/x-bayer,format=grbg"};
        const TFakeCamera bayer1{"/dev/video1", "ipu6 1", "video/x-bayer,format=grbg"};
        const TFakeCamera network{"", "Network Camera", "video/x-raw,format=NV12"};
        QTest::newRow("IR camera listed first")
            << QList<TFakeCamera>{ir, webcam} << QString()
            << QStringList{"USB HD Webcam", "Integrated IR Camera"};
        QTest::newRow("raw Bayer nodes")
            << QList<TFakeCamera>{bayer1, bayer0, network, ir} << QString()
            << QStringList{"Network Camera", "ipu6 0", "ipu6 1", "Integrated IR Camera"};
        QTest::newRow("only an IR camera")
            << QList<TFakeCamera>{ir} << QString() << QStringList{"Integrated IR Camera"};
        QTest::newRow("preferred by path")
            << QList<TFakeCamera>{ir, webcam} << QString("/dev/video2")
            << QStringList{"Integrated IR Camera", "USB HD Webcam"};
        QTest::newRow("preferred by name")
            << QList<TFakeCamera>{webcam, network} << QString("Network Camera")
            << QStringList{"Network Camera", "USB HD Webcam"};
        QTest::newRow("preferred camera missing")
            << QList<TFakeCamera>{ir, webcam} << QString("/dev/video7")
            << QStringList{"USB HD Webcam", "Integrated IR Camera"};
    }

    void machineCamerasInChoiceOrder() {
        QFETCH(QList<TFakeCamera>, cameras);
        QFETCH(QString, preferred);
        QFETCH(QStringList, order);
        for (const TFakeCamera& camera : cameras)
            FakeCameras::Plug(camera);
        SetPreferredCamera(preferred);
        const TCaptureDriverList drivers = CaptureDrivers();
        SetPreferredCamera({});
        FakeCameras::UnplugAll();
        QStringList names;
        for (const TCaptureDriver& driver : drivers)
            names << driver.Name;
        QCOMPARE(names, order);
        for (const TCaptureDriver& driver : drivers) {
            const auto camera = std::find_if(cameras.begin(), cameras.end(),
                                             [&](auto& c) { return c.Name == driver.Name; });
            QCOMPARE(driver.Path, camera->Path);
            QCOMPARE(driver.Colour,
                     !camera->Caps.contains("GRAY") && !camera->Caps.contains("bayer"));
        }
    }

    void seamReplacesTheMachinesList() {
        CaptureDriversSeam = [] {
            return TCaptureDriverList{DescribedCaptureDriver(QStringLiteral("videotestsrc"))};
        };
        const TCaptureDriverList drivers = CaptureDrivers();
        CaptureDriversSeam = nullptr;
        QCOMPARE(int(drivers.size()), 1);
        QCOMPARE(drivers[0].Name, QStringLiteral("videotestsrc"));
        const TGstElement source(drivers[0].CreateSource(), TRefMode::NeedsRef);
        QVERIFY(source);
        const TGstPad pad(gst_element_get_static_pad(source.get(), "src"), TRefMode::HasRef);
        QVERIFY(pad);
    }

    void badDescriptionMakesNoSource() {
        const TCaptureDriver driver = DescribedCaptureDriver(QStringLiteral("nosuchelement ! x"));
        QCOMPARE(driver.CreateSource(), nullptr);
    }
};

QTEST_MAIN(TestCaptureDrivers)
#include "tst_capture_drivers.moc"
