#include "FrameInside.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr double Tolerance = 1e-3;

// One side of the outline as a limit on the frame's move t: Normal . t >= Least.
struct TLimit {
    QPointF Normal;
    double Least;
};

double Dot(QPointF a, QPointF b) {
    return a.x() * b.x() + a.y() * b.y();
}

// The outline's sides facing inwards, whichever way round its corners run.
std::vector<std::pair<QPointF, double>> Sides(const QPolygonF& outline) {
    double area = 0;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        const QPointF a = outline[i], b = outline[(i + 1) % outline.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    std::vector<std::pair<QPointF, double>> sides;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        const QPointF a = outline[i], b = outline[(i + 1) % outline.size()];
        const QPointF along = b - a;
        QPointF normal = area > 0 ? QPointF(-along.y(), along.x()) : QPointF(along.y(), -along.x());
        const double length = std::hypot(normal.x(), normal.y());
        if (length == 0)
            continue;
        normal /= length;
        sides.emplace_back(normal, Dot(normal, a));
    }
    return sides;
}

// How far each side lets frame move: its corner nearest the side must stay inside.
std::vector<TLimit> Limits(const QRectF& frame, const QPolygonF& outline) {
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomRight(),
                               frame.bottomLeft()};
    std::vector<TLimit> limits;
    for (const auto& [normal, offset] : Sides(outline)) {
        double nearest = Dot(normal, corners[0]);
        for (const QPointF& corner : corners)
            nearest = std::min(nearest, Dot(normal, corner));
        limits.push_back({normal, offset - nearest});
    }
    return limits;
}

bool Allowed(QPointF move, const std::vector<TLimit>& limits) {
    return std::all_of(limits.begin(), limits.end(), [&](const TLimit& limit) {
        return Dot(limit.Normal, move) >= limit.Least - Tolerance;
    });
}

// The least move that the limits allow: none, onto one side's line, or onto the corner of
// two; nothing when none is allowed.
std::optional<QPointF> LeastMove(const std::vector<TLimit>& limits) {
    if (Allowed(QPointF(0, 0), limits))
        return QPointF(0, 0);
    std::vector<QPointF> candidates;
    for (const TLimit& limit : limits)
        candidates.push_back(limit.Normal * limit.Least);
    for (size_t i = 0; i < limits.size(); ++i)
        for (size_t j = i + 1; j < limits.size(); ++j) {
            const QPointF a = limits[i].Normal, b = limits[j].Normal;
            const double determinant = a.x() * b.y() - a.y() * b.x();
            if (std::abs(determinant) < 1e-12)
                continue;
            candidates.emplace_back(
                (limits[i].Least * b.y() - limits[j].Least * a.y()) / determinant,
                (a.x() * limits[j].Least - b.x() * limits[i].Least) / determinant);
        }
    std::optional<QPointF> best;
    for (const QPointF& move : candidates)
        if (Allowed(move, limits) && (!best || Dot(move, move) < Dot(*best, *best)))
            best = move;
    return best;
}

QRectF Shrunk(const QRectF& frame, QPointF anchor, double factor) {
    return {anchor + (frame.topLeft() - anchor) * factor, frame.size() * factor};
}

} // namespace

bool FrameIsInside(const QRectF& frame, const QPolygonF& outline) {
    return Allowed(QPointF(0, 0), Limits(frame, outline));
}

QRectF FrameInside(const QRectF& frame, const QPolygonF& outline, QPointF anchor) {
    if (const std::optional<QPointF> move = LeastMove(Limits(frame, outline)))
        return frame.translated(*move);
    // The largest share of the frame that some move fits, to a hundred-thousandth.
    double fits = 0, fitsNot = 1;
    for (int step = 0; step < 17; ++step) {
        const double factor = (fits + fitsNot) / 2;
        (LeastMove(Limits(Shrunk(frame, anchor, factor), outline)) ? fits : fitsNot) = factor;
    }
    if (fits == 0)
        return {};
    const QRectF shrunk = Shrunk(frame, anchor, fits);
    return shrunk.translated(LeastMove(Limits(shrunk, outline)).value_or(QPointF(0, 0)));
}
