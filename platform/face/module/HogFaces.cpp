// The face module: dlib's HOG frontal face detector, the one source file that includes dlib,
// whose headers take long to compile.
#include "FaceModule.h"

#include <dlib/image_processing/frontal_face_detector.h>

#include <memory>
#include <mutex>
#include <type_traits>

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

struct TBuilt {
    std::unique_ptr<const TDetector> Detector; // null when it could not be built
    QString Error;
};

// Built by the first thread that asks; the others wait for it. Never destroyed: a thread may
// still look when the program ends.
const TBuilt& Built() {
    static const TBuilt* const built = [] {
        auto* result = new TBuilt;
        try {
            result->Detector = std::make_unique<const TDetector>(dlib::get_frontal_face_detector());
        } catch (const std::exception& error) {
            result->Error = QStringLiteral("the face detector could not be built: %1")
                                .arg(QString::fromLocal8Bit(error.what()));
        }
        return result;
    }();
    return *built;
}

// Each thread that looks uses a detector of its own (dlib's keeps its working buffers
// inside), taken from the idle ones or copied from the one built.
struct TIdle {
    std::mutex Mutex;
    std::vector<std::unique_ptr<TDetector>> Detectors;
};

TIdle& Idle() {
    static TIdle* const idle = new TIdle;
    return *idle;
}

// A detector for this thread's use, given back when it goes; none when it could not be built.
class TBorrowed {
public:
    TBorrowed() {
        {
            std::lock_guard lock(Idle().Mutex);
            if (!Idle().Detectors.empty()) {
                FDetector = std::move(Idle().Detectors.back());
                Idle().Detectors.pop_back();
                return;
            }
        }
        // Never changed once built, so it is copied outside the lock.
        if (const TBuilt& built = Built(); built.Detector)
            FDetector = std::make_unique<TDetector>(*built.Detector);
    }
    ~TBorrowed() {
        if (!FDetector)
            return;
        std::lock_guard lock(Idle().Mutex);
        Idle().Detectors.push_back(std::move(FDetector));
    }
    TBorrowed(const TBorrowed&) = delete;
    TBorrowed& operator=(const TBorrowed&) = delete;

    TDetector* get() const { return FDetector.get(); }

private:
    std::unique_ptr<TDetector> FDetector;
};

} // namespace

extern "C" Q_DECL_EXPORT bool lanye_build_face_detector(QString& error) {
    const TBuilt& built = Built();
    error = built.Error;
    return built.Detector != nullptr;
}

extern "C" Q_DECL_EXPORT bool lanye_find_scored_faces(const QImage& picture, double lowestScore,
                                                      QList<TScoredFace>& faces, QString& error) {
    faces.clear();
    const TBorrowed detector;
    if (!detector.get()) {
        error = Built().Error;
        return false;
    }
    if (picture.isNull())
        return true;
    // Read in place when it is grey already.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<dlib::rect_detection> boxes;
    try {
        (*detector.get())(TImageView{grey}, boxes, lowestScore);
    } catch (const std::exception& failure) {
        error = QStringLiteral("looking for faces failed: %1")
                    .arg(QString::fromLocal8Bit(failure.what()));
        return false;
    }
    faces.reserve(boxes.size());
    for (const dlib::rect_detection& box : boxes)
        faces.push_back({QRect(int(box.rect.left()), int(box.rect.top()), int(box.rect.width()),
                               int(box.rect.height())),
                         box.detection_confidence});
    return true;
}

static_assert(std::is_same_v<decltype(&lanye_build_face_detector), TBuildFaceDetectorFunction>);
static_assert(std::is_same_v<decltype(&lanye_find_scored_faces), TFindScoredFacesFunction>);
