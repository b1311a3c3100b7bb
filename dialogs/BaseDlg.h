#pragma once

#include "Forms.h"
#include "ui_FormBaseDlg.h"

// The common frame of the settings and information dialogs: an etched line along the
// top, an etched line above a bottom bar, and OK and Cancel at the bar's right end.
// A derived dialog applies its own layout after this one and then calls Loaded().
class TFormBaseDlg : public TForm, public Ui::FormBaseDlg {
    Q_OBJECT
public:
    explicit TFormBaseDlg(QWidget* parent = nullptr);
    ~TFormBaseDlg() override;
};
