#include "camera/Camera.h"

TFormCamera* FormCamera = nullptr;

TFormCamera::TFormCamera(QWidget* parent) : TForm(parent) {
    setWindowTitle(QStringLiteral("澜页摄像头拍照软件1.0（永久免费）"));
    resize(446, 422);
    move(465, 157);
}
