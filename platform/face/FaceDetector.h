#pragma once
#include <QImage>
#include <QRect>
#include <functional>
#include <vector>
class QObject;
// Faces in a picture, found by dlib's HOG frontal face detector, whose model is built into
// the library. Building the detector costs about a second of CPU, so it is built once, on a
// worker thread; looking costs tens of milliseconds a picture and also runs off the GUI thread.
namespace FaceDetector {
// Starts building the detector on a worker thread, once a process; returns at once.
void Prepare();
// The faces in picture, largest first, in the picture's own pixels; each box runs from the
// brows to the chin, as dlib gives it. The picture is looked at scaled to at most 640 x 480.
// Blocks, and builds the detector first when it is not built yet. Safe from any thread.
// A box may reach past the picture's edges when the face does.
std::vector<QRect> FindFaces(const QImage& picture);
// Looks for faces in picture on a worker thread and calls found with FindFaces's result on
// receiver's thread, unless receiver is gone by then. Returns at once.
void FindFacesLater(const QImage& picture, QObject* receiver,
                    std::function<void(std::vector<QRect>)> found);
// Test seam: when set, FindFacesLater's worker calls it instead of the detector, and orders
// its boxes as FindFaces does.
void SetFaceFinderSeam(std::function<std::vector<QRect>(const QImage&)> seam);
} // namespace FaceDetector
