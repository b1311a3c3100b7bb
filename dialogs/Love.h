#pragma once

#include "BaseDlg.h"
#include "ui_FormLove.h"

// The donation dialog: three ways to donate, each with a link box that opens a web page
// in the default browser. OK opens the shop item page and leaves the dialog open.
class TFormLove : public TFormBaseDlg, public Ui::FormLove {
    Q_OBJECT
public:
    explicit TFormLove(QWidget* parent = nullptr);

public slots:
    void edtLove2Click(QObject* Sender);
    void edtLove1Click(QObject* Sender);
    void edtLove3Click(QObject* Sender);
};

// The donation dialog, shown modally.
void ShowLove();
