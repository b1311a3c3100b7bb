#pragma once

#include "Events.h"

#include <QAbstractButton>
#include <QImage>

// A flat push button painted on its container: it never takes the keyboard focus and
// has no access key, so only the mouse clicks it. Its glyph bitmap holds NumGlyphs
// images side by side (enabled first, then disabled); the colour of the bitmap's
// bottom-left pixel is drawn transparent.
class TSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    const QImage& Glyph() const { return FGlyph; }
    void SetGlyph(const QImage& glyph);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int count);

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage GlyphImage(int index) const;

    QImage FGlyph;
    int FNumGlyphs = 1;
};
