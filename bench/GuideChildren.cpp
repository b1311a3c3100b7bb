// The head guide's cost: the main window previewing the camera's full frame with a standard
// photo size chosen, against the same preview with the free cut.
#include "Camera.h"
#include "CaptureWindow.h"
#include "Children.h"
#include "Measure.h"
#include "ProgramSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace {

// Long enough for the preview to settle; with the guide, also until the face detector is
// built (its first hint), which costs CPU once, not per frame.
constexpr int settleMs = 3000;

// The CPU seconds that the threads of Qt's pool have used so far, as the scheduler counts
// them (nanoseconds, /proc/self/task/*/schedstat).
double PooledThreadsCpuSeconds() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    double seconds = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "Thread (pooled)")
            continue;
        QFile times(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (times.open(QIODevice::ReadOnly))
            seconds += times.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return seconds;
}

// The guide's first hint: its face worker has looked once, so the face detector is built.
bool HintShown() {
    const auto* preview = FormCamera ? FormCamera->findChild<TCaptureWindow*>() : nullptr;
    return preview && !preview->accessibleDescription().isEmpty();
}

int RunPreviewGuide(int& argc, char** argv, const TBenchSource& source, double seconds,
                    const QString& photoSize) {
    StartAsMain();
    QApplication toolkit(argc, argv);
    TProgramSession session(source, true, photoSize);
    const bool guided = photoSize != QLatin1String("free");
    QTimer settle;
    settle.setInterval(100);
    QElapsedTimer sinceFirstFrame;
    QObject::connect(&settle, &QTimer::timeout, &session, [&, seconds] {
        if (sinceFirstFrame.elapsed() < settleMs || (guided && !HintShown()))
            return;
        settle.stop();
        const double cpuAtStart = CpuSeconds();
        const double workerAtStart = PooledThreadsCpuSeconds();
        const long framesAtStart = session.FramesPainted();
        QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &session,
                           [&session, cpuAtStart, workerAtStart, framesAtStart] {
                               const double cpu = CpuSeconds() - cpuAtStart;
                               const double worker = PooledThreadsCpuSeconds() - workerAtStart;
                               // A source that ran out would make a preview that costs nothing.
                               if (session.FramesPainted() > framesAtStart) {
                                   Report("cpu", cpu);
                                   Report("worker", worker);
                                   Report("preview", cpu - worker);
                               } else {
                                   session.Errors << QStringLiteral("no frame was painted");
                               }
                               session.Close();
                           });
    });
    session.OnFirstFramePainted = [&] {
        sinceFirstFrame.start();
        settle.start();
    };
    session.Run();
    return session.Errors.isEmpty() ? 0 : 1;
}

} // namespace

int PreviewGuide(int& argc, char** argv, const TBenchSource& source, double seconds) {
    return RunPreviewGuide(argc, argv, source, seconds, QStringLiteral("1inch"));
}

int PreviewGuideOff(int& argc, char** argv, const TBenchSource& source, double seconds) {
    return RunPreviewGuide(argc, argv, source, seconds, QStringLiteral("free"));
}
