/*
 * Translates Qt's mouse buttons and modifiers into the form library's button and shift-state
 * values, with the mouse overload adding button flags to those of the keyboard.
 */
#include "MouseEvents.h"

#include <QMouseEvent>

std::optional<TMouseButton> MouseButtonOf(const QMouseEvent& event) {
    switch (event.button()) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return std::nullopt;
    }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers keys) {
    TShiftState shift;
    if (keys & Qt::ShiftModifier)
        shift |= ssShift;
    if (keys & Qt::AltModifier)
        shift |= ssAlt;
    if (keys & Qt::ControlModifier)
        shift |= ssCtrl;
    return shift;
}

// The button flags come from the buttons held once the event has happened, so a press includes its
// own button and a release does not: Ctrl with a left press gives ssCtrl and ssLeft (0x0C), its
// release ssCtrl alone (0x04).
TShiftState ShiftStateOf(const QMouseEvent& event) {
    TShiftState shift = ShiftStateOf(event.modifiers());
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    if (event.type() == QEvent::MouseButtonDblClick)
        shift |= ssDouble;
    return shift;
}
