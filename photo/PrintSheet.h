#pragma once

#include "SheetLayout.h"

#include <QColor>
#include <QImage>

// The light grey of the cut lines.
inline const QColor CutLineColour(0xC0, 0xC0, 0xC0);

// The print sheet of a photo: white, with the photo at each copy of the layout, its cut
// lines drawn, and the dpi in its resolution.
QImage DrawPrintSheet(const QImage& photo, const TSheetLayout& layout, int dpi);

// The six-inch print sheet of a standard photo at its dpi.
QImage SixInchPrintSheet(const QImage& photo, int dpi);
