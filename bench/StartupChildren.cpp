// Start-up: the program's main window with its first frame, against a bare window
// showing the bare pipeline's first frame.
#include "BarePipeline.h"
#include "Children.h"
#include "Measure.h"
#include "MemoryReuse.h"
#include "ProgramSession.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

// The main window's client size, and the place of the live picture in it.
const QSize windowSize(446, 422);
const QRect pictureRect(0, 0, 446, 334);

// A plain window that paints one frame stretched over the picture's place.
class TBareWindow : public QWidget {
public:
    std::function<void()> OnFramePainted;

    void ShowFrame(const QImage& frame) {
        FFrame = frame;
        update(pictureRect);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (FFrame.isNull())
            return;
        QPainter(this).drawImage(pictureRect, FFrame);
        if (OnFramePainted)
            QTimer::singleShot(0, this, OnFramePainted);
    }

private:
    QImage FFrame;
};

} // namespace

int StartupProgram(int& argc, char** argv, const TBenchSource& source, double) {
    ReuseFreedMemory(); // as main() does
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
    window.resize(windowSize);
    bool reported = false;
    window.OnFramePainted = [&reported] {
        if (!reported) {
            Report("startup", SecondsSinceSpawn());
            Report("rss", double(PeakResidentKiB()));
        }
        reported = true;
        QApplication::quit();
    };
    TBarePipeline pipeline(source);
    pipeline.OnFirstFrame = [&window](const QImage& frame) {
        QMetaObject::invokeMethod(&window, [&window, frame] { window.ShowFrame(frame); });
    };
    if (!pipeline.Start())
        return 1;
    window.show();
    QApplication::exec();
    return reported ? 0 : 1;
}
