/*
 * Paints a button and passes its clicks on. QAbstractButton tracks the press and emits clicked,
 * which the constructor connects to OnClick through Dispatch. paintEvent draws the face, a
 * two-line edge and the image that GlyphImage cuts from the bitmap, anew at each paint.
 */
#include "TSpeedButton.h"

#include "Application.h"
#include "Colors.h"
#include "Edges.h"

#include <QPainter>

TSpeedButton::TSpeedButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick)
            Dispatch([this] { OnClick(this); });
    });
}

void TSpeedButton::SetGlyph(const QImage& glyph) {
    FGlyph = glyph;
    update();
}

void TSpeedButton::SetNumGlyphs(int count) {
    // GlyphImage divides by this, so it is kept at 1 or more.
    FNumGlyphs = std::max(1, count);
    update();
}

// Image index of the glyph bitmap, with the bitmap's bottom-left colour made transparent.
QImage TSpeedButton::GlyphImage(int index) const {
    if (FGlyph.isNull())
        return {};
    // A bitmap 32 pixels wide with two images gives 16, so index 1 copies columns 16 to 31.
    const int width = FGlyph.width() / FNumGlyphs;
    // Read from the whole bitmap, so one colour serves every image in it.
    const QRgb transparent = FGlyph.pixel(0, FGlyph.height() - 1);
    QImage image = FGlyph.copy(index * width, 0, width, FGlyph.height())
                       .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == transparent)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return image;
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, clBtnFace());
    const bool down = isDown();
    // A raised edge (a sunken one while pressed): light and dark outer and inner lines.
    const QColor outerLight = down ? QColor(Qt::black) : clBtnHighlight();
    const QColor outerDark = down ? clBtnHighlight() : QColor(Qt::black);
    DrawEdge(painter, r, outerLight, outerDark);
    // The inner line is dark on the shadowed sides only.
    const QColor innerDark = clBtnShadow();
    // The invalid colour makes DrawEdge skip two sides: the inner line is at the bottom and right
    // when raised, at the top and left when pressed.
    DrawEdge(painter, r.adjusted(1, 1, -1, -1), down ? innerDark : QColor(),
             down ? QColor() : innerDark);
    // A disabled button with a single image shows that one.
    const int index = !isEnabled() && FNumGlyphs > 1 ? 1 : 0;
    const QImage glyph = GlyphImage(index);
    if (glyph.isNull())
        return;
    QPoint at((r.width() - glyph.width()) / 2, (r.height() - glyph.height()) / 2);
    if (down)
        at += QPoint(1, 1);
    painter.drawImage(at, glyph);
}
