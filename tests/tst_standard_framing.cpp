// Standard photos framed by their document's rule around the measured head: the rule as a
// table, every band of every size met by a drawn head measured again in its photo, and the
// eyes levelled in the cut dialog.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "FaceDetector.h"
#include "FaceLandmarks.h"
#include "FrameInside.h"
#include "FramingRule.h"
#include "HeadMeasure.h"
#include "PersonSegmentation.h"
#include "PhotoSizes.h"
#include "PortraitFrame.h"
#include "StandardFraming.h"
#include "StandardPhoto.h"
#include "TButton.h"
#include "TEdit.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QTransform>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

const QColor wall(200, 215, 230);
const QColor skin(225, 185, 150);
const QColor suit(70, 70, 90);
const QColor eyeDot(30, 40, 160);

// A head drawn upright about its eyes' midpoint, then turned by Angle degrees clockwise on
// screen: its crown CrownAbove over the eye line, its chin ChinBelow under it, its face
// FaceWidth wide at the cheeks' row (CheekRow under the eye line), its eyes EyeGap apart.
struct DrawnHead {
    QPointF Eyes;
    double Angle = 0;
    double EyeGap = 90;
    double CrownAbove = 165;
    double ChinBelow = 150;
    double FaceWidth = 217.5;

    double CheekRow() const { return 0.3 * ChinBelow; }
    QTransform Placed() const {
        QTransform placed;
        placed.translate(Eyes.x(), Eyes.y());
        placed.rotate(Angle);
        return placed;
    }
    QPointF At(double x, double y) const { return Placed().map(QPointF(x, y)); }

    // The ellipse from crown to chin that is FaceWidth wide at the cheeks' row.
    QRectF Outline() const {
        const double middle = (ChinBelow - CrownAbove) / 2;
        const double halfHeight = (ChinBelow + CrownAbove) / 2;
        const double across = (CheekRow() - middle) / halfHeight;
        const double halfWidth = FaceWidth / 2 / std::sqrt(1 - across * across);
        return {-halfWidth, middle - halfHeight, 2 * halfWidth, 2 * halfHeight};
    }

    // The crown as the person mask finds it: the highest row at least half head between the
    // eyes' centres, where the outline is half the eyes' gap wide; below the apex.
    double MaskCrown() const {
        const QRectF outline = Outline();
        const double across = EyeGap / 4 / (outline.width() / 2);
        return outline.center().y() - outline.height() / 2 * std::sqrt(1 - across * across);
    }

    QImage Picture(QSize size) const {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(wall);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(Placed());
        painter.setPen(Qt::NoPen);
        painter.setBrush(suit);
        painter.drawRect(QRectF(-2 * FaceWidth, ChinBelow + 20, 4 * FaceWidth, 4 * ChinBelow));
        painter.drawRect(QRectF(-FaceWidth / 5, 0, 2 * FaceWidth / 5, ChinBelow + 30));
        painter.setBrush(skin);
        painter.drawEllipse(Outline());
        painter.setBrush(eyeDot);
        painter.drawEllipse(QPointF(-EyeGap / 2, 0), 5, 5);
        painter.drawEllipse(QPointF(EyeGap / 2, 0), 5, 5);
        return picture;
    }

    FaceLandmarks::TLandmarks Landmarks() const {
        FaceLandmarks::TLandmarks landmarks;
        auto& p = landmarks.Points;
        p[33] = At(-EyeGap / 2 - 12, 0);
        p[133] = At(-EyeGap / 2 + 12, 0);
        p[362] = At(EyeGap / 2 - 12, 0);
        p[263] = At(EyeGap / 2 + 12, 0);
        p[152] = At(0, ChinBelow);
        p[234] = At(-FaceWidth / 2, CheekRow());
        p[454] = At(FaceWidth / 2, CheekRow());
        p[1] = At(0, ChinBelow / 2);
        landmarks.Presence = 1;
        landmarks.Pose.Roll = Angle;
        return landmarks;
    }

    // The detector's box, from the brows to the chin.
    QRect Box() const {
        return QRectF(Eyes.x() - FaceWidth / 2, Eyes.y() - 0.3 * ChinBelow, FaceWidth,
                      1.3 * ChinBelow)
            .toRect();
    }
};

// The drawn picture's segmentation: whatever is neither wall nor the black beyond a turned
// snapshot is the person.
PersonSegmentation::TMask drawnMask(const QImage& picture) {
    QImage mask(picture.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            const int offWall = std::abs(c.red() - wall.red()) +
                                std::abs(c.green() - wall.green()) +
                                std::abs(c.blue() - wall.blue());
            const bool black = c.red() + c.green() + c.blue() < 60;
            mask.scanLine(y)[x] = offWall > 60 && !black ? 255 : 0;
        }
    return {mask, {}};
}

bool isSkin(QColor c) {
    return std::abs(c.red() - skin.red()) + std::abs(c.green() - skin.green()) +
               std::abs(c.blue() - skin.blue()) <
           60;
}

bool isEye(QColor c) {
    return c.blue() - c.red() > 80 && c.blue() - c.green() > 80;
}

// The head measured again in a photo's pixels.
struct PhotoHead {
    double Crown = -1, Chin = -1, EyeRowLeft = -1, EyeRowRight = -1, EyeColumns = -1;
    double FaceWidth = -1;
};

// The eye dots' centres of gravity in one half of the photo.
QPointF eyeIn(const QImage& photo, int from, int to) {
    double x = 0, y = 0, n = 0;
    for (int row = 0; row < photo.height(); ++row)
        for (int column = from; column < to; ++column)
            if (isEye(photo.pixelColor(column, row))) {
                x += column;
                y += row;
                ++n;
            }
    return n ? QPointF(x / n, y / n) : QPointF(-1, -1);
}

// Skin's first and last rows down the column, and its width across a row: edges at half
// coverage, from the antialiased pixels' shares.
PhotoHead measureAgain(const QImage& photo, double cheekRowInPhoto) {
    PhotoHead head;
    const QPointF left = eyeIn(photo, 0, photo.width() / 2);
    const QPointF right = eyeIn(photo, photo.width() / 2, photo.width());
    head.EyeRowLeft = left.y();
    head.EyeRowRight = right.y();
    head.EyeColumns = (left.x() + right.x()) / 2;
    // The crown as the mask's rule has it, the chin at the middle column's last skin.
    for (int row = 0; row < photo.height() && head.Crown < 0; ++row) {
        int skin = 0;
        const int from = qRound(left.x()), to = qRound(right.x());
        for (int x = from; x <= to; ++x)
            skin += isSkin(photo.pixelColor(x, row));
        if (2 * skin >= to - from + 1)
            head.Crown = row;
    }
    const int column = qRound(head.EyeColumns);
    for (int row = 0; row < photo.height(); ++row)
        if (isSkin(photo.pixelColor(column, row)) || isEye(photo.pixelColor(column, row)))
            head.Chin = row + 1;
    const int row = qRound(cheekRowInPhoto);
    int first = -1, last = -1;
    for (int x = 0; x < photo.width(); ++x)
        if (isSkin(photo.pixelColor(x, row))) {
            if (first < 0)
                first = x;
            last = x;
        }
    head.FaceWidth = last - first + 1;
    return head;
}

// The frame placed on whole pixels as the dialog cuts it.
QRect cutRegion(const QRectF& frame, const TPhotoSize& size) {
    return WithRatio(frame.toRect(), size.Ratio());
}

QPolygonF pictureOutline(QSize picture) {
    return QPolygonF(QRectF(QPointF(0, 0), QSizeF(picture))).mid(0, 4);
}

const TPhotoSize& sized(const QString& id) {
    return PhotoSizeById(id);
}

} // namespace

Q_DECLARE_METATYPE(THead)

class TestStandardFraming : public QObject {
    Q_OBJECT
    TestApplication app;

private slots:
    void cleanup();
    void ruleTable_data();
    void ruleTable();
    void headAtTheBandsEdges();
    void frameLargerThanThePictureShrinks();
    void typicalHeadMeetsEachRule_data();
    void typicalHeadMeetsEachRule();
    void everySizeMeetsItsBands_data();
    void everySizeMeetsItsBands();
    void crownWithoutAMaskIsEstimated();
    void crownEstimateOnTheTestPortrait();
    void frameStaysOnTheTurnedPixels();
    void dialogLevelsTheEyes_data();
    void dialogLevelsTheEyes();
    void pressWhileMeasuringWins();
    void withoutLandmarksTheFaceBoxFrames_data();
    void withoutLandmarksTheFaceBoxFrames();
};

void TestStandardFraming::cleanup() {
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    FaceLandmarks::SetLandmarkSeam({});
    PersonSegmentation::SetSegmentationSeam({});
    FaceDetector::SetFaceFinderSeam({});
}

void TestStandardFraming::ruleTable_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<THead>("head");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<bool>("departs");
    // Crown 100, eyes 200, chin 300, face 130 wide, midline 320.
    const THead head{100, 200, 300, 320, 130, true};
    // One inch: the head 66 % of 413 (the scale 1.36290), the crown 8 % of 413 (33.04) below
    // the top.
    QTest::newRow("one inch") << "1inch" << head
                              << QRectF(320 - 295 / 1.36290 / 2, 100 - 33.04 / 1.36290,
                                        295 / 1.36290, 413 / 1.36290)
                              << false;
    // ID card: no head band, the face 207 of 160 (the scale 1.29375), the crown 14 below.
    const double card = 207 / 160.0;
    QTest::newRow("ID card, by the face's width")
        << "idcard" << THead{100, 200, 300, 320, 160, true}
        << QRectF(320 - 358 / card / 2, 100 - 14 / card, 358 / card, 441 / card) << false;
    // Eyes 175 below the crown (226.4 px): with the crown 14 down the eye line would lie
    // 200.6 above the bottom, under its least, 207: the crown moves up to 7.59, within its
    // gap.
    QTest::newRow("ID card, the eye line keeps its band")
        << "idcard" << THead{100, 275, 400, 320, 160, true}
        << QRectF(320 - 358 / card / 2, 100 - (441 - 207 - 175 * card) / card, 358 / card,
                  441 / card)
        << false;
    // Eyes 215 below the crown (278.2 px): no crown gap lets the eye line be 207 above the
    // bottom; the crown stays at its gap's middle and the rule is not met.
    QTest::newRow("ID card, eyes too low for the crown's gap")
        << "idcard" << THead{100, 315, 400, 320, 160, true}
        << QRectF(320 - 358 / card / 2, 100 - 14 / card, 358 / card, 441 / card) << true;
    // United States: no crown gap; the head 59.5 % of 600 (357 of 240: 1.4875) and the eye
    // line 62.5 % (375) above the bottom: eyes at row 225, the crown 178.5 above them.
    const double us = 357 / 240.0;
    QTest::newRow("United States, by the eye line")
        << "us" << THead{300, 420, 540, 640, 130, true}
        << QRectF(640 - 600 / us / 2, 420 - 225 / us, 600 / us, 600 / us) << false;
    // Visa (ICAO): 34 mm of 300 (401.57 px: 1.33858), the crown 4 mm (47.24 px) down.
    QTest::newRow("visa") << "visa" << THead{200, 350, 500, 640, 130, true}
                          << QRectF(640 - 413 / 1.33858 / 2, 200 - 47.2441 / 1.33858, 413 / 1.33858,
                                    531 / 1.33858)
                          << false;
    // A head 100 tall: one inch would enlarge it 2.726 times; it is framed at 1.5.
    QTest::newRow("one inch, a small head")
        << "1inch" << THead{100, 150, 200, 320, 65, true}
        << QRectF(320 - 295 / 1.5 / 2, 100 - 33.04 / 1.5, 295 / 1.5, 413 / 1.5) << true;
    // Near the top left corner: moved in, not shrunk.
    QTest::newRow("one inch, near the corner")
        << "1inch" << THead{10, 110, 210, 60, 130, true}
        << QRectF(0, 0, 295 / 1.36290, 413 / 1.36290) << true;
    QTest::newRow("one inch, near the bottom right")
        << "1inch" << THead{700, 800, 900, 1250, 130, true}
        << QRectF(1280 - 295 / 1.36290, 960 - 413 / 1.36290, 295 / 1.36290, 413 / 1.36290) << true;
}

void TestStandardFraming::ruleTable() {
    QFETCH(QString, size);
    QFETCH(THead, head);
    QFETCH(QRectF, frame);
    QFETCH(bool, departs);
    const TRuleFrame found = FrameByRule(head, sized(size), pictureOutline(QSize(1280, 960)));
    const QRectF& f = found.Frame;
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.01; };
    QVERIFY2(near(f.x(), frame.x()) && near(f.y(), frame.y()) && near(f.width(), frame.width()) &&
                 near(f.height(), frame.height()),
             qPrintable(QStringLiteral("%1 %2 %3 %4 / %5 %6 %7 %8")
                            .arg(f.x())
                            .arg(f.y())
                            .arg(f.width())
                            .arg(f.height())
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())));
    QCOMPARE(!found.Departures.isEmpty(), departs);
}

// GA 482's small one inch: a head 200 tall and 168.75 wide fits both bands at one scale
// only, 1.12: the head then is 224 tall, its band's least, and 189 wide, its most.
void TestStandardFraming::headAtTheBandsEdges() {
    const TPhotoSize& size = sized(QStringLiteral("small1inch"));
    const THead head{100, 200, 300, 320, 168.75, true};
    const TRuleFrame found = FrameByRule(head, size, pictureOutline(QSize(640, 480)));
    QVERIFY(found.Departures.isEmpty());
    QVERIFY(std::abs(found.Frame.height() - 378 / 1.12) < 1e-6);
    QVERIFY(std::abs(found.Frame.top() - (100 - 15 / 1.12)) < 1e-6);
    // A little wider, and no scale fits both: the head keeps its band, a tenth inside the
    // edge nearer the width's, and only the face is too wide.
    const TRuleFrame wider =
        FrameByRule(THead{100, 200, 300, 320, 180, true}, size, pictureOutline(QSize(640, 480)));
    QCOMPARE(wider.Departures.size(), 1);
    const double scale = 378 / wider.Frame.height();
    QVERIFY(std::abs(200 * scale - (224 + 0.1 * 36)) < 1e-9);
    QVERIFY(180 * scale > 189);
    // Narrower than the band allows, as most real faces are: the head is as tall as its band
    // lets it be, less the tenth, and only the face is too narrow.
    const TRuleFrame narrower =
        FrameByRule(THead{100, 200, 300, 320, 120, true}, size, pictureOutline(QSize(640, 480)));
    QCOMPARE(narrower.Departures.size(), 1);
    const double narrowScale = 378 / narrower.Frame.height();
    QVERIFY(std::abs(200 * narrowScale - (260 - 0.1 * 36)) < 1e-9);
    QVERIFY(120 * narrowScale < 165);
}

// A frame larger than the picture shrinks about the crown, proportions kept, into it.
void TestStandardFraming::frameLargerThanThePictureShrinks() {
    const TPhotoSize& size = sized(QStringLiteral("2inch"));
    const TRuleFrame found =
        FrameByRule(THead{50, 250, 450, 320, 260, true}, size, pictureOutline(QSize(640, 480)));
    QVERIFY(!found.Departures.isEmpty());
    QVERIFY2(std::abs(found.Frame.height() - 480) < 0.01,
             qPrintable(QString::number(found.Frame.height())));
    QVERIFY(std::abs(found.Frame.top()) < 0.01);
    QVERIFY(std::abs(found.Frame.center().x() - 320) < 0.01);
    QVERIFY(std::abs(found.Frame.width() / found.Frame.height() - size.Ratio()) < 1e-6);
}

void TestStandardFraming::typicalHeadMeetsEachRule_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("sized"); // its height and width both within their bands
    for (const TPhotoSize& size : PhotoSizes())
        if (!size.Free())
            QTest::newRow(size.Id)
                << QString::fromLatin1(size.Id) << (QByteArray(size.Id) != "small1inch");
}

// The head of ordinary proportions that the live guide and the face box's frame place is
// where each rule wants it. GA 482 asks for a face at least 165 / 260 of the head's height
// wide, and an ordinary head's is 1.27 / 2.1: its head keeps its band and its face comes out
// a little too narrow.
void TestStandardFraming::typicalHeadMeetsEachRule() {
    QFETCH(QString, size);
    QFETCH(bool, sized);
    const TPhotoSize& photo = ::sized(size);
    const THead head = TypicalHeadInPhoto(photo);
    const TPhotoRule& rule = photo.Rule;
    const double height = photo.Pixels.height();
    const double tolerance = 1e-6;
    if (sized) {
        QVERIFY(!rule.Head.Set() || rule.Head.Holds(head.Height(), tolerance));
        QVERIFY(!rule.FaceWidth.Set() || rule.FaceWidth.Holds(head.FaceWidth, tolerance));
    } else {
        QVERIFY(rule.Head.Holds(head.Height(), tolerance));
        QVERIFY(head.FaceWidth < rule.FaceWidth.Min && head.FaceWidth > 0.9 * rule.FaceWidth.Min);
    }
    QVERIFY(!rule.CrownGap.Set() || rule.CrownGap.Holds(head.Crown, tolerance));
    QVERIFY(!rule.EyeLine.Set() || rule.EyeLine.Holds(height - head.EyeLine, tolerance));
    QVERIFY(height - head.Chin >= rule.ChinAbove - tolerance);
    QVERIFY(std::abs(head.Midline - photo.Pixels.width() / 2.0) < tolerance);
}

void TestStandardFraming::everySizeMeetsItsBands_data() {
    QTest::addColumn<QString>("size");
    for (const TPhotoSize& size : PhotoSizes())
        if (!size.Free())
            QTest::newRow(size.Id) << QString::fromLatin1(size.Id);
}

// A drawn head framed by each size's rule, its photo cut and measured again in its pixels.
void TestStandardFraming::everySizeMeetsItsBands() {
    QFETCH(QString, size);
    const TPhotoSize& photoSize = sized(size);
    DrawnHead drawn;
    drawn.Eyes = QPointF(640, 420);
    const QImage picture = drawn.Picture(QSize(1280, 960));
    FaceLandmarks::SetLandmarkSeam([&](const QImage&, const QRect&) { return drawn.Landmarks(); });
    PersonSegmentation::SetSegmentationSeam(drawnMask);

    const TStandardFrame framed = FrameStandardPhoto(picture, drawn.Box(), photoSize);
    QVERIFY(framed.ByRule);
    QVERIFY(!framed.Levelling.Turns());
    const QRect region = cutRegion(framed.Frame, photoSize);
    const QImage photo = StandardPhoto(picture, region, photoSize, framed.Levelling);
    QCOMPARE(photo.size(), photoSize.Pixels);

    const double scale = double(photoSize.Pixels.height()) / region.height();
    const double cheekRow = (drawn.Eyes.y() + drawn.CheekRow() - region.top()) * scale;
    const PhotoHead head = measureAgain(photo, cheekRow);
    const double height = photoSize.Pixels.height();
    const double eyeRow = (head.EyeRowLeft + head.EyeRowRight) / 2;
    const TPhotoRule& rule = photoSize.Rule;
    // Within the scaling's softening of the edges and the region's whole pixels.
    const double tolerance = 2;
    const QString measured = QStringLiteral("crown %1 chin %2 eyes %3 face %4 midline %5")
                                 .arg(head.Crown)
                                 .arg(head.Chin)
                                 .arg(eyeRow)
                                 .arg(head.FaceWidth)
                                 .arg(head.EyeColumns);
    QVERIFY2(!rule.Head.Set() || rule.Head.Holds(head.Chin - head.Crown, tolerance),
             qPrintable(measured));
    QVERIFY2(!rule.CrownGap.Set() || rule.CrownGap.Holds(head.Crown, tolerance),
             qPrintable(measured));
    QVERIFY2(!rule.FaceWidth.Set() || rule.FaceWidth.Holds(head.FaceWidth, tolerance),
             qPrintable(measured));
    QVERIFY2(!rule.EyeLine.Set() || rule.EyeLine.Holds(height - eyeRow, tolerance),
             qPrintable(measured));
    QVERIFY2(height - head.Chin >= rule.ChinAbove - tolerance, qPrintable(measured));
    QVERIFY2(std::abs(head.EyeColumns - photoSize.Pixels.width() / 2.0) <= tolerance,
             qPrintable(measured));
    // Placed to the bands' middles, not merely inside them.
    if (rule.CrownGap.Set())
        QVERIFY2(std::abs(head.Crown - rule.CrownGap.Middle()) <= tolerance, qPrintable(measured));
    if (rule.Head.Set() && !rule.FaceWidth.Set())
        QVERIFY2(std::abs(head.Chin - head.Crown - rule.Head.Middle()) <= tolerance,
                 qPrintable(measured));
}

// No mask: the crown is estimated from the eyes' height above the chin.
void TestStandardFraming::crownWithoutAMaskIsEstimated() {
    DrawnHead drawn;
    drawn.Eyes = QPointF(300, 200);
    const FaceLandmarks::TLandmarks landmarks = drawn.Landmarks();
    const THead estimated = MeasureHead(landmarks, {}, QImage(), QPoint());
    QVERIFY(!estimated.CrownMeasured);
    QVERIFY(std::abs(estimated.Crown - (200 - CrownOverMeshChin * 150)) < 1e-6);
    QVERIFY(std::abs(estimated.Chin - 350) < 1e-6);
    QVERIFY(std::abs(estimated.FaceWidth - drawn.FaceWidth) < 1e-6);
    QVERIFY(std::abs(estimated.Midline - 300) < 1e-6);
    // A mask with the head: its top.
    drawn.CrownAbove = 190;
    const QImage picture = drawn.Picture(QSize(640, 480));
    const THead measured = MeasureHead(drawn.Landmarks(), {}, drawnMask(picture).Alpha, QPoint());
    QVERIFY(measured.CrownMeasured);
    QVERIFY2(
        std::abs(measured.Crown - (200 + drawn.MaskCrown())) <= 1,
        qPrintable(QStringLiteral("%1 / %2").arg(measured.Crown).arg(200 + drawn.MaskCrown())));
    // A mask with no person at the eyes: estimated again.
    QImage empty(640, 480, QImage::Format_Grayscale8);
    empty.fill(0);
    QVERIFY(!MeasureHead(drawn.Landmarks(), {}, empty, QPoint()).CrownMeasured);
}

// The test portrait's eyes and chin, marked by hand: the crown estimated from them lies
// within 2 % of the head's height of the crown its mask shows (row 21).
void TestStandardFraming::crownEstimateOnTheTestPortrait() {
    FaceLandmarks::TLandmarks landmarks;
    auto& p = landmarks.Points;
    p[33] = QPointF(241.7, 125);
    p[133] = QPointF(263.3, 126);
    p[362] = QPointF(295, 127);
    p[263] = QPointF(316.7, 128);
    p[152] = QPointF(283, 221);
    p[234] = QPointF(226, 130);
    p[454] = QPointF(340, 130);
    p[1] = QPointF(280, 160);
    const QImage mask =
        QImage(QStringLiteral(PORTRAIT_MASK)).convertToFormat(QImage::Format_Grayscale8);
    const THead measured = MeasureHead(landmarks, {}, mask, QPoint());
    QVERIFY(measured.CrownMeasured);
    QCOMPARE(measured.Crown, 21.0);
    const THead estimated = MeasureHead(landmarks, {}, QImage(), QPoint());
    QVERIFY(!estimated.CrownMeasured);
    QVERIFY2(std::abs(estimated.Crown - measured.Crown) < 0.02 * measured.Height(),
             qPrintable(QString::number(estimated.Crown)));
}

// Turned by 12 degrees with the head near the top left corner: the frame stays where the
// turned snapshot has pixels, and the photo shows none of the black beyond them.
void TestStandardFraming::frameStaysOnTheTurnedPixels() {
    DrawnHead drawn;
    drawn.Eyes = QPointF(230, 200);
    drawn.Angle = 12;
    const QImage picture = drawn.Picture(QSize(1280, 960));
    FaceLandmarks::SetLandmarkSeam([&](const QImage&, const QRect&) { return drawn.Landmarks(); });
    PersonSegmentation::SetSegmentationSeam(drawnMask);
    const TPhotoSize& size = sized(QStringLiteral("2inch"));
    const TStandardFrame framed = FrameStandardPhoto(picture, drawn.Box(), size);
    QVERIFY(framed.Levelling.Turns());
    QVERIFY(std::abs(framed.Levelling.Angle - 12) < 1e-6);
    QVERIFY(FrameIsInside(framed.Frame, LevelledOutline(picture.size(), framed.Levelling)));
    // Without the turn's corners the frame would have reached the picture's top edge.
    QVERIFY(framed.Frame.top() > 0);
    const QImage photo =
        rgb(StandardPhoto(picture, cutRegion(framed.Frame, size), size, framed.Levelling));
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(photo.width() - 1, 0), QPoint(0, photo.height() - 1),
          QPoint(photo.width() - 1, photo.height() - 1)}) {
        const QColor c = photo.pixelColor(corner);
        QVERIFY2(
            c.red() + c.green() + c.blue() > 3 * 60,
            qPrintable(QStringLiteral("%1,%2: %3").arg(corner.x()).arg(corner.y()).arg(c.name())));
    }
    const QPointF left = eyeIn(photo, 0, photo.width() / 2);
    const QPointF right = eyeIn(photo, photo.width() / 2, photo.width());
    QVERIFY2(std::abs(left.y() - right.y()) <= 1,
             qPrintable(QStringLiteral("%1 / %2").arg(left.y()).arg(right.y())));
}

void TestStandardFraming::dialogLevelsTheEyes_data() {
    QTest::addColumn<double>("angle");
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("nudged"); // the frame moved a pixel by key after it was placed
    QTest::addColumn<bool>("levelled");
    QTest::newRow("8 degrees clockwise") << 8.0 << "original" << false << true;
    QTest::newRow("5 degrees anticlockwise") << -5.0 << "original" << false << true;
    QTest::newRow("8 degrees, on blue") << 8.0 << "blue" << false << true;
    QTest::newRow("8 degrees, moved by hand") << 8.0 << "original" << true << true;
    QTest::newRow("half a degree: left") << 0.5 << "original" << false << false;
    QTest::newRow("20 degrees: left") << 20.0 << "original" << false << false;
}

// The cut dialog places the frame by the rule and cuts the photo from the snapshot turned so
// that the eyes are level, also on a background colour and after the user moved the frame;
// the saved photo's eye dots lie on one row.
void TestStandardFraming::dialogLevelsTheEyes() {
    QFETCH(double, angle);
    QFETCH(QString, background);
    QFETCH(bool, nudged);
    QFETCH(bool, levelled);
    PhotoTestPlaces places;
    app.clearBoxes();
    AppConfig->PhotoSize = QStringLiteral("1inch");
    AppConfig->PhotoBackground = background;
    AppConfig->PhotoType = QStringLiteral("BMP");
    DrawnHead drawn;
    drawn.Eyes = QPointF(640, 400);
    drawn.Angle = angle;
    writeSnapshot(drawn.Picture(QSize(1280, 960)));
    FaceDetector::SetFaceFinderSeam([&](const QImage&) { return std::vector{drawn.Box()}; });
    FaceLandmarks::SetLandmarkSeam([&](const QImage&, const QRect&) { return drawn.Landmarks(); });
    PersonSegmentation::SetSegmentationSeam(drawnMask);

    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    QTRY_VERIFY_WITH_TIMEOUT(form.shp1->isVisible(), 20000);
    if (nudged) {
        const QRect placed = frameOf(form);
        form.img1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.img1, Qt::Key_Right);
        QCOMPARE(frameOf(form), placed.translated(1, 0));
    }
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!photoOf(form).isNull(), 20000);
    QTest::keyClicks(form.edtName, QStringLiteral("level"));
    QTest::mouseClick(form.btn1, Qt::LeftButton);
    QCOMPARE(app.messages, QStringList(QStringLiteral("保存照片成功！")));
    const QImage photo = rgb(QImage(places.Photos.filePath(QStringLiteral("level.BMP"))));
    QCOMPARE(photo.size(), QSize(295, 413));

    const QPointF left = eyeIn(photo, 0, photo.width() / 2);
    const QPointF right = eyeIn(photo, photo.width() / 2, photo.width());
    QVERIFY(left.x() > 0 && right.x() > 0);
    const double tilt = std::abs(left.y() - right.y());
    if (levelled)
        QVERIFY2(tilt <= 1, qPrintable(QString::number(tilt)));
    else
        QVERIFY2(std::abs(tilt - std::abs(std::tan(angle * std::numbers::pi / 180)) *
                                     (right.x() - left.x())) <= 1,
                 qPrintable(QString::number(tilt)));
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(photo.width() - 1, 0), QPoint(0, photo.height() - 1),
          QPoint(photo.width() - 1, photo.height() - 1)}) {
        const QColor c = photo.pixelColor(corner);
        QVERIFY(c.red() + c.green() + c.blue() > 3 * 60);
    }
    // Levelled where it was placed, the head keeps the one-inch rule: its crown 6-10 % of 413
    // below the top.
    if (levelled && !nudged) {
        const PhotoHead head = measureAgain(photo, 0);
        QVERIFY2(head.Crown >= 0.06 * 413 - 2 && head.Crown <= 0.10 * 413 + 2,
                 qPrintable(QString::number(head.Crown)));
    }
}

// The user's press while the head is being measured wins: the frame stays theirs, and the
// photo is cut unturned.
void TestStandardFraming::pressWhileMeasuringWins() {
    PhotoTestPlaces places;
    AppConfig->PhotoSize = QStringLiteral("1inch");
    DrawnHead drawn;
    drawn.Eyes = QPointF(640, 400);
    drawn.Angle = 8;
    writeSnapshot(drawn.Picture(QSize(1280, 960)));
    QSemaphore measuring, release;
    FaceDetector::SetFaceFinderSeam([&](const QImage&) { return std::vector{drawn.Box()}; });
    FaceLandmarks::SetLandmarkSeam([&](const QImage&, const QRect&) {
        measuring.release();
        release.acquire();
        return drawn.Landmarks();
    });
    PersonSegmentation::SetSegmentationSeam(drawnMask);

    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    QTRY_VERIFY_WITH_TIMEOUT(measuring.available() == 1, 20000);
    dragFrame(form, onPreview(form, 77, 10), onPreview(form, 221, 210));
    const QRect users = frameOf(form);
    release.release();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(frameOf(form), users);
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    const QImage photo = rgb(photoOf(form));
    const QPointF left = eyeIn(photo, 0, photo.width() / 2);
    const QPointF right = eyeIn(photo, photo.width() / 2, photo.width());
    QVERIFY(left.x() > 0 && right.x() > 0);
    QVERIFY2(std::abs(left.y() - right.y()) > 5,
             qPrintable(QStringLiteral("%1 / %2").arg(left.y()).arg(right.y())));
}

void TestStandardFraming::withoutLandmarksTheFaceBoxFrames_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("presence");
    QTest::addColumn<bool>("upsideDown"); // the chin above the eyes
    QTest::newRow("no module") << "no landmarks module" << 0.0 << false;
    QTest::newRow("no face where the box is") << "" << 0.2 << false;
    QTest::newRow("the chin above the crown") << "" << 0.9 << true;
}

// Without landmarks (no module, or none that make a face) the face box frames the photo as
// before, unturned.
void TestStandardFraming::withoutLandmarksTheFaceBoxFrames() {
    QFETCH(QString, error);
    QFETCH(double, presence);
    QFETCH(bool, upsideDown);
    DrawnHead drawn;
    drawn.Eyes = QPointF(640, 400);
    drawn.Angle = 8;
    FaceLandmarks::SetLandmarkSeam([&](const QImage&, const QRect&) {
        FaceLandmarks::TLandmarks found = drawn.Landmarks();
        found.Error = error;
        found.Presence = presence;
        if (upsideDown)
            found.Points[152] = drawn.At(0, -3 * drawn.ChinBelow);
        return found;
    });
    const QImage picture = drawn.Picture(QSize(1280, 960));
    int masks = 0;
    PersonSegmentation::SetSegmentationSeam([&](const QImage& part) {
        ++masks;
        return drawnMask(part);
    });
    const TPhotoSize& size = sized(QStringLiteral("passport"));
    const TStandardFrame framed = FrameStandardPhoto(picture, drawn.Box(), size);
    QVERIFY(!framed.ByRule);
    QVERIFY(!framed.Levelling.Turns());
    QCOMPARE(framed.Frame, PortraitFrame(drawn.Box(), size, picture.rect()));
    // Without a face's landmarks nobody needs the person's mask.
    QCOMPARE(masks, upsideDown ? 1 : 0);
}

QTEST_MAIN(TestStandardFraming)
#include "tst_standard_framing.moc"
