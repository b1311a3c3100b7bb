#include "HeadMeasure.h"

#include "FramingLog.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The face mesh's points; left and right as the picture shows them.
enum TPoint {
    Chin = 152,
    NoseTip = 1,
    LeftEyeOuter = 33,
    LeftEyeInner = 133,
    RightEyeOuter = 263,
    RightEyeInner = 362,
    LeftCheek = 234,
    RightCheek = 454
};

// A crown found less than this share of the eyes' height above the chin above the eyes is
// the mask's fault (a hat of background, a face lit into the wall), not a head.
constexpr double leastCrownOverChin = 0.6;
// A nose tip further than this share of the face's width off the eyes' midline is a head
// turned aside: the frame still centres on the eyes.
constexpr double largestNoseOffset = 0.1;

// Mean person share of row between the columns, 0 to 255.
double RowPerson(const QImage& mask, int row, int left, int right) {
    const uchar* line = mask.constScanLine(row);
    double sum = 0;
    for (int column = left; column <= right; ++column)
        sum += line[column];
    return sum / (right - left + 1);
}

// The crown's row in the levelled picture, or none when the mask shows no head above the
// eye line between the eyes.
std::optional<double> MaskCrown(const QImage& mask, QPoint origin, double eyeLine, double leftEye,
                                double rightEye) {
    if (mask.isNull() || mask.format() != QImage::Format_Grayscale8)
        return std::nullopt;
    const int left = std::max(0, int(std::ceil(leftEye)) - origin.x());
    const int right = std::min(mask.width() - 1, int(std::floor(rightEye)) - origin.x());
    int row = std::min(mask.height() - 1, int(std::floor(eyeLine)) - origin.y());
    if (left > right || row < 0 || RowPerson(mask, row, left, right) < 127.5)
        return std::nullopt;
    while (row > 0 && RowPerson(mask, row - 1, left, right) >= 127.5)
        --row;
    return row + origin.y();
}

} // namespace

THead TypicalHead() {
    return {.Crown = -100 * CrownOverChin,
            .EyeLine = 0,
            .Chin = 100,
            .Midline = 0,
            .FaceWidth = 100 * FaceWidthOverChin,
            .CrownMeasured = true};
}

std::pair<QPointF, QPointF> EyeCentres(const FaceLandmarks::TLandmarks& landmarks) {
    const auto& p = landmarks.Points;
    const QPointF one = (p[LeftEyeOuter] + p[LeftEyeInner]) / 2;
    const QPointF other = (p[RightEyeOuter] + p[RightEyeInner]) / 2;
    return one.x() <= other.x() ? std::pair(one, other) : std::pair(other, one);
}

TLevelling EyeLevelling(const FaceLandmarks::TLandmarks& landmarks) {
    const auto [left, right] = EyeCentres(landmarks);
    return EyeLevelling(left, right);
}

THead MeasureHead(const FaceLandmarks::TLandmarks& landmarks, const TLevelling& levelling,
                  const QImage& mask, QPoint maskOrigin) {
    const QTransform level = LevelTransform(levelling);
    const auto [leftPicture, rightPicture] = EyeCentres(landmarks);
    const QPointF left = level.map(leftPicture), right = level.map(rightPicture);
    const QPointF eyes = (left + right) / 2;
    const QPointF chin = level.map(landmarks.Points[Chin]);
    const QPointF cheeks =
        landmarks.Points[RightCheek] - landmarks.Points[LeftCheek]; // length kept by turning

    THead head;
    head.EyeLine = eyes.y();
    head.Chin = chin.y();
    head.Midline = eyes.x();
    head.FaceWidth = std::hypot(cheeks.x(), cheeks.y());
    const double chinBelowEyes = head.Chin - head.EyeLine;
    const std::optional<double> crown =
        MaskCrown(mask, maskOrigin, head.EyeLine, left.x(), right.x());
    if (crown && head.EyeLine - *crown >= leastCrownOverChin * chinBelowEyes) {
        head.Crown = *crown;
        head.CrownMeasured = true;
    } else {
        head.Crown = head.EyeLine - CrownOverMeshChin * chinBelowEyes;
        qCInfo(lcFraming).noquote()
            << (mask.isNull() ? QStringLiteral("no person mask")
                              : QStringLiteral("the person mask shows no head above the eyes"))
            << ": the crown is estimated from the face, at row" << head.Crown;
    }
    const double noseOffset = level.map(landmarks.Points[NoseTip]).x() - head.Midline;
    if (std::abs(noseOffset) > largestNoseOffset * head.FaceWidth)
        qCDebug(lcFraming) << "the nose tip lies" << noseOffset
                           << "pixels off the eyes' midline: a head turned aside";
    return head;
}
