/*
 * Reduces a key event to its Shift, Alt and Ctrl flags through the overload that takes keyboard
 * modifiers.
 */
#include "KeyEvents.h"

#include <QKeyEvent>

TShiftState ShiftStateOf(const QKeyEvent& event) {
    return ShiftStateOf(event.modifiers());
}
