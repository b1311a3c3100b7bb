#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

class TCaptureConnect;
class TCapturePipeline;

// The capture window: a child widget that shows the live picture of its capture driver
// and writes its current frame to a bitmap file. The capture messages of Vfw.h call its
// operations. Connecting runs away from the GUI thread; frames arrive from GStreamer's
// streaming thread as queued events; between frames the window does nothing.
class TCaptureWindow : public QWidget {
    Q_OBJECT
public:
    explicit TCaptureWindow(QWidget* parent);
    ~TCaptureWindow() override;

    // Starts connecting driver index (see CaptureDrivers()) and returns at once. The window
    // says it is connecting until frames flow, or until it gives up after a few seconds.
    void DriverConnect(int index);
    // Stops the pipeline, or the connecting, and releases the device; the window stays.
    void DriverDisconnect();
    void SetScale(bool on);
    void SetPreviewRate(int milliseconds);
    // There is no hardware overlay: overlay shows the same picture as preview.
    void SetOverlay(bool on);
    void SetPreview(bool on);
    // Writes the current frame (the one shown, or the newest while none is), at the
    // camera's resolution, to fileName as a BMP file;
    // writes nothing and returns false when no driver is connected or no frame arrived.
    bool SaveDib(const QString& fileName);
    // Called from the event loop when a camera is plugged in while the window has none
    // because none was found or its camera was unplugged.
    void SetCameraArrived(std::function<void()> arrived);

    bool Connected() const;
    bool Connecting() const;
    // Why the window has no live picture, or empty when there is nothing to tell.
    QString StatusText() const;
    // How many frames have been handed to the screen.
    int FramesShown() const { return FFramesShown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class TStatus { Idle, Connecting, Live, NoCamera, OpenFailed, Lost };

    void ConnectFinished(int attempt);
    void ShowNewestFrame();
    void StreamStopped();
    bool WantsCamera() const;
    void CameraAdded();
    void CameraRemoved(const QString& key);
    void ApplyShowing();
    // The size frames are drawn at, in device pixels; empty when drawn at their own size.
    QSize ShownSize() const;
    void Stop(TStatus status);
    void SetStatus(TStatus status);

    std::unique_ptr<TCaptureConnect> FConnect;
    int FAttempt = 0; // counts connect attempts, so that a late answer of an old one is ignored
    std::unique_ptr<TCapturePipeline> FPipeline;
    QString FCameraKey; // of the connected camera
    std::function<void()> FCameraArrived;
    TStatus FStatus = TStatus::Idle;
    QImage FShown;
    bool FScale = false;
    bool FPreview = false;
    bool FOverlay = false;
    int FPreviewRate = 66;
    int FFramesShown = 0;
};
