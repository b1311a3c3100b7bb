#pragma once

#include "BaseDlg.h"

class TImage;
class TMemo;

// The about dialog: the about icon and a short text with the maker's website and the
// support QQ number.
class TFormAbout : public TFormBaseDlg {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    TImage* img1 = nullptr;
    TMemo* mmo1 = nullptr;
};

// The about dialog, shown modally.
void ShowAbout();
