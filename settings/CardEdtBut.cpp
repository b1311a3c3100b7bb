/*
 * Builds an edit box with a push button at its right end, drawing the border itself and keeping
 * text off the button with a right text margin. ApplyEdge sets the border width, from which
 * UpdateButton takes the client area's corner, so a change of look needs both calls in that order.
 * Clicks pass from the button through ButClick to OnButClick. The glyph images sit in a cache
 * shared by the edits.
 */
#include "CardEdtBut.h"

#include "BitmapResource.h"
#include "Colors.h"
#include "Edges.h"
#include "TPanel.h"
#include "TSpeedButton.h"

#include <QPainter>

const char* const CardResNames[CardGlyphCount] = {"CardDown", "CardOK", "CardLookup", "CardFolder",
                                                  "CardFind"};

std::array<std::unique_ptr<QImage>, CardGlyphCount> CardGlyphs;

const QImage& GetCardGlyph(TBmpCount kind) {
    // kind indexes both this array and CardResNames, so a new glyph needs its enum value, its name
    // and a larger CardGlyphCount together.
    auto& entry = CardGlyphs[kind];
    if (!entry) {
        // The entry exists before the load, so a missing resource is not tried again.
        entry = std::make_unique<QImage>();
        *entry = LoadBitmapResource(QString::fromLatin1(CardResNames[kind]));
    }
    return *entry;
}

namespace {

bool ParentCtl3D(const QWidget* control) {
    // The search starts at the parent, so the control's own Ctl3D plays no part.
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        const QVariant value = w->property("Ctl3D");
        if (value.isValid())
            return value.toBool();
    }
    return true;
}

} // namespace

TCardEdtBut::TCardEdtBut(QWidget* parent) : TEdit(parent) {
    setFrame(false); // the edge is drawn here, in the contents margins
    ApplyEdge();
    FPanel = new TPanel(this);
    FPanel->SetBevelOuter(bvNone);
    FButton = new TSpeedButton(FPanel);
    FButton->setCursor(Qt::ArrowCursor);
    // Matches the initial FButtonBmp; SetButtonBmp(CardDown) would return early and leave the
    // button without a glyph.
    FButton->SetGlyph(GetCardGlyph(CardDown));
    FButton->SetNumGlyphs(2);
    FButton->OnClick = [this](QObject* sender) { ButClick(sender); };
}

TCardEdtBut::~TCardEdtBut() {
    // The button is a child of the panel, so it goes first; deleting the panel first would destroy
    // it and make this a second delete.
    delete FButton;
    delete FPanel;
}

void TCardEdtBut::SetButtonBmp(TBmpCount value) {
    if (value == FButtonBmp)
        return;
    FButtonBmp = value;
    FButton->SetGlyph(GetCardGlyph(value));
    FButton->SetNumGlyphs(2);
}

TEventField TCardEdtBut::PublishedEvent(const QByteArray& name) {
    return name == "OnButClick" ? TEventField(&OnButClick) : TEventField();
}

QString TCardEdtBut::ButtonName() const {
    return FButton->accessibleName();
}

void TCardEdtBut::SetButtonName(const QString& name) {
    FButton->setAccessibleName(name);
}

void TCardEdtBut::SetButVisible(bool value) {
    if (value == FButVisible)
        return;
    FButVisible = value;
    UpdateButton();
}

void TCardEdtBut::ApplyEdge() {
    const int edge = FCtl3D ? 2 : 1;
    setContentsMargins(edge, edge, edge, edge);
    update();
}

void TCardEdtBut::Loaded() {
    // The look comes first, since it sets the edge width that the button's placement then reads.
    FCtl3D = ParentCtl3D(this);
    ApplyEdge();
    UpdateButton();
}

// Positions are in the client area, inside the edge. With the 3-D look the square fills
// the right end of the client area exactly; the arithmetic deliberately uses the outer
// size only.
void TCardEdtBut::UpdateButton() {
    const QPoint client = contentsRect().topLeft();
    int margin = 0;
    if (FButVisible) {
        const int side = FCtl3D ? height() - 4 : height();
        // For a 120 x 24 edit with the 3-D look, x is 2 + 120 - 24 = 98 and the side 20, so the
        // panel ends at 118, just inside the 2-pixel edge.
        FPanel->setGeometry(client.x() + width() - height(), client.y(), side, side);
        FButton->setGeometry(0, 0, side, side);
        margin = side;
    } else {
        FPanel->setGeometry(client.x(), client.y(), 0, 0);
        FButton->setGeometry(0, 0, 0, 0);
    }
    QMargins text = textMargins();
    text.setRight(margin);
    setTextMargins(text);
}

void TCardEdtBut::ButClick(QObject*) {
    if (OnButClick)
        OnButClick(this);
    // Comes after the handler, so the edit regains the focus even when the handler opened a
    // dialog.
    setFocus(Qt::OtherFocusReason);
}

void TCardEdtBut::resizeEvent(QResizeEvent* event) {
    TEdit::resizeEvent(event);
    UpdateButton();
}

void TCardEdtBut::paintEvent(QPaintEvent* event) {
    // The base class paints first, so the edge lands on top.
    TEdit::paintEvent(event);
    QPainter painter(this);
    if (FCtl3D) {
        DrawEdge(painter, rect(), clBtnShadow(), clBtnHighlight());
        DrawEdge(painter, rect().adjusted(1, 1, -1, -1), Qt::black, clBtnFace());
    } else {
        DrawEdge(painter, rect(), Qt::black, Qt::black);
    }
}
