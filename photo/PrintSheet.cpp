/*
 * Paints copies of a photo and the cut lines between them on a white sheet, at positions worked
 * out beforehand by the sheet's layout.
 */
#include "PrintSheet.h"

#include <QPainter>
#include <cmath>

QImage DrawPrintSheet(const QImage& photo, const TSheetLayout& layout, int dpi) {
    QImage sheet(layout.Sheet, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    // Images keep their resolution in dots per metre: 300 dpi becomes 11811.
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    sheet.setDotsPerMeterX(dotsPerMetre);
    sheet.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&sheet);
    for (const QRect& copy : layout.Copies)
        painter.drawImage(copy, photo);
    // A layout without copies has no cut lines either, and front() and back() below need at least
    // one.
    if (layout.Copies.empty())
        return sheet;
    // Lines of one pixel, exactly on their columns and rows.
    const int top = layout.CutRows.front(), bottom = layout.CutRows.back();
    const int left = layout.CutColumns.front(), right = layout.CutColumns.back();
    // The last row belongs to the line, hence the one added to its length.
    for (const int x : layout.CutColumns)
        painter.fillRect(x, top, 1, bottom - top + 1, CutLineColour);
    for (const int y : layout.CutRows)
        painter.fillRect(left, y, right - left + 1, 1, CutLineColour);
    return sheet;
}

QImage SixInchPrintSheet(const QImage& photo, int dpi) {
    return DrawPrintSheet(photo, SixInchSheetLayout(photo.size(), dpi), dpi);
}
