#pragma once

#include "CameraChoice.h"
#include "Forms.h"
#include "Vfw.h"
#include "ui_FormCamera.h"

#include <QPointer>
#include <memory>

class TAutoShutter;
class TFaceWatch;
struct THeldFrame;
class TGuideOverlay;

// The main window: the live picture of the first camera over pnl1, and the buttons in
// pnl2 below it. The preview's context menu (right click, the Menu key or Shift+F10)
// chooses the camera.
class TFormCamera : public TForm, public Ui::FormCamera {
    Q_OBJECT
public:
    explicit TFormCamera(QWidget* parent = nullptr);
    ~TFormCamera() override;

public slots:
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void btnCloseClick(QObject* Sender);
    void btnReCameraClick(QObject* Sender);
    void btnPhotoClick(QObject* Sender);
    // The snapshot of the frame held (the current one when none), and then the cut dialog.
    void TakeSnapshot(const std::shared_ptr<const THeldFrame>& held);
    void btnSetClick(QObject* Sender);
    void btnAboutClick(QObject* Sender);
    void btnLoveClick(QObject* Sender);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    HWND FCapWnd = nullptr;
    // The preview has shown a camera's picture: the face detector may be built from now on.
    bool FPictureShown = false;
    // A snapshot is being decoded and written; a close asked meanwhile waits for its end.
    bool FWritingSnapshot = false;
    bool FCloseAsked = false;

    void ConnectCamera();
    void DisconnectCamera();
    void ShowPreviewMenu(const QPoint& globalPosition);
    void ShowCameraInMenu(const QString& key);
    void ChooseCamera(const TCamera& camera);
    void SetFullResolution(bool on);
    void ChoosePhotoSize(const QString& id);
    void PhotoSizeChanged();
    void SetPrintSheet(bool on);
    void ChooseMaxFileKB(int kb);
    void ChoosePhotoBackground(const QString& id);
    // Why no background can be chosen now; empty when one can.
    QString PhotoBackgroundsUnavailable() const;
    void PrepareFaceDetector();
    // Whether photos want the camera's full frame rather than its ordinary format.
    bool PhotosWantFullFrame() const;
    // A standard photo size is chosen, rather than the free cut.
    bool PhotoSizeChosen() const;
    void ApplyPhotoFrame();
    // The head guide over the preview, and the face watch behind its hint, run while a
    // standard size is chosen and the window is on screen; otherwise neither exists and
    // the capture window does nothing more per frame.
    void UpdateGuide();

    void SetAutoShutter(bool on);
    // 自动拍摄 runs with the guide while the setting is on.
    void UpdateAutoShutter();

    QPointer<TGuideOverlay> FGuide; // a child of the capture window
    std::unique_ptr<TFaceWatch> FFaceWatch;
    std::unique_ptr<TAutoShutter> FAutoShutter;
    bool FTakingSnapshot = false; // from the shot to the cut dialog's close
};

extern TFormCamera* FormCamera;
