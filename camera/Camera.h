#pragma once

#include "platform/Forms.h"

// The main window.
class TFormCamera : public TForm {
    Q_OBJECT
public:
    explicit TFormCamera(QWidget* parent = nullptr);
};

extern TFormCamera* FormCamera;
