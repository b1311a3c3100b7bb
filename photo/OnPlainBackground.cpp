#include "OnPlainBackground.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Pixels of four floats: red, green and blue times the weight, and the weight.
constexpr int channels = 4;

// Sums over a window of radius pixels on each side of each pixel, along its row; the
// window is cut at the picture's edges.
void SumAlongRows(const std::vector<float>& in, std::vector<float>& out, int width, int height,
                  int radius) {
    for (int y = 0; y < height; ++y) {
        const float* row = in.data() + size_t(y) * width * channels;
        float* sums = out.data() + size_t(y) * width * channels;
        std::array<float, channels> sum{};
        for (int x = 0; x < std::min(radius, width); ++x)
            for (int c = 0; c < channels; ++c)
                sum[c] += row[x * channels + c];
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                if (x + radius < width)
                    sum[c] += row[(x + radius) * channels + c];
                if (x - radius - 1 >= 0)
                    sum[c] -= row[(x - radius - 1) * channels + c];
                sums[x * channels + c] = sum[c];
            }
        }
    }
}

// The same along columns, a row at a time.
void SumAlongColumns(const std::vector<float>& in, std::vector<float>& out, int width, int height,
                     int radius) {
    const size_t rowLength = size_t(width) * channels;
    std::vector<float> sum(rowLength, 0.0f);
    const auto add = [&](int y, float sign) {
        const float* row = in.data() + size_t(y) * rowLength;
        for (size_t i = 0; i < rowLength; ++i)
            sum[i] += sign * row[i];
    };
    for (int y = 0; y < std::min(radius, height); ++y)
        add(y, 1);
    for (int y = 0; y < height; ++y) {
        if (y + radius < height)
            add(y + radius, 1);
        if (y - radius - 1 >= 0)
            add(y - radius - 1, -1);
        std::copy(sum.begin(), sum.end(), out.begin() + qsizetype(size_t(y) * rowLength));
    }
}

// How much a pixel tells of the background around it: only pixels that the mask calls
// clearly background (under a quarter person), the surer the more.
float BackgroundWeight(int alpha) {
    const float rest = std::max(0.0f, 1.0f - 4.0f * float(alpha) / 255.0f);
    return rest * rest;
}

// How much a pixel tells of the person's colour near it: only pixels that the mask calls
// clearly the person (over three quarters).
float PersonWeight(int alpha) {
    return BackgroundWeight(255 - alpha);
}

// Pixels of the picture weighted as weight says of their alpha.
std::vector<float> Weighted(const QImage& source, const QImage& alpha, float (*weight)(int)) {
    const int width = source.width();
    std::vector<float> weighted(size_t(width) * source.height() * channels);
    for (int y = 0; y < source.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        const uchar* mask = alpha.constScanLine(y);
        float* out = weighted.data() + size_t(y) * width * channels;
        for (int x = 0; x < width; ++x) {
            const float w = weight(mask[x]);
            out[x * channels + 0] = w * float(qRed(pixels[x]));
            out[x * channels + 1] = w * float(qGreen(pixels[x]));
            out[x * channels + 2] = w * float(qBlue(pixels[x]));
            out[x * channels + 3] = w;
        }
    }
    return weighted;
}

// The colour of the weighted pixels around each pixel within a window of radius: the
// weighted pixels blurred smoothly (two box passes each way), and the weights alike.
class TColourAround {
public:
    TColourAround(const std::vector<float>& weighted, int width, int height, int radius)
        : FSums(weighted.size()), FWindow(std::pow(float(2 * radius + 1), 4.0f)) {
        std::vector<float> between(weighted.size());
        SumAlongRows(weighted, between, width, height, radius);
        SumAlongColumns(between, FSums, width, height, radius);
        SumAlongRows(FSums, between, width, height, radius);
        SumAlongColumns(between, FSums, width, height, radius);
    }

    // The share of the window that the weights fill, 0 ... 1 away from the picture's edges.
    float Share(size_t pixel) const { return FSums[pixel * channels + 3] / FWindow; }
    // The weighted pixels' colour; only where Share is above noShare.
    float Colour(size_t pixel, int c) const {
        return std::clamp(FSums[pixel * channels + c] / FSums[pixel * channels + 3], 0.0f, 255.0f);
    }

private:
    std::vector<float> FSums;
    const float FWindow;
};

// Below this share of weight in the near window, the wider one tells the colour.
constexpr float enoughNearby = 0.15f;
// Below this share, a window holds none of the weighted pixels: the running sums keep a
// rounding residue where they passed some, and the ratio of two residues is any colour.
constexpr float noShare = 1e-3f;
// How far the person's colour solved from a pixel may lie beyond the pixel's own colour and
// the person's nearby, which holds a little of the edge itself.
constexpr float beyondNear = 6.0f;

// The colour around pixel i by the near window, or the wide one where the near has too
// little weight; otherwise the pixel's own.
float Around(const TColourAround& near, const TColourAround& wide, size_t i, int c, float own) {
    const float nearShare =
        near.Share(i) < noShare ? 0 : std::min(1.0f, near.Share(i) / enoughNearby);
    if (wide.Share(i) < noShare)
        return nearShare > 0 ? near.Colour(i, c) : own;
    return (nearShare > 0 ? nearShare * near.Colour(i, c) : 0) +
           (1 - nearShare) * wide.Colour(i, c);
}

} // namespace

QImage OnPlainBackground(const QImage& picture, const QImage& alpha, QColor colour) {
    if (picture.size() != alpha.size() || alpha.format() != QImage::Format_Grayscale8)
        return {};
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();

    // The wall right beside an edge tells its colour best (stripes, shelves); where the
    // mask leaves too little of it near a pixel, a wider window does. The same for the
    // person's colour.
    const int longer = std::max(width, height);
    const int nearRadius = std::max(1, longer / 300);
    const int wideRadius = std::max(6, longer / 30);
    const std::vector<float> background = Weighted(source, alpha, BackgroundWeight);
    const std::vector<float> person = Weighted(source, alpha, PersonWeight);
    const TColourAround nearBackground(background, width, height, nearRadius);
    const TColourAround wideBackground(background, width, height, wideRadius);
    const TColourAround nearPerson(person, width, height, nearRadius);
    const TColourAround widePerson(person, width, height, wideRadius);

    const std::array<float, 3> target{float(colour.red()), float(colour.green()),
                                      float(colour.blue())};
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
            const size_t i = size_t(y) * width + x;
            const float opacity = float(a) / 255.0f;
            const std::array<float, 3> seen{float(qRed(pixels[x])), float(qGreen(pixels[x])),
                                            float(qBlue(pixels[x]))};
            // Mostly person: its colour solved from the pixel; mostly wall: the solution
            // would be mostly the wall's error, so the person's colour nearby is taken.
            const float solved = std::clamp((opacity - 0.5f) / 0.4f, 0.0f, 1.0f);
            std::array<int, 3> mixed{};
            for (int c = 0; c < 3; ++c) {
                // aF = I - (1 - a)B; F kept between the pixel's own colour and the person's
                // nearby, give or take a few levels, where a right B puts it: a wrong B gives
                // no colour of its own. With no background near enough to tell, the pixel is
                // the person's own.
                const float behind = Around(nearBackground, wideBackground, i, c, seen[c]);
                const float near = Around(nearPerson, widePerson, i, c, seen[c]);
                const float fromPixel =
                    std::clamp(seen[c] - (1 - opacity) * behind,
                               opacity * std::max(0.0f, std::min(seen[c], near) - beyondNear),
                               opacity * std::min(255.0f, std::max(seen[c], near) + beyondNear));
                const float fromNear = opacity * near;
                const float front = solved * fromPixel + (1 - solved) * fromNear;
                mixed[c] = std::clamp(int(std::lround(front + (1 - opacity) * target[c])), 0, 255);
            }
            out[x] = qRgb(mixed[0], mixed[1], mixed[2]);
        }
    }
    return result;
}
