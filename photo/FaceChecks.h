#pragma once

#include "FaceLandmarks.h"
#include "FaceMeasures.h"

#include <QImage>
#include <QRect>
#include <vector>

// The checks an official photo checker (ICAO 9303, ISO/IEC 19794-5, OFIQ) applies to a face,
// on the measures of FaceMeasures.h, with every limit in one table.
struct TFaceLimits {
    // Below it, the face mesh does not see a face in the detector's box.
    double Presence = 0.5;
    // Degrees either way.
    double Yaw = 5;
    double Roll = 8;
    // The mesh reads frontal heads as lowered (a median of -3.6° over dlib's 43 example faces,
    // spread 8.6°), and one face cut twice from the same picture read -1.5° and -10.4°: the
    // pitch checked is the mesh's plus the median, within a band wider than ICAO's 5°.
    double PitchOffset = 3.6;
    double PitchUp = 10;
    double PitchDown = 10;
    // Open eyes measure 0.05 to 0.11, a squint 0.035; closed mouths 0.003 to 0.039 (a smile
    // with closed lips the most), open ones 0.055 to 0.13.
    double EyesOpen = 0.04;
    double MouthOpen = 0.05;
    // The face's mean luminance, and the shares of under- and over-exposed pixels allowed.
    // OFIQ's good band begins at 0.35, but evenly lit portraits of darker skin measure 0.2 to
    // 0.3 with a third of their pixels under 25/255 (linear light counts the brows, a beard
    // and the skin's own shade), and a face half in shadow, which is told of as uneven light,
    // keeps 0.6 of its mean with two thirds of its pixels under: the dark end is where dim
    // snapshots begin (0.085 and below), and a face at 30 % of its light measures 0.02 with
    // every pixel under.
    double DarkestMean = 0.1;
    double BrightestMean = 0.65;
    double UnderExposed = 0.75;
    double OverExposed = 0.1;
    // The darker cheek's mean luminance over the brighter's: evenly lit faces measure 0.7 to
    // 1, a face lit from one side 0.2. OFIQ's histogram overlap is not used: evenly lit faces
    // score 0.54 to 0.86 on it and faces lit from the side 0.23 to 0.51, too close to part.
    double CheekRatio = 0.5;
    // OFIQ's range of a natural skin colour, CIELAB a and b.
    double LeastA = 5;
    double MostA = 25;
    double LeastB = 5;
    double MostB = 35;
};

inline constexpr TFaceLimits FaceLimits{};

// What was measured of the chosen face of a picture.
struct TFaceMeasure {
    double Presence = 0;
    FaceLandmarks::THeadPose Pose;
    double EyesOpen = 0;
    double MouthOpen = 0;
    FaceMeasures::TFaceLight Light;
    // How many faces of the picture are at least a third as wide as the chosen one, it included.
    int Faces = 1;
};

// The measures of the face whose landmarks were found in picture; faces are all the detector
// found and chosen the one measured, in the same picture's pixels.
TFaceMeasure MeasureFace(const QImage& picture, const FaceLandmarks::TLandmarks& landmarks,
                         const std::vector<QRect>& faces, const QRect& chosen);

// A check that fails, in the order a person is told of them. Left and right are the person's
// own.
enum class TFaceFault {
    OthersInPicture,
    NotSeen,
    TurnedToTheirLeft,  // to turn back to their right
    TurnedToTheirRight, // to turn back to their left
    Tilted,
    ChinDown,
    ChinUp,
    EyesClosed,
    MouthOpen,
    TooDark,
    TooBright,
    UnevenLight,
    UnnaturalColour,
};

// Every check that fails, in the order above.
std::vector<TFaceFault> FaceFaults(const TFaceMeasure& face,
                                   const TFaceLimits& limits = FaceLimits);

// The measures in a line, for the log.
QString FaceMeasureText(const TFaceMeasure& face);

// The pitch that is checked against the limits: the mesh's, corrected by the offset.
double CheckedPitch(const TFaceMeasure& face, const TFaceLimits& limits = FaceLimits);
