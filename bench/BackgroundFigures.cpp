/*
 * Measures a photo cut on blue until the panel shows it against the person segmentation alone,
 * once for each of two source sizes. Both sizes feed one shared load figure, and each adds a row
 * of its own with a target ratio of 1.3.
 */
#include "Benchmark.h"

#include "OnDemandModule.h"
#include "PersonSegmentation.h"
#include "Sources.h"

#include <cstdio>

bool TBenchmark::CompareBackgrounds() {
    // The children find the module and the model beside the built program.
    SetProgramFileFolders({QStringLiteral(LANYE_PROGRAM_FOLDER)});
    QString why;
    if (!PersonSegmentation::Available(&why)) {
        std::fprintf(stderr, "photo backgrounds not measured: %s\n", qPrintable(why));
        // Not a failure: Run joins its comparisons with &&, so false here would fail the whole
        // benchmark.
        return true;
    }
    const QString load = QStringLiteral(
        "Seconds of the segmentation module's first load and model read, the program / alone");
    // Target 0 leaves the ratio unjudged, and the note moves the figure below the table.
    const int loaded = AddFigure(QStringLiteral("segmentation"), QStringLiteral("s"), 1, 0, load);
    for (const QString& key : {QStringLiteral("raw640"), QStringLiteral("raw1080")}) {
        const QSize size = FindBenchSource(key)->Size;
        // A 1920 x 1080 source gives 1440 x 1080 here.
        const QSize part = QSize(4, 3).scaled(size, Qt::KeepAspectRatio);
        const int shown = AddFigure(
            QStringLiteral("one-inch cut on blue until the panel shows it, %1 x %2 (floor: the "
                           "person segmentation alone on the same pixels)")
                .arg(part.width())
                .arg(part.height()),
            QStringLiteral("ms"), 1000, 1.3);
        if (!Compare(key, FPlan.Rounds, FPlan.Runs,
                     {{QStringLiteral("background-program"),
                       {{"background", {shown, true}}, {"load", {loaded, true}}}},
                      {QStringLiteral("background-floor"),
                       {{"background", {shown, false}}, {"load", {loaded, false}}}}}))
            return false;
    }
    return true;
}
