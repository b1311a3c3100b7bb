#pragma once

#include "PublishedEvents.h"
#include "TEdit.h"

#include <QImage>
#include <array>
#include <memory>

class TPanel;
class TSpeedButton;

namespace CardEdtBut {
Q_NAMESPACE
// The built-in glyphs of the side button.
enum TBmpCount : quint8 { CardDown, CardOK, CardLookup, CardFolder, CardFind };
Q_ENUM_NS(TBmpCount)
} // namespace CardEdtBut
using CardEdtBut::TBmpCount;
using enum CardEdtBut::TBmpCount;

inline constexpr int CardGlyphCount = 5;

// Names of the glyph bitmaps in the program's resources, in TBmpCount order.
extern const char* const CardResNames[CardGlyphCount];

// The glyph bitmaps, each loaded on its first request and kept for the whole run.
extern std::array<std::unique_ptr<QImage>, CardGlyphCount> CardGlyphs;

// The shared glyph bitmap of that kind: the enabled image on the left, the disabled one
// on the right. A resource that cannot be loaded raises once and stays an empty bitmap.
const QImage& GetCardGlyph(TBmpCount kind);

// A single-line edit box with a square push button inside its border at the right end;
// the text stops short of the button. A click on the button runs OnButClick with the
// edit as sender, then gives the edit the focus.
class TCardEdtBut : public TEdit, public TPublishedEvents {
    Q_OBJECT
    Q_PROPERTY(CardEdtBut::TBmpCount ButtonBmp READ ButtonBmp WRITE SetButtonBmp)
    Q_PROPERTY(bool ButVisible READ ButVisible WRITE SetButVisible)
    Q_PROPERTY(QString ButtonName READ ButtonName WRITE SetButtonName)
public:
    explicit TCardEdtBut(QWidget* parent = nullptr);
    ~TCardEdtBut() override;

    TBmpCount ButtonBmp() const { return FButtonBmp; }
    void SetButtonBmp(TBmpCount value);
    bool ButVisible() const { return FButVisible; }
    void SetButVisible(bool value);
    TNotifyEvent OnButClick;
    TEventField PublishedEvent(const QByteArray& name) override;
    // What screen readers call the side button, which shows only a glyph.
    QString ButtonName() const;
    void SetButtonName(const QString& name);

    // The 3-D look: a 2-pixel sunken edge instead of a 1-pixel line. A stored layout
    // cannot set it: when loaded, the edit takes its parent's (the "Ctl3D" property of
    // the nearest container that has one, else on).
    bool Ctl3D() const { return FCtl3D; }

    // Runs once the stored layout has set the properties.
    virtual void Loaded();
    // Places the panel and the button and sets the right text margin.
    virtual void UpdateButton();
    // Handles a click on the side button; the sender is ignored.
    virtual void ButClick(QObject* Sender);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyEdge();

    TSpeedButton* FButton = nullptr;
    TPanel* FPanel = nullptr;
    bool FButVisible = true;
    TBmpCount FButtonBmp = CardDown;
    bool FCtl3D = true;
};
