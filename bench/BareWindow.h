#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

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
