#include "FaceDetector.h"

#include "FaceChoice.h"
#include "FaceLog.h"
#include "FaceModule.h"
#include "OnDemandModule.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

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

TOnDemandModule& Module() {
    // Never destroyed: the module stays loaded while threads may still run in it.
    static TOnDemandModule* const module = new TOnDemandModule(QString::fromLatin1(FaceModuleName));
    return *module;
}

// The module's entry points, or why there are none.
struct TEntry {
    TBuildFaceDetectorFunction Build = nullptr;
    TFindScoredFacesFunction Find = nullptr;
    QString Error;
};

TEntry Entry() {
    TEntry entry;
    entry.Build = reinterpret_cast<TBuildFaceDetectorFunction>(
        Module().Resolve(BuildFaceDetectorSymbol, &entry.Error));
    if (entry.Build)
        entry.Find = reinterpret_cast<TFindScoredFacesFunction>(
            Module().Resolve(FindScoredFacesSymbol, &entry.Error));
    return entry;
}

// Each reason is said once a run: the live guide looks several times a second, and a
// missing module stays missing.
void NoFaces(const QString& why) {
    static std::mutex mutex;
    static QSet<QString> told;
    {
        std::lock_guard lock(mutex);
        if (told.contains(why))
            return;
        told.insert(why);
    }
    qCWarning(lcFace).noquote() << "no faces are looked for:" << why;
}

// Opens the module and builds the detector, on the thread that calls it.
void Build() {
    QElapsedTimer timer;
    timer.start();
    const TEntry entry = Entry();
    QString error = entry.Error;
    if (!entry.Find || !entry.Build(error)) {
        NoFaces(error);
        return;
    }
    qCDebug(lcFace) << "face detector built in" << timer.elapsed() << "ms";
}

// The picture as the detector reads it in place: at most lookedAtSize, and grey. Scaled
// first, since Qt scales colour pictures smoothly and fast, and then has fewer to convert.
QImage LookedAt(const QImage& picture) {
    QImage looked = picture;
    if (picture.width() > lookedAtSize.width() || picture.height() > lookedAtSize.height())
        looked = picture.scaled(lookedAtSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return looked.convertToFormat(QImage::Format_Grayscale8);
}

// A test finder's boxes, which have no score: all count as equally likely.
std::vector<QRect> ChooseAmong(const std::vector<QRect>& boxes, QSize picture) {
    QList<TScoredFace> scored;
    scored.reserve(qsizetype(boxes.size()));
    for (const QRect& box : boxes)
        scored.push_back({box, 0});
    return ChooseFaces(scored, picture);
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
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            // Detached: the end of the program need not wait for a detector nobody uses.
            std::thread(Build).detach();
        } catch (const std::system_error& error) {
            qCWarning(lcFace) << "no thread to build the face detector on:" << error.what();
        }
    });
}

std::vector<QRect> FindFaces(const QImage& picture) {
    if (picture.isNull())
        return {};
    QElapsedTimer timer;
    timer.start();
    const TEntry entry = Entry();
    if (!entry.Find) {
        NoFaces(entry.Error);
        return {};
    }
    const QImage looked = LookedAt(picture);
    QList<TScoredFace> boxes;
    QString error;
    if (!entry.Find(looked, LowestCandidateScore, boxes, error)) {
        NoFaces(error);
        return {};
    }
    const double xScale = double(picture.width()) / looked.width();
    const double yScale = double(picture.height()) / looked.height();
    QStringList scores;
    for (TScoredFace& box : boxes) {
        box.Box = QRect(qRound(box.Box.x() * xScale), qRound(box.Box.y() * yScale),
                        qRound(box.Box.width() * xScale), qRound(box.Box.height() * yScale));
        scores << QStringLiteral("%1,%2 %3x%4 scoring %5")
                      .arg(box.Box.x())
                      .arg(box.Box.y())
                      .arg(box.Box.width())
                      .arg(box.Box.height())
                      .arg(box.Score, 0, 'f', 2);
    }
    const std::vector<QRect> faces = ChooseFaces(boxes, picture.size());
    qCDebug(lcFace).noquote() << "faces in a picture of" << picture.size() << "looked at as"
                              << looked.size() << ":" << faces << "of the boxes"
                              << scores.join(QStringLiteral(", ")) << "in" << timer.elapsed()
                              << "ms";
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
                faces = ChooseAmong(finder(picture), picture.size());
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
