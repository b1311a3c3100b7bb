/*
 * Reaches the modal result owner by a cross-cast from the control's top-level window, since
 * QWidget and TModalResultOwner are unrelated types.
 */
#include "ModalResult.h"

#include <QWidget>

TModalResultOwner* ModalResultOwnerOf(const QWidget* control) {
    return control ? dynamic_cast<TModalResultOwner*>(control->window()) : nullptr;
}
