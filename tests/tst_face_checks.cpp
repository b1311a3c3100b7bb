// The checks of an official photo: each measure on points and pictures made to a known answer,
// each limit at its edges, the order the live hints are given in, and the real detector and face
// mesh on portraits (tests/data/README.md): frontal, evenly lit, neutral faces pass every check.
#include "FaceChecks.h"
#include "FaceDetector.h"
#include "FaceLandmarks.h"
#include "FaceMeasures.h"
#include "GuideHint.h"
#include "HeadGuide.h"
#include "OnDemandModule.h"
#include "PhotoSizes.h"
#include "PortraitFrame.h"

#include <QPainter>
#include <QtTest>
#include <cmath>

using FaceMeasures::TPoints;

// Tests the photo checks in two halves: made-up landmarks and painted pictures go through
// FaceMeasures to answers worked out by hand, and ready-made measures go through FaceFaults and
// GuideHint to the expected faults and hints. Face() gives landmarks with eyes and mouth shut,
// which Open() parts; Passing() gives a measure without faults, which With() spoils in chosen
// fields. A test with a _data slot runs once for each of its rows. The portraits take the whole
// path, from detector through landmarks and MeasureFace to FaceFaults, after initTestCase has set
// the program folders.
Q_DECLARE_METATYPE(TFaceMeasure)

namespace {

// MediaPipe's numbering, as FaceMeasures reads it.
constexpr int LeftOuter = 33, LeftInner = 133, RightOuter = 263, RightInner = 362, Chin = 152;
constexpr int MouthLeft = 61, MouthRight = 291;
// Each pair is the upper lid's point, then the lower's, and the middle pair is the one Open()
// parts by the full gap. With a pair's two numbers swapped, Open() would cross the lids instead of
// parting them.
constexpr std::array<std::array<int, 2>, 3> LeftLids{{{160, 144}, {159, 145}, {158, 153}}};
constexpr std::array<std::array<int, 2>, 3> RightLids{{{385, 380}, {386, 374}, {387, 373}}};
constexpr std::array<std::array<int, 2>, 3> InnerLips{{{82, 87}, {13, 14}, {312, 317}}};

// A face 200 pixels from the eyes' midpoint (150, 100) to the chin: eyes at (100, 100) and
// (200, 100), the mouth's corners at (120, 230) and (180, 230); every other point at the centre
// of the square (50, 50)-(250, 320), whose corners some of them are, so that it is the hull.
TPoints Face() {
    TPoints points;
    // The filling comes first because the lines below overwrite single points. Any point they
    // leave alone lies in the middle of the square and cannot widen the hull.
    points.fill(QPointF(150, 185));
    // Numbers 0 to 3 can serve as corners because none of the points named above uses them. The
    // hull is 200 wide and 270 high, and the expected light values are worked out from these
    // figures.
    points[0] = QPointF(50, 50);
    points[1] = QPointF(250, 50);
    points[2] = QPointF(250, 320);
    points[3] = QPointF(50, 320);
    // The corners average to the eyes' centres, (80 + 120) / 2 = 100 and (220 + 180) / 2 = 200.
    // With the chin straight below their midpoint the distance is exactly 200, so a gap of 14
    // pixels must read as 14 / 200 = 0.07.
    points[LeftOuter] = QPointF(80, 100);
    points[LeftInner] = QPointF(120, 100);
    points[RightOuter] = QPointF(220, 100);
    points[RightInner] = QPointF(180, 100);
    points[Chin] = QPointF(150, 300);
    points[MouthLeft] = QPointF(120, 230);
    points[MouthRight] = QPointF(180, 230);
    // The braces copy both arrays, so the side is told below by comparing contents; a comparison
    // of addresses would never match.
    for (const auto& lids : {LeftLids, RightLids})
        for (const auto& [upper, lower] : lids) {
            points[upper] = QPointF(lids == LeftLids ? 100 : 200, 100);
            // Both lids on one point leave a gap of 0, so after Open() the gap is exactly the one
            // asked for.
            points[lower] = points[upper];
        }
    for (const auto& [upper, lower] : InnerLips) {
        points[upper] = QPointF(150, 230);
        points[lower] = points[upper];
    }
    return points;
}

// Opens each pair's middle gap by gap pixels (the others by half of it).
void Open(TPoints& points, const std::array<std::array<int, 2>, 3>& pairs, double gap) {
    for (size_t i = 0; i < pairs.size(); ++i) {
        // A gap of 14 sets the three pairs 7, 14 and 7 apart. A measure that took the first pair,
        // or the average of 9.3, would then miss the expected 0.07.
        const double g = i == 1 ? gap : gap / 2;
        // y grows downwards, so subtracting lifts the upper point and adding lowers the other. The
        // shift is relative: a second call on the same points would add to the first.
        points[pairs[i][0]].ry() -= g / 2;
        points[pairs[i][1]].ry() += g / 2;
    }
}

QImage Filled(const QColor& colour) {
    // Large enough to hold the whole hull of Face(), which ends at (250, 320), with a margin on
    // every side.
    QImage picture(300, 370, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Undoes the sRGB curve, with its straight piece near black, to get linear light from 0 to 1. 128
// gives about 0.216, 200 about 0.578 and 90 about 0.102, so 45 % of a pixel value is only some 18
// % of the light.
double Linear(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A face that passes every check.
TFaceMeasure Passing() {
    TFaceMeasure face;
    face.Presence = 1;
    // The order is yaw, pitch, roll. The limits on pitch lie around -PitchOffset and not around 0,
    // so this is the pitch of a level head.
    face.Pose = {0, -FaceLimits.PitchOffset, 0};
    face.EyesOpen = 0.07;
    face.MouthOpen = 0.015;
    face.Light.Mean = 0.4;
    face.Light.UnderExposed = 0.01;
    face.Light.OverExposed = 0.01;
    face.Light.CheekRatio = 0.95;
    face.Light.CheekUniformity = 0.8;
    face.Light.LabA = 12;
    face.Light.LabB = 18;
    // The count includes the face itself, so 1 means that nobody else is there.
    face.Faces = 1;
    return face;
}

// Each call starts from a fresh Passing(), so a row differs from a faultless face only in what its
// change sets, and an unexpected fault can be traced to it. Being a template, it takes lambdas
// with an auto& or a TFaceMeasure& parameter.
template <typename Change> TFaceMeasure With(Change change) {
    TFaceMeasure face = Passing();
    change(face);
    return face;
}

using TFaults = std::vector<TFaceFault>;

} // namespace

// The macro specialises a Qt template and has to stand at global scope, so it waits until the
// unnamed namespace that defines the alias is closed.
Q_DECLARE_METATYPE(TFaults)
Q_DECLARE_METATYPE(TGuideHint)

class TestFaceChecks : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the folder is set by the time
    // realPortraits asks for the face mesh.
    void initTestCase() { SetProgramFileFolders({QStringLiteral(SEGMENT_BUILD_DIR)}); }
    void cleanupTestCase() { SetProgramFileFolders({}); }

    // The larger gap of each eye, the smaller eye, over the eyes' midpoint to the chin.
    void eyesOpen_data() {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("measure");
        QTest::addColumn<bool>("closed");
        // The smaller eye decides: 14 / 200 = 0.07, though the other eye alone would give 0.08.
        QTest::newRow("both open") << 14.0 << 16.0 << 0.07 << false;
        QTest::newRow("one squinting") << 16.0 << 7.0 << 0.035 << true;
        // 8.2 / 200 = 0.041 passes and, in the next row, 7.8 / 200 = 0.039 fails. The two rows
        // hold the limit between these values, so a change of the limit beyond them has to change
        // the rows too.
        QTest::newRow("just open") << 8.2 << 9.0 << 0.041 << false;
        QTest::newRow("just closed") << 7.8 << 9.0 << 0.039 << true;
        QTest::newRow("shut") << 0.0 << 0.0 << 0.0 << true;
    }
    void eyesOpen() {
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(double, measure);
        QFETCH(bool, closed);
        TPoints points = Face();
        Open(points, LeftLids, left);
        Open(points, RightLids, right);
        const double measured = FaceMeasures::EyesOpen(points);
        // The gaps are made by adding and subtracting halves, so the quotient may differ from the
        // decimal in its last digits.
        QVERIFY2(std::abs(measured - measure) < 1e-9, qPrintable(QString::number(measured)));
        // The measured value, not the expected one, goes into an otherwise passing face, so the
        // measure and its limit are tested together.
        const TFaults faults = FaceFaults(With([&](TFaceMeasure& f) { f.EyesOpen = measured; }));
        // Both compares are needed. For open eyes the first would also hold if some other fault
        // were listed; the second rules that out.
        QCOMPARE(faults == TFaults{TFaceFault::EyesClosed}, closed);
        QCOMPARE(faults.empty(), !closed);
    }

    // The largest gap between the inner lips, over the same distance.
    void mouthOpen_data() {
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("measure");
        QTest::addColumn<bool>("open");
        QTest::newRow("closed") << 3.0 << 0.015 << false;
        // 9.8 / 200 = 0.049 passes and 10.2 / 200 = 0.051 fails, which holds the limit between
        // them. Here the larger value is the fault, the other way round from the eyes.
        QTest::newRow("just closed") << 9.8 << 0.049 << false;
        QTest::newRow("just open") << 10.2 << 0.051 << true;
        QTest::newRow("open") << 20.0 << 0.1 << true;
    }
    void mouthOpen() {
        QFETCH(double, gap);
        QFETCH(double, measure);
        QFETCH(bool, open);
        TPoints points = Face();
        Open(points, LeftLids, 14);
        Open(points, RightLids, 14);
        Open(points, InnerLips, gap);
        const double measured = FaceMeasures::MouthOpen(points);
        QVERIFY2(std::abs(measured - measure) < 1e-9, qPrintable(QString::number(measured)));
        const TFaults faults = FaceFaults(With([&](TFaceMeasure& f) { f.MouthOpen = measured; }));
        QCOMPARE(faults, open ? TFaults{TFaceFault::MouthOpen} : TFaults{});
    }

    // Each limit of the table at its edges, and which check it fails.
    void limits_data() {
        QTest::addColumn<TFaceMeasure>("face");
        QTest::addColumn<TFaults>("faults");
        const TFaceLimits& l = FaceLimits;
        // The pitch at which the head counts as level. The rows below place the limits 10 degrees
        // to either side of it, so they stay right if PitchOffset changes.
        const double level = -l.PitchOffset;
        QTest::newRow("passing") << Passing() << TFaults{};
        QTest::newRow("two alike faces")
            << With([](auto& f) { f.Faces = 2; }) << TFaults{TFaceFault::OthersInPicture};
        QTest::newRow("no face for the mesh")
            << With([](auto& f) { f.Presence = 0.3; }) << TFaults{TFaceFault::NotSeen};
        QTest::newRow("yaw 4.9") << With([](auto& f) { f.Pose.Yaw = 4.9; }) << TFaults{};
        // A positive yaw points to the picture's right, which is the left of the person facing the
        // camera; the fault is named from the person's side.
        QTest::newRow("yaw 5.1, to the picture's right")
            << With([](auto& f) { f.Pose.Yaw = 5.1; }) << TFaults{TFaceFault::TurnedToTheirLeft};
        QTest::newRow("yaw -5.1") << With([](auto& f) { f.Pose.Yaw = -5.1; })
                                  << TFaults{TFaceFault::TurnedToTheirRight};
        QTest::newRow("roll 7.9") << With([](auto& f) { f.Pose.Roll = -7.9; }) << TFaults{};
        QTest::newRow("roll 8.1") << With([](auto& f) { f.Pose.Roll = 8.1; })
                                  << TFaults{TFaceFault::Tilted};
        QTest::newRow("roll -8.1")
            << With([](auto& f) { f.Pose.Roll = -8.1; }) << TFaults{TFaceFault::Tilted};
        QTest::newRow("pitch just down")
            << With([&](auto& f) { f.Pose.Pitch = level - 9.9; }) << TFaults{};
        QTest::newRow("pitch too far down")
            << With([&](auto& f) { f.Pose.Pitch = level - 10.1; }) << TFaults{TFaceFault::ChinDown};
        QTest::newRow("pitch just up")
            << With([&](auto& f) { f.Pose.Pitch = level + 9.9; }) << TFaults{};
        QTest::newRow("pitch too far up")
            << With([&](auto& f) { f.Pose.Pitch = level + 10.1; }) << TFaults{TFaceFault::ChinUp};
        QTest::newRow("just light enough")
            << With([&](auto& f) { f.Light.Mean = l.DarkestMean + 0.001; }) << TFaults{};
        QTest::newRow("too dark") << With([&](auto& f) { f.Light.Mean = l.DarkestMean - 0.001; })
                                  << TFaults{TFaceFault::TooDark};
        // The mean stays at the passing 0.4 here, so the share of dark pixels alone must be enough
        // for TooDark. The over-exposed row does the same for TooBright.
        QTest::newRow("too much under-exposed")
            << With([&](auto& f) { f.Light.UnderExposed = l.UnderExposed + 0.01; })
            << TFaults{TFaceFault::TooDark};
        QTest::newRow("just bright enough")
            << With([&](auto& f) { f.Light.Mean = l.BrightestMean - 0.001; }) << TFaults{};
        QTest::newRow("too bright")
            << With([&](auto& f) { f.Light.Mean = l.BrightestMean + 0.001; })
            << TFaults{TFaceFault::TooBright};
        QTest::newRow("too much over-exposed")
            << With([&](auto& f) { f.Light.OverExposed = l.OverExposed + 0.01; })
            << TFaults{TFaceFault::TooBright};
        QTest::newRow("cheeks just even")
            << With([&](auto& f) { f.Light.CheekRatio = l.CheekRatio + 0.01; }) << TFaults{};
        // The histograms' overlap alone decides nothing.
        QTest::newRow("cheeks even, histograms apart")
            << With([&](auto& f) { f.Light.CheekUniformity = 0.05; }) << TFaults{};
        QTest::newRow("half in shadow")
            << With([&](auto& f) { f.Light.CheekRatio = l.CheekRatio - 0.01; })
            << TFaults{TFaceFault::UnevenLight};
        QTest::newRow("a at its edges")
            << With([&](auto& f) { f.Light.LabA = l.LeastA + 0.1; }) << TFaults{};
        QTest::newRow("a too low") << With([&](auto& f) { f.Light.LabA = l.LeastA - 0.1; })
                                   << TFaults{TFaceFault::UnnaturalColour};
        QTest::newRow("b too high") << With([&](auto& f) { f.Light.LabB = l.MostB + 0.1; })
                                    << TFaults{TFaceFault::UnnaturalColour};
        // A presence of 0 does not cut the list short; the later checks still report. Too dark and
        // too bright do not exclude each other either: the mean of 0.9 gives the one and the
        // under-exposed share of 0.9 the other.
        QTest::newRow("everything wrong, in order") << With([](auto& f) {
            f.Faces = 3;
            f.Presence = 0;
            f.Pose = {-20, 30, 20};
            f.EyesOpen = 0;
            f.MouthOpen = 1;
            f.Light.Mean = 0.9;
            f.Light.UnderExposed = 0.9;
            f.Light.CheekRatio = 0.1;
            f.Light.LabA = 40;
        }) << TFaults{TFaceFault::OthersInPicture,
                      TFaceFault::NotSeen,
                      TFaceFault::TurnedToTheirRight,
                      TFaceFault::Tilted,
                      TFaceFault::ChinUp,
                      TFaceFault::EyesClosed,
                      TFaceFault::MouthOpen,
                      TFaceFault::TooDark,
                      TFaceFault::TooBright,
                      TFaceFault::UnevenLight,
                      TFaceFault::UnnaturalColour};
    }
    void limits() {
        QFETCH(TFaceMeasure, face);
        QFETCH(TFaults, faults);
        // The lists are compared element by element, so the order of the faults counts as well as
        // which ones are there.
        QCOMPARE(FaceFaults(face), faults);
    }

    // The light over the hull: its mean, the shares at the ends, the cheeks beside the nose
    // between the eyes and the mouth, and the colour.
    void light_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("under");
        QTest::addColumn<double>("over");
        QTest::addColumn<double>("cheeks");
        QTest::addColumn<double>("uniformity");
        // The three weights add up to 1, so the luminance of a grey is Linear(128) itself, about
        // 0.216.
        const double grey = 0.2126 * Linear(128) + 0.7152 * Linear(128) + 0.0722 * Linear(128);
        QTest::newRow("grey") << Filled(QColor(128, 128, 128)) << grey << 0.0 << 0.0 << 1.0 << 1.0;
        // Two black cheeks leave no light to divide by, and the ratio expected is then 0, not 1.
        // Their histograms are still the same, so the uniformity is 1.
        QTest::newRow("black") << Filled(Qt::black) << 0.0 << 1.0 << 0.0 << 0.0 << 1.0;
        QTest::newRow("white") << Filled(Qt::white) << 1.0 << 0.0 << 1.0 << 1.0 << 1.0;
        // The picture's left half (x < 150) at 45 %: the hull's half and one cheek.
        QImage halves = Filled(QColor(200, 200, 200));
        // The painter is a temporary that ends with this statement, so the painting is finished
        // before the row copies the picture. Columns 0 to 149 are filled, which splits the hull's
        // 200 columns into 100 dark and 100 light.
        QPainter(&halves).fillRect(0, 0, 150, halves.height(), QColor(90, 90, 90));
        // About 0.102 and 0.578: the mean of the halved picture is 0.340 and its cheek ratio
        // 0.177. Each cheek has a single brightness, a different one, so the histograms share
        // nothing and the uniformity is 0.
        const double dark = Linear(90), light = Linear(200);
        QTest::newRow("half at 45 %")
            << halves << (dark + light) / 2 << 0.0 << 0.0 << dark / light << 0.0;
        // Outside the cheeks (above the eyes' line) nothing counts for them.
        QImage forehead = Filled(QColor(200, 200, 200));
        // The fill stops at row 99, just above the eyes. It covers 50 of the hull's 270 rows over
        // half the width, which is 50 / 540 of the area, so the mean drops only to about 0.534 and
        // the cheeks stay equal.
        QPainter(&forehead).fillRect(0, 0, 150, 100, QColor(90, 90, 90));
        QTest::newRow("half the forehead dark")
            << forehead << (dark * 50 + light * 490) / 540 << 0.0 << 0.0 << 1.0 << 1.0;
    }
    void light() {
        QFETCH(QImage, picture);
        QFETCH(double, mean);
        QFETCH(double, under);
        QFETCH(double, over);
        QFETCH(double, cheeks);
        QFETCH(double, uniformity);
        const FaceMeasures::TFaceLight measured = FaceMeasures::FaceLight(picture, Face());
        const auto near = [](double a, double b, double within) {
            return std::abs(a - b) <= within;
        };
        // The mean gets more room because it depends on which edge pixels count as inside the
        // hull. With one light column more, 100 dark and 101 light, the halved picture's mean
        // moves by about 0.001.
        QVERIFY2(near(measured.Mean, mean, 0.005), qPrintable(QString::number(measured.Mean)));
        QVERIFY2(near(measured.UnderExposed, under, 0.001),
                 qPrintable(QString::number(measured.UnderExposed)));
        QVERIFY2(near(measured.OverExposed, over, 0.001),
                 qPrintable(QString::number(measured.OverExposed)));
        QVERIFY2(near(measured.CheekRatio, cheeks, 0.001),
                 qPrintable(QString::number(measured.CheekRatio)));
        QVERIFY2(near(measured.CheekUniformity, uniformity, 0.001),
                 qPrintable(QString::number(measured.CheekUniformity)));
    }

    // OFIQ's conversion through XYZ (D50): grey has no colour, a skin tone is reddish and
    // yellowish, a blue cast is out of the natural range.
    void colour_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        // Grey comes out at 0, 0 only if the white point used for Lab matches the one of the XYZ
        // matrix; a mismatch would tint it.
        QTest::newRow("grey") << QColor(128, 128, 128) << 0.0 << 0.0;
        // Lindbloom's Bradford-adapted sRGB to XYZ (D50) matrix, to seven digits, gives these.
        QTest::newRow("skin") << QColor(224, 172, 140) << 16.55 << 24.23;
        QTest::newRow("blue cast") << QColor(140, 160, 220) << 3.78 << -33.14;
    }
    void colour() {
        QFETCH(QColor, colour);
        QFETCH(double, a);
        QFETCH(double, b);
        // The picture has one colour throughout, so the result does not depend on which part of
        // the face is averaged, only on the conversion.
        const FaceMeasures::TFaceLight light = FaceMeasures::FaceLight(Filled(colour), Face());
        QVERIFY2(std::abs(light.LabA - a) < 0.5 && std::abs(light.LabB - b) < 0.5,
                 qPrintable(QStringLiteral("a %1 b %2").arg(light.LabA).arg(light.LabB)));
    }

    void facesLikeIt_data() {
        QTest::addColumn<std::vector<QRect>>("faces");
        QTest::addColumn<int>("alike");
        const QRect chosen(100, 100, 90, 90);
        QTest::newRow("alone") << std::vector<QRect>{chosen} << 1;
        // The limit is a third of the chosen face's width, and it is included: 90 / 3 = 30 counts,
        // while 29 in the next row does not.
        QTest::newRow("a third as wide")
            << std::vector<QRect>{chosen, QRect(300, 100, 30, 30)} << 2;
        QTest::newRow("smaller, far behind")
            << std::vector<QRect>{chosen, QRect(300, 100, 29, 29)} << 1;
        // A face larger than the chosen one counts too, so 120 and 40 wide make three with the
        // face itself.
        QTest::newRow("two more") << std::vector<QRect>{chosen, QRect(0, 0, 120, 120),
                                                        QRect(300, 0, 40, 40)}
                                  << 3;
    }
    void facesLikeIt() {
        QFETCH(std::vector<QRect>, faces);
        QFETCH(int, alike);
        // The box repeats the chosen one of the data rows, which is not a column; the two have to
        // be changed together.
        QCOMPARE(FaceMeasures::FacesLikeIt(faces, QRect(100, 100, 90, 90)), alike);
    }

    // Sharper edges, a larger variance of the Laplacian; a flat region has none.
    void sharpness() {
        QImage sharp(100, 100, QImage::Format_RGB32);
        sharp.fill(Qt::white);
        {
            // The enclosing block ends the painter before the picture is scaled below.
            QPainter painter(&sharp);
            for (int x = 0; x < 100; x += 10)
                painter.fillRect(x, 0, 5, 100, Qt::black);
        }
        // At a quarter of the size a stripe of 5 pixels is 1.25 wide, so shrinking mixes black
        // with white and enlarging cannot bring the edges back. The stripes keep their places, so
        // one region serves for both pictures.
        const QImage blurred =
            sharp.scaled(25, 25, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QRect region(20, 20, 60, 60);
        // QCOMPARE allows doubles a relative difference, which against 0.0 leaves no room: only an
        // exact zero passes.
        QCOMPARE(FaceMeasures::Sharpness(Filled(Qt::gray), region), 0.0);
        QVERIFY(FaceMeasures::Sharpness(sharp, region) >
                2 * FaceMeasures::Sharpness(blurred, region));
        QVERIFY(FaceMeasures::Sharpness(blurred, region) > 0);
        // The region reaches from -10 to 0 both ways and shares just the pixel (0, 0) with the
        // picture. That is too little for a Laplacian, and the answer must be 0 rather than a read
        // outside the picture.
        QCOMPARE(FaceMeasures::Sharpness(sharp, QRect(-10, -10, 11, 11)), 0.0);
    }

    // The first check that fails gives the hint: a second person, a face not seen or turned,
    // then the place of the box, then the head's roll and pitch, the eyes, the mouth, the light.
    void hintOrder_data() {
        QTest::addColumn<bool>("placed");
        QTest::addColumn<TFaceMeasure>("face");
        QTest::addColumn<TGuideHint>("hint");
        const auto tilted = [](TFaceMeasure& f) { f.Pose.Roll = 12; };
        const auto down = [](TFaceMeasure& f) { f.Pose.Pitch = -20; };
        const auto up = [](TFaceMeasure& f) { f.Pose.Pitch = 20; };
        const auto shut = [](TFaceMeasure& f) { f.EyesOpen = 0.02; };
        const auto open = [](TFaceMeasure& f) { f.MouthOpen = 0.1; };
        const auto dark = [](TFaceMeasure& f) { f.Light.Mean = 0.05; };
        const auto bright = [](TFaceMeasure& f) { f.Light.Mean = 0.8; };
        const auto shadow = [](TFaceMeasure& f) { f.Light.CheekRatio = 0.2; };
        const auto others = [](TFaceMeasure& f) { f.Faces = 2; };
        const auto turned = [](TFaceMeasure& f) { f.Pose.Yaw = 12; };
        // Everything that ranks below the place of the box, at once. The rows from "tilted" on
        // drop these faults one after another from the front, so each hint has to win while later
        // faults are still present.
        const auto all = [&](TFaceMeasure& f) {
            tilted(f), down(f), shut(f), open(f), dark(f), shadow(f);
        };
        QTest::newRow("good") << true << Passing() << TGuideHint::Good;
        QTest::newRow("a second person before a turned, misplaced head")
            << false << With([&](auto& f) { others(f), turned(f), all(f); })
            << TGuideHint::OnePerson;
        // A yaw of 12 is a head turned to the person's own left, so the hint sends it back to the
        // right.
        QTest::newRow("turned to the picture's right, misplaced")
            << false << With([&](auto& f) { turned(f), all(f); }) << TGuideHint::TurnRight;
        QTest::newRow("turned to the picture's left")
            << true << With([](auto& f) { f.Pose.Yaw = -12; }) << TGuideHint::TurnLeft;
        QTest::newRow("not seen by the mesh")
            << true << With([](auto& f) { f.Presence = 0.1; }) << TGuideHint::NoFace;
        QTest::newRow("the place before the rest")
            << false << With([&](auto& f) { all(f); }) << TGuideHint::Right;
        QTest::newRow("tilted") << true << With([&](auto& f) { all(f); }) << TGuideHint::Level;
        QTest::newRow("chin down")
            << true << With([&](auto& f) { down(f), shut(f), open(f), dark(f), shadow(f); })
            << TGuideHint::RaiseHead;
        QTest::newRow("chin up") << true << With([&](auto& f) { up(f), shut(f); })
                                 << TGuideHint::LowerHead;
        QTest::newRow("eyes shut")
            << true << With([&](auto& f) { shut(f), open(f), dark(f), shadow(f); })
            << TGuideHint::OpenEyes;
        QTest::newRow("mouth open") << true << With([&](auto& f) { open(f), dark(f), shadow(f); })
                                    << TGuideHint::CloseMouth;
        QTest::newRow("dark") << true << With([&](auto& f) { dark(f), shadow(f); })
                              << TGuideHint::TooDark;
        QTest::newRow("bright") << true << With([&](auto& f) { bright(f), shadow(f); })
                                << TGuideHint::TooBright;
        QTest::newRow("half in shadow") << true << With(shadow) << TGuideHint::UnevenLight;
        // The hints pass over the colour measure, so a live picture with a strong cast still
        // counts as good.
        QTest::newRow("a colour cast is not the person's to mend")
            << true << With([](auto& f) { f.Light.LabB = -20; }) << TGuideHint::Good;
    }
    void hintOrder() {
        QFETCH(bool, placed);
        QFETCH(TFaceMeasure, face);
        QFETCH(TGuideHint, hint);
        // A 320 x 240 picture's one-inch guide: a box 83 high at (119, 81) fills its oval; 40
        // pixels to the right it is off.
        const THeadGuide guide =
            HeadGuide(PhotoSizeById(QStringLiteral("1inch")), QSizeF(320, 240));
        // The placed box has its centre at 119 + 83 / 2 = 160.5, the middle of the 320 wide
        // picture; the other one is the same size, so only its place can give the hint.
        const QRect box = placed ? QRect(119, 81, 83, 83) : QRect(159, 81, 83, 83);
        QCOMPARE(GuideHint(box, guide, face), hint);
        // Without a face, or without the mesh, the box alone.
        QCOMPARE(GuideHint(std::nullopt, guide, face), TGuideHint::NoFace);
        // Leaving out the measure must silence all hints drawn from it, so a row with shut eyes or
        // poor light is Good again as long as the box is in place.
        QCOMPARE(GuideHint(box, guide), placed ? TGuideHint::Good : TGuideHint::Right);
    }

    // The real detector and face mesh: the frontal, evenly lit, neutral portraits pass every
    // check; the astronaut's smile shows her teeth.
    void realPortraits_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<TFaults>("faults");
        QTest::newRow("Diesel") << QStringLiteral(FIXTURES "/bald-guys-diesel-300.jpg")
                                << TFaults{};
        QTest::newRow("Statham") << QStringLiteral(FIXTURES "/bald-guys-statham-300.jpg")
                                 << TFaults{};
        QTest::newRow("Willis") << QStringLiteral(FIXTURES "/bald-guys-willis-300.jpg")
                                << TFaults{};
        QTest::newRow("astronaut")
            << QStringLiteral(FIXTURES "/astronaut-640x480.jpg") << TFaults{TFaceFault::MouthOpen};
    }
    void realPortraits() {
        QFETCH(QString, file);
        QFETCH(TFaults, faults);
        // Asked first, so that a face mesh that cannot be used fails here and not later as a wrong
        // measure.
        QVERIFY(FaceLandmarks::Available());
        // A file that cannot be read gives a null picture and no exception. The detector's own
        // test expects no faces in one, so the count below would fail.
        const QImage picture(file);
        const std::vector<QRect> boxes = FaceDetector::FindFaces(picture);
        // Must stay ahead of the calls to front(), which is undefined on an empty vector; a failed
        // QCOMPARE returns from the test at once.
        QCOMPARE(boxes.size(), size_t(1));
        const FaceLandmarks::TLandmarks landmarks = FaceLandmarks::Find(picture, boxes.front());
        QVERIFY2(landmarks.Valid(), qPrintable(landmarks.Error));
        // The whole list goes in beside the chosen box, the same two things FacesLikeIt needs to
        // count the people.
        const TFaceMeasure face = MeasureFace(picture, landmarks, boxes, boxes.front());
        // Logged before the compare, so the numbers are in the output when a portrait fails.
        qInfo().noquote() << FaceMeasureText(face);
        QCOMPARE(FaceFaults(face), faults);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the class.
QTEST_MAIN(TestFaceChecks)
#include "tst_face_checks.moc"
