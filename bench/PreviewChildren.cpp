// Preview cost and memory: the main window previewing, against the bare pipeline.
#include "BarePipeline.h"
#include "Children.h"
#include "Measure.h"
#include "MemoryReuse.h"
#include "ProgramSession.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <thread>

int PreviewProgram(int& argc, char** argv, const TBenchSource& source, double seconds) {
    ReuseFreedMemory(); // as main() does
    QApplication toolkit(argc, argv);
    TProgramSession session(source);
    session.OnFirstFramePainted = [&session, seconds] {
        const double cpuAtStart = CpuSeconds();
        const double startedAt = MonotonicSeconds();
        const long framesAtStart = session.FramesPainted();
        QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &session,
                           [&session, cpuAtStart, startedAt, framesAtStart] {
                               const double elapsed = MonotonicSeconds() - startedAt;
                               Report("cpu", CpuSeconds() - cpuAtStart);
                               Report("rss", double(PeakResidentKiB()));
                               Report("fps", (session.FramesPainted() - framesAtStart) / elapsed);
                               session.Close();
                           });
    };
    session.Run();
    return session.Errors.isEmpty() ? 0 : 1;
}

int PreviewFloor(int&, char**, const TBenchSource& source, double seconds) {
    TBarePipeline pipeline(source);
    if (!pipeline.Start() || !pipeline.WaitForFirstFrame(std::chrono::seconds(10))) {
        std::fprintf(stderr, "the bare pipeline sent no frame\n");
        return 1;
    }
    const double cpuAtStart = CpuSeconds();
    const double startedAt = MonotonicSeconds();
    const long framesAtStart = pipeline.Frames();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double elapsed = MonotonicSeconds() - startedAt;
    Report("cpu", CpuSeconds() - cpuAtStart);
    Report("rss", double(PeakResidentKiB()));
    Report("fps", (pipeline.Frames() - framesAtStart) / elapsed);
    return 0;
}
