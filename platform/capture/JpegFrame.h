#pragma once

#include "VideoFrameImage.h"

#include <QImage>
#include <QSize>
#include <cstddef>

// A camera's JPEG frame decoded by libjpeg-turbo's TurboJPEG API, straight to 32-bit RGB,
// at the smallest DCT scale (1/8, 1/4, 1/2 or 1) whose shown part still covers the size
// asked for: a scaled DCT costs a fraction of a full decode. TurboJPEG rather than FFmpeg's
// avdec_mjpeg (lowres): at 1/2 of 1920 x 1080 it took half the CPU (bench/: 0.48 s against
// 1.00 s for 10 s of preview), and it writes 32-bit RGB itself, with no converter after it.

// Whether the data is a whole JPEG frame as far as its ends tell: it starts with the
// start-of-image marker and ends with the end-of-image marker (zero bytes after it, with
// which some cameras pad their frames, aside). A frame cut short on the way lacks its end.
bool HasJpegEnds(const uchar* data, size_t size);
bool HasJpegEnds(GstBuffer* buffer);

// The denominator of the smallest scale at which the part of a frame of that size still
// covers cover: 8, 4, 2, or 1 (also for an empty cover).
int JpegScaleDenominator(QSize frame, QSize cover, TFramePart part);

struct TJpegFrame {
    QImage Image;        // null when the frame is spoilt
    int Denominator = 1; // the scale it was decoded at: 1 / Denominator
};

// The frame decoded at the smallest scale whose part (all of it without one) covers
// cover, or at full size when cover is empty, and cut to that part without a copy. Null
// when the frame lacks its ends or the decoder reports an error or even a warning (a
// frame cut short or garbled would come out partly grey). Safe on any thread.
TJpegFrame DecodeJpegFrame(const uchar* data, size_t size, QSize cover, TFramePart part);
TJpegFrame DecodeJpegFrame(GstBuffer* buffer, QSize cover, TFramePart part);
