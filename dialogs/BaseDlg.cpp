#include "BaseDlg.h"

#include "Colors.h"

TFormBaseDlg::TFormBaseDlg(QWidget* parent) : TForm(parent) {
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The dialog's own colour is the button face, the colour of its bar.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, clBtnFace());
    setPalette(palette);
    Loaded();
}

TFormBaseDlg::~TFormBaseDlg() = default;
