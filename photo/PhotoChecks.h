#pragma once

#include "FaceLandmarks.h"
#include "HeadMeasure.h"
#include "PhotoSizes.h"

#include <QRect>
#include <QString>
#include <vector>

// The checks of a standard photo against its document, as a checker of the document measures
// the head in the photo's pixels.
struct TPhotoCheck {
    // As the document names it: "头部高度" and so on.
    QString Name;
    // The measure: pixels of the photo, or the pose's degrees "yaw/pitch/roll".
    QString Value;
    bool Ok = false;

    // "name=value:ok" or "name=value:fail".
    QString Text() const;
};

// The head measured in the levelled picture, in the pixels of a photo of size cut from region
// of it (StandardPhoto: the region scaled to the size's pixels).
THead HeadInPhoto(const THead& head, const QRect& region, const TPhotoSize& size);

// The head's pose in a photo cut from a picture turned by levellingAngle (TLevelling::Angle):
// the turn takes its roll away.
FaceLandmarks::THeadPose PoseInPhoto(const FaceLandmarks::THeadPose& pose, double levellingAngle);

// Each band of the size's rule that the document sets, measured on head (in the photo's
// pixels): 头部高度 (chin to crown), 头顶距离 (the top to the crown), 脸宽, 眼睛位置 (the eye
// line above the bottom), 下巴距离 (the chin above the bottom); then 头部姿态, yaw, pitch and
// roll within the live checks' limits (FaceLimits), the pitch as they correct it.
std::vector<TPhotoCheck> PhotoChecks(const THead& head, const FaceLandmarks::THeadPose& pose,
                                     const TPhotoSize& size);

// Each check's name with the value "-", failed: the head could not be measured.
std::vector<TPhotoCheck> UnmeasuredPhotoChecks(const TPhotoSize& size);
