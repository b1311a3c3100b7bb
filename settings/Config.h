#pragma once

#include "BaseDlg.h"
#include "ui_FormConfig.h"

// The settings dialog: the photo type and the photo folder of AppConfig.
class TFormConfig : public TFormBaseDlg, public Ui::FormConfig {
    Q_OBJECT
public:
    explicit TFormConfig(QWidget* parent = nullptr);
    ~TFormConfig() override;

public slots:
    void FormShow(QObject* Sender);
    void btnOKClick(QObject* Sender);
    void EdtPathButClick(QObject* Sender);
};

// The settings dialog, shown modally.
void ShowConfig();
