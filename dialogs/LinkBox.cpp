#include "LinkBox.h"

#include "Application.h"

#include <QMouseEvent>

TLinkBox::TLinkBox(QWidget* parent) : TEdit(parent) {
    setReadOnly(true);
    setCursor(Qt::IBeamCursor); // a read-only line edit would show the arrow
    QFont font = this->font();
    font.setUnderline(true);
    setFont(font);
    // Blue on the white it was designed on, whatever the desktop's colours.
    setStyleSheet(QStringLiteral(
        "TLinkBox { color: blue; background: white; border: 1px solid palette(dark); }"));
}

TEventField TLinkBox::PublishedEvent(const QByteArray& name) {
    return name == "OnClick" ? TEventField(&OnClick) : TEventField();
}

void TLinkBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FLeftPressed = true;
    TEdit::mousePressEvent(event);
}

void TLinkBox::mouseReleaseEvent(QMouseEvent* event) {
    TEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !FLeftPressed)
        return;
    FLeftPressed = false;
    if (rect().contains(event->position().toPoint()) && OnClick)
        Dispatch([this] { OnClick(this); });
}
