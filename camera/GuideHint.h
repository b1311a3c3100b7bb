#pragma once

#include "HeadGuide.h"

#include <QRect>
#include <QString>
#include <optional>

// What a person in front of the camera should do to fill the head guide, in the order the
// hints are looked for. Left and right are the person's own, in a picture that is not
// mirrored: a head on the picture's right moves to the person's right.
enum class TGuideHint { NoFace, Closer, Farther, Left, Right, Up, Down, Good };

// The hint for a detector's face box (none: no face found), in the guide's coordinates.
// The head (HeadOfFace) is too small below 85 % of the oval's height and too large above
// 115 %; its centre is off when it lies more than 8 % of the frame's width or height from
// the oval's centre.
TGuideHint GuideHint(const std::optional<QRect>& face, const THeadGuide& guide);

// The line the preview shows for a hint.
QString GuideHintText(TGuideHint hint);
