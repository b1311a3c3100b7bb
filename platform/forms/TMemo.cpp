/*
 * Accepts Return, Enter and Esc after the base class has run, since that may leave them ignored
 * and propagating.
 */
#include "TMemo.h"

#include <QKeyEvent>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    QPlainTextEdit::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        break;
    default:
        break;
    }
}
