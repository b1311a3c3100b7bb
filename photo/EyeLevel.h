#pragma once

#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

// A standard photo is cut from the snapshot turned about the eyes' midpoint so that the eye
// line is level. The levelled picture has the snapshot's coordinates, turned: a frame in it
// is upright, and near the eyes its pixels lie where they lay in the snapshot.
struct TLevelling {
    // Degrees the eye line falls towards the picture's right (clockwise on screen); the
    // picture is turned back by as much. 0: not turned.
    double Angle = 0;
    QPointF Centre;

    bool Turns() const { return Angle != 0; }
};

// The eye line is levelled when it is tilted by this many degrees or more, up to the most;
// beyond that the head is leaning on purpose, or the eyes were found wrong.
inline constexpr double LeastLevelledTilt = 1;
inline constexpr double MostLevelledTilt = 15;

// The levelling of an eye line from the picture's left eye to its right one; none when its
// tilt is outside the levelled range.
TLevelling EyeLevelling(QPointF leftEye, QPointF rightEye);

// From the snapshot's coordinates to the levelled picture's.
QTransform LevelTransform(const TLevelling& levelling);

// The snapshot's pixels in the levelled picture: its outline turned, and, when turned,
// drawn in by a pixel, so that a frame inside it never takes a pixel blended with what lies
// beyond the snapshot.
QPolygonF LevelledOutline(QSize picture, const TLevelling& levelling);

// The levelled picture's pixels in region, smoothly interpolated; exactly picture.copy(region)
// when the levelling does not turn.
QImage LevelledCopy(const QImage& picture, const TLevelling& levelling, const QRect& region);
