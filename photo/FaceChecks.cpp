/*
 * Gathers the measures of one face into a TFaceMeasure, then compares them with a table of limits
 * to list the faults. MeasureFace does the work on pixels and landmarks; FaceFaults only reads its
 * result, so other limits can be tried without measuring again. The comparisons are strict, so a
 * value exactly on a limit passes.
 */
#include "FaceChecks.h"

#include <cmath>

TFaceMeasure MeasureFace(const QImage& picture, const FaceLandmarks::TLandmarks& landmarks,
                         const std::vector<QRect>& faces, const QRect& chosen) {
    TFaceMeasure face;
    face.Presence = landmarks.Presence;
    face.Pose = landmarks.Pose;
    face.EyesOpen = FaceMeasures::EyesOpen(landmarks.Points);
    face.MouthOpen = FaceMeasures::MouthOpen(landmarks.Points);
    face.Light = FaceMeasures::FaceLight(picture, landmarks.Points);
    face.Faces = FaceMeasures::FacesLikeIt(faces, chosen);
    return face;
}

QString FaceMeasureText(const TFaceMeasure& face) {
    const FaceMeasures::TFaceLight& light = face.Light;
    return QString::asprintf("presence %.2f yaw %.1f pitch %.1f roll %.1f eyes %.3f mouth %.3f "
                             "light %.3f under %.3f over %.3f cheeks %.2f (uniformity %.2f) "
                             "a %.1f b %.1f faces %d",
                             face.Presence, face.Pose.Yaw, face.Pose.Pitch, face.Pose.Roll,
                             face.EyesOpen, face.MouthOpen, light.Mean, light.UnderExposed,
                             light.OverExposed, light.CheekRatio, light.CheekUniformity, light.LabA,
                             light.LabB, face.Faces);
}

// With the default offset of 3.6, a mesh pitch of -12 is checked as -8.4 and passes, while -14
// becomes -10.4 and counts as chin down.
double CheckedPitch(const TFaceMeasure& face, const TFaceLimits& limits) {
    return face.Pose.Pitch + limits.PitchOffset;
}

std::vector<TFaceFault> FaceFaults(const TFaceMeasure& face, const TFaceLimits& limits) {
    std::vector<TFaceFault> faults;
    // Faults are stored in the order of the calls below, so these must keep the order of
    // TFaceFault.
    const auto fails = [&faults](bool failing, TFaceFault fault) {
        if (failing)
            faults.push_back(fault);
    };
    const FaceMeasures::TFaceLight& light = face.Light;
    const double pitch = CheckedPitch(face, limits);
    // The count includes the chosen face, so 1 means it is alone.
    fails(face.Faces > 1, TFaceFault::OthersInPicture);
    fails(face.Presence < limits.Presence, TFaceFault::NotSeen);
    // Yaw is positive when the face turns towards the picture's right: the person's own left.
    fails(face.Pose.Yaw > limits.Yaw, TFaceFault::TurnedToTheirLeft);
    fails(face.Pose.Yaw < -limits.Yaw, TFaceFault::TurnedToTheirRight);
    fails(std::abs(face.Pose.Roll) > limits.Roll, TFaceFault::Tilted);
    fails(pitch < -limits.PitchDown, TFaceFault::ChinDown);
    fails(pitch > limits.PitchUp, TFaceFault::ChinUp);
    fails(face.EyesOpen < limits.EyesOpen, TFaceFault::EyesClosed);
    fails(face.MouthOpen > limits.MouthOpen, TFaceFault::MouthOpen);
    // Too dark and too bright are tested separately, and a harshly lit face with large shares of
    // both extremes gets both.
    fails(light.Mean < limits.DarkestMean || light.UnderExposed > limits.UnderExposed,
          TFaceFault::TooDark);
    fails(light.Mean > limits.BrightestMean || light.OverExposed > limits.OverExposed,
          TFaceFault::TooBright);
    // A cheek without pixels makes the ratio 0, which is reported here as uneven light.
    fails(light.CheekRatio < limits.CheekRatio, TFaceFault::UnevenLight);
    fails(light.LabA < limits.LeastA || light.LabA > limits.MostA || light.LabB < limits.LeastB ||
              light.LabB > limits.MostB,
          TFaceFault::UnnaturalColour);
    return faults;
}
