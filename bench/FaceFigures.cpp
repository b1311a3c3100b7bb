/*
 * Registers the figures of the framed face for two picture sizes and has both children run for
 * each. The program's child and the floor's child report under the same names, and the map passed
 * with each mode decides the figure and the side a value goes to.
 */
#include "Benchmark.h"

#include "Sources.h"

bool TBenchmark::CompareFaces() {
    const QString build = QStringLiteral("CPU to build the face detector, the program / alone");
    // Added once, outside the loop, so the values of both picture sizes gather in this one figure.
    const int buildCpu =
        AddFigure(QStringLiteral("face detector"), QStringLiteral("s"), 1, 0, build);
    // Measured in the floor's run only: both sides of the note are the same figure.
    const QString mesh = QStringLiteral("the face mesh's own time a face, alone / alone");
    for (const QString& key : {QStringLiteral("raw640"), QStringLiteral("raw1080")}) {
        const QSize size = FindBenchSource(key)->Size;
        const int placed = AddFigure(
            QStringLiteral("cut dialog shown until the frame is placed by the document's rule, "
                           "%1 x %2 (floor: the face detector, the face mesh and the person "
                           "segmentation alone)")
                .arg(size.width())
                .arg(size.height()),
            QStringLiteral("ms"), 1000, 1.2);
        const int meshTime =
            AddFigure(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()),
                      QStringLiteral("ms"), 1000, 0, mesh);
        // The floor's "mesh" stands twice in its multimap, so one reported value lands on both
        // sides of the note. The amount is rounds here, not seconds.
        if (!Compare(key, FPlan.Rounds, FPlan.Runs,
                     {{QStringLiteral("face-program"),
                       {{"face", {placed, true}}, {"build", {buildCpu, true}}}},
                      {QStringLiteral("face-floor"),
                       {{"face", {placed, false}},
                        {"build", {buildCpu, false}},
                        {"mesh", {meshTime, true}},
                        {"mesh", {meshTime, false}}}}}))
            return false;
    }
    return true;
}
