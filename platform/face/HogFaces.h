#pragma once

#include <QImage>
#include <QRect>
#include <vector>

// dlib's HOG frontal face detector behind a header that includes none of dlib, whose headers
// take long to compile: they stay in HogFaces.cpp.
namespace HogFaces {

// Starts building the detector on a thread of its own, once a process; returns at once.
void Prepare();

// The face boxes dlib finds in picture, in its pixels and in dlib's order; the picture is
// read in place when it is grey (Format_Grayscale8), and made grey first otherwise. Waits for the
// detector to be built, building it first when nobody asked yet. Safe from any thread: threads that
// look at the same time each use a detector of their own. Empty when the detector could not be
// built.
std::vector<QRect> Find(const QImage& picture);

} // namespace HogFaces
