#pragma once

#include <QFlags>

class QWidget;

// Form-library alignment and anchoring of child controls, kept as properties of the
// widgets ("Align": alTop, alBottom, alLeft, alRight, alClient; "Anchors": a list of
// akLeft, akTop, akRight, akBottom), so that stored layouts can set them on any widget.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAnchors)

void SetAlign(QWidget* control, TAlign align);
TAlign GetAlign(const QWidget* control);
void SetAnchors(QWidget* control, TAnchors anchors);
TAnchors GetAnchors(const QWidget* control);

// Remembers, for every anchored control below container that has not been seen yet, its
// distances to the edges of its parent as they are now (the designed size).
void RecordAnchors(QWidget* container);

// Remembers control's distances to the edges of its parent anew, as it is placed now:
// for a control that code has moved or resized after its layout was loaded.
void RecordAnchorsAgain(QWidget* control);

// Places the aligned and anchored controls below container for its current size.
void Realign(QWidget* container);
