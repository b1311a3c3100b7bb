#pragma once

#include <QFont>

// The font the layouts were designed with: "MS Sans Serif" at 8 points on a 96 dots per
// inch screen, 11 pixels high, or the nearest sans-serif interface font where it is
// missing; Chinese texts from the embedded font of the program's own glyphs, then the
// system's CJK fallback. Forms set it on themselves, so that a font
// that a desktop theme imposes does not change the sizes the layouts were made for.
QFont ProgramFont();
