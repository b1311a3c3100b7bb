#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>
#include <vector>

// Where the copies of a photo go on a sheet of photo paper, and where to cut them apart.
struct TSheetLayout {
    // The sheet in pixels, turned as chosen.
    QSize Sheet;
    bool Landscape = true;
    int Columns = 0;
    int Rows = 0;
    // Row by row, left to right.
    std::vector<QRect> Copies;
    // The cut lines, one pixel wide: vertical ones at these columns, horizontal ones at
    // these rows, through the middle of every gap and half a gap around the grid. Each runs
    // from the first line across it to the last.
    std::vector<int> CutColumns;
    std::vector<int> CutRows;
};

// The layout of as many copies of a photo of photo pixels as fit on a sheet of sheetInches
// (the longer side first) at dpi, with margins of at least marginMm at every edge and gaps
// of at least gapMm between copies, the grid centred. Of the two ways to turn the sheet,
// the one that holds more copies; landscape on a tie. No copy when not even one fits.
TSheetLayout SheetLayout(QSizeF sheetInches, QSize photo, int dpi, double marginMm, double gapMm);

// The six-by-four-inch sheet of print shops and photo kiosks, with margins of 3 mm and
// gaps of 2 mm.
TSheetLayout SixInchSheetLayout(QSize photo, int dpi);
