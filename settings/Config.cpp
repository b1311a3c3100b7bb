/*
 * Copies the photo type and folder from AppConfig into the controls on show, and back on OK, which
 * also saves them.
 */
#include "Config.h"

#include "Application.h"
#include "CardEdtBut.h"
#include "SavePath.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TLabel.h"
#include "UntConfig.h"

#include <memory>

TFormConfig::TFormConfig(QWidget* parent) : TFormBaseDlg(parent) {
    Ui::FormConfig::setupUi(this);
    // The edit looks up its parent's 3-D setting, so this has to follow setupUi.
    EdtPath->Loaded();
    btnOK->setProperty("OnClick", QStringLiteral("btnOKClick"));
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
    // A cancelled chooser leaves the path alone; a chosen one reaches AppConfig only through
    // btnOKClick.
    if (SelectSavePath(folder) == mrOk)
        EdtPath->setText(folder);
}

void ShowConfig() {
    const auto form = std::make_unique<TFormConfig>();
    form->ShowModal();
}
