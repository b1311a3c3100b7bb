#pragma once

#include <QString>

// Registers the font embedded in the program that holds the glyphs of its own Chinese
// texts, once, and returns its family; empty when it cannot be loaded.
QString ProgramGlyphsFamily();
