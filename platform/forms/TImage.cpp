/*
 * Paints a picture and reports mouse and key events to the program's handlers. The picture's
 * change notification, like the setters, only requests a repaint; paintEvent then works out the
 * position from the current settings. Input handlers run through Dispatch and receive the form
 * library's buttons, shift state and whole-pixel coordinates.
 */
#include "TImage.h"

#include "Application.h"
#include "TBitmap.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

namespace {

// Rounding down keeps a point in the pixel it lies in: 10.6 gives 10, and -0.5 gives -1, outside
// the control, where truncation would give 0.
QPoint ControlPoint(const QMouseEvent& event) {
    const QPointF position = event.position();
    return {qFloor(position.x()), qFloor(position.y())};
}

} // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // Moves are reported also while no button is held, as the form library does.
    setMouseTracking(true);
    // A change of the picture shows without the program asking for a repaint.
    FPicture.OnChange = [this] { update(); };
}

TImage::~TImage() = default;

void TImage::SetStretch(bool stretch) {
    FStretch = stretch;
    update();
}

void TImage::SetCenter(bool center) {
    FCenter = center;
    update();
}

TEventField TImage::PublishedEvent(const QByteArray& name) {
    if (name == "OnMouseDown")
        return &OnMouseDown;
    if (name == "OnMouseMove")
        return &OnMouseMove;
    if (name == "OnMouseUp")
        return &OnMouseUp;
    if (name == "OnKeyDown")
        return &OnKeyDown;
    return {};
}

// Without a picture, a bitmap of the control's present size is set up to draw on; an existing
// picture keeps its own size, even if the control has been resized since.
TBitmapCanvas& TImage::Canvas() {
    if (!FPicture.Graphic())
        FPicture.Bitmap()->SetSize(width(), height());
    return FPicture.Bitmap()->Canvas();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TBitmap* bitmap = FPicture.Graphic();
    if (bitmap && !bitmap->Empty()) {
        // By default the picture keeps its size at the top left corner; Stretch takes precedence
        // over Center.
        QRect target(QPoint(0, 0), bitmap->Image().size());
        if (FStretch)
            target = rect();
        else if (FCenter)
            target.moveTo((width() - target.width()) / 2, (height() - target.height()) / 2);
        // A centred picture larger than the control is cut off on both sides: 140 pixels in a
        // width of 100 start at -20, while 40 pixels start at 30.
        painter.drawImage(target, bitmap->Image());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// Shared by press and release.
void TImage::ReportButton(const TMouseEvent& handler, QMouseEvent* event) {
    const std::optional<TMouseButton> button = MouseButtonOf(*event);
    if (!button) {
        // An ignored event passes on to the parent widget, so buttons the form library does not
        // know are not swallowed here.
        event->ignore();
        return;
    }
    if (handler) {
        const QPoint point = ControlPoint(*event);
        const TShiftState shift = ShiftStateOf(*event);
        // The lambda captures locals by reference, so it must run before this method returns.
        Dispatch([&] { handler(this, *button, shift, point.x(), point.y()); });
    }
}

void TImage::mousePressEvent(QMouseEvent* event) {
    ReportButton(OnMouseDown, event);
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    ReportButton(OnMouseUp, event);
}

void TImage::keyPressEvent(QKeyEvent* event) {
    // The handler gets this copy by reference, and its value after the call decides whether the
    // key goes on to QWidget.
    int key = event->key();
    if (OnKeyDown) {
        const TShiftState shift = ShiftStateOf(*event);
        Dispatch([&] { OnKeyDown(this, key, shift); });
    }
    // The handler took the key, so the event must not travel on to the parent, where the form
    // would act on it.
    if (key == 0)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    if (!OnMouseMove)
        return;
    const QPoint point = ControlPoint(*event);
    const TShiftState shift = ShiftStateOf(*event);
    Dispatch([&] { OnMouseMove(this, shift, point.x(), point.y()); });
}
