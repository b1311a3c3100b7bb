// JPEG frames as cameras send them, hostile ones among them, through the decode that the
// preview and the snapshot use: bytes after a frame's end, headers that declare another
// size or an absurd one, and the odd encodings (progressive, arithmetic-coded, grey, CMYK).
#include <gst/gst.h>

#include "BitmapFile.h"
#include "CaptureFormat.h"
#include "CapturePipeline.h"
#include "GStreamer.h"
#include "GstHandles.h"
#include "JpegFrame.h"
#include "support/JpegEncodings.h"

#include <QPainter>
#include <QtTest>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The address space is the sanitizer's own; it refuses any one allocation this large.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=200";
}
#endif

namespace {

const QSize format(640, 480);
const QSize preview(446, 334);

// While it lives, the process can take no more than about 200 MB of address space more
// than it holds, so that a decode that set aside memory for the pixels a hostile header
// declares fails the test (under the address sanitizer its own limit does the same).
class TAllocationCeiling {
public:
    TAllocationCeiling() {
#if !defined(__SANITIZE_ADDRESS__)
        getrlimit(RLIMIT_AS, &FPrevious);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return;
        const rlim_t held =
            statm.readAll().split(' ').value(0).toULongLong() * rlim_t(sysconf(_SC_PAGESIZE));
        rlimit ceiling = FPrevious;
        ceiling.rlim_cur = held + (rlim_t(200) << 20);
        FSet = held > 0 && setrlimit(RLIMIT_AS, &ceiling) == 0;
#endif
    }
    ~TAllocationCeiling() {
        if (FSet)
            setrlimit(RLIMIT_AS, &FPrevious);
    }
    TAllocationCeiling(const TAllocationCeiling&) = delete;
    TAllocationCeiling& operator=(const TAllocationCeiling&) = delete;

    bool Set() const {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return FSet;
#endif
    }

private:
    rlimit FPrevious{};
    bool FSet = false;
};

// Colour bars with a grey ramp below them: edges, colours and a gradient.
QImage TestPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    static const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                                  Qt::magenta, Qt::red,    Qt::blue, Qt::black};
    const int barWidth = size.width() / 8;
    for (int bar = 0; bar < 8; ++bar)
        painter.fillRect(bar * barWidth, 0, barWidth, size.height() * 2 / 3, bars[bar]);
    QLinearGradient ramp(0, 0, size.width(), 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    painter.fillRect(0, size.height() * 2 / 3, size.width(), size.height() / 3, ramp);
    return picture;
}

// The frame with its start-of-frame header declaring another size.
QByteArray Declaring(QByteArray frame, QSize size) {
    for (qsizetype at = 2; at + 9 < frame.size();) {
        const auto marker = uchar(frame[at + 1]);
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
            marker != 0xcc) {
            frame[at + 5] = char(size.height() >> 8);
            frame[at + 6] = char(size.height());
            frame[at + 7] = char(size.width() >> 8);
            frame[at + 8] = char(size.width());
            break;
        }
        at += 2 + (qsizetype(uchar(frame[at + 2])) << 8 | uchar(frame[at + 3]));
    }
    return frame;
}

TGstBuffer Buffer(const QByteArray& bytes) {
    return TGstBuffer(gst_buffer_new_memdup(bytes.constData(), gsize(bytes.size())),
                      TRefMode::HasRef);
}

TGstCaps JpegCaps(QSize size) {
    return TGstCaps(size.isEmpty()
                        ? gst_caps_new_empty_simple("image/jpeg")
                        : gst_caps_new_simple("image/jpeg", "width", G_TYPE_INT, size.width(),
                                              "height", G_TYPE_INT, size.height(), nullptr),
                    TRefMode::HasRef);
}

// The snapshot a pipeline takes of the frame, kept compressed under the format's caps.
QImage Snapshot(const QByteArray& frame, QSize capsSize) {
    TCapturePipeline::TSnapshot snapshot;
    snapshot.Kept = {Buffer(frame), JpegCaps(capsSize)};
    return snapshot.Decode();
}

TJpegFrame Preview(const QByteArray& frame, QSize capsSize) {
    return DecodeJpegFrame(reinterpret_cast<const uchar*>(frame.constData()), size_t(frame.size()),
                           preview, FourThirdsPart, capsSize);
}

// The picture as the grey encoder takes it in.
QImage Grey(const QImage& picture) {
    QImage grey = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x)
            row[x] = qRgb(qGray(row[x]), qGray(row[x]), qGray(row[x]));
    }
    return grey;
}

// Whether the picture shows the expected one, within what JPEG's loss changes, away from
// the edges between bars.
bool Shows(const QImage& picture, const QImage& expected) {
    if (picture.size() != expected.size())
        return false;
    for (int bar = 0; bar < 8; ++bar) {
        for (int y : {expected.height() / 3, expected.height() * 5 / 6}) {
            const QPoint at(expected.width() * (2 * bar + 1) / 16, y);
            const QColor shown = picture.pixelColor(at);
            const QColor wanted = expected.pixelColor(at);
            if (std::abs(shown.red() - wanted.red()) > 12 ||
                std::abs(shown.green() - wanted.green()) > 12 ||
                std::abs(shown.blue() - wanted.blue()) > 12)
                return false;
        }
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(TJpegKind)

class TestCaptureJpegFrames : public QObject {
    Q_OBJECT
    const QImage FPicture = TestPicture(format);
    const QByteArray FFrame = EncodeJpeg(FPicture, TJpegKind::Baseline);

private slots:
    void initTestCase() {
        InitGStreamer();
        QVERIFY(!FFrame.isEmpty());
    }

    void bytesAfterTheEnd_data() {
        QTest::addColumn<int>("cutTo"); // bytes of the frame kept; 0: all
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("shown");
        QTest::newRow("64 bytes of 0xFF") << 0 << QByteArray(64, char(0xff)) << true;
        QTest::newRow("a few bytes of text") << 0 << QByteArray("\r\nUVC frame end\r\n") << true;
        QTest::newRow("zero padding") << 0 << QByteArray(3000, '\0') << true;
        QTest::newRow("0xFF bytes, then zero padding")
            << 0 << QByteArray(64, char(0xff)) + QByteArray(100000, '\0') << true;
        QTest::newRow("a kilobyte of 0xFF and text")
            << 0 << QByteArray(1000, char(0xff)) + QByteArray(24, 'x') << true;
        const int half = int(FFrame.size() / 2);
        QTest::newRow("cut short") << half << QByteArray() << false;
        QTest::newRow("cut short, then 0xFF bytes") << half << QByteArray(64, char(0xff)) << false;
        QTest::newRow("cut short, then text") << half << QByteArray("UVC frame end") << false;
        QTest::newRow("cut in the header") << 300 << QByteArray(64, char(0xff)) << false;
    }

    // Bytes after the end-of-image marker leave the picture as it was; a frame cut short
    // stays refused, whatever follows it.
    void bytesAfterTheEnd() {
        QFETCH(int, cutTo);
        QFETCH(QByteArray, after);
        QFETCH(bool, shown);
        QVERIFY(cutTo < FFrame.size());
        const QByteArray frame = (cutTo ? FFrame.left(cutTo) : FFrame) + after;
        const TJpegFrame previewed = Preview(frame, format);
        const QImage snapshot = Snapshot(frame, format);
        if (!shown) {
            QVERIFY(previewed.Image.isNull());
            QVERIFY(snapshot.isNull());
            return;
        }
        QVERIFY(previewed.Image == Preview(FFrame, format).Image);
        QVERIFY(!previewed.Image.isNull());
        QVERIFY(snapshot == Snapshot(FFrame, format));
        QVERIFY(Shows(snapshot, FPicture));
    }

    void hostileHeadersAreRefusedBeforeTheirPixels_data() {
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<QSize>("capsSize"); // empty: the caps tell no size
        QTest::newRow("65000 x 65000 in a 640 x 480 format") << QSize(65000, 65000) << format;
        QTest::newRow("16000 x 12000 in a 640 x 480 format") << QSize(16000, 12000) << format;
        QTest::newRow("320 x 240 in a 640 x 480 format") << QSize(320, 240) << format;
        QTest::newRow("640 x 480 in a 1280 x 960 format") << format << QSize(1280, 960);
        QTest::newRow("65000 x 65000, the caps telling no size") << QSize(65000, 65000) << QSize();
        QTest::newRow("16000 x 12000 in a 16000 x 12000 format")
            << QSize(16000, 12000) << QSize(16000, 12000);
        QTest::newRow("past the bitmap bound by one row") << QSize(8192, 8193) << QSize(8192, 8193);
    }

    // A header that declares a size other than the format's, or one that no snapshot may
    // hold, is refused before memory is set aside for the pixels it declares, by the
    // preview's decode and by the snapshot's.
    void hostileHeadersAreRefusedBeforeTheirPixels() {
        QFETCH(QSize, declared);
        QFETCH(QSize, capsSize);
        const QByteArray frame = Declaring(FFrame, declared);
        const TAllocationCeiling ceiling;
        QVERIFY(ceiling.Set());
        const TJpegFrame previewed = Preview(frame, capsSize);
        QVERIFY(previewed.Image.isNull());
        QVERIFY2(
            previewed.Refusal.contains(
                QStringLiteral("declares %1 x %2").arg(declared.width()).arg(declared.height())),
            qPrintable(previewed.Refusal));
        QVERIFY(Snapshot(frame, capsSize).isNull());
    }

    // What the refusals above are measured against: the ceiling stops an allocation of
    // the size a snapshot past the bitmap bound would need.
    void ceilingStopsALargeAllocation() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("The sanitizer ends the process on such an allocation instead");
#endif
        const TAllocationCeiling ceiling;
        QVERIFY(ceiling.Set());
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, std::make_unique<char[]>(size_t(300) << 20));
    }

    void oddEncodings_data() {
        QTest::addColumn<TJpegKind>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("baseline") << TJpegKind::Baseline << true;
        QTest::newRow("progressive") << TJpegKind::Progressive << true;
        QTest::newRow("arithmetic-coded") << TJpegKind::Arithmetic << true;
        QTest::newRow("greyscale") << TJpegKind::Grey << true;
        QTest::newRow("CMYK") << TJpegKind::Cmyk << false;
        QTest::newRow("YCCK") << TJpegKind::Ycck << false;
    }

    // Each encoding is shown in its true colours (grey in grey), at the preview's scale and
    // in full, or refused as spoilt; never in wrong colours.
    void oddEncodings() {
        QFETCH(TJpegKind, kind);
        QFETCH(bool, shown);
        const QByteArray frame = EncodeJpeg(FPicture, kind);
        QVERIFY(!frame.isEmpty());
        const TJpegFrame previewed = Preview(frame, format);
        const QImage snapshot = Snapshot(frame, format);
        if (!shown) {
            QVERIFY(previewed.Image.isNull());
            QVERIFY(!previewed.Refusal.isEmpty());
            QVERIFY(snapshot.isNull());
            return;
        }
        const QImage expected = kind == TJpegKind::Grey ? Grey(FPicture) : FPicture;
        QVERIFY(Shows(snapshot, expected));
        QCOMPARE(previewed.Denominator, 1); // only the full size covers the preview
        QVERIFY(Shows(previewed.Image, expected));
        const TJpegFrame half =
            DecodeJpegFrame(reinterpret_cast<const uchar*>(frame.constData()), size_t(frame.size()),
                            format / 2, FourThirdsPart, format);
        QCOMPARE(half.Denominator, 2);
        QVERIFY(Shows(half.Image, expected.scaled(format / 2)));
    }
};

QTEST_MAIN(TestCaptureJpegFrames)
#include "tst_capture_jpeg_frames.moc"
