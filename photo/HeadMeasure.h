#pragma once

#include "EyeLevel.h"
#include "FaceLandmarks.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <utility>

// The head as the documents measure it, in the levelled picture's pixels (EyeLevel.h): rows
// grow downwards, so the crown's row is above the eye line's, which is above the chin's.
struct THead {
    double Crown = 0;
    double EyeLine = 0;
    double Chin = 0;
    // The face's midline: the column between the eyes' centres.
    double Midline = 0;
    // Cheek to cheek, at the ears.
    double FaceWidth = 0;
    // The crown is the person mask's top; otherwise estimated from the face.
    bool CrownMeasured = false;

    double Height() const { return Chin - Crown; }
};

// A head of ordinary proportions, as the face mesh and the person mask measure it: the
// crown (hair included) lies CrownOverChin times the eyes' height above the chin above the
// eye line, the face is FaceWidthOverChin times that height wide. The face mesh's canonical
// face has its eyes' centres 12.03 units above the chin and its cheeks at the ears 15.33
// apart (1.27). An adult's crown, without hair, lies about as high above the eyes as the
// chin below them; the test portrait's (tests/data, eyes and chin marked by hand, the crown
// from its committed mask) lies 1.12 times as high, hair included.
inline constexpr double CrownOverChin = 1.1;
inline constexpr double FaceWidthOverChin = 1.27;
// The same share by the face mesh's own chin point, which lies a little above the chin's
// lowest point: measured with the person mask on two real faces (tests/data, as they are and
// scaled up), the crown with its hair lies 1.19 to 1.22 (the astronaut) and 1.08 to 1.13 (the
// beach portrait) times the mesh's chin depth above the eye line.
inline constexpr double CrownOverMeshChin = 1.15;
// The typical head with its eye line 100 pixels above its chin, its midline at 0.
THead TypicalHead();

// The eyes' centres in the picture: each the middle of its two corners, the picture's left
// one first.
std::pair<QPointF, QPointF> EyeCentres(const FaceLandmarks::TLandmarks& landmarks);

// The levelling the eyes ask for.
TLevelling EyeLevelling(const FaceLandmarks::TLandmarks& landmarks);

// The head of landmarks (in the picture's pixels) in the picture levelled by levelling. The
// crown is the top of mask (Grayscale8, in the levelled picture's pixels from maskOrigin on)
// above the eyes: the topmost row of the unbroken run, up from the eye line, of rows that
// are at least half person between the eyes' centres. Without a mask, or with one that
// shows no head above the eyes, the crown is estimated from the face (CrownOverMeshChin),
// and the log says so.
THead MeasureHead(const FaceLandmarks::TLandmarks& landmarks, const TLevelling& levelling,
                  const QImage& mask, QPoint maskOrigin);
