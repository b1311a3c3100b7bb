// Placeholder until the face mesh module is built: no landmarks, except through the test seam.
#include "FaceLandmarks.h"

#include <mutex>

namespace {

struct TSeam {
    std::mutex Mutex;
    std::function<FaceLandmarks::TLandmarks(const QImage&, const QRect&)> Finder;
};

TSeam& Seam() {
    // Never destroyed: workers may still read it when the program ends.
    static TSeam* const seam = new TSeam;
    return *seam;
}

const QString missing = QStringLiteral("no landmarks module");

} // namespace

namespace FaceLandmarks {

bool Available(QString* why) {
    if (why)
        *why = missing;
    return false;
}

void Prepare() {}

TLandmarks Find(const QImage& picture, const QRect& face) {
    std::function<TLandmarks(const QImage&, const QRect&)> finder;
    {
        std::lock_guard lock(Seam().Mutex);
        finder = Seam().Finder;
    }
    if (finder)
        return finder(picture, face);
    TLandmarks none;
    none.Error = missing;
    return none;
}

void SetLandmarkSeam(std::function<TLandmarks(const QImage&, const QRect&)> seam) {
    std::lock_guard lock(Seam().Mutex);
    Seam().Finder = std::move(seam);
}

} // namespace FaceLandmarks
