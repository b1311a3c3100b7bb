#include "CaptureWindow.h"

#include "BitmapFile.h"
#include "CaptureDrivers.h"
#include "CapturePipeline.h"

#include <QPainter>

namespace {

// Long enough for a camera to start streaming, short enough not to freeze the window.
constexpr std::chrono::milliseconds firstFrameWait(3000);

const QColor background(Qt::black);
const QColor statusColor(220, 220, 220);

} // namespace

TCaptureWindow::TCaptureWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

TCaptureWindow::~TCaptureWindow() {
    FShown = QImage();
    FPipeline.reset();
}

bool TCaptureWindow::DriverConnect(int index) {
    DriverDisconnect();
    const TCaptureDriverList drivers = CaptureDrivers();
    if (index < 0 || index >= int(drivers.size())) {
        Stop(TStatus::NoCamera);
        return false;
    }
    // Posted from the streaming thread; the pipeline is stopped before this window goes,
    // so no notification outlives it.
    TCapturePipeline::TNotifications notifications{
        [this] {
            QMetaObject::invokeMethod(this, &TCaptureWindow::ShowNewestFrame, Qt::QueuedConnection);
        },
        [this] {
            QMetaObject::invokeMethod(this, &TCaptureWindow::StreamStopped, Qt::QueuedConnection);
        }};
    FPipeline =
        TCapturePipeline::Open(drivers[index], size(), std::move(notifications), firstFrameWait);
    if (!FPipeline) {
        Stop(TStatus::OpenFailed);
        return false;
    }
    SetStatus(TStatus::Live);
    FPipeline->SetPreviewRate(std::chrono::milliseconds(FPreviewRate));
    FPipeline->SetShownSize(ShownSize());
    ApplyShowing();
    return true;
}

void TCaptureWindow::DriverDisconnect() {
    Stop(TStatus::Idle);
}

void TCaptureWindow::Stop(TStatus status) {
    FShown = QImage();
    FPipeline.reset();
    SetStatus(status);
    update();
}

void TCaptureWindow::SetScale(bool on) {
    FScale = on;
    if (FPipeline)
        FPipeline->SetShownSize(ShownSize());
    update();
}

QSize TCaptureWindow::ShownSize() const {
    return FScale ? size() * devicePixelRatio() : QSize();
}

void TCaptureWindow::SetPreviewRate(int milliseconds) {
    FPreviewRate = std::max(0, milliseconds);
    if (FPipeline)
        FPipeline->SetPreviewRate(std::chrono::milliseconds(FPreviewRate));
}

void TCaptureWindow::SetOverlay(bool on) {
    FOverlay = on;
    ApplyShowing();
}

void TCaptureWindow::SetPreview(bool on) {
    FPreview = on;
    ApplyShowing();
}

void TCaptureWindow::ApplyShowing() {
    if (!FPipeline)
        return;
    const bool showing = FPreview || FOverlay;
    FPipeline->SetShowing(showing);
    if (showing)
        ShowNewestFrame();
}

bool TCaptureWindow::SaveDib(const QString& fileName) {
    const QImage frame = FPipeline ? FPipeline->CurrentFrame() : QImage();
    return !frame.isNull() && WriteBitmapFile(fileName, frame, ScratchFileWrite);
}

bool TCaptureWindow::Connected() const {
    return FPipeline && !FPipeline->Failed();
}

void TCaptureWindow::SetStatus(TStatus status) {
    FStatus = status;
    // The status is painted; screen readers get it as the preview's name.
    setAccessibleName(StatusText());
}

QString TCaptureWindow::StatusText() const {
    switch (FStatus) {
    case TStatus::NoCamera:
        return QStringLiteral("未检测到摄像头");
    case TStatus::OpenFailed:
        return QStringLiteral("摄像头无法打开，可能正被其他程序使用");
    case TStatus::Lost:
        return QStringLiteral("摄像头已断开");
    case TStatus::Idle:
    case TStatus::Live:
        break;
    }
    return {};
}

void TCaptureWindow::ShowNewestFrame() {
    if (!FPipeline)
        return;
    FShown = FPipeline->TakeFrameToShow();
    if (FShown.isNull())
        return;
    ++FFramesShown;
    update();
}

void TCaptureWindow::StreamStopped() {
    if (FPipeline && FPipeline->Failed())
        Stop(TStatus::Lost);
}

void TCaptureWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!FShown.isNull()) {
        if (FScale) {
            painter.drawImage(rect(), FShown);
            return;
        }
        painter.fillRect(rect(), background);
        painter.drawImage(0, 0, FShown);
        return;
    }
    painter.fillRect(rect(), background);
    const QString status = StatusText();
    if (!status.isEmpty()) {
        painter.setPen(statusColor);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, status);
    }
}
