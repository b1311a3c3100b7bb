#pragma once

#include "BaseDlg.h"

class TCardEdtBut;
class TComboBox;
class TLabel;

// The settings dialog: the photo type and the photo folder of AppConfig.
class TFormConfig : public TFormBaseDlg {
    Q_OBJECT
public:
    explicit TFormConfig(QWidget* parent = nullptr);
    ~TFormConfig() override;

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TCardEdtBut* EdtPath = nullptr;
    TComboBox* cbbType = nullptr;

    void FormShow(QObject* Sender);
    void btnOKClick(QObject* Sender);
    void EdtPathButClick(QObject* Sender);
};

// The settings dialog, shown modally.
void ShowConfig();
