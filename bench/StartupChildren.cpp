// Start-up: the program's main window with its first frame, against a bare window
// showing the bare pipeline's first frame.
#include "BarePipeline.h"
#include "BareWindow.h"
#include "Children.h"
#include "Measure.h"
#include "ProgramSession.h"

#include <QApplication>

// Reports the time from the process's spawn to the first painted frame and the peak memory at that
// moment, then closes the window so that Run returns. A recorded error box makes the child fail.
int StartupProgram(int& argc, char** argv, const TBenchSource& source, double) {
    StartAsMain();
    QApplication toolkit(argc, argv);
    TProgramSession session(source);
    session.OnFirstFramePainted = [&session] {
        Report("startup", SecondsSinceSpawn());
        Report("rss", double(PeakResidentKiB()));
        session.Close();
    };
    session.Run();
    return session.Errors.isEmpty() ? 0 : 1;
}

int StartupFloor(int& argc, char** argv, const TBenchSource& source, double) {
    QApplication toolkit(argc, argv);
    TBareWindow window;
    bool reported = false;
    window.OnFirstFramePainted = [&reported] {
        Report("startup", SecondsSinceSpawn());
        Report("rss", double(PeakResidentKiB()));
        reported = true;
        QApplication::quit();
    };
    // The flag tells a loop that ended after the reports from one that ended without them.
    return ShowBarePipeline(window, source) && reported ? 0 : 1;
}
