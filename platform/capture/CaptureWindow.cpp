#include "CaptureWindow.h"

#include "CameraChoice.h"
#include "CameraWatch.h"
#include "CaptureConnect.h"
#include "CaptureLog.h"
#include "CaptureThreads.h"
#include "Mailbox.h"
#include "SnapshotWrite.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>

std::chrono::milliseconds CaptureNoPictureWait(10000);

namespace {

const QColor background(Qt::black);
const QColor statusColor(220, 220, 220);

} // namespace

TCaptureWindow::TCaptureWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    FNoPictureTimer.setSingleShot(true);
    connect(&FNoPictureTimer, &QTimer::timeout, this, &TCaptureWindow::NoPictureYet);
    FFirstFrameTimer.setInterval(100);
    connect(&FFirstFrameTimer, &QTimer::timeout, this, &TCaptureWindow::LookForFirstFrame);
    TCameraWatch& watch = TCameraWatch::Instance();
    connect(&watch, &TCameraWatch::CameraAdded, this, &TCaptureWindow::CameraAdded);
    connect(&watch, &TCameraWatch::CameraRemoved, this, &TCaptureWindow::CameraRemoved);
}

TCaptureWindow::~TCaptureWindow() {
    Release();
}

void TCaptureWindow::DriverConnect(int index) {
    DriverDisconnect();
    SetStatus(TStatus::Connecting);
    update();
    FMailbox = TMailbox::For(this);
    // Called on GStreamer's and the attempt's threads: they only post.
    const auto post = [this, mailbox = FMailbox](void (TCaptureWindow::*handler)()) {
        return [this, mailbox, handler] { mailbox->Post([this, handler] { (this->*handler)(); }); };
    };
    TCapturePipeline::TNotifications notifications{post(&TCaptureWindow::ShowNewestFrame),
                                                   post(&TCaptureWindow::StreamStopped)};
    TCaptureConnect::TProgress progress{
        [this, mailbox = FMailbox](const QString& key, const QString& name) {
            mailbox->Post([this, key, name] { Chosen(key, name); });
        },
        post(&TCaptureWindow::ConnectFinished)};
    FDriverIndex = index;
    FConnect = std::make_unique<TCaptureConnect>(index, size(), std::move(notifications),
                                                 std::move(progress), FFullFrame);
    FNoPictureTimer.start(CaptureNoPictureWait);
}

void TCaptureWindow::Chosen(const QString& key, const QString& name) {
    qCInfo(lcCamera).noquote() << "connecting camera" << key << name;
    FCameraKey = key;
    if (FGoneWhileChoosing.contains(key)) {
        qCWarning(lcCamera).noquote() << "camera" << key << "was unplugged while connecting";
        Stop(TStatus::Lost);
    }
    FGoneWhileChoosing.clear();
}

void TCaptureWindow::ConnectFinished() {
    if (!FConnect)
        return;
    TCaptureConnect::TOutcome outcome = FConnect->Take();
    FConnect.reset();
    if (!outcome.Found) {
        qCInfo(lcCamera) << "no camera to connect";
        Stop(TStatus::NoCamera);
        return;
    }
    FCameraKey = outcome.Key;
    if (!outcome.Pipeline) {
        qCWarning(lcCamera).noquote() << "camera" << outcome.Key << "could not be opened";
        Stop(FailureStatus(outcome.Failure));
        return;
    }
    FPipeline = std::move(outcome.Pipeline);
    // A stream that failed before this window took it: its Stopped came too early to count.
    if (FPipeline->Failed()) {
        qCWarning(lcCamera).noquote() << "camera" << outcome.Key << "failed on starting";
        Stop(FailureStatus(FPipeline->Failure()));
        return;
    }
    qCInfo(lcCamera).noquote() << "started camera" << outcome.Key << outcome.Name;
    FPipeline->SetPreviewRate(std::chrono::milliseconds(FPreviewRate));
    FPipeline->SetShownSize(ShownSize());
    ApplyShowing();
    update();
}

void TCaptureWindow::DriverDisconnect() {
    if (FPipeline || FConnect)
        qCInfo(lcCamera).noquote() << "disconnecting camera" << FCameraKey;
    Stop(TStatus::Idle);
}

void TCaptureWindow::Release() {
    FNoPictureTimer.stop();
    FFirstFrameTimer.stop();
    if (FMailbox)
        FMailbox->Close();
    FMailbox.reset();
    FConnect.reset();
    FShown = QImage();
    CaptureThreads::Release(std::move(FPipeline), FCameraKey);
    FCameraKey.clear();
    FGoneWhileChoosing.clear();
}

void TCaptureWindow::Stop(TStatus status) {
    Release();
    SetStatus(status);
    update();
}

TCaptureWindow::TStatus TCaptureWindow::FailureStatus(TCapturePipeline::TFailure failure) const {
    if (failure == TCapturePipeline::TFailure::MissingElement)
        return TStatus::MissingElement;
    // Also before its first frame: the camera answers, but what it sends is spoilt.
    if (failure == TCapturePipeline::TFailure::Frames)
        return TStatus::Lost;
    return FStatus == TStatus::Live ? TStatus::Lost : TStatus::OpenFailed;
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
    if (!showing && Connecting())
        FFirstFrameTimer.start();
}

bool TCaptureWindow::SaveDib(const QString& fileName) {
    return FPipeline && WriteSnapshotFile(FPipeline->Snapshot(), fileName);
}

void TCaptureWindow::SetFullFrame(bool on) {
    if (on == FFullFrame)
        return;
    FFullFrame = on;
    if (!FPipeline && !FConnect)
        return;
    qCInfo(lcCamera).noquote() << "camera" << FCameraKey << "reconnects for"
                               << (on ? "its full frame" : "its ordinary format");
    DriverConnect(FDriverIndex);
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
    return FStatus == TStatus::Connecting || FStatus == TStatus::NoPicture;
}

QString TCaptureWindow::StatusText() const {
    switch (FStatus) {
    case TStatus::Connecting:
        return QStringLiteral("正在连接摄像头…");
    case TStatus::NoPicture:
        return QStringLiteral("摄像头没有画面，仍在等待…");
    case TStatus::NoCamera:
        return QStringLiteral("未检测到摄像头");
    case TStatus::OpenFailed:
        return QStringLiteral("摄像头无法打开，可能正被其他程序使用");
    case TStatus::MissingElement:
        return QStringLiteral("缺少视频解码组件（GStreamer 插件）");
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
    if (Connecting())
        BecomeLive();
    ++FFramesShown;
    update();
}

void TCaptureWindow::LookForFirstFrame() {
    if (FPipeline && FPipeline->HasFrame() && Connecting()) {
        BecomeLive();
        update();
    }
}

void TCaptureWindow::BecomeLive() {
    FNoPictureTimer.stop();
    FFirstFrameTimer.stop();
    SetStatus(TStatus::Live);
}

void TCaptureWindow::StreamStopped() {
    if (!FPipeline || !FPipeline->Failed())
        return;
    qCWarning(lcCamera).noquote() << "camera" << FCameraKey << "stopped sending";
    Stop(FailureStatus(FPipeline->Failure()));
}

void TCaptureWindow::NoPictureYet() {
    if (FStatus != TStatus::Connecting)
        return;
    qCWarning(lcCamera).noquote() << "camera" << FCameraKey
                                  << "has sent no picture yet; waiting on";
    SetStatus(TStatus::NoPicture);
    update();
}

bool TCaptureWindow::WantsCamera() const {
    return FStatus != TStatus::Idle && FStatus != TStatus::Live;
}

// The preferred camera, plugged in again while another stands in for it.
bool TCaptureWindow::PreferredCameraBack(const QString& key) const {
    if (FStatus != TStatus::Live || key == FCameraKey)
        return false;
    const std::vector<TFoundCamera> present = TCameraWatch::Instance().Present();
    return std::any_of(present.begin(), present.end(), [&](const TFoundCamera& found) {
        return found.Camera.Key == key &&
               TCameraChoice::Names(TCameraChoice::Preferred(), found.Camera);
    });
}

void TCaptureWindow::CameraAdded(const QString& key) {
    FGoneWhileChoosing.removeAll(key);
    const bool preferredBack = PreferredCameraBack(key);
    if ((!WantsCamera() && !preferredBack) || !FCameraArrived ||
        !TCameraChoice::WorthConnecting(key, FCameraKey, TCameraWatch::Instance().Present()))
        return;
    qCInfo(lcCamera).noquote() << "camera" << key << "came: reconnecting";
    Reconnect(preferredBack);
}

// The callback may well destroy this window, so it runs on its own, from the event loop;
// once only when several cameras come at once.
void TCaptureWindow::Reconnect(bool evenWithPicture) {
    QTimer::singleShot(0, parentWidget(),
                       [self = QPointer(this), evenWithPicture, arrived = FCameraArrived] {
                           if (self && (evenWithPicture || self->WantsCamera()))
                               arrived();
                       });
}

void TCaptureWindow::CameraRemoved(const QString& key) {
    if (FConnect && FCameraKey.isEmpty()) {
        FGoneWhileChoosing << key;
        return;
    }
    if (key.isEmpty() || key != FCameraKey || (!FPipeline && !FConnect))
        return;
    qCWarning(lcCamera).noquote() << "camera" << key << "was unplugged";
    Stop(TStatus::Lost);
    // Another camera stands in until this one comes back.
    if (FCameraArrived && !TCameraWatch::Instance().Present().empty())
        Reconnect(false);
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
