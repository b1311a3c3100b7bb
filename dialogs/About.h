#pragma once

#include "BaseDlg.h"
#include "ui_FormAbout.h"

// The about dialog: the about icon and a short text with the maker's website and the
// support QQ number.
class TFormAbout : public TFormBaseDlg, public Ui::FormAbout {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);
};

// The about dialog, shown modally.
void ShowAbout();
