#include "BareWindow.h"

#include "BarePipeline.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

namespace {

// The main window's client size, and the place of the live picture in it.
const QSize windowSize(446, 422);
const QRect pictureRect(0, 0, 446, 334);

} // namespace

TBareWindow::TBareWindow() {
    resize(windowSize);
}

void TBareWindow::PostFrame(const QImage& frame) {
    QMetaObject::invokeMethod(this, [this, frame] {
        FFrame = frame;
        update(pictureRect);
    });
}

void TBareWindow::paintEvent(QPaintEvent*) {
    if (FFrame.isNull())
        return;
    QPainter(this).drawImage(pictureRect, FFrame);
    // Reported once this paint, and the flush of the window that follows it, are done.
    if (++FFramesPainted == 1 && OnFirstFramePainted)
        QTimer::singleShot(0, this, OnFirstFramePainted);
}

bool ShowBarePipeline(TBareWindow& window, const TBenchSource& source) {
    TBarePipeline pipeline(source);
    pipeline.OnFrame = [&window](const QImage& frame) { window.PostFrame(frame); };
    if (!pipeline.Start())
        return false;
    window.show();
    QApplication::exec();
    return true;
}
