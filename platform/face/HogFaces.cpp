#include "HogFaces.h"

#include "FaceLog.h"

#include <dlib/image_processing/frontal_face_detector.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A grey QImage as dlib sees an image, without a copy: dlib's generic image interface over
// the picture's own rows.
struct TImageView {
    const QImage& Grey;
};

long num_rows(const TImageView& view) {
    return view.Grey.height();
}
long num_columns(const TImageView& view) {
    return view.Grey.width();
}
const void* image_data(const TImageView& view) {
    return view.Grey.constBits();
}
long width_step(const TImageView& view) {
    return view.Grey.bytesPerLine();
}

} // namespace

namespace dlib {
template <> struct image_traits<TImageView> { using pixel_type = unsigned char; };
} // namespace dlib

namespace {

using TDetector = dlib::frontal_face_detector;

// The detector is built once; each thread that looks uses a copy of its own (dlib's detector
// keeps its working buffers inside), taken from the idle ones or made from the first.
struct TDetectors {
    std::once_flag Started;
    std::mutex Mutex;
    std::condition_variable Built;
    bool Done = false;
    std::unique_ptr<const TDetector> Original; // null when it could not be built
    std::vector<std::unique_ptr<TDetector>> Idle;
};

TDetectors& Detectors() {
    // Never destroyed: the thread that builds it may still run when the program ends.
    static TDetectors* const detectors = new TDetectors;
    return *detectors;
}

void Build() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<const TDetector> built;
    try {
        built = std::make_unique<const TDetector>(dlib::get_frontal_face_detector());
        qCDebug(lcFace) << "face detector built in"
                        << std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - start)
                               .count()
                        << "ms";
    } catch (const std::exception& error) {
        qCWarning(lcFace) << "the face detector could not be built:" << error.what();
    }
    TDetectors& detectors = Detectors();
    std::lock_guard lock(detectors.Mutex);
    detectors.Original = std::move(built);
    detectors.Done = true;
    detectors.Built.notify_all();
}

// A detector for this thread's use, given back when it goes; none when it could not be built.
class TBorrowed {
public:
    TBorrowed() {
        HogFaces::Prepare();
        TDetectors& detectors = Detectors();
        std::unique_lock lock(detectors.Mutex);
        detectors.Built.wait(lock, [&] { return detectors.Done; });
        if (!detectors.Idle.empty()) {
            FDetector = std::move(detectors.Idle.back());
            detectors.Idle.pop_back();
        } else if (detectors.Original) {
            // Never changed once built, so it is copied outside the lock.
            lock.unlock();
            FDetector = std::make_unique<TDetector>(*detectors.Original);
        }
    }
    ~TBorrowed() {
        if (!FDetector)
            return;
        TDetectors& detectors = Detectors();
        std::lock_guard lock(detectors.Mutex);
        detectors.Idle.push_back(std::move(FDetector));
    }
    TBorrowed(const TBorrowed&) = delete;
    TBorrowed& operator=(const TBorrowed&) = delete;

    TDetector* get() const { return FDetector.get(); }

private:
    std::unique_ptr<TDetector> FDetector;
};

} // namespace

namespace HogFaces {

void Prepare() {
    TDetectors& detectors = Detectors();
    std::call_once(detectors.Started, [] {
        try {
            // Detached: the end of the program need not wait for a detector nobody uses.
            std::thread(Build).detach();
        } catch (const std::system_error& error) {
            qCWarning(lcFace) << "no thread to build the face detector on:" << error.what();
            TDetectors& failed = Detectors();
            std::lock_guard lock(failed.Mutex);
            failed.Done = true;
        }
    });
}

std::vector<QRect> Find(const QImage& picture) {
    if (picture.isNull())
        return {};
    const TBorrowed detector;
    if (!detector.get())
        return {};
    // Read in place when it is grey already.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const std::vector<dlib::rectangle> boxes = (*detector.get())(TImageView{grey});
    std::vector<QRect> faces;
    faces.reserve(boxes.size());
    for (const dlib::rectangle& box : boxes)
        faces.emplace_back(int(box.left()), int(box.top()), int(box.width()), int(box.height()));
    return faces;
}

} // namespace HogFaces
