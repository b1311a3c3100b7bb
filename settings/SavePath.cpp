/*
 * Runs a modal folder chooser in which picking a drive switches the directory list to it.
 */
#include "SavePath.h"

#include "TButton.h"
#include "TDirectoryListBox.h"
#include "TDriveComboBox.h"

#include <memory>

TFormSavePath::TFormSavePath(QWidget* parent) : TFormBaseDlg(parent) {
    Ui::FormSavePath::setupUi(this);
    btnOK->SetModalResult(mrOk);
    Loaded();
}

TFormSavePath::~TFormSavePath() = default;

void TFormSavePath::DriveComboBox1Change(QObject*) {
    DirectoryListBox1->SetDrive(DriveComboBox1->Drive());
}

int SelectSavePath(QString& folder) {
    // Cleared up front, so cancelling also discards the caller's earlier value.
    folder.clear();
    const auto form = std::make_unique<TFormSavePath>();
    const int result = form->ShowModal();
    if (result == mrOk)
        folder = form->DirectoryListBox1->Directory();
    return result;
}
