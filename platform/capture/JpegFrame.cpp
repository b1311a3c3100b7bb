#include "JpegFrame.h"

#include "BitmapFile.h"

#include <turbojpeg.h>

#include <QScopeGuard>
#include <QSysInfo>
#include <memory>

namespace {

// How far before a frame's end (its zero padding aside) its end-of-image marker is looked
// for: room for what cameras append, while a frame cut short, whose last bytes are
// compressed picture data, which never holds the marker, is not searched through.
constexpr size_t trailingLimit = 4096;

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

size_t JpegFrameLength(const uchar* data, size_t size) {
    if (!data || size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return 0;
    while (size > 4 && data[size - 1] == 0)
        --size;
    const size_t nearest = size > trailingLimit + 4 ? size - trailingLimit : 4;
    for (size_t end = size; end >= nearest; --end)
        if (data[end - 2] == 0xff && data[end - 1] == 0xd9)
            return end;
    return 0;
}

bool HasJpegEnds(const uchar* data, size_t size) {
    return JpegFrameLength(data, size) != 0;
}

namespace {

QString SizeText(QSize size) {
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// Why a frame with this header is not to be decoded, or empty.
QString RefusalOf(QSize frame, int colourspace, QSize declared) {
    if (!declared.isEmpty() && frame != declared)
        return QStringLiteral("its header declares %1, its format %2")
            .arg(SizeText(frame), SizeText(declared));
    if (!FitsBitmapLimit(frame))
        return QStringLiteral("its header declares %1, more than a snapshot may hold")
            .arg(SizeText(frame));
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK)
        return QStringLiteral("its colours are CMYK");
    return {};
}

} // namespace

TJpegFrame DecodeJpegFrame(const uchar* data, size_t size, QSize cover, TFramePart part,
                           QSize declared) {
    TDecompressor& decompressor = Decompressor();
    const size_t length = JpegFrameLength(data, size);
    if (!decompressor || length == 0)
        return {};
    // A decompressor that failed is not to be trusted with the next frame.
    auto renew = qScopeGuard([&decompressor] { decompressor.reset(); });
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(decompressor.get(), data, static_cast<unsigned long>(length), &width,
                            &height, &subsampling, &colourspace) != 0 ||
        width <= 0 || height <= 0)
        return {};
    const QString refusal = RefusalOf({width, height}, colourspace, declared);
    if (!refusal.isEmpty()) {
        renew.dismiss(); // it read the header well
        return {{}, 1, refusal};
    }
    const int denominator = JpegScaleDenominator({width, height}, cover, part);
    const QSize scaled = Scaled({width, height}, denominator);
    const int stride = scaled.width() * 4;
    std::unique_ptr<uchar[]> pixels(new uchar[size_t(stride) * size_t(scaled.height())]);
    // A preview frame may take the faster, slightly coarser steps; a snapshot does not. A
    // progressive frame of endless scans would take endless time.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS |
                      (cover.isEmpty() ? TJFLAG_ACCURATEDCT : TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE);
    const int pixelFormat =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB; // RGB32's order
    if (tjDecompress2(decompressor.get(), data, static_cast<unsigned long>(length), pixels.get(),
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
    return {image, denominator, {}};
}

bool HasJpegEnds(GstBuffer* buffer) {
    const TReadBuffer bytes(buffer);
    return HasJpegEnds(bytes.Data(), bytes.Size());
}

TJpegFrame DecodeJpegFrame(GstBuffer* buffer, QSize cover, TFramePart part, QSize declared) {
    const TReadBuffer bytes(buffer);
    return DecodeJpegFrame(bytes.Data(), bytes.Size(), cover, part, declared);
}
