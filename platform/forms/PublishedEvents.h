#pragma once

#include "Events.h"
#include "KeyEvents.h"
#include "MouseEvents.h"

#include <QByteArray>
#include <variant>

// Where one published event of a control keeps its handler, or nothing.
using TEventField = std::variant<std::monostate, TNotifyEvent*, TCloseEvent*, TMouseEvent*,
                                 TMouseMoveEvent*, TKeyEvent*>;

// A form or control whose events a stored layout binds by name, as the form library
// binds published handlers: the layout gives the control a dynamic property named after
// the event ("OnClick") whose value names a handler slot of the form ("btnPhotoClick").
class TPublishedEvents {
public:
    virtual TEventField PublishedEvent(const QByteArray& name) = 0;

protected:
    ~TPublishedEvents() = default;
};

// Binds every handler name stored on the form and its controls to the form's slot of
// that name. A name without a slot of the event's parameters is a fault of the layout
// and stops the program.
void BindPublishedHandlers(QObject* form);
