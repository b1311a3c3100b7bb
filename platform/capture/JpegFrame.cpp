#include "JpegFrame.h"

#include <turbojpeg.h>

#include <QScopeGuard>
#include <QSysInfo>
#include <memory>

namespace {

struct TDecompressorFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};

using TDecompressor = std::unique_ptr<void, TDecompressorFree>;

// One decompressor a thread, made when first needed: a streaming thread decodes frame
// after frame with it. After an error it is made afresh: libjpeg-turbo 2.1 leaves a
// decompressor whose header could not be read unable to read the next one.
TDecompressor& Decompressor() {
    thread_local TDecompressor handle;
    if (!handle)
        handle.reset(tjInitDecompress());
    return handle;
}

QSize Scaled(QSize size, int denominator) {
    return {(size.width() + denominator - 1) / denominator,
            (size.height() + denominator - 1) / denominator};
}

QSize PartOf(QSize size, TFramePart part) {
    return part ? part(size).size() : size;
}

} // namespace

int JpegScaleDenominator(QSize frame, QSize cover, TFramePart part) {
    if (cover.isEmpty())
        return 1;
    for (int denominator : {8, 4, 2}) {
        const QSize shown = PartOf(Scaled(frame, denominator), part);
        if (shown.width() >= cover.width() && shown.height() >= cover.height())
            return denominator;
    }
    return 1;
}

namespace {

// A buffer's memory mapped for reading for as long as this lives.
class TReadBuffer {
public:
    explicit TReadBuffer(GstBuffer* buffer)
        : FBuffer(buffer), FMapped(buffer && gst_buffer_map(buffer, &FInfo, GST_MAP_READ)) {}
    ~TReadBuffer() {
        if (FMapped)
            gst_buffer_unmap(FBuffer, &FInfo);
    }
    TReadBuffer(const TReadBuffer&) = delete;
    TReadBuffer& operator=(const TReadBuffer&) = delete;

    const uchar* Data() const { return FMapped ? FInfo.data : nullptr; }
    size_t Size() const { return FMapped ? FInfo.size : 0; }

private:
    GstBuffer* const FBuffer;
    GstMapInfo FInfo{};
    const bool FMapped;
};

void ReleasePixels(void* pixels) {
    delete[] static_cast<uchar*>(pixels);
}

} // namespace

bool HasJpegEnds(const uchar* data, size_t size) {
    if (!data)
        return false;
    while (size > 4 && data[size - 1] == 0)
        --size;
    return size >= 4 && data[0] == 0xff && data[1] == 0xd8 && data[size - 2] == 0xff &&
           data[size - 1] == 0xd9;
}

TJpegFrame DecodeJpegFrame(const uchar* data, size_t size, QSize cover, TFramePart part) {
    TDecompressor& decompressor = Decompressor();
    if (!decompressor || !HasJpegEnds(data, size))
        return {};
    // A decompressor that failed is not to be trusted with the next frame.
    auto renew = qScopeGuard([&decompressor] { decompressor.reset(); });
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(decompressor.get(), data, static_cast<unsigned long>(size), &width,
                            &height, &subsampling, &colourspace) != 0 ||
        width <= 0 || height <= 0)
        return {};
    const int denominator = JpegScaleDenominator({width, height}, cover, part);
    const QSize scaled = Scaled({width, height}, denominator);
    const int stride = scaled.width() * 4;
    std::unique_ptr<uchar[]> pixels(new uchar[size_t(stride) * size_t(scaled.height())]);
    // A preview frame may take the faster, slightly coarser steps; a snapshot does not.
    const int flags = TJFLAG_STOPONWARNING |
                      (cover.isEmpty() ? TJFLAG_ACCURATEDCT : TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE);
    const int pixelFormat =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB; // RGB32's order
    if (tjDecompress2(decompressor.get(), data, static_cast<unsigned long>(size), pixels.get(),
                      scaled.width(), stride, scaled.height(), pixelFormat, flags) != 0)
        return {};
    renew.dismiss();
    const QRect shown = part ? part(scaled) : QRect(QPoint(0, 0), scaled);
    uchar* first = pixels.get() + qsizetype(shown.y()) * stride + qsizetype(shown.x()) * 4;
    QImage image(first, shown.width(), shown.height(), stride, QImage::Format_RGB32, ReleasePixels,
                 pixels.get());
    if (image.isNull())
        return {};
    pixels.release(); // the image's now
    return {image, denominator};
}

bool HasJpegEnds(GstBuffer* buffer) {
    const TReadBuffer bytes(buffer);
    return HasJpegEnds(bytes.Data(), bytes.Size());
}

TJpegFrame DecodeJpegFrame(GstBuffer* buffer, QSize cover, TFramePart part) {
    const TReadBuffer bytes(buffer);
    return DecodeJpegFrame(bytes.Data(), bytes.Size(), cover, part);
}
