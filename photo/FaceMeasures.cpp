/*
 * Derives the openings of eyes and mouth, the light and colour of the skin, the count of
 * comparable faces and the sharpness from landmarks, boxes and pixels. Openings are divided by the
 * face's length, which makes them independent of the picture's scale. FaceLight does the most: it
 * fills the landmarks' hull into a mask, walks the masked pixels once in linear light, and sorts
 * some of them into two cheeks by axes laid along the eyes.
 */
#include "FaceMeasures.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace FaceMeasures {

namespace {

// MediaPipe's numbering: the upper and lower lid of three places along each eye, the upper and
// lower inner lip at three places, the eyes' corners, the chin and the mouth's corners.
constexpr std::array<std::array<int, 2>, 3> leftLids{{{160, 144}, {159, 145}, {158, 153}}};
constexpr std::array<std::array<int, 2>, 3> rightLids{{{385, 380}, {386, 374}, {387, 373}}};
constexpr std::array<std::array<int, 2>, 3> innerLips{{{82, 87}, {13, 14}, {312, 317}}};
constexpr int leftEyeOuter = 33;
constexpr int leftEyeInner = 133;
constexpr int rightEyeOuter = 263;
constexpr int rightEyeInner = 362;
constexpr int chin = 152;
constexpr int mouthLeft = 61;
constexpr int mouthRight = 291;

// The cheeks, in eye distances from the eyes' midpoint along the eye line (u) and across it
// (v): below the lower lids, beside the nose, down to the mouth's corners.
constexpr double cheekTop = 0.3;
constexpr double cheekInner = 0.3;

constexpr double underExposed = 25.0 / 255;
constexpr double overExposed = 247.0 / 255;

QPointF Mid(const QPointF& a, const QPointF& b) {
    return (a + b) / 2;
}

double Distance(const QPointF& a, const QPointF& b) {
    return QLineF(a, b).length();
}

QPointF LeftEye(const TPoints& points) {
    return Mid(points[leftEyeOuter], points[leftEyeInner]);
}

QPointF RightEye(const TPoints& points) {
    return Mid(points[rightEyeOuter], points[rightEyeInner]);
}

// The distance the openings are measured against: from the eyes' midpoint to the chin.
double FaceLength(const TPoints& points) {
    return Distance(Mid(LeftEye(points), RightEye(points)), points[chin]);
}

// Taking the widest of the three pairs keeps one badly placed landmark from making an open eye or
// mouth look shut.
double LargestGap(const TPoints& points, const std::array<std::array<int, 2>, 3>& pairs) {
    double largest = 0;
    for (const auto& [upper, lower] : pairs)
        largest = std::max(largest, Distance(points[upper], points[lower]));
    return largest;
}

// A zero whole, as from coinciding points or an empty cheek, gives 0 instead of a division by
// zero.
double Ratio(double part, double whole) {
    return whole > 0 ? part / whole : 0;
}

// Twice the signed area of the triangle o, a, b. With y downwards it is positive for a clockwise
// turn on screen, and 0 when the three lie on a line or two coincide.
double Cross(const QPointF& o, const QPointF& a, const QPointF& b) {
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Andrew's monotone chain.
QPolygonF ConvexHull(const TPoints& points) {
    std::vector<QPointF> sorted(points.begin(), points.end());
    // The chain needs the points from left to right, with ties in x settled by y.
    std::sort(sorted.begin(), sorted.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    // Each of the two passes can add nearly every point, hence room for twice as many.
    std::vector<QPointF> hull(2 * sorted.size());
    size_t k = 0;
    for (const QPointF& p : sorted) {
        // Popping at 0 as well drops duplicates and points along an edge: of (0,0), (1,0), (2,0)
        // the middle one goes.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // The way back must not pop the first pass's last point, so the stack has to hold at least one
    // point beyond it before anything is removed.
    const size_t lower = k + 1;
    for (auto it = sorted.rbegin() + 1; it != sorted.rend(); ++it) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], *it) <= 0)
            --k;
        hull[k++] = *it;
    }
    // The second pass ends on the point the first began with, so the last entry is a repeat.
    hull.resize(k > 0 ? k - 1 : 0);
    return QPolygonF(QList<QPointF>(hull.begin(), hull.end()));
}

// Built on the first call and shared afterwards, which saves a pow for each channel of each pixel.
const std::array<double, 256>& LinearSrgb() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> linear{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            linear[size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return linear;
    }();
    return table;
}

// The cube root, replaced near zero by a straight line that meets it at e, so that very dark
// colours do not get an endlessly steep slope.
double LabF(double t) {
    constexpr double e = 216.0 / 24389;
    constexpr double k = 24389.0 / 27;
    return t > e ? std::cbrt(t) : (k * t + 16) / 116;
}

struct TCheek {
    std::array<double, 256> Histogram{};
    double Sum = 0;
    double Count = 0;

    double Mean() const { return Ratio(Sum, Count); }
};

// Each bin is divided by its cheek's own count, so cheeks of different size compare fairly. Shares
// of 0.5 and 0.5 against 1 and 0 overlap by 0.5.
double HistogramOverlap(const TCheek& a, const TCheek& b) {
    if (a.Count == 0 || b.Count == 0)
        return 0;
    double overlap = 0;
    for (size_t i = 0; i < a.Histogram.size(); ++i)
        overlap += std::min(a.Histogram[i] / a.Count, b.Histogram[i] / b.Count);
    return overlap;
}

} // namespace

// The smaller eye decides, so a wink counts as closed eyes.
double EyesOpen(const TPoints& points) {
    return Ratio(std::min(LargestGap(points, leftLids), LargestGap(points, rightLids)),
                 FaceLength(points));
}

double MouthOpen(const TPoints& points) {
    return Ratio(LargestGap(points, innerLips), FaceLength(points));
}

// The result stays all zeros when the hull lies off the picture, the eyes coincide or no pixel
// falls inside the mask.
TFaceLight FaceLight(const QImage& picture, const TPoints& points) {
    const QPolygonF hull = ConvexHull(points);
    const QRect area = hull.boundingRect().toAlignedRect() & picture.rect();
    if (area.isEmpty())
        return {};
    QImage mask(area.size(), QImage::Format_Grayscale8);
    // A new QImage's pixels are uninitialised, and everything not painted has to read as outside.
    mask.fill(0);
    {
        // The inner scope ends the painter before the mask's lines are read.
        QPainter painter(&mask);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.translate(-area.topLeft());
        painter.drawPolygon(hull);
    }
    // RGB32 gives one QRgb per pixel, which the cast of the scan lines below relies on.
    const QImage pixels = picture.copy(area).convertToFormat(QImage::Format_RGB32);

    // The face's own axes, in eye distances: u along the eye line, v down across it.
    const QPointF left = LeftEye(points);
    const QPointF right = RightEye(points);
    const QPointF origin = Mid(left, right);
    const double eyes = Distance(left, right);
    if (eyes <= 0)
        return {};
    const QPointF alongEyes = (right - left) / eyes;
    // The eye direction turned by a quarter: for level eyes (1, 0) becomes (0, 1), towards the
    // chin.
    const QPointF down(-alongEyes.y(), alongEyes.x());
    const auto acrossEyes = [&](const QPointF& p) {
        return QPointF::dotProduct(p - origin, down) / eyes;
    };
    // Averaging both mouth corners keeps a crooked mouth from favouring one cheek.
    const double cheekBottom = (acrossEyes(points[mouthLeft]) + acrossEyes(points[mouthRight])) / 2;

    const std::array<double, 256>& linear = LinearSrgb();
    double count = 0, sum = 0, under = 0, over = 0, sumR = 0, sumG = 0, sumB = 0;
    TCheek cheeks[2];
    for (int y = 0; y < area.height(); ++y) {
        const uchar* inside = mask.constScanLine(y);
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            if (!inside[x])
                continue;
            const double r = linear[size_t(qRed(row[x]))];
            const double g = linear[size_t(qGreen(row[x]))];
            const double b = linear[size_t(qBlue(row[x]))];
            const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            ++count;
            sum += luminance;
            under += luminance <= underExposed;
            over += luminance >= overExposed;
            sumR += r;
            sumG += g;
            sumB += b;
            // The pixel's centre in the picture's coordinates, where the landmarks are; x and y
            // count from the area's corner.
            const QPointF at = QPointF(area.x() + x + 0.5, area.y() + y + 0.5) - origin;
            const double u = QPointF::dotProduct(at, alongEyes) / eyes;
            const double v = QPointF::dotProduct(at, down) / eyes;
            // With eyes 60 pixels apart, the cheeks begin 18 pixels below the eye line and leave
            // out a strip 36 pixels wide around the nose.
            if (v < cheekTop || v > cheekBottom || std::abs(u) < cheekInner)
                continue;
            TCheek& cheek = cheeks[u < 0 ? 0 : 1];
            cheek.Histogram[size_t(std::clamp(int(std::lround(luminance * 255)), 0, 255))] += 1;
            cheek.Sum += luminance;
            ++cheek.Count;
        }
    }
    if (count == 0)
        return {};

    TFaceLight light;
    light.Mean = sum / count;
    light.UnderExposed = under / count;
    light.OverExposed = over / count;
    light.CheekUniformity = HistogramOverlap(cheeks[0], cheeks[1]);
    // Smaller over larger, so the ratio is at most 1 whichever side the light comes from.
    light.CheekRatio = Ratio(std::min(cheeks[0].Mean(), cheeks[1].Mean()),
                             std::max(cheeks[0].Mean(), cheeks[1].Mean()));
    // OFIQ's conversion of the mean linear colour, through XYZ with D50's white.
    const double r = sumR / count, g = sumG / count, b = sumB / count;
    // Dividing by the white point below brings equal r, g and b to nearly equal values, so a
    // neutral grey has a and b close to 0.
    const double x = 0.43605 * r + 0.38508 * g + 0.14309 * b;
    const double yy = 0.22249 * r + 0.71689 * g + 0.06062 * b;
    const double z = 0.01393 * r + 0.09710 * g + 0.71419 * b;
    const double fy = LabF(yy);
    light.LabA = 500 * (LabF(x / 0.964221) - fy);
    light.LabB = 200 * (fy - LabF(z / 0.825211));
    return light;
}

int FacesLikeIt(const std::vector<QRect>& faces, const QRect& chosen) {
    return int(std::count_if(faces.begin(), faces.end(), [&](const QRect& face) {
        // Multiplying avoids the rounding of an integer third: for a chosen width of 100, a face
        // of 34 counts (102) and one of 33 does not (99).
        return 3 * face.width() >= chosen.width();
    }));
}

double Sharpness(const QImage& picture, const QRect& region) {
    const QRect area = region & picture.rect();
    // At least one pixel then has all four neighbours, so count is never 0 below.
    if (area.width() < 3 || area.height() < 3)
        return 0;
    const QImage grey = picture.copy(area).convertToFormat(QImage::Format_Grayscale8);
    double sum = 0, squares = 0, count = 0;
    for (int y = 1; y + 1 < grey.height(); ++y) {
        const uchar* above = grey.constScanLine(y - 1);
        const uchar* row = grey.constScanLine(y);
        const uchar* below = grey.constScanLine(y + 1);
        for (int x = 1; x + 1 < grey.width(); ++x) {
            // Flat areas and even gradients give 0; only changes of slope, such as edges and fine
            // detail, contribute.
            const double laplacian = above[x] + below[x] + row[x - 1] + row[x + 1] - 4.0 * row[x];
            sum += laplacian;
            squares += laplacian * laplacian;
            ++count;
        }
    }
    const double mean = sum / count;
    // The mean of the squares less the square of the mean.
    return squares / count - mean * mean;
}

} // namespace FaceMeasures
