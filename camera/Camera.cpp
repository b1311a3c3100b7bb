#include "Camera.h"

#include "About.h"
#include "Application.h"
#include "Config.h"
#include "Love.h"
#include "Photo.h"
#include "SnapshotFile.h"
#include "TButton.h"
#include "TPanel.h"

#include <QFile>

TFormCamera* FormCamera = nullptr;

TFormCamera::TFormCamera(QWidget* parent) : TForm(parent) {
    setupUi(this);
    Loaded();
}

TFormCamera::~TFormCamera() = default;

void TFormCamera::FormShow(QObject*) {
    btnPhoto->setFocus();
    DisconnectCamera();
    ConnectCamera();
}

void TFormCamera::FormClose(QObject*, TCloseAction&) {
    DisconnectCamera();
}

void TFormCamera::btnCloseClick(QObject*) {
    close();
}

void TFormCamera::btnReCameraClick(QObject*) {
    DisconnectCamera();
    ConnectCamera();
}

void TFormCamera::btnPhotoClick(QObject*) {
    if (!FCapWnd) {
        ShowMessage(QStringLiteral("无法连接摄像头，请连接后重试！"));
        return;
    }
    const QByteArray snapshotFile = QFile::encodeName(SnapshotFileName());
    SendMessageA(FCapWnd, WM_CAP_FILE_SAVEDIBA, 0,
                 reinterpret_cast<LPARAM>(snapshotFile.constData()));
    ShowPhotoOk();
}

void TFormCamera::btnSetClick(QObject*) {
    ShowConfig();
}

void TFormCamera::btnAboutClick(QObject*) {
    ShowAbout();
}

void TFormCamera::btnLoveClick(QObject*) {
    ShowLove();
}

void TFormCamera::ConnectCamera() {
    const HWND handle = WindowHandle(this);
    FCapWnd = capCreateCaptureWindowA("My Own Capture Window", WS_CHILD | WS_VISIBLE, pnl1->x(),
                                      pnl1->y(), pnl1->width(), pnl1->height(), handle, 0);
    if (!FCapWnd)
        return;
    SendMessageA(FCapWnd, WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_CALLBACK_ERRORA, 0, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_CALLBACK_STATUSA, 0, 0);
    SendMessageA(FCapWnd, WM_CAP_DRIVER_CONNECT, 0, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_SCALE, 1, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_PREVIEWRATE, 66, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_OVERLAY, 1, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_PREVIEW, 1, 0);
    // A camera plugged in while there is no picture is taken as a click on "重新获取图像".
    capSetCallbackOnCameraArrived(FCapWnd, [this] { btnReCameraClick(this); });
}

void TFormCamera::DisconnectCamera() {
    if (!FCapWnd)
        return;
    SendMessageA(FCapWnd, WM_CAP_DRIVER_DISCONNECT, 0, 0);
    DestroyWindow(FCapWnd);
    FCapWnd = nullptr;
}
