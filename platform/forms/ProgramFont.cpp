#include "ProgramFont.h"

#include "ProgramGlyphs.h"

#include <QStringList>

QFont ProgramFont() {
    QFont font;
    QStringList families{QStringLiteral("MS Sans Serif"), QStringLiteral("Sans Serif")};
    // Next in line for the characters the Latin fonts lack, ahead of the system's CJK
    // font: the program's own Chinese texts come from the small embedded font, anything
    // else a user types still falls back to the system's. It comes after the Latin
    // families so that they keep setting the line height the layouts were made for.
    if (const QString glyphs = ProgramGlyphsFamily(); !glyphs.isEmpty())
        families.append(glyphs);
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}
