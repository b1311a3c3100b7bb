// Closed-form matting in a trimap's band of doubt: synthetic pictures whose alpha is known,
// a soft-edged disc and fine strands like hair, over backgrounds with colour of their own.
#include "ClosedFormMatting.h"
#include "Trimap.h"

#include <QtTest>
#include <cmath>
#include <functional>

namespace {

using TAlpha = std::function<double(int x, int y)>;
using TColourAt = std::function<QColor(int x, int y)>;

// The picture a camera sees of foreground over background by alpha, and alpha itself.
struct TScene {
    QImage Picture;
    QImage Alpha;
};

TScene compose(QSize size, const TAlpha& alpha, const TColourAt& front, const TColourAt& back) {
    TScene scene{QImage(size, QImage::Format_RGB32), QImage(size, QImage::Format_Grayscale8)};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const double a = alpha(x, y);
            const QColor f = front(x, y), b = back(x, y);
            scene.Picture.setPixelColor(x, y,
                                        QColor(qRound(a * f.red() + (1 - a) * b.red()),
                                               qRound(a * f.green() + (1 - a) * b.green()),
                                               qRound(a * f.blue() + (1 - a) * b.blue())));
            scene.Alpha.scanLine(y)[x] = uchar(qRound(a * 255));
        }
    return scene;
}

// A grey picture blurred by a box of radius each way, twice: the soft, shifted edge a
// segmentation network at a fraction of the resolution draws.
QImage blurred(const QImage& grey, int radius) {
    QImage out = grey;
    for (int pass = 0; pass < 4; ++pass) {
        const QImage in = out;
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < in.width(); ++x) {
                int sum = 0, count = 0;
                for (int d = -radius; d <= radius; ++d) {
                    const int px = pass % 2 == 0 ? x + d : x, py = pass % 2 == 1 ? y + d : y;
                    if (px < 0 || py < 0 || px >= in.width() || py >= in.height())
                        continue;
                    sum += in.constScanLine(py)[px];
                    ++count;
                }
                out.scanLine(y)[x] = uchar(sum / count);
            }
    }
    return out;
}

// A background with colour and texture of its own: waves of each channel across it.
QColor textured(int x, int y) {
    return QColor(int(150 + 60 * std::sin(x / 17.0)), int(170 + 50 * std::cos(y / 23.0)),
                  int(120 + 70 * std::sin((x + y) / 29.0)));
}

} // namespace

class TestMatting : public QObject {
    Q_OBJECT

private slots:
    void knownAlpha_data();
    void knownAlpha();
    void trimap();
};

void TestMatting::knownAlpha_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<TAlpha>("alpha");
    QTest::addColumn<TColourAt>("front");
    QTest::addColumn<TAlpha>("drawn");
    QTest::addColumn<int>("blur");

    // A disc whose edge fades over six pixels, its colour running across it.
    QTest::newRow("soft disc") << QSize(120, 110) << TAlpha([](int x, int y) {
        return std::clamp((36.0 - std::hypot(x - 60.0, y - 55.0)) / 6.0 + 0.5, 0.0, 1.0);
    }) << TColourAt([](int x, int y) { return QColor(230 - x, 60 + y / 2, 70); })
                               << TAlpha() << 3;
    // Dark strands a pixel or two wide, waving up from a head below; the network sees the
    // whole tuft as a blur.
    QTest::newRow("strands of hair") << QSize(160, 120) << TAlpha([](int x, int y) {
        if (y >= 95)
            return 1.0;
        double a = 0;
        for (int k = 0; k < 9; ++k) {
            const double centre = 15 + 16 * k + 6 * std::sin(y / 13.0 + k);
            const double top = 60 + 6 * (k % 3);
            if (y >= top)
                a = std::max(a, std::clamp(1.2 - std::abs(x - centre) / 1.1, 0.0, 1.0));
        }
        return a;
    }) << TColourAt([](int x, int y) {
        return QColor(70 + x / 16, 45, 30 + y / 12);
    }) << TAlpha([](int x, int y) {
        return y >= 95 ? 1.0 : y >= 62 && x >= 8 && x < 152 ? 0.5 : 0.0;
    }) << 5;
}

// The solved alpha within the band of doubt of a mask blurred as a network draws it (the
// disc as it is, the strands as one tuft of half person) is within a twentieth of the truth
// on average; the sure pixels stay as the trimap says.
void TestMatting::knownAlpha() {
    QFETCH(QSize, size);
    QFETCH(TAlpha, alpha);
    QFETCH(TColourAt, front);
    QFETCH(TAlpha, drawn);
    QFETCH(int, blur);
    const TScene scene = compose(size, alpha, front, textured);
    const TTrimap trimap = TrimapOf(
        blurred(drawn ? compose(size, drawn, front, textured).Alpha : scene.Alpha, blur), 2);
    const QImage solved = ClosedFormAlpha(scene.Picture, trimap);
    QCOMPARE(solved.size(), size);
    QCOMPARE(solved.format(), QImage::Format_Grayscale8);

    double error = 0, guessError = 0;
    int band = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int truth = scene.Alpha.constScanLine(y)[x];
            if (!trimap.Unknown.constScanLine(y)[x]) {
                QCOMPARE(solved.constScanLine(y)[x], trimap.Alpha.constScanLine(y)[x]);
                // The trimap's sure pixels are right, or the test would not be fair.
                QVERIFY2(std::abs(truth - trimap.Alpha.constScanLine(y)[x]) < 26,
                         qPrintable(QStringLiteral("%1, %2: %3 for %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(trimap.Alpha.constScanLine(y)[x])
                                        .arg(truth)));
                continue;
            }
            ++band;
            error += std::abs(solved.constScanLine(y)[x] - truth) / 255.0;
            guessError += std::abs(trimap.Alpha.constScanLine(y)[x] - truth) / 255.0;
        }
    qInfo() << "band" << band << "mean error" << error / band << "the guess's" << guessError / band;
    QVERIFY(band > 300);
    QVERIFY(error / band < 0.05);

    QVERIFY(ClosedFormAlpha(scene.Picture.copy(0, 0, 10, 10), trimap).isNull());
}

// A hard step in the mask and a soft ramp: in doubt around both, as wide as asked; sure and
// rounded elsewhere.
void TestMatting::trimap() {
    QImage mask(60, 5, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.scanLine(y)[x] = uchar(x < 15 ? 0 : x < 30 ? 250 : x < 40 ? (x - 30) * 25 : 20);
    const TTrimap trimap = TrimapOf(mask, 2);
    QString seen;
    for (int x = 0; x < mask.width(); ++x)
        seen += trimap.Unknown.constScanLine(2)[x]        ? QLatin1Char('?')
                : trimap.Alpha.constScanLine(2)[x] == 255 ? QLatin1Char('1')
                : trimap.Alpha.constScanLine(2)[x] == 0   ? QLatin1Char('0')
                                                          : QLatin1Char('x');
    // The step between 14 and 15 and the fall between 29 and 30, two pixels each way; the
    // ramp is soft from 32 (50) to 39 (225), and falls to 20 at 40.
    QCOMPARE(seen, QStringLiteral("000000000000?????1111111111???????????????000000000000000000"));
    QCOMPARE(trimap.Alpha.constScanLine(2)[33], uchar(75));
}

QTEST_MAIN(TestMatting)
#include "tst_matting.moc"
