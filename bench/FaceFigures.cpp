#include "Benchmark.h"

#include "Sources.h"

bool TBenchmark::CompareFaces() {
    const QString build = QStringLiteral("CPU to build the face detector, the program / alone");
    const int buildCpu =
        AddFigure(QStringLiteral("face detector"), QStringLiteral("s"), 1, 0, build);
    for (const QString& key : {QStringLiteral("raw640"), QStringLiteral("raw1080")}) {
        const QSize size = FindBenchSource(key)->Size;
        const int placed = AddFigure(
            QStringLiteral("cut dialog shown until the frame is placed around the face, %1 x %2 "
                           "(floor: the face detector alone)")
                .arg(size.width())
                .arg(size.height()),
            QStringLiteral("ms"), 1000, 1.3);
        if (!Compare(key, FPlan.Rounds, FPlan.Runs,
                     {{QStringLiteral("face-program"),
                       {{"face", {placed, true}}, {"build", {buildCpu, true}}}},
                      {QStringLiteral("face-floor"),
                       {{"face", {placed, false}}, {"build", {buildCpu, false}}}}}))
            return false;
    }
    return true;
}
