/*
 * Routes a mouse click, an access key and Enter through Qt's clicked signal into Click, so that
 * they all have the same effect on the form and the handler.
 */
#include "TButton.h"

#include "Application.h"
#include "ModalResult.h"

#include <QKeyEvent>

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    // With auto-default on, a button could become the default one just by taking the focus; here
    // only SetDefault decides.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TButton::Click);
}

void TButton::SetDefault(bool value) {
    FDefault = value;
    setDefault(value);
}

// The modal result is set before the handler runs, so OnClick can still replace it.
void TButton::Click() {
    if (TModalResultOwner* form = ModalResultOwnerOf(this))
        form->SetModalResult(FModalResult);
    if (OnClick)
        Dispatch([this] { OnClick(this); });
}

TEventField TButton::PublishedEvent(const QByteArray& name) {
    return name == "OnClick" ? TEventField(&OnClick) : TEventField();
}

bool TButton::event(QEvent* event) {
    // An access key clicks at once, as in the form library (Qt would animate the click).
    if (event->type() == QEvent::Shortcut && isEnabled()) {
        // The focus moves first, so that the handler already finds this button focused.
        setFocus(Qt::ShortcutFocusReason);
        click();
        return true;
    }
    return QPushButton::event(event);
}

void TButton::keyPressEvent(QKeyEvent* event) {
    // Enter on the numeric keypad carries KeypadModifier, which must not count as a held modifier
    // key.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click(); // Enter clicks the focused button
        return;
    }
    QPushButton::keyPressEvent(event);
}
