#pragma once

#include "GstHandles.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QImage>
#include <QRect>

// The raw video format whose memory order is QImage::Format_RGB32's.
GstVideoFormat ScreenVideoFormat();

// Wraps a sample of ScreenVideoFormat() frames described by info, without copying: the
// image holds the sample and keeps the frame mapped while it is shared. Null when the
// frame cannot be mapped.
QImage WrapVideoFrame(TGstSample sample, const GstVideoInfo& info);

// Which part of a frame of the given size to convert.
using TFramePart = QRect (*)(QSize frame);

// A new 32-bit RGB image of a raw frame of any format the video library converts from, or
// of a JPEG frame (the accurate full-size decode, refused when its header declares another
// size than the caps): of the part of it that part gives, or of all of it without one. Only
// the part is converted. Null when the caps describe neither or the frame cannot be read.
QImage ConvertVideoFrame(GstBuffer* buffer, GstCaps* caps, TFramePart part = nullptr);
