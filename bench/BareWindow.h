#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

struct TBenchSource;

// The floor of the main window: a plain window of its client size that paints each frame
// it is given stretched over the live picture's place, as the capture window does.
class TBareWindow : public QWidget {
public:
    TBareWindow();

    // Runs once on the GUI thread when the first frame has been painted.
    std::function<void()> OnFirstFramePainted;

    // Thread-safe: hands the frame to the GUI thread to be painted.
    void PostFrame(const QImage& frame);
    long FramesPainted() const { return FFramesPainted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FFrame;
    long FFramesPainted = 0;
};

// Shows the window with the source's frames, run through the bare pipeline, until the event
// loop ends; false when the pipeline does not start.
bool ShowBarePipeline(TBareWindow& window, const TBenchSource& source);
