/*
 * Registers, for a raw and an MJPEG source, what the preview costs with the guide against the free
 * cut, and the face worker's share of that cost, then runs the two children.
 */
#include "Benchmark.h"

#include "Sources.h"

bool TBenchmark::CompareGuide() {
    const QString worker = QStringLiteral(
        "CPU of the head guide's face worker (at most four looks a second at 320 x 240), / the "
        "whole preview with the guide");
    for (const QString& key : {QStringLiteral("raw640"), QStringLiteral("mjpeg1080")}) {
        const QString label = FindBenchSource(key)->Label;
        const int preview =
            AddFigure(QStringLiteral(
                          "preview cost with the head guide of \"一寸\", %1 at 30 frames/s (CPU in "
                          "%2 s, the face worker apart; floor: the same preview with the free "
                          "cut)")
                          .arg(label)
                          .arg(FPlan.PreviewSeconds),
                      QStringLiteral("s"), 1, 1.15);
        const int share = AddFigure(label, QStringLiteral("s"), 1, 0, worker);
        // With the guide, a "cpu" of 2.0 s and a "worker" of 0.5 s leave a "preview" of 1.5 s: 1.5
        // is set against the free cut's whole "cpu", and 0.5 against the guided run's own 2.0.
        if (!Compare(key, FPlan.PreviewSeconds, FPlan.Runs,
                     {{QStringLiteral("preview-guide"),
                       {{"preview", {preview, true}},
                        {"worker", {share, true}},
                        {"cpu", {share, false}}}},
                      {QStringLiteral("preview-guide-off"), {{"cpu", {preview, false}}}}}))
            return false;
    }
    return true;
}
