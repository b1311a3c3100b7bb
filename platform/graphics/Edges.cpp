/*
 * Draws up to four lines through one helper, which skips a side whose colour is invalid or whose
 * flag is unset.
 */
#include "Edges.h"

#include <QPainter>

void DrawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight, TEdgeSides sides) {
    const auto line = [&](const QColor& colour, TEdgeSide side, QPoint from, QPoint to) {
        if (!colour.isValid() || !sides.testFlag(side))
            return;
        painter.setPen(colour);
        painter.drawLine(from, to);
    };
    // QRect corners are inclusive: at width 10 the right line is at left + 9, still inside.
    line(topLeft, esTop, rect.topLeft(), rect.topRight());
    line(topLeft, esLeft, rect.topLeft(), rect.bottomLeft());
    line(bottomRight, esBottom, rect.bottomLeft(), rect.bottomRight());
    line(bottomRight, esRight, rect.topRight(), rect.bottomRight());
}
