/*
 * Finds face landmarks and head pose by calling functions resolved by name from the on-demand
 * network module. Find first tries the test seam, then gets the model path and entry point from
 * Entry, and turns any failure into a logged result that carries its reason. Prepare makes the
 * same call ahead of time without a picture, so that a later Find need not wait for loading. The
 * seam is the state shared between threads here, and its mutex guards it.
 */
#include "FaceLandmarks.h"

#include "LandmarksLog.h"
#include "NetworkModule.h"
#include "SegmentModule.h"

#include <QElapsedTimer>
#include <QThreadPool>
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

// The module's entry points and the model's file, or why there are none.
struct TEntry {
    TFaceLandmarksFunction Landmarks = nullptr;
    QString ModelFile;
    QString Error;
};

TEntry Entry() {
    TEntry entry;
    entry.ModelFile = ProgramDataFile(QString::fromLatin1(FaceModelFile), &entry.Error);
    // Without the model file the module is not even opened, and Error keeps the reason from the
    // file lookup.
    if (entry.ModelFile.isEmpty())
        return entry;
    entry.Landmarks = reinterpret_cast<TFaceLandmarksFunction>(
        NetworkModule().Resolve(FaceLandmarksSymbol, &entry.Error));
    return entry;
}

// Valid() looks only at Error, so the text passed in must not be empty or the zeroed landmarks
// would pass for a result.
FaceLandmarks::TLandmarks Failed(const QString& error) {
    qCWarning(lcLandmarks).noquote() << "no face landmarks:" << error;
    FaceLandmarks::TLandmarks none;
    none.Error = error;
    return none;
}

} // namespace

namespace FaceLandmarks {

bool Available(QString* why) {
    QString missing;
    // The check stops at the first thing missing, so with both absent why tells of the model only.
    const bool present = !ProgramDataFile(QString::fromLatin1(FaceModelFile), &missing).isEmpty() &&
                         NetworkModule().Present(&missing);
    if (!present && why)
        *why = missing;
    return present;
}

void Prepare() {
    static std::once_flag once;
    // A failed attempt is not repeated by later calls, but Find resolves the entry for itself and
    // so can still succeed.
    std::call_once(once, [] {
        QThreadPool::globalInstance()->start([] {
            QElapsedTimer timer;
            timer.start();
            const TEntry entry = Entry();
            TLandmarks none;
            QString error = entry.Error;
            // The null picture makes the module read its model and stop there. With no entry point
            // the call is skipped and error still holds Entry's reason.
            if (!entry.Landmarks ||
                !entry.Landmarks(QImage(), QRect(), entry.ModelFile, none, error)) {
                Failed(error);
                return;
            }
            qCDebug(lcLandmarks) << "face mesh ready in" << timer.elapsed() << "ms";
        });
    });
}

TLandmarks Find(const QImage& picture, const QRect& face) {
    std::function<TLandmarks(const QImage&, const QRect&)> finder;
    {
        // Copied under the lock and called after it is released, so a slow finder does not hold up
        // other threads and may itself set the seam.
        std::lock_guard lock(Seam().Mutex);
        finder = Seam().Finder;
    }
    if (finder)
        return finder(picture, face);
    // The module takes a null picture as a request to load only and reports success, which would
    // come back as valid landmarks all at zero.
    if (picture.isNull())
        return Failed(QStringLiteral("the picture is empty"));
    const TEntry entry = Entry();
    if (!entry.Landmarks)
        return Failed(entry.Error);
    QElapsedTimer timer;
    timer.start();
    TLandmarks landmarks;
    QString error;
    if (!entry.Landmarks(picture, face, entry.ModelFile, landmarks, error))
        return Failed(error);
    qCDebug(lcLandmarks) << "face landmarks in" << face << "in" << timer.elapsed() << "ms";
    return landmarks;
}

std::optional<THeadPose> PoseOf(const std::array<QPointF, PointCount>& points,
                                const QSize& pictureSize) {
    QString error;
    const auto measure =
        reinterpret_cast<THeadPoseFunction>(NetworkModule().Resolve(HeadPoseSymbol, &error));
    THeadPose pose;
    // When resolving fails, measure is null and error already says why; otherwise the module fills
    // error if no pose fits.
    if (measure && measure(points, pictureSize, pose, error))
        return pose;
    qCWarning(lcLandmarks).noquote() << "no head pose:" << error;
    return std::nullopt;
}

void SetLandmarkSeam(std::function<TLandmarks(const QImage&, const QRect&)> seam) {
    std::lock_guard lock(Seam().Mutex);
    Seam().Finder = std::move(seam);
}

} // namespace FaceLandmarks
