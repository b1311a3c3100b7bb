// The face detector on a real portrait: the face is found where it is, turned, darkened,
// smaller and in a larger picture, and nothing is found in a drawn pattern; of several boxes
// the likeliest face comes first, also where a badge on the suit looks like one; the answer
// that comes later arrives on the receiver's thread, or not at all once the receiver is gone.
#include "FaceChoice.h"
#include "FaceDetector.h"
#include "OnDemandModule.h"

#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTransform>
#include <memory>
#include <thread>

namespace {

// Measured by hand on the fixture: the pupils and the lowest point of the chin.
constexpr QPointF leftEye(255, 126);
constexpr QPointF rightEye(307, 128);
constexpr QPointF chin(285, 221);

QImage portrait() {
    QImage picture(QStringLiteral(FACE_FIXTURE));
    Q_ASSERT(picture.size() == QSize(640, 480));
    return picture;
}

// The same astronaut lower down, her face cut by the top edge and the mission patch on her
// suit whole, as large as her face; measured by hand: her mouth and the patch's centre.
QImage patchPicture() {
    QImage picture(QStringLiteral(PATCH_FIXTURE));
    Q_ASSERT(picture.size() == QSize(512, 394));
    return picture;
}
constexpr QPoint patchMouth(222, 55);
constexpr QPoint patchCentre(172, 295);

// The portrait drawn by transform onto a grey canvas of size.
QImage drawn(const QSize& size, const QTransform& transform) {
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(QColor(0xc8, 0xc8, 0xc8));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    painter.drawImage(0, 0, portrait());
    return canvas;
}

QTransform turnedAboutCentre(double degrees) {
    return QTransform().translate(320, 240).rotate(degrees).translate(-320, -240);
}

QImage darkened(QImage picture, double factor) {
    picture = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(int(qRed(line[x]) * factor), int(qGreen(line[x]) * factor),
                           int(qBlue(line[x]) * factor));
    }
    return picture;
}

// Colour bars over a grey ramp, as a camera's test pattern shows.
QImage pattern() {
    QImage picture(640, 480, QImage::Format_RGB32);
    QPainter painter(&picture);
    const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                           Qt::magenta, Qt::red,    Qt::blue, Qt::black};
    for (int i = 0; i < 8; ++i)
        painter.fillRect(QRect(i * 80, 0, 80, 320), bars[i]);
    QLinearGradient ramp(0, 0, 640, 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    painter.fillRect(QRect(0, 320, 640, 160), ramp);
    return picture;
}

QString describe(const std::vector<QRect>& faces) {
    QStringList boxes;
    for (const QRect& face : faces)
        boxes << QStringLiteral("(%1,%2 %3x%4)")
                     .arg(face.x())
                     .arg(face.y())
                     .arg(face.width())
                     .arg(face.height());
    return boxes.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(TScoredFace)

class TestFaceDetector : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(!portrait().isNull());
        QVERIFY(!patchPicture().isNull());
        SetProgramFileFolders({QStringLiteral(MODULE_FOLDER)});
        QElapsedTimer timer;
        timer.start();
        FaceDetector::Prepare();
        QVERIFY2(timer.elapsed() < 200, "Prepare waits for the detector");
    }

    void cleanup() { FaceDetector::SetFaceFinderSeam({}); }

    // The one face, with its box from the brows to the chin: the eyes a third of the way
    // down and inside it, the chin at its bottom, centred between the eyes.
    void findsTheFace_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QTransform>("placed"); // where the fixture's points are in picture

        QTest::newRow("portrait") << portrait() << QTransform();
        for (double degrees : {-12.0, 12.0}) {
            const QTransform turned = turnedAboutCentre(degrees);
            QTest::newRow(qPrintable(QStringLiteral("turned %1°").arg(degrees)))
                << drawn(QSize(640, 480), turned) << turned;
        }
        QTest::newRow("darkened") << darkened(portrait(), 0.3) << QTransform();
        const QTransform shrunk = QTransform().translate(100, 80).scale(0.75, 0.75);
        QTest::newRow("shrunk") << drawn(QSize(640, 480), shrunk) << shrunk;
        const QTransform larger = QTransform().translate(240, 0).scale(2.25, 2.25);
        QTest::newRow("1920 x 1080") << drawn(QSize(1920, 1080), larger) << larger;
    }

    void findsTheFace() {
        QFETCH(QImage, picture);
        QFETCH(QTransform, placed);

        QElapsedTimer timer;
        timer.start();
        const std::vector<QRect> faces = FaceDetector::FindFaces(picture);
        qInfo("%s: %s in %lld ms", QTest::currentDataTag(), qPrintable(describe(faces)),
              timer.elapsed());

        QCOMPARE(faces.size(), size_t(1));
        const QRectF face = faces.front();
        const QPointF left = placed.map(leftEye);
        const QPointF right = placed.map(rightEye);
        const QPointF bottom = placed.map(chin);
        const QPointF eyes = (left + right) / 2;
        QVERIFY2(face.contains(left) && face.contains(right), "the eyes are outside the box");
        QVERIFY2(std::abs(eyes.y() - (face.top() + 0.32 * face.height())) < 0.12 * face.height(),
                 "the eyes are not a third of the way down");
        QVERIFY2(std::abs(bottom.y() - face.bottom()) < 0.15 * face.height(),
                 "the box does not end at the chin");
        QVERIFY2(std::abs(eyes.x() - face.center().x()) < 0.12 * face.width(),
                 "the box is not centred on the face");
        const double eyeDistance = QLineF(left, right).length();
        QVERIFY2(face.width() > 1.5 * eyeDistance && face.width() < 3 * eyeDistance,
                 "the box is not the face's size");
    }

    void findsNoFaceInAPattern() {
        QCOMPARE(FaceDetector::FindFaces(pattern()).size(), size_t(0));
        QCOMPARE(FaceDetector::FindFaces(QImage()).size(), size_t(0));
    }

    // Of several boxes, the one scored highest comes first, not the largest; among boxes scored
    // about as high (within 0.5), the one nearest the upper centre, where a portrait has its
    // face. Scores below 0 count only that close to the best; a test finder's boxes all
    // score 0.
    void choosesTheLikeliestFace_data() {
        QTest::addColumn<QList<TScoredFace>>("boxes");
        QTest::addColumn<std::vector<QRect>>("faces");
        const QRect face(270, 60, 100, 110);
        const QRect patch(240, 300, 130, 130);
        const QRect corner(0, 0, 40, 40);
        QTest::newRow("nothing scores 0")
            << QList<TScoredFace>{{face, -0.1}, {patch, -0.2}} << std::vector<QRect>{};
        QTest::newRow("the highest score, not the largest")
            << QList<TScoredFace>{{patch, 0.5}, {face, 1.2}} << std::vector<QRect>{face, patch};
        QTest::newRow("close scores: nearer the upper centre")
            << QList<TScoredFace>{{patch, 0.13}, {face, -0.12}} << std::vector<QRect>{face, patch};
        QTest::newRow("far below the best and below 0")
            << QList<TScoredFace>{{patch, 1.5}, {face, -0.1}} << std::vector<QRect>{patch};
        QTest::newRow("close ones first, then the others by score")
            << QList<TScoredFace>{{corner, 0.2}, {patch, 1.1}, {face, 1.0}}
            << std::vector<QRect>{face, patch, corner};
        QTest::newRow("equal scores") << QList<TScoredFace>{{corner, 0}, {patch, 0}, {face, 0}}
                                      << std::vector<QRect>{face, patch, corner};
    }

    void choosesTheLikeliestFace() {
        QFETCH(QList<TScoredFace>, boxes);
        QFETCH(std::vector<QRect>, faces);
        QCOMPARE(ChooseFaces(boxes, QSize(640, 480)), faces);
    }

    // The detector's own boxes: two heads, the smaller one left and scored a little higher
    // (1.37 and 1.03), where the larger one nearer the upper centre comes first; the
    // astronaut's face cut by the top edge with the patch on her suit larger and scored far
    // lower (0.79 and 0.03), and cut further so that it scores a little below the patch
    // (-0.12 and 0.13): the face comes first, the patch after it.
    void theFaceBeforeABadge_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QPoint>("inFirst");
        QTest::addColumn<QPoint>("inSecond");

        const QImage head = portrait().copy(QRect(180, 30, 200, 230));
        QImage heads(640, 480, QImage::Format_RGB32);
        heads.fill(QColor(0xc8, 0xc8, 0xc8));
        QPainter painter(&heads);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(20, 100, 160, 184), head);
        painter.drawImage(QRect(300, 60, 300, 345), head);
        painter.end();
        QTest::newRow("two heads") << heads << QPoint(450, 230) << QPoint(100, 190);
        QTest::newRow("face cut at the top, the patch larger")
            << patchPicture().copy(0, 0, 512, 384) << patchMouth << patchCentre;
        QTest::newRow("face cut further, scored below the patch")
            << patchPicture().copy(0, 10, 512, 384) << patchMouth - QPoint(0, 10)
            << patchCentre - QPoint(0, 10);
    }

    void theFaceBeforeABadge() {
        QFETCH(QImage, picture);
        QFETCH(QPoint, inFirst);
        QFETCH(QPoint, inSecond);
        const std::vector<QRect> faces = FaceDetector::FindFaces(picture);
        QCOMPARE(faces.size(), size_t(2));
        QVERIFY2(faces[0].contains(inFirst) && faces[1].contains(inSecond),
                 qPrintable(describe(faces)));
    }

    // Threads that look at the same time each use a detector of their own, and agree.
    void threadsLookAtTheSameTime() {
        const QImage picture = portrait();
        std::vector<QRect> found[3];
        std::vector<std::thread> threads;
        for (auto& faces : found)
            threads.emplace_back([&picture, &faces] { faces = FaceDetector::FindFaces(picture); });
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(found[0].size(), size_t(1));
        QCOMPARE(found[1], found[0]);
        QCOMPARE(found[2], found[0]);
    }

    // The answer arrives on the thread of the receiver, whichever it is, and is the one
    // FindFaces gives.
    void answersOnTheReceiversThread() {
        QThread thread;
        thread.start();
        QObject receiver;
        receiver.moveToThread(&thread);

        std::vector<QRect> answer;
        QThread* answeredOn = nullptr;
        QSemaphore answered;
        FaceDetector::FindFacesLater(portrait(), &receiver, [&](std::vector<QRect> faces) {
            answer = std::move(faces);
            answeredOn = QThread::currentThread();
            answered.release();
        });
        // Minutes, for the sanitizers' unoptimised build on a busy machine.
        QVERIFY(answered.tryAcquire(1, 180000));
        thread.quit();
        thread.wait();

        QCOMPARE(answeredOn, &thread);
        QCOMPARE(answer, FaceDetector::FindFaces(portrait()));
    }

    // A receiver destroyed while the worker looks, or after it answered but before the
    // answer was delivered, is never called.
    void noAnswerOnceTheReceiverIsGone_data() {
        QTest::addColumn<bool>("whileLooking");
        QTest::newRow("while looking") << true;
        QTest::newRow("before delivery") << false;
    }

    void noAnswerOnceTheReceiverIsGone() {
        QFETCH(bool, whileLooking);
        auto release = std::make_shared<QSemaphore>();
        FaceDetector::SetFaceFinderSeam([release, whileLooking](const QImage&) {
            if (whileLooking)
                release->acquire();
            return std::vector<QRect>{QRect(1, 2, 3, 4)};
        });
        auto receiver = std::make_unique<QObject>();
        bool called = false;
        FaceDetector::FindFacesLater(portrait(), receiver.get(),
                                     [&called](std::vector<QRect>) { called = true; });
        if (!whileLooking)
            QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        receiver.reset();
        release->release();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!called);
    }

    // The seam gets the picture as it was given and its answer is delivered as it is.
    void theSeamReplacesTheDetector() {
        const QImage picture = drawn(QSize(1920, 1080), QTransform());
        QSize seen;
        FaceDetector::SetFaceFinderSeam([&seen](const QImage& looked) {
            seen = looked.size();
            return std::vector<QRect>{QRect(5, 6, 7, 8), QRect(1, 2, 3, 4)};
        });
        QObject receiver;
        std::optional<std::vector<QRect>> answer;
        FaceDetector::FindFacesLater(picture, &receiver,
                                     [&answer](std::vector<QRect> faces) { answer = faces; });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 30000);
        QCOMPARE(seen, QSize(1920, 1080));
        QCOMPARE(*answer, (std::vector<QRect>{QRect(5, 6, 7, 8), QRect(1, 2, 3, 4)}));
    }
};

QTEST_GUILESS_MAIN(TestFaceDetector)
#include "tst_face_detector.moc"
