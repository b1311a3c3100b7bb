/*
 * Adds two figures for the segmentation module, time and peak memory, and fills both from runs of
 * one child mode, segment-first.
 */
#include "Benchmark.h"

#include "Sources.h"

bool TBenchmark::CompareSegmentation() {
    const QString key = QStringLiteral("raw640");
    const QString label = FindBenchSource(key)->Label;
    // Reports come in seconds, hence the factor 1000.
    const int first = AddFigure(
        QStringLiteral("segmentation module's first mask, %1: open it, read the network, mask "
                       "(floor: the next mask)")
            .arg(label),
        QStringLiteral("ms"), 1000, 0);
    const int memory = AddFigure(
        label, QStringLiteral("MiB"), 1 / 1024.0, 0,
        QStringLiteral("Peak resident memory of a process after / before the segmentation "
                       "module's first mask"));
    // In each figure true marks the measured value and false what it is compared with.
    return Compare(key, 0, FPlan.Runs,
                   {{QStringLiteral("segment-first"),
                     {{"first", {first, true}},
                      {"again", {first, false}},
                      {"rss-after", {memory, true}},
                      {"rss-before", {memory, false}}}}});
}
