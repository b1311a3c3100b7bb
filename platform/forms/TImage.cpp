#include "TImage.h"

#include "Application.h"
#include "TBitmap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

QPoint ControlPoint(const QMouseEvent& event) {
    const QPointF position = event.position();
    return {qFloor(position.x()), qFloor(position.y())};
}

} // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // Moves are reported also while no button is held, as the form library does.
    setMouseTracking(true);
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
    return {};
}

TBitmapCanvas& TImage::Canvas() {
    if (!FPicture.Graphic())
        FPicture.Bitmap()->SetSize(width(), height());
    return FPicture.Bitmap()->Canvas();
}

void TImage::paintEvent(QPaintEvent*) {
    const TBitmap* bitmap = FPicture.Graphic();
    if (!bitmap || bitmap->Empty())
        return;
    QRect target(QPoint(0, 0), bitmap->Image().size());
    if (FStretch)
        target = rect();
    else if (FCenter)
        target.moveTo((width() - target.width()) / 2, (height() - target.height()) / 2);
    QPainter painter(this);
    painter.drawImage(target, bitmap->Image());
}

void TImage::ReportButton(const TMouseEvent& handler, QMouseEvent* event) {
    const std::optional<TMouseButton> button = MouseButtonOf(*event);
    if (!button) {
        event->ignore();
        return;
    }
    if (handler) {
        const QPoint point = ControlPoint(*event);
        const TShiftState shift = ShiftStateOf(*event);
        Dispatch([&] { handler(this, *button, shift, point.x(), point.y()); });
    }
}

void TImage::mousePressEvent(QMouseEvent* event) {
    ReportButton(OnMouseDown, event);
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    ReportButton(OnMouseUp, event);
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    if (!OnMouseMove)
        return;
    const QPoint point = ControlPoint(*event);
    const TShiftState shift = ShiftStateOf(*event);
    Dispatch([&] { OnMouseMove(this, shift, point.x(), point.y()); });
}
