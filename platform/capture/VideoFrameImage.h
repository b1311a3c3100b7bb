#pragma once

#include "GstHandles.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QImage>

// The raw video format whose memory order is QImage::Format_RGB32's.
GstVideoFormat ScreenVideoFormat();

// Wraps a sample of ScreenVideoFormat() frames described by info, without copying: the
// image holds the sample and keeps the frame mapped while it is shared. Null when the
// frame cannot be mapped.
QImage WrapVideoFrame(TGstSample sample, const GstVideoInfo& info);

// A new 32-bit RGB image of a raw frame of any format the video library converts from, or
// of a JPEG frame; null when the caps describe neither or the frame cannot be read.
QImage ConvertVideoFrame(GstBuffer* buffer, GstCaps* caps);
