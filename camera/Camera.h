#pragma once

#include "CameraChoice.h"
#include "Forms.h"
#include "Vfw.h"
#include "ui_FormCamera.h"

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
    void btnSetClick(QObject* Sender);
    void btnAboutClick(QObject* Sender);
    void btnLoveClick(QObject* Sender);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    HWND FCapWnd = nullptr;
    // The preview has shown a camera's picture: the face detector may be built from now on.
    bool FPictureShown = false;

    void ConnectCamera();
    void DisconnectCamera();
    void ShowPreviewMenu(const QPoint& globalPosition);
    void ShowCameraInMenu(const QString& key);
    void ChooseCamera(const TCamera& camera);
    void SetFullResolution(bool on);
    void ChoosePhotoSize(const QString& id);
    void PhotoSizeChanged();
    void ChoosePhotoBackground(const QString& id);
    // Why no background can be chosen now; empty when one can.
    QString PhotoBackgroundsUnavailable() const;
    void PrepareFaceDetector();
    // Whether photos want the camera's full frame rather than its ordinary format.
    bool PhotosWantFullFrame() const;
    // A standard photo size is chosen, rather than the free cut.
    bool PhotoSizeChosen() const;
    void ApplyPhotoFrame();
};

extern TFormCamera* FormCamera;
