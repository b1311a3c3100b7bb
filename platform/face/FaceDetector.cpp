#include "FaceDetector.h"

#include "FaceLog.h"
#include "HogFaces.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// The detector looks at pictures of at most this size: faces of a portrait are large enough
// in it, and the time it takes grows with the pixels.
constexpr QSize lookedAtSize(640, 480);

struct TSeam {
    std::mutex Mutex;
    std::function<std::vector<QRect>(const QImage&)> Finder;
};

TSeam& Seam() {
    // Never destroyed: the workers may still read it when the program ends.
    static TSeam* const seam = new TSeam;
    return *seam;
}

// The picture as the detector reads it in place: at most lookedAtSize, and grey. Scaled
// first, since Qt scales colour pictures smoothly and fast, and then has fewer to convert.
QImage LookedAt(const QImage& picture) {
    QImage looked = picture;
    if (picture.width() > lookedAtSize.width() || picture.height() > lookedAtSize.height())
        looked = picture.scaled(lookedAtSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return looked.convertToFormat(QImage::Format_Grayscale8);
}

// Equal sizes keep their order, which is dlib's by score.
void SortLargestFirst(std::vector<QRect>& faces) {
    std::stable_sort(faces.begin(), faces.end(), [](const QRect& a, const QRect& b) {
        return qint64(a.width()) * a.height() > qint64(b.width()) * b.height();
    });
}

// Whom FindFacesLater answers: the receiver until it is destroyed.
struct TDelivery {
    std::mutex Mutex;
    QObject* Receiver;
    QMetaObject::Connection Watch;
};

} // namespace

namespace FaceDetector {

void Prepare() {
    HogFaces::Prepare();
}

std::vector<QRect> FindFaces(const QImage& picture) {
    if (picture.isNull())
        return {};
    QElapsedTimer timer;
    timer.start();
    const QImage looked = LookedAt(picture);
    std::vector<QRect> faces = HogFaces::Find(looked);
    const double xScale = double(picture.width()) / looked.width();
    const double yScale = double(picture.height()) / looked.height();
    for (QRect& face : faces) {
        face = QRect(qRound(face.x() * xScale), qRound(face.y() * yScale),
                     qRound(face.width() * xScale), qRound(face.height() * yScale));
    }
    SortLargestFirst(faces);
    qCDebug(lcFace) << "faces in a picture of" << picture.size() << "looked at as" << looked.size()
                    << ":" << faces << "in" << timer.elapsed() << "ms";
    return faces;
}

void FindFacesLater(const QImage& picture, QObject* receiver,
                    std::function<void(std::vector<QRect>)> found) {
    auto delivery = std::make_shared<TDelivery>();
    delivery->Receiver = receiver;
    // Emitted on the thread that destroys the receiver, before anything posted to it is
    // dropped: once it has run, the worker posts nothing more.
    delivery->Watch = QObject::connect(receiver, &QObject::destroyed, [delivery] {
        std::lock_guard lock(delivery->Mutex);
        delivery->Receiver = nullptr;
    });
    QThreadPool::globalInstance()->start([picture, delivery, found = std::move(found)]() mutable {
        std::function<std::vector<QRect>(const QImage&)> finder;
        {
            std::lock_guard lock(Seam().Mutex);
            finder = Seam().Finder;
        }
        std::vector<QRect> faces;
        try {
            if (finder) {
                faces = finder(picture);
                SortLargestFirst(faces);
            } else {
                faces = FindFaces(picture);
            }
        } catch (const std::exception& error) {
            qCWarning(lcFace) << "looking for faces failed:" << error.what();
        }
        std::lock_guard lock(delivery->Mutex);
        if (!delivery->Receiver)
            return;
        QMetaObject::invokeMethod(
            delivery->Receiver,
            [delivery, found = std::move(found), faces = std::move(faces)] {
                QObject::disconnect(delivery->Watch);
                found(faces);
            },
            Qt::QueuedConnection);
    });
}

void SetFaceFinderSeam(std::function<std::vector<QRect>(const QImage&)> seam) {
    std::lock_guard lock(Seam().Mutex);
    Seam().Finder = std::move(seam);
}

} // namespace FaceDetector
