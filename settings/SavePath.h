#pragma once

#include "BaseDlg.h"
#include "ui_FormSavePath.h"

// The folder chooser: a drive list over the folders of the picked drive.
class TFormSavePath : public TFormBaseDlg, public Ui::FormSavePath {
    Q_OBJECT
public:
    explicit TFormSavePath(QWidget* parent = nullptr);
    ~TFormSavePath() override;

public slots:
    void DriveComboBox1Change(QObject* Sender);
};

// Runs the folder chooser, which starts in the process's current directory. Returns the
// modal result; only after 1 (OK) is folder the open folder, otherwise it is empty.
int SelectSavePath(QString& folder);
