#pragma once

#include "KeyEvents.h"
#include "PublishedEvents.h"
#include "TPicture.h"

#include <QWidget>

class TBitmapCanvas;

// An image control: shows its picture at its top left, centred, or stretched over the
// whole control (aspect ratio not kept); nothing is painted where there is no picture.
// A control given a focus policy shows a focus frame while it has the focus and reports
// the keys pressed on it.
class TImage : public QWidget, public TPublishedEvents {
    Q_OBJECT
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    bool Stretch() const { return FStretch; }
    void SetStretch(bool stretch);
    bool Center() const { return FCenter; }
    void SetCenter(bool center);

    TPicture* Picture() { return &FPicture; }

    // The drawing surface of the picture's bitmap. A picture without a graphic first gets
    // a white bitmap of the control's current size.
    TBitmapCanvas& Canvas();

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TKeyEvent OnKeyDown;
    TEventField PublishedEvent(const QByteArray& name) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override; // a double click arrives here too
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReportButton(const TMouseEvent& handler, QMouseEvent* event);

    TPicture FPicture;
    bool FStretch = false;
    bool FCenter = false;
};
