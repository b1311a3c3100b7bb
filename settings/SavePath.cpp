#include "SavePath.h"

#include "TButton.h"
#include "TDirectoryListBox.h"
#include "TDriveComboBox.h"
#include "ui_FormSavePath.h"

#include <memory>

TFormSavePath::TFormSavePath(QWidget* parent) : TFormBaseDlg(parent) {
    Ui::FormSavePath ui;
    ui.setupUi(this);
    DirectoryListBox1 = ui.DirectoryListBox1;
    DriveComboBox1 = ui.DriveComboBox1;
    btnOK->SetModalResult(mrOk);
    DriveComboBox1->OnChange = [this](QObject* sender) { DriveComboBox1Change(sender); };
    Loaded();
}

TFormSavePath::~TFormSavePath() = default;

void TFormSavePath::DriveComboBox1Change(QObject*) {
    DirectoryListBox1->SetDrive(DriveComboBox1->Drive());
}

int SelectSavePath(QString& folder) {
    folder.clear();
    const auto form = std::make_unique<TFormSavePath>();
    const int result = form->ShowModal();
    if (result == mrOk)
        folder = form->DirectoryListBox1->Directory();
    return result;
}
