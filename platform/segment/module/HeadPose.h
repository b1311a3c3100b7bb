#pragma once

#include "FaceLandmarks.h"

#include <QPointF>
#include <QSize>
#include <array>
#include <optional>

// The head's pose that projects the canonical face onto points, seen by a pinhole camera
// whose focal length is the picture's larger side (about a webcam's 53 degrees across a 4:3
// picture) and whose axis meets the picture's centre; none when no pose fits.
std::optional<FaceLandmarks::THeadPose>
MeasureHeadPose(const std::array<QPointF, FaceLandmarks::PointCount>& points,
                const QSize& pictureSize);
