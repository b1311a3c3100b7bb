#include "PhotoMask.h"

#include "ClosedFormMatting.h"
#include "PersonSegmentation.h"
#include "SegmentLog.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

namespace {

// Regions up to this much larger than the photo are segmented at their own pixels;
// larger ones at the photo's scale, which is all the photo keeps of the edge.
constexpr double scaleDownAbove = 1.5;
// The band of doubt's width each way from the mask's soft edge, as a share of the photo's
// longer side: on the portrait before a busy wall, two pixels of the one-inch photo leave
// 19 % of the pixels within three of the outline on the wrong side, against 22 % in the
// wider look's mask alone.
constexpr int bandPerPixels = 200;
// The network sees the head and shoulders with some of their surroundings, and the
// background's colour at the frame's edges is estimated from pixels on both sides of them.
constexpr double contextShare = 0.25;
// The blend of the closer mask into the wider one, as a share of region's height.
constexpr double featherShare = 0.05;

// One look of the network: the part of the picture it saw, and its mask of it at any scale.
struct TLook {
    QRect Part;
    QImage Mask;
    QString Error;

    // The mask's value at a point of the picture, bilinear; the part must hold the point.
    float At(double x, double y) const {
        const double mx = (x - Part.x()) * Mask.width() / Part.width() - 0.5;
        const double my = (y - Part.y()) * Mask.height() / Part.height() - 0.5;
        const int x0 = std::clamp(int(std::floor(mx)), 0, Mask.width() - 1);
        const int y0 = std::clamp(int(std::floor(my)), 0, Mask.height() - 1);
        const int x1 = std::min(x0 + 1, Mask.width() - 1), y1 = std::min(y0 + 1, Mask.height() - 1);
        const float fx = float(std::clamp(mx - x0, 0.0, 1.0));
        const float fy = float(std::clamp(my - y0, 0.0, 1.0));
        const uchar* top = Mask.constScanLine(y0);
        const uchar* bottom = Mask.constScanLine(y1);
        return (1 - fy) * ((1 - fx) * top[x0] + fx * top[x1]) +
               fy * ((1 - fx) * bottom[x0] + fx * bottom[x1]);
    }
};

TLook Look(const QImage& picture, const TLevelling& levelling, const QRect& part, double scale) {
    QImage pixels = LevelledCopy(picture, levelling, part);
    if (scale < 1)
        pixels = pixels.scaled((QSizeF(part.size()) * scale).toSize().expandedTo(QSize(1, 1)),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    PersonSegmentation::TMask mask = PersonSegmentation::PersonMask(pixels);
    if (mask.Error.isEmpty() && mask.Alpha.size() != pixels.size()) {
        mask.Error = QStringLiteral("the mask is %1 x %2 for a picture of %3 x %4")
                         .arg(mask.Alpha.width())
                         .arg(mask.Alpha.height())
                         .arg(pixels.width())
                         .arg(pixels.height());
        qCWarning(lcSegment).noquote() << "no person segmentation:" << mask.Error;
    }
    return {part, mask.Alpha.convertToFormat(QImage::Format_Grayscale8), mask.Error};
}

// How far in from the closer part's edges a point is, in share of the feather: edges on
// the picture's border do not count, nothing more is known beyond them.
float Inside(const QRect& closer, const QSize& picture, double x, double y, double feather) {
    double nearest = feather;
    if (closer.left() > 0)
        nearest = std::min(nearest, x - closer.left());
    if (closer.top() > 0)
        nearest = std::min(nearest, y - closer.top());
    if (closer.right() < picture.width() - 1)
        nearest = std::min(nearest, closer.right() + 1 - x);
    if (closer.bottom() < picture.height() - 1)
        nearest = std::min(nearest, closer.bottom() + 1 - y);
    return float(std::clamp(nearest / feather, 0.0, 1.0));
}

} // namespace

QRect SegmentedPart(const QRect& region, const QSize& picture) {
    const int dx = int(region.width() * contextShare);
    const int dy = int(region.height() * contextShare);
    return region.adjusted(-dx, -dy, dx, dy) & QRect(QPoint(0, 0), picture);
}

QRect CloserPart(const QRect& region, const QSize& picture) {
    const int dx = region.width() / 10;
    const int dy = region.height() / 10;
    return QRect(region.left() - dx, region.top() - dy, region.width() + 2 * dx,
                 region.height() * 7 / 10 + dy) &
           QRect(QPoint(0, 0), picture);
}

TPhotoMask PhotoMask(const QImage& picture, const TLevelling& levelling, const QRect& region,
                     const QSize& photo) {
    const double larger = double(region.width()) / photo.width();
    const double scale = larger > scaleDownAbove ? 1 / larger : 1;
    const TLook whole = Look(picture, levelling, SegmentedPart(region, picture.size()), scale);
    if (!whole.Error.isEmpty())
        return {QImage(), whole.Error};
    const TLook closer = Look(picture, levelling, CloserPart(region, picture.size()), scale);
    if (!closer.Error.isEmpty())
        return {QImage(), closer.Error};

    const double feather = std::max(2.0, featherShare * region.height());
    const double sx = double(region.width()) / photo.width();
    const double sy = double(region.height()) / photo.height();
    QImage alpha(photo, QImage::Format_Grayscale8);
    for (int v = 0; v < photo.height(); ++v) {
        uchar* line = alpha.scanLine(v);
        const double y = region.y() + (v + 0.5) * sy;
        for (int u = 0; u < photo.width(); ++u) {
            const double x = region.x() + (u + 0.5) * sx;
            float value = whole.At(x, y);
            if (closer.Part.contains(int(x), int(y))) {
                const float weight = Inside(closer.Part, picture.size(), x, y, feather);
                value = weight * closer.At(x, y) + (1 - weight) * value;
            }
            line[u] = uchar(std::lround(value));
        }
    }
    return {alpha, {}};
}

TPhotoMask PhotoAlpha(const QImage& picture, const TLevelling& levelling, const QRect& region,
                      const QImage& photo) {
    TPhotoMask mask = PhotoMask(picture, levelling, region, photo.size());
    if (!mask.Error.isEmpty())
        return mask;
    QElapsedTimer timer;
    timer.start();
    const int band = std::max(2, std::max(photo.width(), photo.height()) / bandPerPixels);
    mask.Alpha = ClosedFormAlpha(photo, TrimapOf(mask.Alpha, band));
    qCDebug(lcSegment) << "matted in" << timer.elapsed() << "ms";
    return mask;
}
