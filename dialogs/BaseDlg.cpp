#include "dialogs/BaseDlg.h"

#include "ui_FormBaseDlg.h"

TFormBaseDlg::TFormBaseDlg(QWidget* parent) : TForm(parent) {
    Ui::FormBaseDlg ui;
    ui.setupUi(this);
    bvl1 = ui.bvl1;
    bvl2 = ui.bvl2;
    pnlBottom = ui.pnlBottom;
    btnOK = ui.btnOK;
    btnCancel = ui.btnCancel;
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Loaded();
}

TFormBaseDlg::~TFormBaseDlg() = default;
