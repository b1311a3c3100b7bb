#include "Sources.h"

#include <array>

namespace {

const std::array<TBenchSource, 3> sources{{
    {QStringLiteral("raw640"), QStringLiteral("640 x 480 raw (YUY2)"), {640, 480}, false},
    {QStringLiteral("mjpeg720"), QStringLiteral("1280 x 720 MJPEG"), {1280, 720}, true},
    {QStringLiteral("raw1080"), QStringLiteral("1920 x 1080 raw (YUY2)"), {1920, 1080}, false},
}};

} // namespace

QString TBenchSource::Description() const {
    // Uncompressed frames come as a webcam sends them, packed YUV.
    const QString raw = QStringLiteral("videotestsrc is-live=true pattern=smpte ! "
                                       "video/x-raw,format=YUY2,width=%1,height=%2,framerate=30/1")
                            .arg(Size.width())
                            .arg(Size.height());
    if (!Mjpeg)
        return raw;
    // A camera tells the size of its JPEG frames.
    return raw + QStringLiteral(" ! jpegenc ! image/jpeg,width=%1,height=%2")
                     .arg(Size.width())
                     .arg(Size.height());
}

const TBenchSource* FindBenchSource(const QString& key) {
    for (const TBenchSource& source : sources)
        if (source.Key == key)
            return &source;
    return nullptr;
}
