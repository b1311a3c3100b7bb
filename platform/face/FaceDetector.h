#pragma once
#include <QImage>
#include <QRect>
#include <functional>
#include <vector>
class QObject;
// Faces in a picture, found by dlib's HOG frontal face detector, whose model is built into
// the on-demand module lanye-face (FaceModule.h): nothing of it is loaded until a face is
// first looked for. Opening the module and building the detector cost about a second of CPU,
// so they are done once, on a worker thread; looking costs tens of milliseconds a picture and
// also runs off the GUI thread. Without the module, the log says why and no face is found.
namespace FaceDetector {
// Opens the module and builds the detector on a worker thread, once a process; returns at
// once.
void Prepare();
// The faces in picture, the likeliest first (FaceChoice.h: the best scored, and of those
// scored about as high the one nearest the upper centre), in the picture's own pixels; each
// box runs from the brows to the chin, as dlib gives it. The picture is looked at scaled to
// at most 640 x 480. Blocks, and builds the detector first when it is not built yet. Safe
// from any thread. A box may reach past the picture's edges when the face does.
std::vector<QRect> FindFaces(const QImage& picture);
// Looks for faces in picture on a worker thread and calls found with FindFaces's result on
// receiver's thread, unless receiver is gone by then. Returns at once.
void FindFacesLater(const QImage& picture, QObject* receiver,
                    std::function<void(std::vector<QRect>)> found);
// Test seam: when set, FindFacesLater's worker calls it instead of the detector, and orders
// its boxes as FindFaces does, as equally scored.
void SetFaceFinderSeam(std::function<std::vector<QRect>(const QImage&)> seam);
} // namespace FaceDetector
