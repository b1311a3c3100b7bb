#pragma once

#include "Forms.h"
#include "MouseEvents.h"
#include "ui_FormPhotoOk.h"

#include <QtGlobal>

// The cut-photo dialog: shows the snapshot stretched over the preview, lets the user drag
// a dotted frame over it, cuts what the dialog shows inside the frame into the photo on
// the right (written over the snapshot file too), and saves that photo under a typed name.
class TFormPhotoOk : public TForm, public Ui::FormPhotoOk {
    Q_OBJECT
public:
    explicit TFormPhotoOk(QWidget* parent = nullptr);
    ~TFormPhotoOk() override;

public slots:
    void FormShow(QObject* Sender);
    void img1MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void img1MouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void img1MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void btnPhotoOkClick(QObject* Sender);
    void btn1Click(QObject* Sender);

private:
    qint32 FStartX = 0;
    qint32 FStartY = 0;
    bool FDragging = false;

    void LoadSnapshot();
};

// Runs the cut-photo dialog modally on the current snapshot file.
void ShowPhotoOk();
