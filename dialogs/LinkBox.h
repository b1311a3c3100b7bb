#pragma once

#include "PublishedEvents.h"
#include "TEdit.h"

// An edit box used as a link: read-only, its text blue and underlined in a thin flat
// frame, with the ordinary text pointer. A click with the left button (press and
// release inside the box, also after dragging to select text) runs OnClick; moving
// the focus into the box runs nothing.
class TLinkBox : public TEdit, public TPublishedEvents {
    Q_OBJECT
public:
    explicit TLinkBox(QWidget* parent = nullptr);

    TNotifyEvent OnClick;
    TEventField PublishedEvent(const QByteArray& name) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool FLeftPressed = false;
};
