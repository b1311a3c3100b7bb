// The worker behind the live head guide: one look at a time, at most four a second, frames
// offered meanwhile dropped, the picture looked at no larger than 320 x 240.
#include "FaceWatch.h"
#include "OnDemandModule.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

// A finder that answers only when released, and tells what it was asked.
struct HeldFinder {
    QSemaphore release;
    std::atomic<int> calls{0};
    std::atomic<int> atOnce{0};
    std::atomic<int> mostAtOnce{0};
    QSize asked; // written before the answer is released
    std::vector<QRect> faces{QRect(10, 20, 30, 30)};

    TFaceWatch::TFinder finder() {
        return [this](const QImage& picture) {
            ++calls;
            mostAtOnce = std::max(mostAtOnce.load(), ++atOnce);
            asked = picture.size();
            release.acquire();
            --atOnce;
            return faces;
        };
    }
};

struct Answers {
    int count = 0;
    std::vector<QRect> faces;
    QSize looked;
    QRect faceInFrame;
    std::optional<TFaceMeasure> face;

    TFaceWatch::TFound found() {
        return [this](const TFaceWatch::TLook& look) {
            ++count;
            faces = look.Faces;
            looked = look.Looked;
            faceInFrame = look.FaceInFrame;
            face = look.Face;
        };
    }
};

// The warnings that no faces are looked for, from whichever thread.
std::atomic<int> noFacesTold{0};
QtMessageHandler previousHandler = nullptr;

void CountNoFaces(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && qstrcmp(context.category, "lanye.face") == 0 &&
        text.startsWith(QLatin1String("no faces are looked for:")))
        ++noFacesTold;
    previousHandler(type, context, text);
}

QImage frameOf(QSize size) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    return frame;
}

} // namespace

class TestFaceWatch : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(QThreadPool::globalInstance()->waitForDone(30000)); }

    void oneLookAtATimeAndNothingQueued() {
        HeldFinder held;
        Answers answers;
        TFaceWatch watch(answers.found(), held.finder());
        for (int i = 0; i < 20; ++i) {
            watch.Offer(frameOf(QSize(640, 480)));
            QTest::qWait(20);
        }
        QVERIFY(watch.Looking());
        QCOMPARE(watch.Looks(), 1);
        QTRY_COMPARE(held.calls.load(), 1);
        held.release.release();
        QTRY_COMPARE(answers.count, 1);
        QVERIFY(!watch.Looking());
        QCOMPARE(answers.faces, std::vector<QRect>{QRect(10, 20, 30, 30)});
        // The frames offered while it looked are gone: no look follows without a new one.
        QTest::qWait(600);
        QCOMPARE(held.calls.load(), 1);
        QCOMPARE(watch.Looks(), 1);
        QCOMPARE(held.mostAtOnce.load(), 1);
    }

    void atMostFourLooksASecond() {
        HeldFinder held;
        held.release.release(1000);
        Answers answers;
        TFaceWatch watch(answers.found(), held.finder());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1500) {
            watch.Offer(frameOf(QSize(320, 240)));
            QTest::qWait(10);
        }
        const qint64 elapsed = clock.elapsed();
        QVERIFY(watch.Looks() >= 2);
        // Each look begins at least a quarter of a second after the one before it.
        QVERIFY2(watch.Looks() <= elapsed / 250 + 1, qPrintable(QString::number(watch.Looks())));
        QCOMPARE(held.mostAtOnce.load(), 1);
    }

    void lookedAtNoLargerThan320x240_data() {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("looked");
        QTest::newRow("640 x 480") << QSize(640, 480) << QSize(320, 240);
        QTest::newRow("1440 x 1080") << QSize(1440, 1080) << QSize(320, 240);
        QTest::newRow("446 x 334") << QSize(446, 334) << QSize(320, 240);
        QTest::newRow("wide 960 x 540") << QSize(960, 540) << QSize(320, 180);
        QTest::newRow("small 200 x 150, as it is") << QSize(200, 150) << QSize(200, 150);
    }

    void lookedAtNoLargerThan320x240() {
        QFETCH(QSize, frame);
        QFETCH(QSize, looked);
        HeldFinder held;
        held.release.release();
        Answers answers;
        TFaceWatch watch(answers.found(), held.finder());
        watch.Offer(frameOf(frame));
        QTRY_COMPARE(answers.count, 1);
        QCOMPARE(held.asked, looked);
        QCOMPARE(answers.looked, looked);
    }

    // A watch destroyed while it looks waits for nothing, and its answer goes nowhere.
    void destroyedWhileLooking() {
        HeldFinder held;
        Answers answers;
        auto watch = std::make_unique<TFaceWatch>(answers.found(), held.finder());
        watch->Offer(frameOf(QSize(640, 480)));
        QTRY_COMPARE(held.calls.load(), 1);
        watch.reset();
        held.release.release();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(answers.count, 0);
    }

    // The first face is measured in the frame itself, at its own resolution: the boxes found
    // in the picture looked at are mapped to the frame's pixels. Without a face, nothing is
    // measured.
    void measuredInTheFrame() {
        HeldFinder held;
        held.release.release(2);
        held.faces = {QRect(100, 60, 40, 40), QRect(10, 10, 20, 20)};
        QSize measuredIn;
        std::vector<QRect> measuredFaces;
        int measures = 0;
        Answers answers;
        TFaceWatch watch(answers.found(), held.finder(),
                         [&](const QImage& frame, const std::vector<QRect>& faces) {
                             ++measures;
                             measuredIn = frame.size();
                             measuredFaces = faces;
                             TFaceMeasure measure;
                             measure.EyesOpen = 0.5;
                             return std::optional<TFaceMeasure>(measure);
                         });
        watch.Offer(frameOf(QSize(1280, 960)));
        QTRY_COMPARE(answers.count, 1);
        QCOMPARE(held.asked, QSize(320, 240));
        QCOMPARE(measuredIn, QSize(1280, 960));
        QCOMPARE(measuredFaces,
                 (std::vector<QRect>{QRect(400, 240, 160, 160), QRect(40, 40, 80, 80)}));
        QCOMPARE(answers.faceInFrame, QRect(400, 240, 160, 160));
        QVERIFY(answers.face && answers.face->EyesOpen == 0.5);

        held.faces.clear();
        QTest::qWait(300);
        watch.Offer(frameOf(QSize(1280, 960)));
        QTRY_COMPARE(answers.count, 2);
        QCOMPARE(measures, 1);
        QVERIFY(!answers.face);
    }

    // A look that fails finds no face, and the next one may begin.
    void failedLookFindsNoFace() {
        Answers answers;
        TFaceWatch watch(answers.found(), [](const QImage&) -> std::vector<QRect> {
            throw std::runtime_error("out of memory");
        });
        QTest::ignoreMessage(QtWarningMsg,
                             "looking for the face in the live picture failed: out of memory");
        watch.Offer(frameOf(QSize(320, 240)));
        QTRY_COMPARE(answers.count, 1);
        QVERIFY(answers.faces.empty());
        QVERIFY(!watch.Looking());
    }

    // Without the face module the guide's looks find nothing, and the log says why once,
    // not at every look.
    void missingModuleIsToldOnce() {
        QTemporaryDir empty;
        SetProgramFileFolders({empty.path()});
        noFacesTold = 0;
        previousHandler = qInstallMessageHandler(CountNoFaces);
        Answers answers;
        {
            TFaceWatch watch(answers.found());
            for (int look = 1; look <= 4; ++look) {
                QTRY_VERIFY(!watch.Looking());
                // A quarter of a second after the last look began, the next frame is taken.
                QTRY_VERIFY((watch.Offer(frameOf(QSize(320, 240))), watch.Looks() == look));
            }
            QTRY_COMPARE(answers.count, 4);
        }
        qInstallMessageHandler(previousHandler);
        SetProgramFileFolders({});
        QVERIFY(answers.faces.empty());
        QCOMPARE(noFacesTold.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFaceWatch)
#include "tst_face_watch.moc"
