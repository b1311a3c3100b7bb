#include <gst/gst.h>

#include "CaptureDrivers.h"
#include "CaptureFormat.h"
#include "CapturePipeline.h"
#include "GStreamer.h"
#include "GstHandles.h"
#include "support/CaptureTestSupport.h"
#include "support/FakeCameras.h"

#include <turbojpeg.h>

#include <QtTest>
#include <atomic>
#include <memory>

namespace {

using namespace std::chrono_literals;

const QSize windowSize(446, 334);

// A camera's description; its JPEG frames pass through lanyemisbehave with the given
// properties when there are any (FakeCameras.h).
QString Source(const QString& mediaType, QSize size, const QString& pattern = "smpte",
               const QString& misbehaviour = {}) {
    QString description = QStringLiteral("videotestsrc is-live=true pattern=%1 ! "
                                         "video/x-raw,width=%2,height=%3,framerate=30/1")
                              .arg(pattern)
                              .arg(size.width())
                              .arg(size.height());
    if (mediaType == QLatin1String("image/jpeg"))
        description +=
            QStringLiteral(" ! jpegenc%1 ! image/jpeg,width=%2,height=%3")
                .arg(misbehaviour.isEmpty() ? QString()
                                            : QStringLiteral(" ! lanyemisbehave ") + misbehaviour)
                .arg(size.width())
                .arg(size.height());
    return description;
}

// The frame decoded as TurboJPEG decodes at its most accurate, cut to its 4:3 part; with
// fast set, as a preview decodes it.
QImage DecodedByTurboJpeg(GstBuffer* frame, bool fast) {
    GstMapInfo map;
    if (!frame || !gst_buffer_map(frame, &map, GST_MAP_READ))
        return {};
    const auto unmap = qScopeGuard([&] { gst_buffer_unmap(frame, &map); });
    tjhandle handle = tjInitDecompress();
    const auto destroy = qScopeGuard([&] { tjDestroy(handle); });
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(handle, map.data, map.size, &width, &height, &subsampling,
                            &colourspace) != 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    const int flags = fast ? TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE : TJFLAG_ACCURATEDCT;
    if (tjDecompress2(handle, map.data, map.size, image.bits(), width, int(image.bytesPerLine()),
                      height, TJPF_BGRX, flags) != 0)
        return {};
    return image.copy(FourThirdsPart(image.size()));
}

// What a camera on a busy bus does to some of its JPEG frames: cut inside the header, cut
// in the middle of the picture, the middle lost but the end there, the header garbled.
enum class TSpoil { CutShort, CutInPicture, MiddleLost, GarbledHeader };

// Spoils every Every-th frame that passes, on the source's streaming thread.
struct TSpoiler {
    TSpoil Spoil = TSpoil::CutShort;
    int Every = 1;
    std::atomic_int Frames = 0;
    std::atomic_int Spoilt = 0;
};

GstPadProbeReturn SpoilFrame(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* spoiler = static_cast<TSpoiler*>(data);
    if (++spoiler->Frames % spoiler->Every != 0)
        return GST_PAD_PROBE_OK;
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    const gsize size = gst_buffer_get_size(buffer);
    if (spoiler->Spoil == TSpoil::CutShort) {
        // Cut inside the header, where the decoder answers with an error.
        gst_buffer_resize(buffer, 0, gssize(std::min<gsize>(size, 100)));
    } else if (spoiler->Spoil == TSpoil::CutInPicture) {
        // A decoder that takes what came would show the upper part and grey below it.
        gst_buffer_resize(buffer, 0, gssize(size / 2));
    } else if (spoiler->Spoil == TSpoil::MiddleLost) {
        // The end-of-image marker is there; the decoder warns of the data missing.
        gst_buffer_resize(buffer, 0, gssize(size / 2));
        static const guint8 end[] = {0xff, 0xd9};
        gst_buffer_fill(buffer, gst_buffer_get_size(buffer) - 2, end, 2);
    } else {
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
            for (gsize i = 2; i < std::min<gsize>(map.size, 200); ++i)
                map.data[i] = guint8(i * 37);
            gst_buffer_unmap(buffer, &map);
        }
    }
    ++spoiler->Spoilt;
    return GST_PAD_PROBE_OK;
}

// The described source, its frames spoilt as the spoiler says.
TCaptureDriver SpoilingDriver(const QString& description, TSpoiler* spoiler) {
    TCaptureDriver driver = DescribedCaptureDriver(description);
    driver.CreateSource = [make = driver.CreateSource, spoiler] {
        GstElement* source = make();
        const TGstPad pad(gst_element_get_static_pad(source, "src"), TRefMode::HasRef);
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, SpoilFrame, spoiler, nullptr);
        return source;
    };
    return driver;
}

// The SMPTE bars of a 1280 x 720 or 640 x 480 test picture, or of the centred 4:3 part of
// the first, at fractions of the picture's width: white at the left, then yellow (the
// part's left edge lies in the white bar), green in the middle, red near the right (blue
// in the whole wide picture).
bool ShowsBars(const QImage& picture, bool part) {
    static const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                                  Qt::magenta, Qt::red,    Qt::blue};
    for (double at : {0.01, 0.05, 0.5, 0.95}) {
        const double inWhole = part ? 0.125 + 0.75 * at : at;
        const QPoint point(int(at * picture.width()), picture.height() / 4);
        if (!Near(picture.pixelColor(point), bars[int(inWhole * 7)]))
            return false;
    }
    return true;
}

// The bars at a quarter of the height, and still at 0.6 of it: a frame decoded from what
// was left of a cut one is grey below the part that came.
bool ShowsWholeBars(const QImage& picture) {
    const QImage lower =
        picture.copy(0, picture.height() * 11 / 20, picture.width(), picture.height() / 5);
    return ShowsBars(picture, false) && ShowsBars(lower, false);
}

bool IsFourThirds(QSize size) {
    return std::abs(size.width() * 3 - size.height() * 4) <= 4;
}

} // namespace

Q_DECLARE_METATYPE(TSpoil)

// The capture pipeline on real GStreamer, started as the capture window starts it: cameras
// that spoil some of their JPEG frames or all of them, cameras without a 4:3 format,
// missing GStreamer elements and streams that end at once.
class TestCaptureFrames : public QObject {
    Q_OBJECT
    TSpoiler FSpoiler;
    std::unique_ptr<TCapturePipeline> FPipeline;
    TCapturePipeline::TFailure FStartFailure = TCapturePipeline::TFailure::None;
    int FGeneration = 0; // notifications of an earlier pipeline are not counted
    int FShown = 0;
    int FShownSpoilt = 0; // frames shown that were not the whole picture
    QImage FLastShown;
    int FStopped = 0;
    qint64 FStoppedAfter = 0;
    QElapsedTimer FClock;

    // Starts the driver's pipeline as the window does: frames shown on notice, once a
    // preview period, at the window's size.
    void Start(const TCaptureDriver& driver, bool showing, QSize window = windowSize,
               bool fullFrame = false) {
        const int generation = ++FGeneration;
        const auto post = [this, generation](auto job) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, job] {
                    if (generation == FGeneration)
                        job();
                },
                Qt::QueuedConnection);
        };
        TCapturePipeline::TNotifications notifications{
            [post, this] { post([this] { TakeFrame(); }); },
            [post, this] {
                post([this] {
                    ++FStopped;
                    FStoppedAfter = FClock.elapsed();
                });
            }};
        FClock.start();
        TCapturePipeline::TStart started =
            TCapturePipeline::Start(driver, window, std::move(notifications), fullFrame);
        FPipeline = std::move(started.Pipeline);
        FStartFailure = started.Failure;
        if (!FPipeline)
            return;
        FPipeline->SetPreviewRate(66ms);
        FPipeline->SetShownSize(window);
        FPipeline->SetShowing(showing);
        if (showing)
            TakeFrame();
    }

    void TakeFrame() {
        const QImage frame = FPipeline ? FPipeline->TakeFrameToShow() : QImage();
        if (frame.isNull())
            return;
        ++FShown;
        FShownSpoilt += !ShowsWholeBars(frame);
        FLastShown = frame;
    }

    static int Count(const QStringList& lines, const QString& part) {
        return int(lines.filter(part).size());
    }

private slots:
    void initTestCase() {
        InitGStreamer();
        FakeCameras::Register();
        CollectCameraWarnings(true);
    }

    void cleanupTestCase() { CollectCameraWarnings(false); }

    void init() {
        FSpoiler.Frames = 0;
        FSpoiler.Spoilt = 0;
        FShown = 0;
        FShownSpoilt = 0;
        FLastShown = QImage();
        FStopped = 0;
        ClearCameraWarnings();
    }

    void cleanup() {
        FLastShown = QImage();
        FPipeline.reset();
    }

    void spoiltFramesAreSkipped_data() {
        QTest::addColumn<TSpoil>("spoil");
        QTest::addColumn<int>("every");
        QTest::newRow("every 5th frame cut short") << TSpoil::CutShort << 5;
        QTest::newRow("every 2nd frame cut in the picture") << TSpoil::CutInPicture << 2;
        QTest::newRow("every 3rd frame with its middle lost") << TSpoil::MiddleLost << 3;
        QTest::newRow("every 3rd frame with a garbled header") << TSpoil::GarbledHeader << 3;
    }

    // The frame after a spoilt one is shown; no spoilt frame is shown or snapshotted; the
    // log tells of the spoilt ones, not of each.
    void spoiltFramesAreSkipped() {
        QFETCH(TSpoil, spoil);
        QFETCH(int, every);
        FSpoiler.Spoil = spoil;
        FSpoiler.Every = every;
        Start(SpoilingDriver(Source("image/jpeg", {640, 480}), &FSpoiler), true);
        QVERIFY(FPipeline);
        const QString skipped = QStringLiteral("could not be decoded");
        QTRY_VERIFY_WITH_TIMEOUT(Count(CameraWarnings(), skipped) > 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(FSpoiler.Spoilt >= 6, 5000);

        const int shown = FShown;
        for (int snapshot = 0; snapshot < 5; ++snapshot) {
            QTRY_VERIFY_WITH_TIMEOUT(FShown >= shown + 2 * (snapshot + 1), 5000);
            const QImage frame = FPipeline->CurrentFrame();
            QCOMPARE(frame.size(), QSize(640, 480));
            QVERIFY(ShowsWholeBars(frame));
        }
        QVERIFY(!FPipeline->Failed());
        QCOMPARE(FStopped, 0);
        // Decoded at the smallest scale that covers the window: here the full size.
        QCOMPARE(FLastShown.size(), QSize(640, 480));
        QCOMPARE(FShownSpoilt, 0);
        const QStringList warnings = CameraWarnings();
        QCOMPARE(Count(warnings, skipped), 1);
        QCOMPARE(warnings.size(), 1);
    }

    void framesThatKeepFailingLoseTheCamera_data() {
        QTest::addColumn<bool>("showing");
        QTest::addColumn<TSpoil>("spoil");
        QTest::newRow("shown") << true << TSpoil::GarbledHeader;
        QTest::newRow("not shown, before the first frame") << false << TSpoil::GarbledHeader;
        QTest::newRow("shown, every frame cut in the picture") << true << TSpoil::CutInPicture;
        QTest::newRow("shown, every frame with its middle lost") << true << TSpoil::MiddleLost;
    }

    void framesThatKeepFailingLoseTheCamera() {
        QFETCH(bool, showing);
        QFETCH(TSpoil, spoil);
        FSpoiler.Spoil = spoil;
        FSpoiler.Every = 1;
        Start(SpoilingDriver(Source("image/jpeg", {640, 480}), &FSpoiler), showing);
        QVERIFY(FPipeline);
        QTRY_COMPARE_WITH_TIMEOUT(FStopped, 1, 10000);
        QVERIFY2(FStoppedAfter >= 3000, qPrintable(QString::number(FStoppedAfter)));
        QVERIFY(FPipeline->Failed());
        QCOMPARE(FPipeline->Failure(), TCapturePipeline::TFailure::Frames);
        QVERIFY(!FPipeline->HasFrame());
        QVERIFY(FPipeline->CurrentFrame().isNull());
        QCOMPARE(FShown, 0);
        QTest::qWait(300);
        QCOMPARE(FStopped, 1);
        QCOMPARE(Count(CameraWarnings(), QStringLiteral("the camera stopped")), 1);
    }

    void framesKeepTheirProportions_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("showing");
        QTest::addColumn<QSize>("snapshot");
        QTest::addColumn<bool>("part"); // the snapshot is the centred part of a wider frame
        for (const char* type : {"video/x-raw", "image/jpeg"}) {
            for (bool showing : {true, false}) {
                const QString name = QStringLiteral("%1, %2").arg(
                    QLatin1String(type), showing ? QStringLiteral("shown") : "not shown");
                QTest::addRow("%s, 640x480", qPrintable(name))
                    << Source(type, {640, 480}) << showing << QSize(640, 480) << false;
                QTest::addRow("%s, 1280x720 only", qPrintable(name))
                    << Source(type, {1280, 720}) << showing << QSize(960, 720) << true;
            }
        }
        QTest::newRow("1280x720 and 1280x960: the 4:3 one")
            << QStringLiteral("videotestsrc is-live=true pattern=smpte ! "
                              "capsfilter caps=\"video/x-raw,width=1280,height=720,framerate=30/1; "
                              "video/x-raw,width=1280,height=960,framerate=30/1\"")
            << true << QSize(1280, 960) << false;
    }

    // A camera without a 4:3 format is shown and snapshotted as the centred 4:3 part of its
    // frames, never squeezed; and a camera that works logs no warning.
    void framesKeepTheirProportions() {
        QFETCH(QString, source);
        QFETCH(bool, showing);
        QFETCH(QSize, snapshot);
        QFETCH(bool, part);
        Start(DescribedCaptureDriver(source), showing);
        QVERIFY(FPipeline);
        if (showing) {
            QTRY_VERIFY_WITH_TIMEOUT(FShown >= 3, 5000);
            QVERIFY(IsFourThirds(FLastShown.size()));
            QVERIFY(ShowsBars(FLastShown, part));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(FPipeline->HasFrame(), 5000);
            QCOMPARE(FShown, 0);
        }
        const QImage frame = FPipeline->CurrentFrame();
        QCOMPARE(frame.size(), snapshot);
        QVERIFY(ShowsBars(frame, part));
        FLastShown = QImage();
        FPipeline.reset();
        QCOMPARE(CameraWarnings(), QStringList());
    }

    void shownFramesAreDecodedAtTheScaleThatCovers_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("snapshot");
        const QString fullHd = Source("image/jpeg", {1920, 1080});
        // The 4:3 part of 1920 x 1080 at 1/2, 1/4 and 1/8 of its size.
        QTest::newRow("1920x1080 MJPEG, the main window's preview")
            << fullHd << windowSize << QSize(720, 540) << QSize(1440, 1080);
        QTest::newRow("1920x1080 MJPEG, a smaller window")
            << fullHd << QSize(300, 225) << QSize(360, 270) << QSize(1440, 1080);
        QTest::newRow("1920x1080 MJPEG, a tiny window")
            << fullHd << QSize(160, 120) << QSize(180, 135) << QSize(1440, 1080);
        QTest::newRow("1920x1080 MJPEG, a window larger than its frames")
            << fullHd << QSize(2000, 1500) << QSize(1440, 1080) << QSize(1440, 1080);
        QTest::newRow("640x480 MJPEG: only the full size covers")
            << Source("image/jpeg", {640, 480}) << windowSize << QSize(640, 480) << QSize(640, 480);
        QTest::newRow("1280x960 raw: scaled as it is converted")
            << Source("video/x-raw", {1280, 960}) << windowSize << windowSize << QSize(1280, 960);
    }

    // With the camera's full frame, each frame shown is decoded no larger than the window
    // needs, while the snapshot has the camera's resolution and the same picture.
    void shownFramesAreDecodedAtTheScaleThatCovers() {
        QFETCH(QString, source);
        QFETCH(QSize, window);
        QFETCH(QSize, shown);
        QFETCH(QSize, snapshot);
        Start(DescribedCaptureDriver(source), true, window, true);
        QVERIFY(FPipeline);
        QTRY_VERIFY_WITH_TIMEOUT(FShown >= 3, 10000);
        QCOMPARE(FLastShown.size(), shown);
        const bool part = snapshot == QSize(1440, 1080); // of a wide frame
        QVERIFY(ShowsBars(FLastShown, part));
        const QImage frame = FPipeline->CurrentFrame();
        QCOMPARE(frame.size(), snapshot);
        QVERIFY(ShowsBars(frame, part));
    }

    void framesWithBytesAfterTheirEndAreShown_data() {
        QTest::addColumn<QString>("misbehaviour");
        QTest::newRow("64 bytes of 0xFF") << "trailing-ff=64";
        QTest::newRow("a few bytes of text") << "trailing-text=FRAME-END";
        QTest::newRow("0xFF bytes, then text") << "trailing-ff=16 trailing-text=UVC";
    }

    // A camera or capture chip that appends bytes to each JPEG frame is shown whole and
    // snapshotted, without a word in the log.
    void framesWithBytesAfterTheirEndAreShown() {
        QFETCH(QString, misbehaviour);
        Start(DescribedCaptureDriver(Source("image/jpeg", {640, 480}, "smpte", misbehaviour)),
              true);
        QVERIFY(FPipeline);
        QTRY_VERIFY_WITH_TIMEOUT(FShown >= 5, 5000);
        QCOMPARE(FShownSpoilt, 0);
        const QImage frame = FPipeline->CurrentFrame();
        QCOMPARE(frame.size(), QSize(640, 480));
        QVERIFY(ShowsWholeBars(frame));
        QVERIFY(!FPipeline->Failed());
        QCOMPARE(CameraWarnings(), QStringList());
    }

    void framesDeclaringAnotherSizeAreSpoilt_data() {
        QTest::addColumn<int>("every");
        QTest::addColumn<QSize>("declared");
        QTest::newRow("every frame declares 65000 x 65000") << 1 << QSize(65000, 65000);
        QTest::newRow("every frame declares 320 x 240") << 1 << QSize(320, 240);
        QTest::newRow("every 2nd frame declares 16000 x 12000") << 2 << QSize(16000, 12000);
    }

    // A JPEG frame whose header declares another size than the camera's format is spoilt,
    // never decoded: among whole frames it is skipped; a camera that sends nothing else is
    // lost once they have kept coming for three seconds. The log tells why.
    void framesDeclaringAnotherSizeAreSpoilt() {
        QFETCH(int, every);
        QFETCH(QSize, declared);
        const QString misbehaviour = QStringLiteral("every=%1 declare-width=%2 declare-height=%3")
                                         .arg(every)
                                         .arg(declared.width())
                                         .arg(declared.height());
        Start(DescribedCaptureDriver(Source("image/jpeg", {640, 480}, "smpte", misbehaviour)),
              true);
        QVERIFY(FPipeline);
        if (every == 1) {
            QTRY_COMPARE_WITH_TIMEOUT(FStopped, 1, 10000);
            QVERIFY2(FStoppedAfter >= 3000, qPrintable(QString::number(FStoppedAfter)));
            QCOMPARE(FPipeline->Failure(), TCapturePipeline::TFailure::Frames);
            QCOMPARE(FShown, 0);
            QVERIFY(FPipeline->CurrentFrame().isNull());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(FShown >= 5, 5000);
            QCOMPARE(FShownSpoilt, 0);
            for (int snapshot = 0; snapshot < 3; ++snapshot) {
                const QImage frame = FPipeline->CurrentFrame();
                QCOMPARE(frame.size(), QSize(640, 480));
                QVERIFY(ShowsWholeBars(frame));
                QTest::qWait(50);
            }
            QVERIFY(!FPipeline->Failed());
        }
        const QString why = QStringLiteral("refused: its header declares %1 x %2, its format "
                                           "640 x 480")
                                .arg(declared.width())
                                .arg(declared.height());
        QTRY_VERIFY_WITH_TIMEOUT(Count(CameraWarnings(), why) == 1, 5000);
    }

    void snapshotIsTheAccurateDecodeOfItsFrame_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("showing");
        QTest::addColumn<bool>("fullFrame");
        QTest::newRow("640x480 MJPEG, shown at its own size") << QSize(640, 480) << true << false;
        QTest::newRow("640x480 MJPEG, not shown") << QSize(640, 480) << false << false;
        QTest::newRow("1920x1080 MJPEG, its full frame shown at 1/2")
            << QSize(1920, 1080) << true << true;
    }

    // Whatever the preview decoded, and at whatever scale, the snapshot is the accurate
    // full-size decode of the compressed frame it keeps, not the preview's faster one.
    void snapshotIsTheAccurateDecodeOfItsFrame() {
        QFETCH(QSize, size);
        QFETCH(bool, showing);
        QFETCH(bool, fullFrame);
        Start(DescribedCaptureDriver(Source("image/jpeg", size, "pinwheel")), showing, windowSize,
              fullFrame);
        QVERIFY(FPipeline);
        if (showing)
            QTRY_VERIFY_WITH_TIMEOUT(FShown >= 3, 10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(FPipeline->HasFrame(), 10000);
        const TCapturePipeline::TSnapshot snapshot = FPipeline->Snapshot();
        QVERIFY(snapshot.Kept.Buffer);
        const QImage taken = snapshot.Decode();
        const QImage accurate = DecodedByTurboJpeg(snapshot.Kept.Buffer.get(), false);
        QCOMPARE(taken.size(), FourThirdsPart(size).size());
        QVERIFY(taken == accurate);
        QVERIFY(taken != DecodedByTurboJpeg(snapshot.Kept.Buffer.get(), true));
    }

    void missingElement_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("package");
        QTest::newRow("nothing to end JPEG frames in")
            << Source("image/jpeg", {640, 480}) << "fakesink"
            << "libgstreamer1.0-0";
        QTest::newRow("nothing to cut a wide picture with")
            << Source("video/x-raw", {1280, 720}) << "videocrop"
            << "gstreamer1.0-plugins-good";
        QTest::newRow("no converter") << Source("video/x-raw", {640, 480}) << "videoconvert"
                                      << "gstreamer1.0-plugins-base";
    }

    // The element is taken out of this process's registry, as if its plugin package were
    // not installed.
    void missingElement() {
        QFETCH(QString, source);
        QFETCH(QString, element);
        QFETCH(QString, package);
        GstRegistry* registry = gst_registry_get();
        using TFeature = TGstHandle<GstPluginFeature, GstHandleTraits::Object<GstPluginFeature>>;
        const TFeature feature(gst_registry_lookup_feature(registry, qPrintable(element)),
                               TRefMode::HasRef);
        QVERIFY(feature);
        gst_registry_remove_feature(registry, feature.get());
        const auto restore =
            qScopeGuard([&] { gst_registry_add_feature(registry, feature.get()); });

        Start(DescribedCaptureDriver(source), true);
        QVERIFY(!FPipeline);
        QCOMPARE(FStartFailure, TCapturePipeline::TFailure::MissingElement);
        const QStringList warnings = CameraWarnings();
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(element) && warnings.first().contains(package),
                 qPrintable(warnings.first()));
    }

    void failureIsToldOnce_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("error with the first frame")
            << Source("video/x-raw", {320, 240}) + " ! identity error-after=1";
        QTest::newRow("error after the first frame")
            << Source("video/x-raw", {320, 240}) + " ! identity error-after=2";
        QTest::newRow("one frame, then the end")
            << Source("video/x-raw", {320, 240})
                   .replace("is-live=true", "is-live=true num-buffers=1");
    }

    // A stream that fails as it starts is either not handed over (Start says why) or told
    // of once, whatever came first: the failure or the first frame.
    void failureIsToldOnce() {
        QFETCH(QString, source);
        Start(DescribedCaptureDriver(source), true);
        if (!FPipeline) {
            QCOMPARE(FStartFailure, TCapturePipeline::TFailure::Device);
            QTest::qWait(300);
            QCOMPARE(FStopped, 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(FStopped, 1, 5000);
        QVERIFY(FPipeline->Failed());
        QCOMPARE(FPipeline->Failure(), TCapturePipeline::TFailure::Device);
        QVERIFY(FPipeline->CurrentFrame().isNull());
        QTest::qWait(300);
        QCOMPARE(FStopped, 1);
    }
};

QTEST_MAIN(TestCaptureFrames)
#include "tst_capture_frames.moc"
