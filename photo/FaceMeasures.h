#pragma once

#include "FaceLandmarks.h"

#include <QImage>
#include <QRect>
#include <array>
#include <vector>

// What an official photo checker measures of a face, from its 468 landmarks (FaceLandmarks.h)
// and the picture they were found in. Whether a measure passes is FaceChecks.h's table.
namespace FaceMeasures {

using TPoints = std::array<QPointF, FaceLandmarks::PointCount>;

// The smaller eye's opening: of each eye the largest of its three lid gaps, over the distance
// from the eyes' midpoint to the chin (OFIQ's eyes-open measure).
double EyesOpen(const TPoints& points);

// The largest of three gaps between the inner lips, over the same distance.
double MouthOpen(const TPoints& points);

// The light on the face: the region is the landmarks' convex hull; luminance is
// 0.2126 R + 0.7152 G + 0.0722 B of the linear sRGB channels, 0 to 1.
struct TFaceLight {
    double Mean = 0;         // the region's mean luminance
    double UnderExposed = 0; // its share of pixels of luminance at most 25/255
    double OverExposed = 0;  // its share of pixels of luminance at least 247/255
    // The two cheeks' normalised 256-bin luminance histograms: the sum of the bin-wise
    // minima, 1 when they are alike (OFIQ's illumination uniformity).
    double CheekUniformity = 0;
    // The darker cheek's mean luminance over the brighter's.
    double CheekRatio = 0;
    // The region's mean colour in CIELAB (D50), as OFIQ converts it.
    double LabA = 0;
    double LabB = 0;
};

// The cheeks: the parts of the hull on either side of the nose, between the eyes' line and
// the mouth's, in the face's own axes (the eye line), so that a tilted head has the same.
TFaceLight FaceLight(const QImage& picture, const TPoints& points);

// How many of the detector's faces are at least a third as wide as the chosen one, the
// chosen one included.
int FacesLikeIt(const std::vector<QRect>& faces, const QRect& chosen);

// The variance of the Laplacian of the picture's grey levels within region: the larger, the
// sharper. 0 for a region of less than 3 x 3 pixels inside the picture.
double Sharpness(const QImage& picture, const QRect& region);

} // namespace FaceMeasures
