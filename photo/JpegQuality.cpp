/*
 * Searches for the highest JPEG quality that fits a byte limit, trying both ends first because the
 * bisection needs one fitting and one failing quality.
 */
#include "JpegQuality.h"

std::optional<TJpegEncoding> HighestQualityWithin(qint64 maxBytes, const TJpegEncoder& encode) {
    const auto fits = [maxBytes](const QByteArray& bytes) {
        // An empty encoding counts as not fitting, so it is never returned.
        return !bytes.isEmpty() && bytes.size() <= maxBytes;
    };
    QByteArray bytes = encode(HighestJpegQuality);
    if (fits(bytes))
        return TJpegEncoding{HighestJpegQuality, bytes};
    TJpegEncoding best{LowestJpegQuality, encode(LowestJpegQuality)};
    if (!fits(best.Bytes))
        return std::nullopt;
    // best fits, tooLarge does not; halve the qualities between them.
    int tooLarge = HighestJpegQuality;
    // From 10 and 95 the first probe is 52; the search ends once the two are neighbours.
    while (tooLarge - best.Quality > 1) {
        const int quality = (best.Quality + tooLarge) / 2;
        bytes = encode(quality);
        if (fits(bytes))
            best = {quality, bytes};
        else
            tooLarge = quality;
    }
    return best;
}
