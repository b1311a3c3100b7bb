/*
 * Turns GStreamer video frames into QImages by two routes. WrapVideoFrame shares the memory of a
 * frame already in the screen's pixel format and ties the sample's life to the image's.
 * ConvertVideoFrame makes a new image: JPEG goes to DecodeJpegFrame, raw formats through
 * GStreamer's converter straight into the image's rows. Failure on either route gives a null
 * image.
 */
#include "VideoFrameImage.h"

#include "JpegFrame.h"

#include <utility>

namespace {

// A video frame mapped for as long as this lives.
class TMappedVideoFrame {
public:
    TMappedVideoFrame(const GstVideoInfo& info, GstBuffer* buffer, GstMapFlags flags)
        : FMapped(buffer && gst_video_frame_map(&FFrame, &info, buffer, flags)) {}
    ~TMappedVideoFrame() {
        if (FMapped)
            gst_video_frame_unmap(&FFrame);
    }
    TMappedVideoFrame(const TMappedVideoFrame&) = delete;
    TMappedVideoFrame& operator=(const TMappedVideoFrame&) = delete;

    explicit operator bool() const { return FMapped; }
    GstVideoFrame* get() { return &FFrame; }

private:
    // Must stay declared before FMapped: members are initialised in this order, and FMapped's
    // initialiser fills FFrame, which a later {} would wipe.
    GstVideoFrame FFrame{};
    const bool FMapped;
};

// A mapped frame, alive as long as a QImage shares its pixels.
struct THeldFrame {
    THeldFrame(TGstSample sample, const GstVideoInfo& info)
        : Sample(std::move(sample)),
          Frame(info, gst_sample_get_buffer(Sample.get()), GST_MAP_READ) {}
    // Must stay declared before Frame, which maps the buffer this sample owns. Destruction runs
    // the other way round, so the frame is unmapped before the sample is let go.
    TGstSample Sample;
    TMappedVideoFrame Frame;
};

// QImage calls this when the last image sharing the pixels goes, on whatever thread that happens.
void ReleaseFrame(void* held) {
    delete static_cast<THeldFrame*>(held);
}

QImage ConvertRawFrame(GstBuffer* buffer, const GstVideoInfo& from, TFramePart partOf) {
    TMappedVideoFrame source(from, buffer, GST_MAP_READ);
    if (!source)
        return {};
    const QSize size(GST_VIDEO_INFO_WIDTH(&from), GST_VIDEO_INFO_HEIGHT(&from));
    const QRect part = partOf ? partOf(size) : QRect(QPoint(0, 0), size);
    const int width = part.width();
    const int height = part.height();
    QImage image(width, height, QImage::Format_RGB32);
    GstVideoInfo to;
    // The converter changes neither interlacing nor frame rate and refuses a target that differs
    // in them, so both are taken over from the source.
    gst_video_info_set_interlaced_format(&to, ScreenVideoFormat(),
                                         GST_VIDEO_INFO_INTERLACE_MODE(&from), guint(width),
                                         guint(height));
    GST_VIDEO_INFO_FPS_N(&to) = GST_VIDEO_INFO_FPS_N(&from);
    GST_VIDEO_INFO_FPS_D(&to) = GST_VIDEO_INFO_FPS_D(&from);
    GST_VIDEO_INFO_PAR_N(&to) = GST_VIDEO_INFO_PAR_N(&from);
    GST_VIDEO_INFO_PAR_D(&to) = GST_VIDEO_INFO_PAR_D(&from);
    // The image's own rows are the destination: no buffer of the library's in between.
    GST_VIDEO_INFO_PLANE_STRIDE(&to, 0) = int(image.bytesPerLine());
    // Replaces the size worked out for the library's own layout. For a part of 640 x 480 the image
    // has 2560 bytes a row and 1228800 in all; mapping fails if the info asks for more than the
    // buffer holds.
    GST_VIDEO_INFO_SIZE(&to) = gsize(image.sizeInBytes());
    // The buffer only borrows the image's memory, with no function to free it. The image is
    // declared first, so target and rows are gone before it is.
    const TGstBuffer rows(gst_buffer_new_wrapped_full(GstMemoryFlags(0), image.bits(),
                                                      gsize(image.sizeInBytes()), 0,
                                                      gsize(image.sizeInBytes()), nullptr, nullptr),
                          TRefMode::HasRef);
    TMappedVideoFrame target(to, rows.get(), GST_MAP_WRITE);
    // The converter reads only the part.
    TGstStructure options(gst_structure_new(
        "options", GST_VIDEO_CONVERTER_OPT_SRC_X, G_TYPE_INT, part.x(),
        GST_VIDEO_CONVERTER_OPT_SRC_Y, G_TYPE_INT, part.y(), GST_VIDEO_CONVERTER_OPT_SRC_WIDTH,
        G_TYPE_INT, width, GST_VIDEO_CONVERTER_OPT_SRC_HEIGHT, G_TYPE_INT, height, nullptr));
    // The converter takes ownership of the options, hence release(). Without a mapped target it is
    // not called, and the null check below covers both failures.
    const TGstVideoConverter converter(
        target ? gst_video_converter_new(&from, &to, options.release()) : nullptr);
    if (!converter)
        return {};
    gst_video_converter_frame(converter.get(), source.get(), target.get());
    return image;
}

} // namespace

GstVideoFormat ScreenVideoFormat() {
    // Format_RGB32 is a 32-bit number 0xffRRGGBB in the machine's byte order, so its bytes in
    // memory run B, G, R, x on little-endian machines and x, R, G, B on big-endian ones.
    return G_BYTE_ORDER == G_LITTLE_ENDIAN ? GST_VIDEO_FORMAT_BGRx : GST_VIDEO_FORMAT_xRGB;
}

QImage WrapVideoFrame(TGstSample sample, const GstVideoInfo& info) {
    if (GST_VIDEO_INFO_FORMAT(&info) != ScreenVideoFormat())
        return {};
    auto* held = new THeldFrame(std::move(sample), info);
    if (!held->Frame) {
        delete held;
        return {};
    }
    GstVideoFrame* frame = held->Frame.get();
    // From here the image owns held, through ReleaseFrame. The const pointer makes the pixels
    // read-only: painting on the image copies them first instead of writing into the camera's
    // buffer.
    return QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0)),
                  GST_VIDEO_FRAME_WIDTH(frame), GST_VIDEO_FRAME_HEIGHT(frame),
                  GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0), QImage::Format_RGB32, ReleaseFrame, held);
}

QImage ConvertVideoFrame(GstBuffer* buffer, GstCaps* caps, TFramePart part) {
    if (!buffer || !caps || gst_caps_get_size(caps) == 0)
        return {};
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    if (gst_structure_has_name(structure, "image/jpeg")) {
        int width = 0;
        int height = 0;
        gst_structure_get_int(structure, "width", &width);
        gst_structure_get_int(structure, "height", &height);
        return DecodeJpegFrame(buffer, {}, part, QSize(width, height)).Image;
    }
    GstVideoInfo from;
    // Caps of other compressed formats also parse, as ENCODED, but have no pixel layout to convert
    // from.
    if (!gst_video_info_from_caps(&from, caps) ||
        GST_VIDEO_INFO_FORMAT(&from) == GST_VIDEO_FORMAT_ENCODED)
        return {};
    return ConvertRawFrame(buffer, from, part);
}
