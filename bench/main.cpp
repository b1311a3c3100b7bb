// The benchmark of the program against its floors. Without arguments it runs every figure
// and prints the table; scripts/bench.sh builds and runs it. It starts itself again for
// each measured process (bench/Children.h).
#include "Benchmark.h"
#include "Children.h"
#include "Sources.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {

// The names are those the parent passes to a child, such as segment-first in CompareSegmentation;
// a new mode needs its row here to be found.
const TChildMode modes[] = {
    {"preview-program", PreviewProgram},
    {"preview-floor", PreviewFloor},
    {"preview-window", PreviewWindowFloor},
    {"startup-program", StartupProgram},
    {"startup-floor", StartupFloor},
    {"snapshot-program", SnapshotProgram},
    {"snapshot-floor", SnapshotFloor},
    {"preview-program-full", PreviewProgramFull},
    {"preview-limit", PreviewLimitFloor},
    {"preview-avdec", PreviewAvdecFloor},
    {"snapshot-program-full", SnapshotProgramFull},
    {"face-program", FaceProgram},
    {"face-floor", FaceFloor},
    {"segment-first", SegmentFirstMask},
    {"preview-guide", PreviewGuide},
    {"preview-guide-off", PreviewGuideOff},
    {"background-program", BackgroundProgram},
    {"background-floor", BackgroundFloor},
};

int Usage() {
    std::fprintf(stderr, "usage: lanye-bench [--smoke] [--runs N]\n");
    return 2;
}

} // namespace

const TChildMode* FindChildMode(const char* name) {
    for (const TChildMode& mode : modes)
        if (std::strcmp(mode.Name, name) == 0)
            return &mode;
    return nullptr;
}

int main(int argc, char* argv[]) {
    // A child gets a mode, a source key and a number, which the mode reads in its own way: the
    // snapshot modes as rounds, the startup modes not at all. The options --smoke --runs 5 also
    // make argc 4, but --smoke is no mode name, so they fall through to the option loop.
    if (argc == 4) {
        if (const TChildMode* mode = FindChildMode(argv[1])) {
            const TBenchSource* source = FindBenchSource(QString::fromLatin1(argv[2]));
            return source ? mode->Main(argc, argv, *source, std::atof(argv[3])) : Usage();
        }
    }

    // Made only after the child branch: modes create their own application object, as
    // StartupProgram does, and a process may hold one at a time.
    QCoreApplication application(argc, argv);
    TBenchPlan plan;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--smoke")) {
            plan = TBenchPlan::Smoke();
        } else if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size()) {
            // Text that is no number becomes 0 and so ends in the usage message, as does a --runs
            // with nothing after it.
            plan.Runs = arguments[++i].toInt();
            if (plan.Runs < 1)
                return Usage();
        } else {
            return Usage();
        }
    }
    TBenchmark benchmark(plan);
    if (!benchmark.Run())
        return 1;
    std::fputs(benchmark.Table().toUtf8().constData(), stdout);
    return 0;
}
