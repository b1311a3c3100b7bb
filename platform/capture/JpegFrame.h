#pragma once

#include "VideoFrameImage.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <cstddef>

// A camera's JPEG frame decoded by libjpeg-turbo's TurboJPEG API, straight to 32-bit RGB,
// at the smallest DCT scale (1/8, 1/4, 1/2 or 1) whose shown part still covers the size
// asked for: a scaled DCT costs a fraction of a full decode. TurboJPEG rather than FFmpeg's
// avdec_mjpeg (lowres): at 1/2 of 1920 x 1080 it took half the CPU (bench/: 0.48 s against
// 1.00 s for 10 s of preview), and it writes 32-bit RGB itself, with no converter after it.

// How many bytes of a frame are the JPEG picture: up to and including its end-of-image
// marker, which lies near the frame's end, where some cameras and capture chips append
// padding (zero bytes, 0xFF bytes) or a few bytes of their own. 0 when the frame does not
// start with the start-of-image marker or no end-of-image marker lies near its end, as in a
// frame cut short on the way.
size_t JpegFrameLength(const uchar* data, size_t size);
bool HasJpegEnds(const uchar* data, size_t size);
bool HasJpegEnds(GstBuffer* buffer);

// The denominator of the smallest scale at which the part of a frame of that size still
// covers cover: 8, 4, 2, or 1 (also for an empty cover).
int JpegScaleDenominator(QSize frame, QSize cover, TFramePart part);

struct TJpegFrame {
    QImage Image;        // null when the frame is spoilt
    int Denominator = 1; // the scale it was decoded at: 1 / Denominator
    QString Refusal;     // why a frame whose header was read is not decoded; else empty
};

// The frame decoded at the smallest scale whose part (all of it without one) covers
// cover, or at full size when cover is empty, and cut to that part without a copy. A
// preview frame (a cover given) may take the faster, slightly coarser steps; a full-size
// decode is the accurate one. Null when the frame lacks its ends, the decoder reports an
// error or even a warning (a frame cut short or garbled would come out partly grey), or its
// header is not to be trusted: it declares a size other than declared (the caps' size;
// empty: any), or one past BitmapPixelLimit, or CMYK colours, whose meaning the frame
// cannot tell. Such a frame is refused before any memory is set aside for its pixels.
// Safe on any thread.
TJpegFrame DecodeJpegFrame(const uchar* data, size_t size, QSize cover, TFramePart part,
                           QSize declared = {});
TJpegFrame DecodeJpegFrame(GstBuffer* buffer, QSize cover, TFramePart part, QSize declared = {});
