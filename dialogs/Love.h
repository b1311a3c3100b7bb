#pragma once

#include "BaseDlg.h"

class TLabel;
class TLinkBox;
class TMemo;

// The donation dialog: three ways to donate, each with a link box that opens a web page
// in the default browser. OK opens the shop item page and leaves the dialog open.
class TFormLove : public TFormBaseDlg {
    Q_OBJECT
public:
    explicit TFormLove(QWidget* parent = nullptr);

    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLinkBox* edtLove1 = nullptr;
    TLinkBox* edtLove2 = nullptr;
    TLabel* Label5 = nullptr;
    TLinkBox* edtLove3 = nullptr;
    TLabel* Label6 = nullptr;
    TMemo* Memo1 = nullptr;

    void edtLove2Click(QObject* Sender);
    void edtLove1Click(QObject* Sender);
    void edtLove3Click(QObject* Sender);
};

// The donation dialog, shown modally.
void ShowLove();
