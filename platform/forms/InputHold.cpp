#include "InputHold.h"

#include <QCoreApplication>
#include <QEvent>

TInputHold::TInputHold(QList<QWidget*> open) {
    for (QWidget* widget : open)
        FOpen.append(widget);
    QCoreApplication::instance()->installEventFilter(this);
}

TInputHold::~TInputHold() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TInputHold::eventFilter(QObject* watched, QEvent* event) {
    // Input reaches a window first and is then passed on to the widget it is for: that is
    // where it is held.
    if (event->type() == QEvent::Shortcut)
        return true;
    if (!event->isInputEvent() || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    for (const QPointer<QWidget>& open : FOpen)
        if (open && (open == widget || open->isAncestorOf(widget)))
            return false;
    return true;
}
