#include "Config.h"

#include "Application.h"
#include "CardEdtBut.h"
#include "SavePath.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TLabel.h"
#include "UntConfig.h"
#include "ui_FormConfig.h"

#include <memory>

TFormConfig::TFormConfig(QWidget* parent) : TFormBaseDlg(parent) {
    Ui::FormConfig ui;
    ui.setupUi(this);
    Label1 = ui.Label1;
    Label2 = ui.Label2;
    EdtPath = ui.EdtPath;
    cbbType = ui.cbbType;
    EdtPath->Loaded();
    OnShow = [this](QObject* sender) { FormShow(sender); };
    btnOK->OnClick = [this](QObject* sender) { btnOKClick(sender); };
    EdtPath->OnButClick = [this](QObject* sender) { EdtPathButClick(sender); };
    Loaded();
}

TFormConfig::~TFormConfig() = default;

void TFormConfig::FormShow(QObject*) {
    cbbType->SetItemIndex(cbbType->FindStringExact(AppConfig->PhotoType));
    EdtPath->setText(AppConfig->PhotoPath);
}

void TFormConfig::btnOKClick(QObject*) {
    AppConfig->PhotoType = cbbType->Text();
    AppConfig->PhotoPath = EdtPath->text();
    AppConfig->Save();
    ShowMessage(QStringLiteral("保存成功！"));
    close();
}

void TFormConfig::EdtPathButClick(QObject*) {
    QString folder;
    if (SelectSavePath(folder) == mrOk)
        EdtPath->setText(folder);
}

void ShowConfig() {
    const auto form = std::make_unique<TFormConfig>();
    form->ShowModal();
}
