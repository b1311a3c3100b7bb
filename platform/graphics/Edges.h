#pragma once

#include <QFlags>

class QColor;
class QPainter;
class QRect;

// The sides of a rectangle that an edge is drawn on.
enum TEdgeSide { esLeft = 0x1, esTop = 0x2, esRight = 0x4, esBottom = 0x8 };
Q_DECLARE_FLAGS(TEdgeSides, TEdgeSide)
Q_DECLARE_OPERATORS_FOR_FLAGS(TEdgeSides)
inline constexpr TEdgeSides esAll = esLeft | esTop | esRight | esBottom;

// Draws a one-pixel 3-D edge on the outermost pixels of rect: topLeft along the top and
// left sides, then bottomRight along the bottom and right sides, so that bottomRight
// takes the top-right and bottom-left corners. An invalid colour leaves its sides as
// they are. A two-line edge is two calls, the inner one on rect.adjusted(1, 1, -1, -1).
void DrawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight, TEdgeSides sides = esAll);
