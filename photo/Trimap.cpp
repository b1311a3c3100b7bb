/*
 * Splits a person's mask into sure pixels and a band of doubt. Doubtful pixels are first marked
 * one by one, the marks are then widened by the band, and the two images are filled from the
 * widened marks.
 */
#include "Trimap.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int softBelow = 26; // a tenth of 255
constexpr int softAbove = 229;

// Marks spread over radius pixels each way, a row's and then a column's running count.
std::vector<uchar> Spread(const std::vector<uchar>& marks, int width, int height, int radius) {
    // Two passes, along rows and then along columns, widen each mark to a square of 2 * radius + 1
    // pixels a side. A running count makes the cost independent of the radius; it relies on marks
    // being 0 or 1.
    std::vector<uchar> rows(marks.size()), out(marks.size());
    for (int y = 0; y < height; ++y) {
        const uchar* in = marks.data() + size_t(y) * width;
        uchar* to = rows.data() + size_t(y) * width;
        int count = 0;
        // Counts the marks ahead of the first pixel. With radius 2 that is pixels 0 and 1; the
        // loop below adds pixel 2 at x = 0 and drops pixel 0 at x = 3.
        for (int x = 0; x < std::min(radius, width); ++x)
            count += in[x];
        for (int x = 0; x < width; ++x) {
            if (x + radius < width)
                count += in[x + radius];
            if (x - radius - 1 >= 0)
                count -= in[x - radius - 1];
            to[x] = count > 0;
        }
    }
    for (int x = 0; x < width; ++x) {
        int count = 0;
        for (int y = 0; y < std::min(radius, height); ++y)
            count += rows[size_t(y) * width + x];
        for (int y = 0; y < height; ++y) {
            if (y + radius < height)
                count += rows[size_t(y + radius) * width + x];
            if (y - radius - 1 >= 0)
                count -= rows[size_t(y - radius - 1) * width + x];
            out[size_t(y) * width + x] = count > 0;
        }
    }
    return out;
}

} // namespace

TTrimap TrimapOf(const QImage& mask, int band) {
    const int width = mask.width();
    const int height = mask.height();
    const auto person = [&](int x, int y) { return mask.constScanLine(y)[x] >= 128; };
    std::vector<uchar> doubt(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            // A hard step from 0 to 255 has no soft pixel, so neighbours are compared too. Looking
            // right and down is enough to meet every adjoining pair once.
            const bool turns = (x + 1 < width && person(x + 1, y) != person(x, y)) ||
                               (y + 1 < height && person(x, y + 1) != person(x, y));
            // Values 27 to 228 are soft; 26 and 229 already count as sure.
            doubt[size_t(y) * width + x] = turns || (line[x] > softBelow && line[x] < softAbove);
        }
    }
    doubt = Spread(doubt, width, height, band);
    TTrimap trimap{QImage(mask.size(), QImage::Format_Grayscale8),
                   QImage(mask.size(), QImage::Format_Grayscale8)};
    for (int y = 0; y < height; ++y) {
        const uchar* in = mask.constScanLine(y);
        uchar* alpha = trimap.Alpha.scanLine(y);
        uchar* unknown = trimap.Unknown.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const bool inDoubt = doubt[size_t(y) * width + x];
            unknown[x] = inDoubt ? 255 : 0;
            // Outside the band the mask is at most 26 or at least 229, so rounding shifts a value
            // by 26 at most.
            alpha[x] = inDoubt ? in[x] : in[x] >= 128 ? 255 : 0;
        }
    }
    return trimap;
}
