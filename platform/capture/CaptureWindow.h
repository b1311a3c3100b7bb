#pragma once

#include "CameraConnection.h"
#include "CapturePipeline.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

class TCaptureConnect;
class TMailbox;

// The capture window: a child widget that shows the live picture of its capture driver
// and writes its current frame to a bitmap file. The capture messages of Vfw.h call its
// operations. Nothing it does waits for the camera: connecting runs on a thread of its own,
// and so does releasing the camera; frames arrive from GStreamer's streaming thread as
// queued events; between frames the window does nothing.
class TCaptureWindow : public QWidget {
    Q_OBJECT
public:
    explicit TCaptureWindow(QWidget* parent);
    ~TCaptureWindow() override;

    // Starts connecting driver index (see CaptureDrivers()) and returns at once. The window
    // says it is connecting until the first frame comes, and waits for it as long as the
    // camera raises no error; after a while it says the camera sends no picture.
    void DriverConnect(int index);
    // Stops the pipeline, or the connecting, and returns at once; the camera is released
    // on a thread of its own. The window stays.
    void DriverDisconnect();
    void SetScale(bool on);
    void SetPreviewRate(int milliseconds);
    // There is no hardware overlay: overlay shows the same picture as preview.
    void SetOverlay(bool on);
    void SetPreview(bool on);
    // Writes the current frame (the one shown, or the newest while none is), at the
    // camera's resolution, to fileName as a BMP file;
    // writes nothing and returns false when no driver is connected or no frame arrived.
    // The frame is decoded and written on a thread of its own while this window's events
    // (not the user's) go on; it has been written when this returns.
    bool SaveDib(const QString& fileName);
    // The same of a frame held before (HeldFrame).
    bool SaveDib(const QString& fileName, const TCapturePipeline::TSnapshot& held);
    // The frame a snapshot would take now, copied so that it holds none of the camera's
    // buffers; empty when there is none.
    TCapturePipeline::TSnapshot HeldFrame() const;
    // Whether the camera streams its full frame (photos at its resolution) rather than its
    // ordinary format; for the next connect, and at once by reconnecting while connected.
    // A camera that fails at its full frame before it shows a picture is connected anew at
    // the next smaller size, and at last in its ordinary format.
    void SetFullFrame(bool on);
    bool FullFrame() const { return FFullFrame; }
    // Called from the event loop when the camera to show is plugged in while the window has
    // no picture: none was found, it is still connecting, its camera failed to open or was
    // unplugged. The camera to show is the preferred one (TCameraChoice) or, while that is
    // not present, any. Also called when the preferred camera comes back while another stands
    // in for it, and when the camera shown is unplugged while another is present.
    void SetCameraArrived(std::function<void()> arrived);
    // Called whenever CameraKey() changes.
    void SetCameraShown(std::function<void(const QString& key)> shown);
    // Called when the camera's first frame has come, once a connect.
    void SetFirstFrameCame(std::function<void()> came);
    // Called with each frame as it is handed to the screen, at the size it was decoded at;
    // an empty function stops it. Keep it short: it runs on the GUI thread between frames.
    void SetFrameShown(std::function<void(const QImage& frame)> shown);

    // Whether a pipeline runs that has not failed, with or without a frame yet.
    bool Connected() const;
    // Whether connecting goes on and no frame has been shown yet.
    bool Connecting() const { return FConnection.Connecting(); }
    // Why the window has no live picture, or empty when there is nothing to tell.
    QString StatusText() const;
    // How many frames have been handed to the screen.
    int FramesShown() const { return FFramesShown; }
    // The key of the camera shown or being connected (TCamera::Key); empty when there is
    // none, or while connecting has not yet found its camera.
    QString CameraKey() const { return FConnection.Key(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Connects with the camera's full frame below that size, when given.
    void Connect(int index, QSize below);
    // When a full frame failed to stream, connects at the next smaller size; false when
    // there is none to try.
    bool TrySmallerSize(const QString& key, const TCapturePipeline::TAttempt& attempt,
                        TCapturePipeline::TFailure failure);
    void Listed(const QStringList& keys);
    void Chosen(const QString& key, const QString& name);
    void ConnectFinished();
    void ShowNewestFrame();
    void StreamStopped();
    void NoPictureYet();
    void LookForFirstFrame();
    void BecomeLive();
    void CameraAdded(const QString& key);
    void CameraRemoved(const QString& key);
    void WatchStarted();
    // Does what the connection's state decided, and shows what it is now.
    void Apply(TCameraConnection::TDecision decision);
    void Changed();
    void Reconnect(bool evenWithPicture);
    void ApplyShowing();
    // The size frames are drawn at, in device pixels; empty when drawn at their own size.
    QSize ShownSize() const;
    // Lets go of the connecting and the pipeline without waiting for either.
    void Release();

    // What the connect attempt and the pipeline post to this window; closed when it lets
    // go of them, so that nothing they post later reaches it.
    std::shared_ptr<TMailbox> FMailbox;
    std::unique_ptr<TCaptureConnect> FConnect;
    std::unique_ptr<TCapturePipeline> FPipeline;
    QString FPipelineKey; // the camera FPipeline holds
    TCameraConnection FConnection;
    QString FToldKey; // the key the shown callback was last told
    std::function<void()> FCameraArrived;
    std::function<void(const QString&)> FCameraShown;
    std::function<void()> FFirstFrameCame;
    std::function<void(const QImage&)> FFrameShown;
    QTimer FNoPictureTimer;
    // Frames are told of only while they are shown: without preview or overlay, the first
    // one is looked for now and then.
    QTimer FFirstFrameTimer;
    QImage FShown;
    bool FScale = false;
    bool FPreview = false;
    bool FOverlay = false;
    int FPreviewRate = 66;
    bool FFullFrame = false;
    int FDriverIndex = 0; // of the last connect
    int FFramesShown = 0;
};

// Test seam: how long the window waits for the first frame before it says that the camera
// sends no picture (it goes on waiting).
extern std::chrono::milliseconds CaptureNoPictureWait;
