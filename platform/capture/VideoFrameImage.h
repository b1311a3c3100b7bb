#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QImage>

// The raw video format whose memory order is QImage::Format_RGB32's.
GstVideoFormat ScreenVideoFormat();

// Wraps a sample of ScreenVideoFormat() frames described by info, without copying: the
// image owns the sample's reference and keeps the frame mapped while it is shared.
// Null (and the reference dropped) when the frame cannot be mapped.
QImage WrapVideoFrame(GstSample* sample, const GstVideoInfo& info);

// A new 32-bit RGB image of a raw frame of any format the video library converts from;
// null when the caps do not describe a raw frame or the buffer cannot be mapped.
QImage ConvertVideoFrame(GstBuffer* buffer, GstCaps* caps);
