#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

class TCapturePipeline;

// The capture window: a child widget that shows the live picture of its capture driver
// and writes its current frame to a bitmap file. The capture messages of platform/Vfw.h
// call its operations. Frames arrive from GStreamer's streaming thread as queued events;
// between frames the window does nothing.
class TCaptureWindow : public QWidget {
    Q_OBJECT
public:
    explicit TCaptureWindow(QWidget* parent);
    ~TCaptureWindow() override;

    // Connects driver index (see CaptureDrivers()), waiting a few seconds at most for
    // frames to flow; false when it is not connected afterwards.
    bool DriverConnect(int index);
    // Stops the pipeline and releases the device; the window stays.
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

    bool Connected() const;
    // Why the window has no live picture, or empty when there is nothing to tell.
    QString StatusText() const;
    // How many frames have been handed to the screen.
    int FramesShown() const { return FFramesShown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class TStatus { Idle, Live, NoCamera, OpenFailed, Lost };

    void ShowNewestFrame();
    void StreamStopped();
    void ApplyShowing();
    // The size frames are drawn at, in device pixels; empty when drawn at their own size.
    QSize ShownSize() const;
    void Stop(TStatus status);
    void SetStatus(TStatus status);

    std::unique_ptr<TCapturePipeline> FPipeline;
    TStatus FStatus = TStatus::Idle;
    QImage FShown;
    bool FScale = false;
    bool FPreview = false;
    bool FOverlay = false;
    int FPreviewRate = 66;
    int FFramesShown = 0;
};
