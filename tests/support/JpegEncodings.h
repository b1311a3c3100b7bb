#pragma once

#include <QByteArray>
#include <QImage>

// The ways a JPEG frame may be encoded, odd ones among them: scans of increasing detail,
// arithmetic instead of Huffman coding, one grey channel, four CMYK channels (as they are,
// or as YCCK).
enum class TJpegKind { Baseline, Progressive, Arithmetic, Grey, Cmyk, Ycck };

// The picture encoded by libjpeg as kind says, at quality 90.
QByteArray EncodeJpeg(const QImage& picture, TJpegKind kind);
