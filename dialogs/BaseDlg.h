#pragma once

#include "Forms.h"

class TBevel;
class TButton;
class TPanel;

// The common frame of the settings and information dialogs: an etched line along the
// top, an etched line above a bottom bar, and OK and Cancel at the bar's right end.
// A derived dialog applies its own layout after this one and then calls Loaded().
class TFormBaseDlg : public TForm {
    Q_OBJECT
public:
    explicit TFormBaseDlg(QWidget* parent = nullptr);
    ~TFormBaseDlg() override;

    TBevel* bvl1 = nullptr;
    TBevel* bvl2 = nullptr;
    TPanel* pnlBottom = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;
};
