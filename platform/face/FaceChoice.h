#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <vector>

// A box the detector found and how sure it is of it: dlib's detection score, 0 or more for
// what it calls a face, about 1.5 for a clear frontal face. A patch or a badge that looks a
// little like a face scores about 0, and so does a face cut by the picture's edge.
struct TScoredFace {
    QRect Box;
    double Score = 0;
};

// Scores this close to the best one tell nothing apart: the same face drawn twice, at two
// sizes, scored 1.37 and 1.03; a face cut by the edge -0.12 beside a patch's 0.13.
inline constexpr double CloseScores = 0.5;
// The lowest score worth asking the detector for: a box this far below the best may still be
// the face the best one is not.
inline constexpr double LowestCandidateScore = -CloseScores;

// The faces among the detector's boxes in a picture of that size, the likeliest first: none
// unless one scores 0 or more. First those that score within CloseScores of the best, the one
// nearest the picture's upper centre (where a portrait has its face) first; then the others
// that score 0 or more, by score.
std::vector<QRect> ChooseFaces(QList<TScoredFace> boxes, QSize picture);
