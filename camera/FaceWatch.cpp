/*
 * Finds and measures faces on the global thread pool and brings each result back to the watch's
 * own thread. Offer decides whether a frame is looked at and gives the worker copies of what it
 * needs; the worker reaches the watch only through the shared inbox, and Looked ends the look and
 * passes it on. The look's flag, counter and clock have no lock, so Offer must be called on the
 * watch's thread.
 */
#include "FaceWatch.h"

#include "FaceDetector.h"
#include "FaceLandmarks.h"
#include "GuideLog.h"

#include <QThreadPool>
#include <mutex>

namespace {

constexpr QSize lookedAtSize(320, 240);
constexpr qint64 lookGapMs = 250;

// Small frames are never enlarged. A 1280 x 720 frame becomes 320 x 180, so one scale of 4 maps
// boxes back on both axes.
QImage LookedAt(const QImage& frame) {
    if (frame.width() <= lookedAtSize.width() && frame.height() <= lookedAtSize.height())
        return frame;
    return frame.scaled(lookedAtSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QRect Scaled(const QRect& box, double scale) {
    return QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale)
        .toRect();
}

} // namespace

// Where a worker hands its result: the watch until it is destroyed.
struct TFaceWatch::TInbox {
    // Guards Watch. Workers share ownership of the inbox, so it outlives the watch while a look
    // runs.
    std::mutex Mutex;
    TFaceWatch* Watch;
};

TFaceWatch::TFaceWatch(TFound found, TFinder finder, TMeasure measure, QObject* parent)
    : QObject(parent), FFound(std::move(found)),
      FFinder(finder ? std::move(finder) : TFinder(FaceDetector::FindFaces)),
      FMeasure(measure ? std::move(measure) : TMeasure(MeasureByMesh)),
      FInbox(std::make_shared<TInbox>()) {
    FInbox->Watch = this;
}

// After this lock a worker has either posted its result already or will find null. The wait lasts
// as long as a post, not a look.
TFaceWatch::~TFaceWatch() {
    std::lock_guard lock(FInbox->Mutex);
    FInbox->Watch = nullptr;
}

std::optional<TFaceMeasure> TFaceWatch::MeasureByMesh(const QImage& frame,
                                                      const std::vector<QRect>& faces) {
    if (faces.empty() || !FaceLandmarks::Available())
        return std::nullopt;
    const FaceLandmarks::TLandmarks landmarks = FaceLandmarks::Find(frame, faces.front());
    if (!landmarks.Valid())
        return std::nullopt;
    return MeasureFace(frame, landmarks, faces, faces.front());
}

void TFaceWatch::Offer(const QImage& frame) {
    // The gap counts from the start of a look: after one of 100 ms the next waits another 150 ms.
    if (FLooking || frame.isNull() || (FLastLook.isValid() && FLastLook.elapsed() < lookGapMs))
        return;
    FLooking = true;
    ++FLooks;
    FLastLook.start();
    QThreadPool::globalInstance()->start(
        [frame, finder = FFinder, measure = FMeasure, inbox = FInbox] {
            TLook look;
            const QImage looked = LookedAt(frame);
            look.Looked = looked.size();
            look.Frame = frame.size();
            // A failed look must still be posted, with whatever it found so far: otherwise
            // FLooking would stay true and no further frame would be taken.
            try {
                look.Faces = finder(looked);
                // The mesh needs the face at its own resolution: the boxes are mapped to the
                // frame's pixels.
                const double scale = double(frame.width()) / looked.width();
                std::vector<QRect> inFrame;
                for (const QRect& face : look.Faces)
                    inFrame.push_back(Scaled(face, scale));
                if (!inFrame.empty()) {
                    look.FaceInFrame = inFrame.front();
                    look.Face = measure(frame, inFrame);
                }
            } catch (const std::exception& error) {
                qCWarning(lcGuide)
                    << "looking for the face in the live picture failed:" << error.what();
            }
            std::lock_guard lock(inbox->Mutex);
            // Posted while the watch cannot go away; a watch destroyed before the event is
            // delivered drops it with its other posted events.
            if (inbox->Watch)
                QMetaObject::invokeMethod(
                    inbox->Watch,
                    [watch = inbox->Watch, look = std::move(look)] { watch->Looked(look); },
                    Qt::QueuedConnection);
        });
}

void TFaceWatch::Looked(const TLook& look) {
    // Cleared first, so that the callback already sees the look as ended.
    FLooking = false;
    FFound(look);
}
