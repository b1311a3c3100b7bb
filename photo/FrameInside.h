#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

// The frame nearest to frame that lies inside outline (a convex polygon): moved as little as
// possible, and, when no move fits it, shrunk about anchor, proportions kept, as little as
// it takes. An empty frame when the outline holds none.
QRectF FrameInside(const QRectF& frame, const QPolygonF& outline, QPointF anchor);

// Whether every corner of frame lies inside outline (a convex polygon), to within a
// thousandth of a pixel.
bool FrameIsInside(const QRectF& frame, const QPolygonF& outline);
