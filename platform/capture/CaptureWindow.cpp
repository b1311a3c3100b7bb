#include "CaptureWindow.h"

#include "BitmapFile.h"
#include "CameraWatch.h"
#include "CaptureConnect.h"
#include "CaptureLog.h"
#include "CapturePipeline.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

const QColor background(Qt::black);
const QColor statusColor(220, 220, 220);

} // namespace

TCaptureWindow::TCaptureWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    TCameraWatch& watch = TCameraWatch::Instance();
    connect(&watch, &TCameraWatch::CameraAdded, this, &TCaptureWindow::CameraAdded);
    connect(&watch, &TCameraWatch::CameraRemoved, this, &TCaptureWindow::CameraRemoved);
}

TCaptureWindow::~TCaptureWindow() {
    FConnect.reset();
    FShown = QImage();
    FPipeline.reset();
}

void TCaptureWindow::DriverConnect(int index) {
    DriverDisconnect();
    SetStatus(TStatus::Connecting);
    update();
    // Posted from GStreamer's and the attempt's threads. The attempt is joined and the
    // pipeline stopped before this window goes, so no notification outlives it.
    TCapturePipeline::TNotifications notifications{
        [this] {
            QMetaObject::invokeMethod(this, &TCaptureWindow::ShowNewestFrame, Qt::QueuedConnection);
        },
        [this] {
            QMetaObject::invokeMethod(this, &TCaptureWindow::StreamStopped, Qt::QueuedConnection);
        }};
    const int attempt = ++FAttempt;
    FConnect =
        std::make_unique<TCaptureConnect>(index, size(), std::move(notifications), [this, attempt] {
            QMetaObject::invokeMethod(
                this, [this, attempt] { ConnectFinished(attempt); }, Qt::QueuedConnection);
        });
}

void TCaptureWindow::ConnectFinished(int attempt) {
    if (attempt != FAttempt || !FConnect)
        return;
    TCaptureConnect::TOutcome outcome = FConnect->Take();
    FConnect.reset();
    if (!outcome.Found) {
        qCDebug(lcCamera) << "no camera to connect";
        Stop(TStatus::NoCamera);
        return;
    }
    if (!outcome.Pipeline) {
        qCDebug(lcCamera).noquote() << "camera" << outcome.Key << "could not be opened";
        Stop(TStatus::OpenFailed);
        return;
    }
    qCDebug(lcCamera).noquote() << "started camera" << outcome.Key << outcome.Name;
    FPipeline = std::move(outcome.Pipeline);
    FCameraKey = outcome.Key;
    // A stream that failed before this window took it told nobody.
    if (FPipeline->Failed()) {
        Stop(TStatus::OpenFailed);
        return;
    }
    FPipeline->SetPreviewRate(std::chrono::milliseconds(FPreviewRate));
    FPipeline->SetShownSize(ShownSize());
    ApplyShowing();
    update();
}

void TCaptureWindow::DriverDisconnect() {
    if (FPipeline)
        qCDebug(lcCamera).noquote() << "disconnected camera" << FCameraKey;
    Stop(TStatus::Idle);
}

void TCaptureWindow::Stop(TStatus status) {
    FConnect.reset();
    FShown = QImage();
    FPipeline.reset();
    FCameraKey.clear();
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

void TCaptureWindow::SetCameraArrived(std::function<void()> arrived) {
    FCameraArrived = std::move(arrived);
}

bool TCaptureWindow::Connected() const {
    return FPipeline && !FPipeline->Failed();
}

void TCaptureWindow::SetStatus(TStatus status) {
    FStatus = status;
    // The status is painted; screen readers get it as the preview's name.
    setAccessibleName(StatusText());
}

bool TCaptureWindow::Connecting() const {
    return FStatus == TStatus::Connecting;
}

QString TCaptureWindow::StatusText() const {
    switch (FStatus) {
    case TStatus::Connecting:
        return QStringLiteral("正在连接摄像头…");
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
    if (FStatus == TStatus::Connecting)
        SetStatus(TStatus::Live);
    ++FFramesShown;
    update();
}

void TCaptureWindow::StreamStopped() {
    if (FPipeline && FPipeline->Failed()) {
        qCDebug(lcCamera).noquote() << "camera" << FCameraKey << "stopped sending";
        Stop(FStatus == TStatus::Live ? TStatus::Lost : TStatus::OpenFailed);
    }
}

bool TCaptureWindow::WantsCamera() const {
    return FStatus == TStatus::NoCamera || FStatus == TStatus::Lost;
}

void TCaptureWindow::CameraAdded() {
    if (!WantsCamera() || !FCameraArrived)
        return;
    // The callback may well destroy this window, so it runs on its own, from the event
    // loop; once only when several cameras come at once.
    QTimer::singleShot(0, parentWidget(), [self = QPointer(this), arrived = FCameraArrived] {
        if (self && self->WantsCamera())
            arrived();
    });
}

void TCaptureWindow::CameraRemoved(const QString& key) {
    if (!FPipeline || key != FCameraKey)
        return;
    qCDebug(lcCamera).noquote() << "the connected camera" << key << "was unplugged";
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
