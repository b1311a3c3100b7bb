#pragma once

#include "FaceChecks.h"
#include "HeadGuide.h"

#include <QRect>
#include <QString>
#include <optional>

// What a person in front of the camera should do to fill the head guide and pass the checks
// of an official photo (FaceChecks.h), in the order the hints are looked for. Left and right
// are the person's own, in a picture that is not mirrored: a head on the picture's right
// moves to the person's right.
enum class TGuideHint {
    OnePerson,
    NoFace,
    TurnLeft,
    TurnRight,
    Closer,
    Farther,
    Left,
    Right,
    Up,
    Down,
    Level,
    RaiseHead,
    LowerHead,
    OpenEyes,
    CloseMouth,
    TooDark,
    TooBright,
    UnevenLight,
    Good
};

// The hint for a detector's face box (none: no face found), in the guide's coordinates, and
// the face's measures (none without the face mesh: the box's hints alone). First a second
// person, then a face not seen or turned, then the box: the head (HeadOfFace) is too small
// below 85 % of the oval's height and too large above 115 %; its centre is off when it lies
// more than 8 % of the frame's width or height from the oval's centre. Then the head's roll
// and pitch, the eyes, the mouth, the light and its evenness.
TGuideHint GuideHint(const std::optional<QRect>& face, const THeadGuide& guide,
                     const std::optional<TFaceMeasure>& measure = std::nullopt);

// The line the preview shows for a hint.
QString GuideHintText(TGuideHint hint);
