#include "VideoFrameImage.h"

namespace {

// A mapped frame, alive as long as a QImage shares its pixels.
struct THeldFrame {
    GstSample* Sample;
    GstVideoFrame Frame;
};

void ReleaseFrame(void* info) {
    auto* held = static_cast<THeldFrame*>(info);
    gst_video_frame_unmap(&held->Frame);
    gst_sample_unref(held->Sample);
    delete held;
}

} // namespace

GstVideoFormat ScreenVideoFormat() {
    return G_BYTE_ORDER == G_LITTLE_ENDIAN ? GST_VIDEO_FORMAT_BGRx : GST_VIDEO_FORMAT_xRGB;
}

QImage WrapVideoFrame(GstSample* sample, const GstVideoInfo& info) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    auto* held = new THeldFrame{sample, {}};
    if (!buffer || GST_VIDEO_INFO_FORMAT(&info) != ScreenVideoFormat() ||
        !gst_video_frame_map(&held->Frame, &info, buffer, GST_MAP_READ)) {
        gst_sample_unref(sample);
        delete held;
        return {};
    }
    return QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&held->Frame, 0)),
                  GST_VIDEO_FRAME_WIDTH(&held->Frame), GST_VIDEO_FRAME_HEIGHT(&held->Frame),
                  GST_VIDEO_FRAME_PLANE_STRIDE(&held->Frame, 0), QImage::Format_RGB32, ReleaseFrame,
                  held);
}

QImage ConvertVideoFrame(GstBuffer* buffer, GstCaps* caps) {
    GstVideoInfo from;
    if (!buffer || !caps || !gst_video_info_from_caps(&from, caps) ||
        GST_VIDEO_INFO_FORMAT(&from) == GST_VIDEO_FORMAT_ENCODED)
        return {};
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &from, buffer, GST_MAP_READ))
        return {};
    const int width = GST_VIDEO_INFO_WIDTH(&from);
    const int height = GST_VIDEO_INFO_HEIGHT(&from);
    QImage image(width, height, QImage::Format_RGB32);
    GstVideoInfo to;
    gst_video_info_set_interlaced_format(&to, ScreenVideoFormat(),
                                         GST_VIDEO_INFO_INTERLACE_MODE(&from), guint(width),
                                         guint(height));
    GST_VIDEO_INFO_FPS_N(&to) = GST_VIDEO_INFO_FPS_N(&from);
    GST_VIDEO_INFO_FPS_D(&to) = GST_VIDEO_INFO_FPS_D(&from);
    GST_VIDEO_INFO_PAR_N(&to) = GST_VIDEO_INFO_PAR_N(&from);
    GST_VIDEO_INFO_PAR_D(&to) = GST_VIDEO_INFO_PAR_D(&from);
    // The image's own rows are the destination: no buffer of the library's in between.
    GST_VIDEO_INFO_PLANE_STRIDE(&to, 0) = int(image.bytesPerLine());
    GST_VIDEO_INFO_SIZE(&to) = gsize(image.sizeInBytes());
    GstBuffer* rows =
        gst_buffer_new_wrapped_full(GstMemoryFlags(0), image.bits(), gsize(image.sizeInBytes()), 0,
                                    gsize(image.sizeInBytes()), nullptr, nullptr);
    GstVideoFrame target;
    bool converted = false;
    if (gst_video_frame_map(&target, &to, rows, GST_MAP_WRITE)) {
        if (GstVideoConverter* converter = gst_video_converter_new(&from, &to, nullptr)) {
            gst_video_converter_frame(converter, &source, &target);
            gst_video_converter_free(converter);
            converted = true;
        }
        gst_video_frame_unmap(&target);
    }
    gst_buffer_unref(rows);
    gst_video_frame_unmap(&source);
    return converted ? image : QImage();
}
