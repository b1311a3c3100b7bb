/*
 * Draws a camera's frames in a widget, or a status text while there is none, and steers the
 * connection behind them. Connect starts an attempt on other threads, whose notifications come
 * back through a mailbox as calls of the handlers here; ConnectFinished then takes over the
 * pipeline, and ShowNewestFrame fetches its frames. Each event is put to FConnection, which holds
 * the status, and Apply carries out what it decides: release, show the status, ask for a
 * reconnect. Release undoes a connect at any stage, and the next Connect begins with it.
 */
#include "CaptureWindow.h"

#include "CameraWatch.h"
#include "CaptureConnect.h"
#include "CaptureLog.h"
#include "CaptureThreads.h"
#include "Mailbox.h"
#include "SnapshotWrite.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>

// Read at each Connect, so a change counts from the next one on.
std::chrono::milliseconds CaptureNoPictureWait(10000);

namespace {

const QColor background(Qt::black);
const QColor statusColor(220, 220, 220);

using TStatus = TCameraConnection::TStatus;

// NoSource and NoFormat have no counterpart of their own here and count as Device.
TCameraConnection::TFailure Failure(TCapturePipeline::TFailure failure) {
    switch (failure) {
    case TCapturePipeline::TFailure::MissingElement:
        return TCameraConnection::TFailure::MissingElement;
    case TCapturePipeline::TFailure::Frames:
        return TCameraConnection::TFailure::Spoilt;
    default:
        return TCameraConnection::TFailure::Device;
    }
}

std::vector<TFoundCamera> Present() {
    return TCameraWatch::Instance().Present();
}

} // namespace

TCaptureWindow::TCaptureWindow(QWidget* parent) : QWidget(parent) {
    // Qt then does not clear the widget before painting, so paintEvent must cover the whole of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    FNoPictureTimer.setSingleShot(true);
    connect(&FNoPictureTimer, &QTimer::timeout, this, &TCaptureWindow::NoPictureYet);
    // Looks for the first frame while neither preview nor overlay is on; ApplyShowing starts it,
    // BecomeLive and Release stop it.
    FFirstFrameTimer.setInterval(100);
    connect(&FFirstFrameTimer, &QTimer::timeout, this, &TCaptureWindow::LookForFirstFrame);
    TCameraWatch& watch = TCameraWatch::Instance();
    connect(&watch, &TCameraWatch::CameraAdded, this, &TCaptureWindow::CameraAdded);
    connect(&watch, &TCameraWatch::CameraRemoved, this, &TCaptureWindow::CameraRemoved);
    connect(&watch, &TCameraWatch::Started, this, &TCaptureWindow::WatchStarted);
}

TCaptureWindow::~TCaptureWindow() {
    Release();
}

void TCaptureWindow::DriverConnect(int index) {
    Connect(index, {});
}

// below is empty for an ordinary connect; TrySmallerSize passes the size that has just failed.
// Each connect gets a mailbox of its own, so that what an earlier attempt still posts goes to the
// one Release closed.
void TCaptureWindow::Connect(int index, QSize below) {
    DriverDisconnect();
    FConnection.Connect();
    Changed();
    FMailbox = TMailbox::For(this);
    // Called on GStreamer's and the attempt's threads: they only post.
    const auto post = [this, mailbox = FMailbox](void (TCaptureWindow::*handler)()) {
        // The outer function runs on the notifying thread and only posts; the inner one calls the
        // handler. It keeps its own hold on the mailbox, since FMailbox may be reset or replaced
        // by the time a late notification comes.
        return [this, mailbox, handler] { mailbox->Post([this, handler] { (this->*handler)(); }); };
    };
    TCapturePipeline::TNotifications notifications{post(&TCaptureWindow::ShowNewestFrame),
                                                   post(&TCaptureWindow::StreamStopped)};
    TCaptureConnect::TProgress progress{
        [this, mailbox = FMailbox](const QStringList& keys) {
            mailbox->Post([this, keys] { Listed(keys); });
        },
        [this, mailbox = FMailbox](const QString& key, const QString& name) {
            mailbox->Post([this, key, name] { Chosen(key, name); });
        },
        post(&TCaptureWindow::ConnectFinished)};
    // Kept for the reconnects that SetFullFrame and TrySmallerSize start by themselves.
    FDriverIndex = index;
    FConnect = std::make_unique<TCaptureConnect>(index, size(), std::move(notifications),
                                                 std::move(progress), FFullFrame, below);
    FNoPictureTimer.start(CaptureNoPictureWait);
}

void TCaptureWindow::Listed(const QStringList& keys) {
    Apply(FConnection.Listed(keys));
}

void TCaptureWindow::Chosen(const QString& key, const QString& name) {
    qCInfo(lcCamera).noquote() << "connecting camera" << key << name;
    // The cameras present are read now, as the chosen one may have gone since the attempt's thread
    // picked it.
    const TCameraConnection::TDecision decision = FConnection.Chosen(key, Present());
    if (decision.Release)
        qCWarning(lcCamera).noquote() << "camera" << key << "was unplugged while connecting";
    Apply(decision);
}

void TCaptureWindow::ConnectFinished() {
    if (!FConnect)
        return;
    TCaptureConnect::TOutcome outcome = FConnect->Take();
    // Dropped before the outcome is acted on: TrySmallerSize puts a new attempt in FConnect, which
    // a later reset would destroy.
    FConnect.reset();
    if (!outcome.Found) {
        qCInfo(lcCamera) << "no camera to connect";
        Apply(FConnection.NotFound());
        return;
    }
    if (!outcome.Pipeline) {
        qCWarning(lcCamera).noquote() << "camera" << outcome.Key << "could not be opened";
        // FConnection hears of the failure only when no smaller size is tried; otherwise a new
        // attempt is already under way and its status must stand.
        if (!TrySmallerSize(outcome.Key, outcome.Attempt, outcome.Failure))
            Apply(FConnection.OpenFailed(Failure(outcome.Failure)));
        return;
    }
    FPipeline = std::move(outcome.Pipeline);
    FPipelineKey = outcome.Key;
    // A stream that failed before this window took it: its Stopped came too early to count.
    if (FPipeline->Failed()) {
        qCWarning(lcCamera).noquote() << "camera" << outcome.Key << "failed on starting";
        if (!TrySmallerSize(outcome.Key, FPipeline->Attempt(), FPipeline->Failure()))
            Apply(FConnection.OpenFailed(Failure(FPipeline->Failure())));
        return;
    }
    qCInfo(lcCamera).noquote() << "started camera" << outcome.Key << outcome.Name;
    // The setters reach only a pipeline that exists, so what was set before or during the attempt
    // is handed over here.
    FPipeline->SetPreviewRate(std::chrono::milliseconds(FPreviewRate));
    FPipeline->SetShownSize(ShownSize());
    ApplyShowing();
    update();
}

void TCaptureWindow::DriverDisconnect() {
    if (FPipeline || FConnect)
        qCInfo(lcCamera).noquote() << "disconnecting camera" << CameraKey();
    Release();
    FConnection.Disconnect();
    Changed();
}

// May be called with nothing connected, and repeatedly. The mailbox is closed first, because the
// posted calls hold a plain pointer to this window.
void TCaptureWindow::Release() {
    FNoPictureTimer.stop();
    FFirstFrameTimer.stop();
    if (FMailbox)
        FMailbox->Close();
    FMailbox.reset();
    FConnect.reset();
    // The image may wrap a buffer of the pipeline without a copy, so it is let go before the
    // pipeline is.
    FShown = QImage();
    // Returns at once, as the pipeline stops on another thread. The key is copied into the busy
    // mark before the call returns, so it can be cleared next.
    CaptureThreads::Release(std::move(FPipeline), FPipelineKey);
    FPipelineKey.clear();
}

// The release comes before the status is told, so that whoever is told finds the old camera
// already let go. Without a FCameraArrived callback, a wish to reconnect is dropped.
void TCaptureWindow::Apply(TCameraConnection::TDecision decision) {
    if (decision.Release)
        Release();
    Changed();
    if (decision.Ask != TCameraConnection::TAsk::Nothing && FCameraArrived)
        Reconnect(decision.Ask == TCameraConnection::TAsk::Anyway);
}

void TCaptureWindow::Changed() {
    // The status is painted; screen readers get it as the preview's name.
    setAccessibleName(StatusText());
    update();
    const QString key = CameraKey();
    if (key != FToldKey) {
        // Stored before the callback runs, so that a call of Changed from within it does not tell
        // the same key again.
        FToldKey = key;
        if (FCameraShown)
            FCameraShown(key);
    }
}

void TCaptureWindow::SetScale(bool on) {
    FScale = on;
    if (FPipeline)
        FPipeline->SetShownSize(ShownSize());
    update();
}

QSize TCaptureWindow::ShownSize() const {
    // In device pixels: a 640x480 window at a ratio of 1.5 asks for frames covering 960x720. An
    // empty size leaves them at their own size.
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
    // A first frame that came before the attempt handed the pipeline over is shown now,
    // not with the next one.
    if (showing)
        ShowNewestFrame();
    else
        LookForFirstFrame();
    // Asked after the look above, which may have found the frame already.
    if (!showing && Connecting())
        FFirstFrameTimer.start();
}

bool TCaptureWindow::SaveDib(const QString& fileName) {
    // Takes the pipeline's frame at this moment; false when there is no pipeline.
    return FPipeline && WriteSnapshotFile(FPipeline->Snapshot(), fileName);
}

bool TCaptureWindow::SaveDib(const QString& fileName, const TCapturePipeline::TSnapshot& held) {
    return WriteSnapshotFile(held, fileName);
}

TCapturePipeline::TSnapshot TCaptureWindow::HeldFrame() const {
    if (!FPipeline)
        return {};
    // The deep copy holds none of the source's buffers, so the caller may keep it after the
    // pipeline has gone and save it later.
    return FPipeline->Snapshot().Copy();
}

void TCaptureWindow::SetFullFrame(bool on) {
    if (on == FFullFrame)
        return;
    FFullFrame = on;
    // The format is chosen when a pipeline starts, so a running one or an attempt has to begin
    // again. With neither, the flag waits for the next connect.
    if (!FPipeline && !FConnect)
        return;
    qCInfo(lcCamera).noquote() << "camera" << CameraKey() << "reconnects for"
                               << (on ? "its full frame" : "its ordinary format");
    DriverConnect(FDriverIndex);
}

void TCaptureWindow::SetCameraArrived(std::function<void()> arrived) {
    FCameraArrived = std::move(arrived);
}

void TCaptureWindow::SetCameraShown(std::function<void(const QString&)> shown) {
    FCameraShown = std::move(shown);
}

void TCaptureWindow::SetFirstFrameCame(std::function<void()> came) {
    FFirstFrameCame = std::move(came);
}

void TCaptureWindow::SetFrameShown(std::function<void(const QImage&)> shown) {
    FFrameShown = std::move(shown);
}

bool TCaptureWindow::Connected() const {
    return FPipeline && !FPipeline->Failed();
}

QString TCaptureWindow::StatusText() const {
    switch (FConnection.Status()) {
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
    // Neither has a text: paintEvent then leaves the window black until a frame is there.
    case TStatus::Idle:
    case TStatus::Live:
        break;
    }
    return {};
}

void TCaptureWindow::ShowNewestFrame() {
    if (!FPipeline)
        return;
    // Taking the frame also allows the pipeline's next FrameToShow, so it must happen for each
    // notification, even if nothing comes of it.
    FShown = FPipeline->TakeFrameToShow();
    if (FShown.isNull())
        return;
    // FFirstFrameCame is thus called before FFrameShown gets that same frame.
    if (Connecting())
        BecomeLive();
    ++FFramesShown;
    update();
    if (FFrameShown)
        FFrameShown(FShown);
}

void TCaptureWindow::LookForFirstFrame() {
    // Only asks whether a frame is there and takes none, so the window goes live without drawing
    // it.
    if (FPipeline && FPipeline->HasFrame() && Connecting())
        BecomeLive();
}

void TCaptureWindow::BecomeLive() {
    qCInfo(lcCamera).noquote() << "camera" << FPipelineKey << "shows its first frame";
    FNoPictureTimer.stop();
    FFirstFrameTimer.stop();
    // The status changes before Changed reads it for the text, and before the callback, which may
    // ask for it.
    FConnection.FirstFrame();
    Changed();
    if (FFirstFrameCame)
        FFirstFrameCame();
}

void TCaptureWindow::StreamStopped() {
    if (!FPipeline || !FPipeline->Failed())
        return;
    qCWarning(lcCamera).noquote() << "camera" << FPipelineKey << "stopped sending";
    // A smaller size is tried only before the first frame; a device that fails later is reported
    // as a failed stream.
    if (Connecting() && TrySmallerSize(FPipelineKey, FPipeline->Attempt(), FPipeline->Failure()))
        return;
    Apply(FConnection.StreamFailed(Failure(FPipeline->Failure())));
}

// Too little USB bandwidth or a firmware fault shows as a device error before the first
// frame; the photo then has the pixels the camera can give.
bool TCaptureWindow::TrySmallerSize(const QString& key, const TCapturePipeline::TAttempt& attempt,
                                    TCapturePipeline::TFailure failure) {
    // These conditions also end the search. If 2592x1944 fails, the next attempt is asked for less
    // than that; if its 2048x1536 fails too, that becomes the limit, until a format no larger than
    // the ordinary one fails and is reported.
    if (!FFullFrame || !attempt.AboveOrdinary || failure != TCapturePipeline::TFailure::Device)
        return false;
    const QString why = attempt.Why.isEmpty() ? QStringLiteral("it would not start") : attempt.Why;
    qCWarning(lcCamera).noquote() << "camera" << key << "gave up" << Describe(attempt.Format)
                                  << "as it failed before its first frame:" << why
                                  << "- trying the next smaller size";
    // Connect releases the pipeline and clears FPipelineKey, which key may refer to, so key must
    // not be used after this.
    Connect(FDriverIndex, attempt.Format.Size);
    return true;
}

void TCaptureWindow::NoPictureYet() {
    // Only the status changes here: the attempt or pipeline goes on, and a late frame is still
    // welcome.
    if (FConnection.Status() != TStatus::Connecting)
        return;
    qCWarning(lcCamera).noquote() << "camera" << CameraKey()
                                  << "has sent no picture yet; waiting on";
    FConnection.NoPictureYet();
    Changed();
}

void TCaptureWindow::CameraAdded(const QString& key) {
    const TCameraConnection::TDecision decision = FConnection.CameraAdded(key, Present());
    if (decision.Ask != TCameraConnection::TAsk::Nothing && FCameraArrived)
        qCInfo(lcCamera).noquote() << "camera" << key << "came: reconnecting";
    Apply(decision);
}

void TCaptureWindow::CameraRemoved(const QString& key) {
    // The watch tells of every camera that goes, not just the one in use; FConnection decides
    // whether this one matters.
    const TCameraConnection::TDecision decision = FConnection.CameraRemoved(key, Present());
    if (decision.Release)
        qCWarning(lcCamera).noquote() << "camera" << key << "was unplugged";
    Apply(decision);
}

// Cameras plugged in while the watch started were told of to nobody.
void TCaptureWindow::WatchStarted() {
    Apply(FConnection.WatchStarted(Present()));
}

// The callback may well destroy this window, so it runs on its own, from the event loop;
// once only when several cameras come at once. Another camera stands in for one unplugged
// this way, until that one comes back.
void TCaptureWindow::Reconnect(bool evenWithPicture) {
    // The callback is copied into the timer's function, so it stays alive even if it destroys this
    // window and FCameraArrived with it. WantsCamera is asked when the timer fires, since an
    // earlier one may have reconnected by then.
    QTimer::singleShot(0, parentWidget(),
                       [self = QPointer(this), evenWithPicture, arrived = FCameraArrived] {
                           if (self && (evenWithPicture || self->FConnection.WantsCamera()))
                               arrived();
                       });
}

void TCaptureWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!FShown.isNull()) {
        if (FScale) {
            // Stretched to the whole window, so no background shows and none is filled.
            painter.drawImage(rect(), FShown);
            return;
        }
        // The frame is drawn unscaled from the top left corner, so the fill covers what a smaller
        // frame leaves free.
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
