// The segmentation module's first mask: opening the module, reading the network and the
// mask itself, in a process that has not loaded OpenCV yet, against the next mask of the
// same picture in the same process.
#include "Children.h"
#include "Measure.h"
#include "OnDemandModule.h"
#include "PersonSegmentation.h"
#include "Sources.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int SegmentFirstMask(int& argc, char** argv, const TBenchSource& source, double) {
    QGuiApplication toolkit(argc, argv);
    // The module and its model as the build folder holds them.
    SetProgramFileFolders({QStringLiteral(SEGMENT_BUILD_DIR)});
    const QImage picture = QImage(QStringLiteral(FACE_PORTRAIT))
                               .scaled(source.Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "the portrait cannot be read\n");
        return 1;
    }
    Report("rss-before", double(PeakResidentKiB()));
    double started = MonotonicSeconds();
    const PersonSegmentation::TMask first = PersonSegmentation::PersonMask(picture);
    Report("first", MonotonicSeconds() - started);
    Report("rss-after", double(PeakResidentKiB()));
    started = MonotonicSeconds();
    const PersonSegmentation::TMask again = PersonSegmentation::PersonMask(picture);
    Report("again", MonotonicSeconds() - started);
    if (first.Alpha.isNull() || again.Alpha.isNull()) {
        std::fprintf(stderr, "no mask: %s\n", qPrintable(first.Error + again.Error));
        return 1;
    }
    return 0;
}
