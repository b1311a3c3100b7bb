#pragma once

#include <QFlags>
#include <functional>
#include <optional>
#include <qnamespace.h>

class QObject;
class QMouseEvent;

// The mouse buttons that controls report to the program.
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse event.
enum TShiftStateFlag {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// X and Y are in the control's own coordinates.
using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;

// The button that changed in a press, double click or release; none for buttons other
// than left, right and middle.
std::optional<TMouseButton> MouseButtonOf(const QMouseEvent& event);
// Shift, Alt and Ctrl of the keyboard's modifiers.
TShiftState ShiftStateOf(Qt::KeyboardModifiers keys);
TShiftState ShiftStateOf(const QMouseEvent& event);
