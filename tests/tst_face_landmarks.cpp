// The face mesh in the on-demand segmentation module: OpenCV runs the converted network as the
// TFLite graph computed it when it was converted; on a real portrait the points fall where the
// face is, and a turned portrait reads as turned; the head's pose of the canonical face
// projected at known angles, also off the picture's centre, is recovered; a missing or wrong
// model is told; OpenCV is loaded only by the first use.
#include "CanonicalFace.h"
#include "FaceDetector.h"
#include "FaceLandmarks.h"
#include "OnDemandModule.h"
#include "SegmentModule.h"

#include <QDir>
#include <QFile>
#include <QGenericMatrix>
#include <QPainter>
#include <QQuaternion>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <QVector3D>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using FaceLandmarks::PointCount;
using TPoints = std::array<QPointF, PointCount>;

const QString BuildFolder = QStringLiteral(SEGMENT_BUILD_DIR);
const QString ModuleFile = QStringLiteral("liblanye-segment.so");

// MediaPipe's numbering.
constexpr int NoseTip = 1;
constexpr int UpperLip = 13;
constexpr int LowerLip = 14;
constexpr int Chin = 152;
constexpr int LeftCheek = 234;
constexpr int RightCheek = 454;
constexpr int LeftEyeOuter = 33;
constexpr int LeftEyeInner = 133;
constexpr int RightEyeOuter = 263;
constexpr int RightEyeInner = 362;

bool OpenCvLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains("libopencv_");
}

QImage Portrait() {
    return QImage(QStringLiteral(PORTRAIT_FIXTURE));
}

// The portrait turned by degrees (clockwise on screen) about centre, on grey.
QImage Turned(const QImage& picture, double degrees, const QPointF& centre) {
    QImage canvas(picture.size(), QImage::Format_RGB32);
    canvas.fill(QColor(0xc8, 0xc8, 0xc8));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(QTransform()
                             .translate(centre.x(), centre.y())
                             .rotate(degrees)
                             .translate(-centre.x(), -centre.y()));
    painter.drawImage(0, 0, picture);
    return canvas;
}

QPointF Mid(const QPointF& a, const QPointF& b) {
    return (a + b) / 2;
}

double Radians(double degrees) {
    return degrees * M_PI / 180;
}

// Rotations in the camera's axes: x right, y down, z away from the camera.
QMatrix3x3 RotationX(double degrees) {
    const float c = float(std::cos(Radians(degrees))), s = float(std::sin(Radians(degrees)));
    const float m[] = {1, 0, 0, 0, c, -s, 0, s, c};
    return QMatrix3x3(m);
}
QMatrix3x3 RotationY(double degrees) {
    const float c = float(std::cos(Radians(degrees))), s = float(std::sin(Radians(degrees)));
    const float m[] = {c, 0, s, 0, 1, 0, -s, 0, c};
    return QMatrix3x3(m);
}
QMatrix3x3 RotationZ(double degrees) {
    const float c = float(std::cos(Radians(degrees))), s = float(std::sin(Radians(degrees)));
    const float m[] = {c, -s, 0, s, c, 0, 0, 0, 1};
    return QMatrix3x3(m);
}

QVector3D Times(const QMatrix3x3& m, const QVector3D& v) {
    return {m(0, 0) * v.x() + m(0, 1) * v.y() + m(0, 2) * v.z(),
            m(1, 0) * v.x() + m(1, 1) * v.y() + m(1, 2) * v.z(),
            m(2, 0) * v.x() + m(2, 1) * v.y() + m(2, 2) * v.z()};
}

// The canonical face 60 cm from a pinhole camera whose focal length is the picture's larger
// side, its centre seen at where, turned by pose relative to the line of sight: chin raised by
// pitch, then turned to the picture's right by yaw, then the eye line falling to the right by
// roll about the line of sight.
TPoints Projected(const FaceLandmarks::THeadPose& pose, const QSize& size, const QPointF& where) {
    const double focal = std::max(size.width(), size.height());
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const QVector3D sight = QVector3D(float((where.x() - centre.x()) / focal),
                                      float((where.y() - centre.y()) / focal), 1)
                                .normalized();
    // The camera's axis turned onto the line of sight the shortest way.
    const QMatrix3x3 towardsSight =
        QQuaternion::rotationTo(QVector3D(0, 0, 1), sight).toRotationMatrix();
    const QMatrix3x3 rotation =
        towardsSight * RotationZ(pose.Roll) * RotationY(-pose.Yaw) * RotationX(-pose.Pitch);
    const QVector3D position = sight * 60.0f;
    TPoints points;
    for (int i = 0; i < PointCount; ++i) {
        const auto& v = CanonicalFace[i];
        const QVector3D p = Times(rotation, QVector3D(v[0], -v[1], -v[2])) + position;
        points[i] = centre + QPointF(focal * p.x() / p.z(), focal * p.y() / p.z());
    }
    return points;
}

} // namespace

class TestFaceLandmarks : public QObject {
    Q_OBJECT

private slots:
    void init() { SetProgramFileFolders({BuildFolder}); }
    void cleanupTestCase() { SetProgramFileFolders({}); }

    // First: once the module has run, OpenCV stays loaded.
    void nothingOfOpenCvBeforeLandmarks() {
        QVERIFY(!OpenCvLoaded());
        QString why;
        QVERIFY2(FaceLandmarks::Available(&why), qPrintable(why));
        QVERIFY(!OpenCvLoaded());
    }

    void missingFileIsTold_data() {
        QTest::addColumn<bool>("withModule");
        QTest::addColumn<QString>("missing");
        QTest::newRow("no module") << false << ModuleFile;
        QTest::newRow("no model") << true << QString::fromLatin1(FaceModelFile);
    }

    void missingFileIsTold() {
        QFETCH(bool, withModule);
        QFETCH(QString, missing);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("models")));
        if (withModule)
            QVERIFY(QFile::copy(BuildFolder + u'/' + ModuleFile, folder.filePath(ModuleFile)));
        else
            QVERIFY(
                QFile::copy(BuildFolder + u'/' + FaceModelFile, folder.filePath(FaceModelFile)));
        SetProgramFileFolders({folder.path()});
        const QString lookedAt = folder.filePath(missing);

        QString why;
        QVERIFY(!FaceLandmarks::Available(&why));
        QVERIFY2(why.contains(lookedAt), qPrintable(why));

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QRegularExpression::escape(lookedAt)));
        const FaceLandmarks::TLandmarks landmarks =
            FaceLandmarks::Find(Portrait(), QRect(230, 90, 110, 110));
        QVERIFY(!landmarks.Valid());
        QVERIFY2(landmarks.Error.contains(lookedAt), qPrintable(landmarks.Error));
        QVERIFY(!OpenCvLoaded());
    }

    // Another network in the face mesh's place is refused when read, saying so.
    void anotherNetworkIsRefused() {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("models")));
        QVERIFY(QFile::copy(BuildFolder + u'/' + ModuleFile, folder.filePath(ModuleFile)));
        QVERIFY(QFile::copy(BuildFolder + u'/' + SegmentModelFile, folder.filePath(FaceModelFile)));
        SetProgramFileFolders({folder.path()});

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not the face mesh")));
        const FaceLandmarks::TLandmarks landmarks =
            FaceLandmarks::Find(Portrait(), QRect(230, 90, 110, 110));
        QVERIFY(!landmarks.Valid());
        QVERIFY2(landmarks.Error.contains(folder.filePath(FaceModelFile)),
                 qPrintable(landmarks.Error));
    }

    // The face crop whose box makes the network's input the picture itself: OpenCV's points
    // are the TFLite graph's, as the converter computed them.
    void networkAsConverted() {
        const QImage face(QStringLiteral(FACE_CROP_FIXTURE));
        QCOMPARE(face.size(), QSize(192, 192));
        QFile file(QStringLiteral(FACE_CROP_REFERENCE));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeIf([](const QByteArray& line) { return line.isEmpty() || line[0] == '#'; });
        QCOMPARE(lines.size(), 1 + PointCount);

        const FaceLandmarks::TLandmarks landmarks =
            FaceLandmarks::Find(face, QRect(32, 32, 128, 128));
        QVERIFY2(landmarks.Valid(), qPrintable(landmarks.Error));
        const double logit = lines[0].toDouble();
        QVERIFY(std::abs(landmarks.Presence - 1 / (1 + std::exp(-logit))) < 1e-6);
        double largest = 0;
        for (int i = 0; i < PointCount; ++i) {
            const QList<QByteArray> xyz = lines[1 + i].split(' ');
            QCOMPARE(xyz.size(), 3);
            largest = std::max({largest, std::abs(landmarks.Points[i].x() - xyz[0].toDouble()),
                                std::abs(landmarks.Points[i].y() - xyz[1].toDouble()),
                                std::abs(landmarks.Depth[i] - xyz[2].toDouble())});
        }
        QVERIFY2(largest < 0.01, qPrintable(QString::number(largest)));
    }

    void landmarksOnPortrait() {
        const QImage picture = Portrait();
        const std::vector<QRect> faces = FaceDetector::FindFaces(picture);
        QVERIFY(!faces.empty());
        const FaceLandmarks::TLandmarks landmarks = FaceLandmarks::Find(picture, faces.front());
        QVERIFY2(landmarks.Valid(), qPrintable(landmarks.Error));
        QVERIFY2(landmarks.Presence > 0.9, qPrintable(QString::number(landmarks.Presence)));

        const auto& p = landmarks.Points;
        const QPointF leftEye = Mid(p[LeftEyeOuter], p[LeftEyeInner]);
        const QPointF rightEye = Mid(p[RightEyeOuter], p[RightEyeInner]);
        QVERIFY(leftEye.x() < p[NoseTip].x() && p[NoseTip].x() < rightEye.x());
        QVERIFY(std::max(leftEye.y(), rightEye.y()) < p[NoseTip].y());
        QVERIFY(p[NoseTip].y() < p[UpperLip].y());
        QVERIFY(p[UpperLip].y() <= p[LowerLip].y());
        QVERIFY(p[LowerLip].y() < p[Chin].y());
        QVERIFY(p[LeftCheek].x() < leftEye.x() && rightEye.x() < p[RightCheek].x());
        // Measured by hand on the fixture (tst_face_detector): the pupils and the lowest point
        // of the chin, which the mesh's chin point (its middle) is a little beside.
        const auto near = [](const QPointF& point, const QPointF& measured, double distance) {
            return QLineF(point, measured).length() < distance;
        };
        const auto at = [](const QPointF& point) {
            return QStringLiteral("%1, %2").arg(point.x()).arg(point.y());
        };
        QVERIFY2(near(leftEye, {255, 126}, 5), qPrintable(at(leftEye)));
        QVERIFY2(near(rightEye, {307, 128}, 5), qPrintable(at(rightEye)));
        QVERIFY2(near(p[Chin], {285, 221}, 10), qPrintable(at(p[Chin])));
        // The nose tip stands out towards the camera; the cheeks at the ears lie back.
        QVERIFY(landmarks.Depth[NoseTip] < landmarks.Depth[LeftCheek]);
        QVERIFY(landmarks.Depth[NoseTip] < landmarks.Depth[RightCheek]);
        // She looks about into the camera.
        QVERIFY2(
            std::abs(landmarks.Pose.Yaw) < 15 && std::abs(landmarks.Pose.Pitch) < 15,
            qPrintable(QStringLiteral("%1 %2").arg(landmarks.Pose.Yaw).arg(landmarks.Pose.Pitch)));
    }

    void turnedPortraitReadsAsTurned_data() {
        QTest::addColumn<double>("degrees");
        QTest::newRow("clockwise") << 7.0;
        QTest::newRow("anticlockwise") << -7.0;
        QTest::newRow("far clockwise") << 20.0;
    }

    // The portrait turned about the face, boxed where the face was: the roll changes by the
    // turn, the rest of the pose stays.
    void turnedPortraitReadsAsTurned() {
        QFETCH(double, degrees);
        const QImage picture = Portrait();
        const std::vector<QRect> faces = FaceDetector::FindFaces(picture);
        QVERIFY(!faces.empty());
        const QRect box = faces.front();
        const FaceLandmarks::TLandmarks upright = FaceLandmarks::Find(picture, box);
        QVERIFY2(upright.Valid(), qPrintable(upright.Error));

        const FaceLandmarks::TLandmarks turned =
            FaceLandmarks::Find(Turned(picture, degrees, QRectF(box).center()), box);
        QVERIFY2(turned.Valid(), qPrintable(turned.Error));
        QVERIFY(turned.Presence > 0.9);
        const double roll = turned.Pose.Roll - upright.Pose.Roll;
        QVERIFY2(std::abs(roll - degrees) < 1, qPrintable(QString::number(roll)));
        QVERIFY2(std::abs(turned.Pose.Yaw - upright.Pose.Yaw) < 2,
                 qPrintable(QString::number(turned.Pose.Yaw - upright.Pose.Yaw)));
        QVERIFY2(std::abs(turned.Pose.Pitch - upright.Pose.Pitch) < 2,
                 qPrintable(QString::number(turned.Pose.Pitch - upright.Pose.Pitch)));
    }

    void pictureWithoutFace() {
        // Colour bars: nothing like a face where the box is.
        QImage picture(640, 480, QImage::Format_RGB32);
        QPainter painter(&picture);
        const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                               Qt::magenta, Qt::red,    Qt::blue, Qt::black};
        for (int i = 0; i < 8; ++i)
            painter.fillRect(QRect(i * 80, 0, 80, 480), bars[i]);
        painter.end();
        const FaceLandmarks::TLandmarks landmarks =
            FaceLandmarks::Find(picture, QRect(230, 90, 110, 110));
        QVERIFY2(landmarks.Valid(), qPrintable(landmarks.Error));
        QVERIFY2(landmarks.Presence < 0.5, qPrintable(QString::number(landmarks.Presence)));
    }

    // One network serves every thread, one at a time: each gets the points it would get alone.
    void fromManyThreads() {
        const QImage picture = Portrait();
        const QRect box(230, 90, 110, 110);
        const FaceLandmarks::TLandmarks alone = FaceLandmarks::Find(picture, box);
        QVERIFY(alone.Valid());
        std::vector<FaceLandmarks::TLandmarks> found(4);
        std::vector<std::thread> threads;
        for (FaceLandmarks::TLandmarks& landmarks : found)
            threads.emplace_back(
                [&landmarks, &picture, &box] { landmarks = FaceLandmarks::Find(picture, box); });
        for (std::thread& thread : threads)
            thread.join();
        for (const FaceLandmarks::TLandmarks& landmarks : found)
            QVERIFY(landmarks.Points == alone.Points);
    }

    void poseOfProjectedFace_data() {
        QTest::addColumn<double>("yaw");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("roll");
        QTest::addColumn<QPointF>("where");
        const QPointF centre(320, 240);
        QTest::newRow("frontal") << 0.0 << 0.0 << 0.0 << centre;
        QTest::newRow("frontal, top left") << 0.0 << 0.0 << 0.0 << QPointF(90, 70);
        QTest::newRow("frontal, right") << 0.0 << 0.0 << 0.0 << QPointF(560, 250);
        QTest::newRow("turned right") << 20.0 << 0.0 << 0.0 << centre;
        QTest::newRow("turned left, off centre") << -30.0 << 0.0 << 0.0 << QPointF(150, 300);
        QTest::newRow("chin raised") << 0.0 << 15.0 << 0.0 << centre;
        QTest::newRow("chin lowered, low") << 0.0 << -10.0 << 0.0 << QPointF(330, 420);
        QTest::newRow("tilted clockwise") << 0.0 << 0.0 << 10.0 << centre;
        QTest::newRow("tilted anticlockwise, right") << 0.0 << 0.0 << -12.0 << QPointF(500, 200);
        QTest::newRow("all three, bottom left") << 15.0 << -12.0 << 8.0 << QPointF(100, 380);
        QTest::newRow("all three, top right") << -25.0 << 20.0 << -15.0 << QPointF(520, 90);
    }

    void poseOfProjectedFace() {
        QFETCH(double, yaw);
        QFETCH(double, pitch);
        QFETCH(double, roll);
        QFETCH(QPointF, where);
        const QSize size(640, 480);
        const TPoints points = Projected({yaw, pitch, roll}, size, where);

        // The projection shows the signs that FaceLandmarks.h names, against a frontal head at
        // the same place: the nose tip turns to the picture's right with yaw and up with the
        // chin, and the right eye drops with roll.
        const TPoints frontal = Projected({}, size, where);
        const auto noseFromCheeks = [](const TPoints& p) {
            return p[NoseTip] - Mid(p[LeftCheek], p[RightCheek]);
        };
        if (yaw != 0 && pitch == 0 && roll == 0)
            QCOMPARE(noseFromCheeks(points).x() > noseFromCheeks(frontal).x(), yaw > 0);
        if (pitch != 0 && yaw == 0 && roll == 0)
            QCOMPARE(noseFromCheeks(points).y() < noseFromCheeks(frontal).y(), pitch > 0);
        if (roll != 0 && yaw == 0 && pitch == 0)
            QCOMPARE(points[RightEyeOuter].y() > points[LeftEyeOuter].y(), roll > 0);

        const std::optional<FaceLandmarks::THeadPose> pose = FaceLandmarks::PoseOf(points, size);
        QVERIFY(pose);
        const QString got =
            QStringLiteral("%1 %2 %3").arg(pose->Yaw).arg(pose->Pitch).arg(pose->Roll);
        QVERIFY2(std::abs(pose->Yaw - yaw) < 0.1, qPrintable(got));
        QVERIFY2(std::abs(pose->Pitch - pitch) < 0.1, qPrintable(got));
        QVERIFY2(std::abs(pose->Roll - roll) < 0.1, qPrintable(got));
    }

    // Last: the checks at the start would have seen OpenCV.
    void openCvLoadedByTheFirstUse() { QVERIFY(OpenCvLoaded()); }
};

QTEST_MAIN(TestFaceLandmarks)
#include "tst_face_landmarks.moc"
