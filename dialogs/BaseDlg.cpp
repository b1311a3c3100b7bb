#include "BaseDlg.h"

#include "Colors.h"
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
    // The dialog's own colour is the button face, the colour of its bar.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, clBtnFace());
    setPalette(palette);
    Loaded();
}

TFormBaseDlg::~TFormBaseDlg() = default;
