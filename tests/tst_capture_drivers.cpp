/*
 * Runs a camera's offered caps, written as text, through the code that picks a capture format and
 * judges colour, so no real camera is needed. The three format and colour checks are table-driven:
 * a _data slot fills the rows, and the slot of the same name runs once per row and compares the
 * answer with the row's. The last two slots test drivers built from a pipeline description, one of
 * them through a seam that replaces the driver list and has to be put back afterwards. GStreamer
 * has to be initialised before any of this.
 */
#include <gst/gst.h>

#include "CaptureDrivers.h"
#include "CaptureFormat.h"
#include "GStreamer.h"
#include "GstHandles.h"

#include <QtTest>

// Lets QVariant hold the type, which addColumn and QFETCH need. It has to stand at global scope,
// after the type's full definition.
Q_DECLARE_METATYPE(TCaptureFormat)

// Which of a camera's formats is asked for, and the drivers that stand in for cameras.
class TestCaptureDrivers : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots; parsing caps and creating elements both need
    // an initialised GStreamer.
    void initTestCase() { InitGStreamer(); }

    void formatChoice_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<TCaptureFormat>("chosen");
        // 640x480 covers this window and 320x240 does not, which is what the rows below turn on.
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
        // Size outranks media type: raw 1280x720 also covers the window, yet the JPEG wins for
        // being exactly 640x480.
        QTest::newRow("640x480 in JPEG only beats a larger raw size")
            << "video/x-raw,format=YUY2,width=1280,height=720; image/jpeg,width=640,height=480"
            << window << jpeg(640, 480);
        // 640 and 480 lie inside the ranges without being an end of either, so a choice that
        // looked only at fixed sizes or range limits would fail here.
        QTest::newRow("size ranges") << "video/x-raw,format=NV12,width=[16,4096],height=[16,2160]"
                                     << window << raw(640, 480);
        // 320x240 is too small, 1920x1080 and 800x600 both cover 446x334, and the smaller of those
        // wins although it is listed last.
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
        // A default-constructed format is the answer for "nothing usable"; the H.264 entry has the
        // preferred size and is still passed over.
        QTest::newRow("unusable types only")
            << "video/x-h264,width=640,height=480; video/x-bayer" << window << TCaptureFormat();
        // The exact 640x480 is offered only in DMABuf memory, so the choice falls to 320x240 in
        // plain memory, even though that does not cover the window.
        QTest::newRow("other memory left out")
            << "video/x-raw(memory:DMABuf),width=640,height=480; video/x-raw,width=320,height=240"
            << window << raw(320, 240);
        QTest::newRow("past what a snapshot may hold")
            << "video/x-raw,width=16000,height=12000" << window << TCaptureFormat();
    }

    void formatChoice() {
        QFETCH(QString, offered);
        QFETCH(QSize, window);
        QFETCH(TCaptureFormat, chosen);
        // gst_caps_from_string returns a reference the caller owns, or null for text it cannot
        // parse; HasRef hands that reference to the handle, and the check below catches a mistyped
        // row.
        const TGstCaps caps(gst_caps_from_string(offered.toUtf8().constData()), TRefMode::HasRef);
        QVERIFY(caps);
        const TCaptureFormat format = ChooseCaptureFormat(caps.get(), window);
        QCOMPARE(format.MediaType, chosen.MediaType);
        QCOMPARE(format.Size, chosen.Size);
    }

    void fullFrameChoice_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<TCaptureFormat>("chosen");
        // An upper bound for the choice, itself excluded; an invalid QSize() sets no bound.
        QTest::addColumn<QSize>("below");
        const auto raw = [](int w, int h) { return TCaptureFormat{"video/x-raw", QSize(w, h)}; };
        const auto jpeg = [](int w, int h) { return TCaptureFormat{"image/jpeg", QSize(w, h)}; };
        const QString webcam = "image/jpeg,width=640,height=480,framerate=30/1; "
                               "image/jpeg,width=1280,height=960,framerate=15/1; "
                               "image/jpeg,width=1920,height=1080,framerate=15/1";
        QTest::newRow("webcam: its largest size") << webcam << jpeg(1920, 1080) << QSize();
        QTest::newRow("webcam below 1920x1080: the next size")
            << webcam << jpeg(1280, 960) << QSize(1920, 1080);
        // With 1280x960 itself excluded, only 640x480 is left of the webcam's sizes.
        QTest::newRow("webcam below 1280x960: the ordinary format")
            << webcam << jpeg(640, 480) << QSize(1280, 960);
        QTest::newRow("a size past what a snapshot may hold passed over")
            << "image/jpeg,width=16000,height=12000,framerate=30/1; " + webcam << jpeg(1920, 1080)
            << QSize();
        // Raw 1920x1080 comes at 5 frames a second only, while the JPEG of that size lists 30 and
        // 15, so the usual preference for raw gives way.
        QTest::newRow("1080p webcam: JPEG where raw is too slow")
            << "video/x-raw,format=YUY2,width=640,height=480,framerate={30/1,15/1}; "
               "video/x-raw,format=YUY2,width=1920,height=1080,framerate=5/1; "
               "image/jpeg,width=640,height=480,framerate=30/1; "
               "image/jpeg,width=1920,height=1080,framerate={30/1,15/1}"
            << jpeg(1920, 1080) << QSize();
        QTest::newRow("raw before JPEG when both are fast enough")
            << "image/jpeg,width=1280,height=960,framerate=30/1; "
               "video/x-raw,format=YUY2,width=1280,height=960,framerate=15/1"
            << raw(1280, 960) << QSize();
        // Sizes are ranked by their 4:3 part: 1920x1080 holds 1440x1080, about 1.56 million
        // pixels, against 1.92 million for 1600x1200.
        QTest::newRow("the largest 4:3 part, not the largest frame")
            << "image/jpeg,width=1600,height=1200,framerate=30/1; "
               "image/jpeg,width=1920,height=1080,framerate=30/1"
            << jpeg(1600, 1200) << QSize();
        QTest::newRow("raw only, its largest size too slow")
            << "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1; "
               "video/x-raw,format=YUY2,width=2592,height=1944,framerate=[1/1,5/1]"
            << raw(640, 480) << QSize();
        // 10 frames a second is too slow, whereas 15 was enough in the rows above. The answer is
        // then the one for the 446x334 window, raw 640x480, whatever its rate.
        QTest::newRow("nothing fast enough: the ordinary format")
            << "video/x-raw,format=YUY2,width=640,height=480,framerate=10/1; "
               "image/jpeg,width=1920,height=1080,framerate=10/1"
            << raw(640, 480) << QSize();
        // A missing framerate does not count as too slow, and a range stands for its upper end,
        // here 4096x2160.
        QTest::newRow("size ranges and no rate told")
            << "video/x-raw,format=NV12,width=[16,4096],height=[16,2160]" << raw(4096, 2160)
            << QSize();
    }

    // The camera's full frame, for photos at its resolution.
    void fullFrameChoice() {
        QFETCH(QString, offered);
        QFETCH(TCaptureFormat, chosen);
        QFETCH(QSize, below);
        // This function takes the caps as text, unlike ChooseCaptureFormat, which takes parsed
        // caps. The window matters when no full frame qualifies and the ordinary choice is made.
        const TCaptureFormat format =
            ChooseFullFrameFormat(offered.toUtf8(), QSize(446, 334), below);
        QCOMPARE(format.MediaType, chosen.MediaType);
        QCOMPARE(format.Size, chosen.Size);
    }

    void showsColour_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("colour");
        QTest::newRow("YUY2") << "video/x-raw,format=YUY2,width=640,height=480" << true;
        QTest::newRow("MJPEG only") << "image/jpeg,width=1280,height=720" << true;
        QTest::newRow("infrared GRAY8") << "video/x-raw,format=GRAY8,width=640,height=360" << false;
        QTest::newRow("grey formats in a list")
            << "video/x-raw,format={GRAY8,GRAY16_LE},width=640,height=360" << false;
        // One colour format in the list is enough, since the camera can be asked for it.
        QTest::newRow("grey and colour in a list")
            << "video/x-raw,format={GRAY8,NV12},width=640,height=360" << true;
        QTest::newRow("grey and MJPEG")
            << "video/x-raw,format=GRAY16_LE,width=640,height=360; image/jpeg" << true;
        QTest::newRow("Bayer only") << "video/x-bayer,format=grbg,width=1920,height=1080" << false;
        // NV12 is offered in DMABuf memory alone, which does not count, leaving GRAY8.
        QTest::newRow("colour only in other memory")
            << "video/x-raw(memory:DMABuf),format=NV12; video/x-raw,format=GRAY8" << false;
        // ANY caps carry no structure to inspect; without evidence of a grey-only camera the
        // answer is colour.
        QTest::newRow("nothing told") << "ANY" << true;
    }

    void showsColour() {
        QFETCH(QString, offered);
        QFETCH(bool, colour);
        const TGstCaps caps(gst_caps_from_string(offered.toUtf8().constData()), TRefMode::HasRef);
        QVERIFY(caps);
        QCOMPARE(ShowsColour(caps.get()), colour);
    }

    void seamReplacesTheMachinesList() {
        SetCaptureDriversSeam([] {
            return TCaptureDriverList{DescribedCaptureDriver(QStringLiteral("videotestsrc"))};
        });
        const TCaptureDriverList drivers = CaptureDrivers();
        // Put back before the first check, because a failing QCOMPARE returns from the slot at
        // once and would leave the replaced list in place for later tests.
        SetCaptureDriversSeam(nullptr);
        // Also guards the indexing below: on an empty list the slot ends here.
        QCOMPARE(int(drivers.size()), 1);
        QCOMPARE(drivers[0].Name, QStringLiteral("videotestsrc"));
        const TGstElement source(drivers[0].CreateSource(), TRefMode::NeedsRef);
        QVERIFY(source);
        // The described source must offer a pad named "src" to be linked downstream. The getter
        // returns a reference the caller owns, hence HasRef.
        const TGstPad pad(gst_element_get_static_pad(source.get(), "src"), TRefMode::HasRef);
        QVERIFY(pad);
    }

    void badDescriptionMakesNoSource() {
        // Building a driver from a bad description succeeds; the unknown element shows only when
        // CreateSource is called, which returns null.
        const TCaptureDriver driver = DescribedCaptureDriver(QStringLiteral("nosuchelement ! x"));
        QCOMPARE(driver.CreateSource(), nullptr);
    }
};

QTEST_MAIN(TestCaptureDrivers)
#include "tst_capture_drivers.moc"
