#pragma once

#include <QRect>
#include <QSize>

// The picture's own pixels under area of a control that shows a picture of size picture
// stretched over its whole rectangle control (area and control in the same coordinates).
// The area is first clamped to the control; each edge is then scaled by the stretch's
// proportions, picture / control size, and rounded to the nearest pixel (halves up), so
// the region's size is the area's scaled size within a pixel and never reaches outside
// the picture. A region that would round to no pixel keeps one. Empty when the area misses
// the control or there is no picture.
QRect PictureRegion(const QRect& area, const QRect& control, const QSize& picture);
