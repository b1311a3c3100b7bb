#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

// The JPEG qualities a photo under a file-size limit is saved at.
inline constexpr int HighestJpegQuality = 95;
inline constexpr int LowestJpegQuality = 10;

struct TJpegEncoding {
    int Quality;
    QByteArray Bytes;
};

// The file of a picture at a JPEG quality.
using TJpegEncoder = std::function<QByteArray(int quality)>;

// The encoding at the highest quality from LowestJpegQuality to HighestJpegQuality whose
// file is at most maxBytes, found by bisection on the qualities (a file grows with its
// quality): at most nine encodings. None when even the lowest quality is too large.
std::optional<TJpegEncoding> HighestQualityWithin(qint64 maxBytes, const TJpegEncoder& encode);
