// Preview cost and memory: the main window previewing, against the bare pipeline alone and
// the bare pipeline painting into a bare window.
#include "BarePipeline.h"
#include "BareWindow.h"
#include "Children.h"
#include "Measure.h"
#include "ProgramSession.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <thread>

namespace {

// Reports the figures of a preview of the given length that starts now; framesShown
// counts the frames on the screen (or passed by the pipeline) so far.
class TPreviewMeasure {
public:
    // Members are initialised in the order of their declaration, so FFramesShown must stay
    // declared before FFramesAtStart, which calls it.
    explicit TPreviewMeasure(std::function<long()> framesShown)
        : FFramesShown(std::move(framesShown)), FCpuAtStart(CpuSeconds()),
          FStartedAt(MonotonicSeconds()), FFramesAtStart(FFramesShown()) {}

    // Divides by the time that really passed, as a timer or sleep may overrun: 300 frames in 10.0
    // s give 30. CPU and frames are differences since construction, but "rss" is the peak of the
    // whole process, start-up included.
    void Report() const {
        const double elapsed = MonotonicSeconds() - FStartedAt;
        ::Report("cpu", CpuSeconds() - FCpuAtStart);
        ::Report("rss", double(PeakResidentKiB()));
        ::Report("fps", double(FFramesShown() - FFramesAtStart) / elapsed);
    }

private:
    const std::function<long()> FFramesShown;
    const double FCpuAtStart;
    const double FStartedAt;
    const long FFramesAtStart;
};

// The measurement is driven from the event loop: the first painted frame starts it, and a timer
// ends it and closes the session, which lets Run return.
int RunPreviewProgram(int& argc, char** argv, const TBenchSource& source, double seconds,
                      bool fullResolution) {
    StartAsMain();
    QApplication toolkit(argc, argv);
    TProgramSession session(source, fullResolution);
    session.OnFirstFramePainted = [&session, seconds] {
        const TPreviewMeasure measure([&session] { return session.FramesPainted(); });
        // The measure is captured by copy because the local one is gone when this handler returns,
        // long before the timer fires. 10 seconds become 10000 ms, with a precise timer because
        // Qt's default one may be off by 5 %.
        QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &session, [&session, measure] {
            // Reported before closing, so that the CPU time of shutting down is not counted.
            measure.Report();
            session.Close();
        });
    };
    session.Run();
    return session.Errors.isEmpty() ? 0 : 1;
}

// Needs no toolkit or event loop: this thread just sleeps while the pipeline runs, and the CPU
// figure still covers the work because it counts all threads of the process.
int RunPreviewFloor(const TBenchSource& source, double seconds, TBareDecode decode) {
    TBarePipeline pipeline(source, decode);
    // Measuring starts only after the first frame, as in the program, which keeps the pipeline's
    // start-up CPU out of the figure. The wait ends after 10 seconds at the latest.
    if (!pipeline.Start() || !pipeline.WaitForFirstFrame(std::chrono::seconds(10))) {
        std::fprintf(stderr, "the bare pipeline sent no frame\n");
        return 1;
    }
    const TPreviewMeasure measure([&pipeline] { return pipeline.Frames(); });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measure.Report();
    return 0;
}

} // namespace

int PreviewProgram(int& argc, char** argv, const TBenchSource& source, double seconds) {
    return RunPreviewProgram(argc, argv, source, seconds, false);
}

int PreviewProgramFull(int& argc, char** argv, const TBenchSource& source, double seconds) {
    return RunPreviewProgram(argc, argv, source, seconds, true);
}

int PreviewFloor(int&, char**, const TBenchSource& source, double seconds) {
    return RunPreviewFloor(source, seconds, TBareDecode::Full);
}

int PreviewLimitFloor(int&, char**, const TBenchSource& source, double seconds) {
    return RunPreviewFloor(source, seconds, TBareDecode::Turbo);
}

int PreviewAvdecFloor(int&, char**, const TBenchSource& source, double seconds) {
    return RunPreviewFloor(source, seconds, TBareDecode::Avdec);
}

// Takes the same steps as the program's preview, with the frames counted as the window paints
// them, so that the cost of painting is part of this floor.
int PreviewWindowFloor(int& argc, char** argv, const TBenchSource& source, double seconds) {
    QApplication toolkit(argc, argv);
    TBareWindow window;
    // Set before the pipeline is shown, so that the first frame cannot be missed.
    window.OnFirstFramePainted = [&window, seconds] {
        const TPreviewMeasure measure([&window] { return window.FramesPainted(); });
        QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &window, [measure] {
            measure.Report();
            QApplication::quit();
        });
    };
    return ShowBarePipeline(window, source) ? 0 : 1;
}
