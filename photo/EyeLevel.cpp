/*
 * Turns two eye positions into a rotation about their midpoint and applies it to the picture's
 * outline and its pixels. Both go through LevelTransform, so a frame placed within the outline
 * covers the same spot in the copy.
 */
#include "EyeLevel.h"

#include <QPainter>
#include <cmath>
#include <numbers>

TLevelling EyeLevelling(QPointF leftEye, QPointF rightEye) {
    const QPointF line = rightEye - leftEye;
    // Picture y grows downwards, so eyes at (100, 100) and (200, 110) give +5.7°. Coinciding eyes
    // give 0 and swapped ones about 180, both outside the range.
    const double angle = std::atan2(line.y(), line.x()) * 180 / std::numbers::pi;
    if (std::abs(angle) < LeastLevelledTilt || std::abs(angle) > MostLevelledTilt)
        return {};
    return {angle, (leftEye + rightEye) / 2};
}

QTransform LevelTransform(const TLevelling& levelling) {
    if (!levelling.Turns())
        return {};
    QTransform turn;
    // QTransform applies the last call first: the centre goes to the origin, the turn follows,
    // then the way back.
    turn.translate(levelling.Centre.x(), levelling.Centre.y());
    turn.rotate(-levelling.Angle);
    turn.translate(-levelling.Centre.x(), -levelling.Centre.y());
    return turn;
}

QPolygonF LevelledOutline(QSize picture, const TLevelling& levelling) {
    const QRectF pixels(QPointF(0, 0), QSizeF(picture));
    if (!levelling.Turns())
        return QPolygonF(pixels).mid(0, 4);
    return LevelTransform(levelling).map(QPolygonF(pixels.adjusted(1, 1, -1, -1)).mid(0, 4));
}

QImage LevelledCopy(const QImage& picture, const TLevelling& levelling, const QRect& region) {
    if (!levelling.Turns())
        return picture.copy(region);
    QImage levelled(region.size(), picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
    levelled.fill(Qt::black);
    levelled.setDotsPerMeterX(picture.dotsPerMeterX());
    levelled.setDotsPerMeterY(picture.dotsPerMeterY());
    QPainter painter(&levelled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-region.topLeft());
    painter.setTransform(LevelTransform(levelling), true);
    painter.drawImage(QPointF(0, 0), picture);
    return levelled;
}
