// 自动拍摄's rule: a second of every check holding, then 3, 2, 1, then the snapshot of the
// sharpest frame of the last half second; a failing check stops the countdown; nothing fires
// again until it is rearmed.
#include "AutoShutter.h"

#include <QPainter>
#include <QtTest>
#include <memory>

namespace {

const QRect face(20, 20, 60, 60);

// Stripes: the narrower, the sharper.
QImage Frame(int stripe) {
    QImage frame(100, 100, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    for (int x = 0; x < 100; x += 2 * stripe)
        painter.fillRect(x, 0, stripe, 100, Qt::black);
    return frame;
}

// A camera whose frames and looks come every 50 ms, each frame held as its stripe's width.
struct Scene {
    int stripe = 8;
    bool allHold = true;
    std::vector<int> counted;
    std::vector<int> taken;
    int held = 0;
    TAutoShutter shutter{{[this] {
                              ++held;
                              return std::static_pointer_cast<const void>(
                                  std::make_shared<const int>(stripe));
                          },
                          [this](TAutoShutter::THeld frame) {
                              taken.push_back(*std::static_pointer_cast<const int>(frame));
                          },
                          [this](int count) { counted.push_back(count); }}};
    QTimer clock;

    Scene() {
        QObject::connect(&clock, &QTimer::timeout, [this] {
            shutter.FrameShown(Frame(stripe));
            shutter.Looked(allHold, face);
        });
        clock.start(50);
    }
};

} // namespace

class TestAutoShutter : public QObject {
    Q_OBJECT
private slots:
    // Frames are held only in the countdown's last second; of those of its last half second
    // the sharpest is taken, not a sharper one shown before.
    void firesWithTheSharpestRecentFrame() {
        Scene scene;
        QTRY_COMPARE_WITH_TIMEOUT(scene.shutter.Count(), 2, 10000);
        QCOMPARE(scene.held, 0);
        QTRY_COMPARE_WITH_TIMEOUT(scene.shutter.Count(), 1, 5000);
        scene.stripe = 1; // the sharpest, but held too early
        QTest::qWait(200);
        QVERIFY(scene.held > 0);
        scene.stripe = 3;
        QTest::qWait(450);
        scene.stripe = 6;
        QTRY_VERIFY_WITH_TIMEOUT(scene.shutter.Fired(), 5000);
        QCOMPARE(scene.counted, (std::vector<int>{3, 2, 1, 0}));
        QCOMPARE(scene.taken, std::vector<int>{3});
    }

    // A check that fails stops the countdown; the checks must then hold a second again.
    void failingCheckStopsTheCountdown() {
        Scene scene;
        QTRY_COMPARE_WITH_TIMEOUT(scene.shutter.Count(), 2, 10000);
        scene.allHold = false;
        QTRY_COMPARE(scene.shutter.Count(), 0);
        QTest::qWait(1500);
        QVERIFY(scene.taken.empty());
        QCOMPARE(scene.counted, (std::vector<int>{3, 2, 0}));
        scene.allHold = true;
        QTRY_VERIFY_WITH_TIMEOUT(scene.shutter.Fired(), 10000);
        QCOMPARE(scene.counted, (std::vector<int>{3, 2, 0, 3, 2, 1, 0}));
        QCOMPARE(scene.taken.size(), size_t(1));
    }

    // Looks that stop coming (the picture stopped) stop the countdown.
    void stopsWithoutLooks() {
        Scene scene;
        QTRY_COMPARE_WITH_TIMEOUT(scene.shutter.Count(), 3, 10000);
        scene.clock.stop();
        QTRY_COMPARE_WITH_TIMEOUT(scene.shutter.Count(), 0, 5000);
        QTest::qWait(3000);
        QVERIFY(scene.taken.empty());
    }

    // After a snapshot, and while one is taken otherwise, nothing fires until rearmed.
    void quietUntilRearmed() {
        Scene scene;
        QTRY_VERIFY_WITH_TIMEOUT(scene.shutter.Fired(), 10000);
        QTest::qWait(1500);
        QCOMPARE(scene.shutter.Count(), 0);
        QCOMPARE(scene.taken.size(), size_t(1));
        scene.shutter.Rearm();
        QTRY_COMPARE_WITH_TIMEOUT(scene.shutter.Count(), 3, 5000);
        scene.shutter.Suspend();
        QCOMPARE(scene.shutter.Count(), 0);
        QTest::qWait(1500);
        QCOMPARE(scene.shutter.Count(), 0);
        QCOMPARE(scene.taken.size(), size_t(1));
    }
};

QTEST_MAIN(TestAutoShutter)
#include "tst_auto_shutter.moc"
