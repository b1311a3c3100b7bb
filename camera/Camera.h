#pragma once

#include "Forms.h"
#include "Vfw.h"
#include "ui_FormCamera.h"

// The main window: the live picture of the first camera over pnl1, and the buttons in
// pnl2 below it.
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

private:
    HWND FCapWnd = nullptr;

    void ConnectCamera();
    void DisconnectCamera();
};

extern TFormCamera* FormCamera;
