#pragma once

#include <functional>

class QObject;

// The program's event handlers take their sender, as in the form library.
using TNotifyEvent = std::function<void(QObject* Sender)>;

enum class TCloseAction { caNone, caHide };
using TCloseEvent = std::function<void(QObject* Sender, TCloseAction& Action)>;
