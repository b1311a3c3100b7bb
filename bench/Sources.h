#pragma once

#include <QSize>
#include <QString>

// A test source that stands in for a camera: a videotestsrc description in the syntax of
// DescribedCaptureDriver, raw or JPEG-encoded as an MJPEG camera sends its frames.
struct TBenchSource {
    QString Key;   // as given on a child's command line
    QString Label; // as printed in the table
    QSize Size;
    bool Mjpeg = false;

    QString Description() const;
};

// raw640 (640 x 480 raw), mjpeg720 (1280 x 720 MJPEG) and raw1080 (1920 x 1080 raw), all at
// 30 frames a second; nullptr for another key.
const TBenchSource* FindBenchSource(const QString& key);
