/*
 * Defines the test cameras and recognises their pictures by colour. Pattern compares two sample
 * points, first for the bars and then for one plain colour.
 */
#include "support/PluggedCameras.h"

#include <QColor>

namespace PluggedCameras {

// Names no source, so it keeps the default one with the smpte bars.
const TFakeCamera webcam{"/dev/video4", "USB HD Webcam",
                         "video/x-raw,format=YUY2,width=640,height=480; "
                         "image/jpeg,width=1280,height=720"};
const TFakeCamera documentCamera{"/dev/video6", "Document Camera",
                                 "video/x-raw,format=NV12,width=640,height=480",
                                 "videotestsrc is-live=true pattern=red"};
const TFakeCamera infrared{"/dev/video2", "Integrated IR Camera",
                           "video/x-raw,format=GRAY8,width=640,height=360",
                           "videotestsrc is-live=true pattern=white"};

const QString bars = QStringLiteral("bars");
const QString red = QStringLiteral("red");
const QString green = QStringLiteral("green");
const QString grey = QStringLiteral("grey");

QString Pattern(const QImage& picture) {
    // The middles of the first and last of seven bars: at 640 x 480, x = 45 and 594, y = 120. A
    // quarter down stays within the tall upper bars.
    const QColor left = picture.pixelColor(picture.width() / 14, picture.height() / 4);
    const QColor right = picture.pixelColor(picture.width() * 13 / 14, picture.height() / 4);
    auto on = [](int channel) { return channel > 127; };
    if (on(left.red()) && on(left.green()) && on(left.blue()) && !on(right.red()) &&
        !on(right.green()) && on(right.blue()))
        return bars;
    if (left != right)
        return {};
    if (on(left.red()) && !on(left.green()) && !on(left.blue()))
        return red;
    if (!on(left.red()) && on(left.green()) && !on(left.blue()))
        return green;
    // Equal channels above 127 count as grey, so the infrared camera's white does too; black gives
    // an empty string.
    if (on(left.red()) && left.red() == left.green() && left.green() == left.blue())
        return grey;
    return {};
}

} // namespace PluggedCameras
