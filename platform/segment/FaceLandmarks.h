#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <optional>

// The face's 468 landmarks (MediaPipe's face mesh, run by OpenCV in the on-demand module
// beside the person segmentation) and the head's pose measured from them. The points follow
// MediaPipe's numbering: 152 the chin, 33/133 and 263/362 the eyes' corners, 234 and 454 the
// cheeks at the ears, 1 the tip of the nose.
namespace FaceLandmarks {

inline constexpr int PointCount = 468;

// Degrees, relative to the line of sight from the camera to the head, so a frontal head off
// the picture's centre reads 0. Yaw is positive when the face turns towards the picture's
// right (the person's own left), pitch when the chin is raised, roll when the eye line falls
// towards the picture's right (clockwise on screen). The head nods by pitch about its own
// ear-to-ear axis, then turns by yaw about the upright axis, then by roll about the line of
// sight, so a turned picture changes the roll alone. The camera is taken for a pinhole whose
// focal length is the picture's larger side (a webcam's 53 degrees across a 4:3 picture).
struct THeadPose {
    double Yaw = 0;
    double Pitch = 0;
    double Roll = 0;
};

struct TLandmarks {
    // In the picture's own pixels.
    std::array<QPointF, PointCount> Points{};
    // The mesh's depth of each point, in the same scale as x, smaller nearer the camera.
    std::array<double, PointCount> Depth{};
    // The network's face-presence score, 0 to 1.
    double Presence = 0;
    THeadPose Pose;
    // Why there are no landmarks: the module or model missing, or the network failing.
    QString Error;

    bool Valid() const { return Error.isEmpty(); }
};

// Whether the module and the model are where the program looks for them, without opening
// either; why says which is missing and where it was looked for.
bool Available(QString* why = nullptr);
// Opens the module and reads the model on a worker thread, once a process; returns at once.
void Prepare();
// The landmarks of the face that a detector found at face (its box, in picture's pixels).
// Blocks, opening the module and reading the model first when that is not done yet: call it
// off the GUI thread. Safe from any thread.
TLandmarks Find(const QImage& picture, const QRect& face);
// The head's pose that the face's landmarks in a picture of pictureSize show, as Find measures
// it; none when the module is missing or no pose fits them (logged). Blocks, opening the
// module first when that is not done yet: call it off the GUI thread. Safe from any thread.
std::optional<THeadPose> PoseOf(const std::array<QPointF, PointCount>& points,
                                const QSize& pictureSize);
// Test seam: when set, Find calls it instead of the module.
void SetLandmarkSeam(std::function<TLandmarks(const QImage&, const QRect&)> seam);

} // namespace FaceLandmarks
