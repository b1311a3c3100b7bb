#pragma once

#include "FaceLandmarks.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

// What the segmentation module exports, resolved by name when the program first needs it.
// Module and program are built together, so the interface may pass Qt types.

// The model file the module runs, relative to the program's data folder (ProgramDataFile).
inline constexpr char SegmentModelFile[] = "models/person-segmentation.onnx";
inline constexpr char SegmentModuleName[] = "lanye-segment";

// Reads the network from modelFile the first time (later calls with the same file reuse it),
// then, unless picture is null, fills mask with the person in picture: the picture's size,
// Format_Grayscale8, 255 the person. False, with error saying why, when the model cannot be
// read or the network fails. Safe from any thread.
using TPersonMaskFunction = bool (*)(const QImage& picture, const QString& modelFile, QImage& mask,
                                     QString& error);
inline constexpr char PersonMaskSymbol[] = "lanye_person_mask";

// The face mesh network the module runs, relative to the program's data folder.
inline constexpr char FaceModelFile[] = "models/face-landmarks.onnx";

// Reads the face mesh network from modelFile the first time (later calls with the same file
// reuse it; a file that is not the network is refused), then, unless picture is null, fills
// landmarks with the points, depth, presence and pose of the face that a detector boxed at face
// in picture. False, with error saying why, when the model cannot be read or the network fails.
// Safe from any thread.
using TFaceLandmarksFunction = bool (*)(const QImage& picture, const QRect& face,
                                        const QString& modelFile,
                                        FaceLandmarks::TLandmarks& landmarks, QString& error);
inline constexpr char FaceLandmarksSymbol[] = "lanye_face_landmarks";

// The head's pose from the face's landmarks in a picture of pictureSize. False, with error
// saying why, when no pose fits them.
using THeadPoseFunction = bool (*)(const std::array<QPointF, FaceLandmarks::PointCount>& points,
                                   const QSize& pictureSize, FaceLandmarks::THeadPose& pose,
                                   QString& error);
inline constexpr char HeadPoseSymbol[] = "lanye_head_pose";
