/*
 * Computes in whole pixels where copies of a photo and their cut lines go on a sheet. Lengths in
 * millimetres are turned into pixels, the grid is laid out for the sheet lying and standing, and
 * the fuller of the two layouts is returned.
 */
#include "SheetLayout.h"

#include <cmath>

namespace {

constexpr double MmPerInch = 25.4;

// At least mm, in whole pixels.
int PixelsOf(double mm, int dpi) {
    // Rounded up so that a gap or margin is never too small: 3 mm at 300 dpi is 35.4, so 36. The
    // tiny subtraction keeps a whole result from being pushed up a pixel by floating-point error.
    return int(std::ceil(mm / MmPerInch * dpi - 1e-9));
}

// How many lengths fit in room with a gap between each two.
int CopiesAcross(int room, int length, int gap) {
    // The first copy needs only its length, each further one a gap as well: room 1728, length 295
    // and gap 24 give 1433 / 319 + 1 = 5.
    return room < length ? 0 : (room - length) / (length + gap) + 1;
}

TSheetLayout Layout(QSize sheet, QSize photo, int margin, int gap) {
    TSheetLayout layout;
    layout.Sheet = sheet;
    layout.Landscape = sheet.width() >= sheet.height();
    layout.Columns = CopiesAcross(sheet.width() - 2 * margin, photo.width(), gap);
    layout.Rows = CopiesAcross(sheet.height() - 2 * margin, photo.height(), gap);
    // Copies may fit one way but not the other; both counts are cleared to agree with the empty
    // lists.
    if (layout.Columns == 0 || layout.Rows == 0) {
        layout.Columns = layout.Rows = 0;
        return layout;
    }
    const QSize grid(layout.Columns * (photo.width() + gap) - gap,
                     layout.Rows * (photo.height() + gap) - gap);
    const QPoint origin((sheet.width() - grid.width()) / 2, (sheet.height() - grid.height()) / 2);
    for (int row = 0; row < layout.Rows; ++row)
        for (int column = 0; column < layout.Columns; ++column)
            layout.Copies.emplace_back(
                origin + QPoint(column * (photo.width() + gap), row * (photo.height() + gap)),
                photo);
    // A line in the middle of each gap: the photo's edge plus half the gap; the first one
    // half a gap before the grid.
    for (int column = 0; column <= layout.Columns; ++column)
        layout.CutColumns.push_back(origin.x() + column * (photo.width() + gap) - gap + gap / 2);
    // One line more than there are rows, so the last one falls below the grid.
    for (int row = 0; row <= layout.Rows; ++row)
        layout.CutRows.push_back(origin.y() + row * (photo.height() + gap) - gap + gap / 2);
    return layout;
}

} // namespace

TSheetLayout SheetLayout(QSizeF sheetInches, QSize photo, int dpi, double marginMm, double gapMm) {
    const QSize landscape(int(std::lround(sheetInches.width() * dpi)),
                          int(std::lround(sheetInches.height() * dpi)));
    const int margin = PixelsOf(marginMm, dpi);
    const int gap = PixelsOf(gapMm, dpi);
    const TSheetLayout wide = Layout(landscape, photo, margin, gap);
    const TSheetLayout tall = Layout(landscape.transposed(), photo, margin, gap);
    // For 295 x 413 pixels at 300 dpi on six by four inches, lying holds 5 x 2 and standing 3 x 4,
    // so standing wins.
    return tall.Copies.size() > wide.Copies.size() ? tall : wide;
}

TSheetLayout SixInchSheetLayout(QSize photo, int dpi) {
    return SheetLayout(QSizeF(6, 4), photo, dpi, 3, 2);
}
