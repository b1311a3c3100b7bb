/*
 * Orders a detector's scored boxes with the likeliest face first, or gives none when even the best
 * scores below 0. Weak boxes are dropped, the rest split into those close to the best and the
 * others, and each group sorted by its own rule, so position decides only among similar scores.
 */
#include "FaceChoice.h"

#include <algorithm>

namespace {

// Squared distance of the box's centre from the picture's upper centre, a third of the way
// down.
double DistanceFromUpperCentre(const QRect& box, QSize picture) {
    const double dx = box.x() + box.width() / 2.0 - picture.width() / 2.0;
    const double dy = box.y() + box.height() / 2.0 - picture.height() / 3.0;
    return dx * dx + dy * dy;
}

} // namespace

std::vector<QRect> ChooseFaces(QList<TScoredFace> boxes, QSize picture) {
    const auto best = std::max_element(
        boxes.begin(), boxes.end(),
        [](const TScoredFace& a, const TScoredFace& b) { return a.Score < b.Score; });
    if (best == boxes.end() || best->Score < 0)
        return {};
    const double tie = best->Score - CloseScores;
    // With a best of 1.37, tie is 0.87 and boxes below 0 go. With a best of 0.13, tie is -0.37, so
    // a box at -0.12 stays and competes by position. Removal invalidates best, so its score is
    // read before.
    boxes.removeIf([tie](const TScoredFace& box) { return box.Score < std::min(tie, 0.0); });
    const auto others = std::stable_partition(
        boxes.begin(), boxes.end(), [tie](const TScoredFace& box) { return box.Score >= tie; });
    std::stable_sort(boxes.begin(), others, [picture](const TScoredFace& a, const TScoredFace& b) {
        return DistanceFromUpperCentre(a.Box, picture) < DistanceFromUpperCentre(b.Box, picture);
    });
    std::stable_sort(others, boxes.end(),
                     [](const TScoredFace& a, const TScoredFace& b) { return a.Score > b.Score; });
    std::vector<QRect> faces;
    faces.reserve(boxes.size());
    for (const TScoredFace& box : boxes)
        faces.push_back(box.Box);
    return faces;
}
