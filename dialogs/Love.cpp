#include "Love.h"

#include "Align.h"
#include "Colors.h"
#include "LinkBox.h"
#include "ShellApi.h"
#include "TButton.h"
#include "TLabel.h"
#include "TMemo.h"

#include <QTextDocument>
#include <memory>

namespace {

// The payment service's home page; its account box only shows where to send a donation.
const char* const paymentServiceHome = "https://www.alipay.com/";

// The red notice keeps the light face it was designed on, also on a dark desktop, where
// red on the dark face could hardly be read.
void KeepLightFace(TLabel* label) {
    if (clBtnFace().lightnessF() >= 0.5)
        return;
    label->setAutoFillBackground(true);
    label->setStyleSheet(label->styleSheet() + QStringLiteral(" TLabel { background: #f0f0f0; }"));
}

} // namespace

TFormLove::TFormLove(QWidget* parent) : TFormBaseDlg(parent) {
    setObjectName(QString()); // the layout names the form
    Ui::FormLove::setupUi(this);
    KeepLightFace(Label6);
    // Without a border the memo reads as plain text; its lines start at its very edge,
    // so that each line of the text fits the memo's width.
    Memo1->document()->setDocumentMargin(0);

    btnOK->setText(QStringLiteral("我要捐赠"));
    btnOK->setProperty("OnClick", QStringLiteral("edtLove1Click"));
    btnCancel->setText(QStringLiteral("我不想捐赠"));
    // Cancel is wider here and grows to the left, keeping its right edge; OK keeps its
    // one-pixel gap before it.
    const int widening = 85 - btnCancel->width();
    btnCancel->setGeometry(btnCancel->geometry().adjusted(-widening, 0, 0, 0));
    btnOK->move(btnOK->x() - widening, btnOK->y());
    RecordAnchorsAgain(btnCancel);
    RecordAnchorsAgain(btnOK);
    Loaded();
}

void TFormLove::edtLove1Click(QObject*) {
    ShellExecuteA(this, "open", edtLove1->text(), nullptr, nullptr, SW_SHOW);
}

void TFormLove::edtLove2Click(QObject*) {
    ShellExecuteA(this, "open", QString::fromLatin1(paymentServiceHome), nullptr, nullptr, SW_SHOW);
}

void TFormLove::edtLove3Click(QObject*) {
    ShellExecuteA(this, "open", edtLove3->text(), nullptr, nullptr, SW_SHOW);
}

void ShowLove() {
    const auto form = std::make_unique<TFormLove>();
    form->ShowModal();
}
