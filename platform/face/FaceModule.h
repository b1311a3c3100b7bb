#pragma once

#include "FaceChoice.h"

#include <QImage>
#include <QList>
#include <QString>

// What the face module exports, resolved by name when the program first needs a face: dlib's
// HOG frontal face detector, linked into the module with LAPACK and BLAS, so that none of
// them is loaded before a standard photo size is chosen. Module and program are built
// together, so the interface may pass Qt types; but the module carries a C++ runtime of its
// own (module/CMakeLists.txt), so no standard library type crosses it.

inline constexpr char FaceModuleName[] = "lanye-face";

// Builds the detector, once a process (about a second of CPU); a thread that calls it while
// another builds waits for that one. False, with error saying why, when it cannot be built.
using TBuildFaceDetectorFunction = bool (*)(QString& error);
inline constexpr char BuildFaceDetectorSymbol[] = "lanye_build_face_detector";

// Fills faces with the boxes dlib finds in picture that score at least lowestScore, in its
// pixels and in dlib's order; the picture is read in place when it is grey
// (Format_Grayscale8), and made grey first otherwise. Builds the detector first when that is
// not done yet. False, with error saying why, when the detector cannot be built or fails.
// Safe from any thread: threads that look at the same time each use a detector of their own.
using TFindScoredFacesFunction = bool (*)(const QImage& picture, double lowestScore,
                                          QList<TScoredFace>& faces, QString& error);
inline constexpr char FindScoredFacesSymbol[] = "lanye_find_scored_faces";
