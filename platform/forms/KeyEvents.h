#pragma once

#include "MouseEvents.h"

class QKeyEvent;

// A key pressed on a control: Key is the toolkit's key code; a handler that takes the key
// sets it to 0, and the key then goes no further.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, TShiftState Shift)>;

TShiftState ShiftStateOf(const QKeyEvent& event);
