#include "OnPlainBackground.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Pixels of four sums: red, green and blue times the weight, and the weight.
constexpr int channels = 4;
// Below this share of a window, its weights are taken as none: they are what rounding
// leaves, and their colour would be any.
constexpr double noShare = 1e-3;
// Below this share of weight in the near window, the wider one tells the colour.
constexpr double enoughNearby = 0.15;
// How far the person's colour solved from a pixel may lie beyond the pixel's own colour and
// the person's nearby, which holds a little of the edge itself.
constexpr double beyondNear = 6.0;

// How much a pixel tells of the background around it: only pixels that the matte calls
// clearly background (under a quarter person), the surer the more.
double BackgroundWeight(int alpha) {
    const double rest = std::max(0.0, 1.0 - 4.0 * alpha / 255.0);
    return rest * rest;
}

// How much a pixel tells of the person's colour near it: only pixels that the matte calls
// clearly the person (over three quarters).
double PersonWeight(int alpha) {
    return BackgroundWeight(255 - alpha);
}

// The weighted colour of the pixels within a window around any pixel, from an integral
// image of the weighted pixels: two windows, near and wide, cost the same.
class TColourAround {
public:
    TColourAround(const QImage& source, const QImage& alpha, double (*weight)(int))
        : FWidth(source.width()), FHeight(source.height()),
          FSums(size_t(FWidth + 1) * (FHeight + 1) * channels, 0.0) {
        std::vector<double> row(size_t(FWidth + 1) * channels);
        for (int y = 0; y < FHeight; ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            const uchar* mask = alpha.constScanLine(y);
            std::array<double, channels> along{};
            const double* above = &FSums[Index(0, y)];
            double* sums = &FSums[Index(0, y + 1)];
            for (int x = 0; x < FWidth; ++x) {
                const double w = weight(mask[x]);
                along[0] += w * qRed(pixels[x]);
                along[1] += w * qGreen(pixels[x]);
                along[2] += w * qBlue(pixels[x]);
                along[3] += w;
                for (int c = 0; c < channels; ++c)
                    sums[(x + 1) * channels + c] = above[(x + 1) * channels + c] + along[c];
            }
        }
    }

    // The colour within radius of (x, y), the window cut at the picture's edges, and the
    // share of the window that the weights fill; a share of 0 when they fill none of it.
    struct TColour {
        std::array<double, 3> Colour;
        double Share;
    };
    TColour Around(int x, int y, int radius) const {
        const int left = std::max(0, x - radius), right = std::min(FWidth, x + radius + 1);
        const int top = std::max(0, y - radius), bottom = std::min(FHeight, y + radius + 1);
        std::array<double, channels> sum;
        for (int c = 0; c < channels; ++c)
            sum[c] = FSums[Index(right, bottom) + c] - FSums[Index(left, bottom) + c] -
                     FSums[Index(right, top) + c] + FSums[Index(left, top) + c];
        const double share = sum[3] / (double(right - left) * (bottom - top));
        if (share < noShare)
            return {{}, 0};
        TColour colour{{}, share};
        for (int c = 0; c < 3; ++c)
            colour.Colour[c] = std::clamp(sum[c] / sum[3], 0.0, 255.0);
        return colour;
    }

private:
    size_t Index(int x, int y) const { return (size_t(y) * (FWidth + 1) + x) * channels; }

    int FWidth;
    int FHeight;
    std::vector<double> FSums;
};

// The colour around a pixel by the near window, or the wide one where the near has too
// little weight; the pixel's own where neither has any.
std::array<double, 3> Around(const TColourAround& sums, int x, int y, int near, int wide,
                             const std::array<double, 3>& own) {
    const TColourAround::TColour close = sums.Around(x, y, near);
    const double nearShare = std::min(1.0, close.Share / enoughNearby);
    if (nearShare >= 1)
        return close.Colour;
    const TColourAround::TColour far = sums.Around(x, y, wide);
    const std::array<double, 3>& rest = far.Share > 0   ? far.Colour
                                        : nearShare > 0 ? close.Colour
                                                        : own;
    std::array<double, 3> colour;
    for (int c = 0; c < 3; ++c)
        colour[c] = nearShare * close.Colour[c] + (1 - nearShare) * rest[c];
    return colour;
}

} // namespace

QImage OnPlainBackground(const QImage& picture, const QImage& alpha, QColor colour) {
    if (picture.size() != alpha.size() || alpha.format() != QImage::Format_Grayscale8)
        return {};
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();

    // The wall right beside an edge tells its colour best (stripes, shelves); where the
    // matte leaves too little of it near a pixel, a wider window does. The same for the
    // person's colour.
    const int longer = std::max(width, height);
    const int nearRadius = std::max(1, longer / 200);
    const int wideRadius = std::max(8, longer / 20);
    const TColourAround background(source, alpha, BackgroundWeight);
    const TColourAround person(source, alpha, PersonWeight);

    const std::array<double, 3> target{double(colour.red()), double(colour.green()),
                                       double(colour.blue())};
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        const uchar* mask = alpha.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = mask[x];
            if (a == 255) {
                out[x] = pixels[x] | 0xff000000;
                continue;
            }
            if (a == 0) {
                out[x] = colour.rgb();
                continue;
            }
            const double opacity = a / 255.0;
            const std::array<double, 3> seen{double(qRed(pixels[x])), double(qGreen(pixels[x])),
                                             double(qBlue(pixels[x]))};
            const std::array<double, 3> behind =
                Around(background, x, y, nearRadius, wideRadius, seen);
            const std::array<double, 3> front = Around(person, x, y, nearRadius, wideRadius, seen);
            // Mostly person: its colour solved from the pixel; mostly wall: the solution
            // would be mostly the wall's error, so the person's colour nearby is taken.
            const double solved = std::clamp((opacity - 0.5) / 0.4, 0.0, 1.0);
            std::array<int, 3> mixed{};
            for (int c = 0; c < 3; ++c) {
                // aF = I - (1 - a)B; F kept between the pixel's own colour and the person's
                // nearby, give or take a few levels, where a right B puts it: a wrong B gives
                // no colour of its own.
                const double fromPixel =
                    std::clamp(seen[c] - (1 - opacity) * behind[c],
                               opacity * std::max(0.0, std::min(seen[c], front[c]) - beyondNear),
                               opacity * std::min(255.0, std::max(seen[c], front[c]) + beyondNear));
                const double fromNear = opacity * front[c];
                const double mine = solved * fromPixel + (1 - solved) * fromNear;
                mixed[c] = std::clamp(int(std::lround(mine + (1 - opacity) * target[c])), 0, 255);
            }
            out[x] = qRgb(mixed[0], mixed[1], mixed[2]);
        }
    }
    return result;
}
