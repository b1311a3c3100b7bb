#include "FaceWatch.h"

#include "FaceDetector.h"
#include "GuideLog.h"

#include <QThreadPool>
#include <mutex>

namespace {

constexpr QSize lookedAtSize(320, 240);
constexpr qint64 lookGapMs = 250;

QImage LookedAt(const QImage& frame) {
    if (frame.width() <= lookedAtSize.width() && frame.height() <= lookedAtSize.height())
        return frame;
    return frame.scaled(lookedAtSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Where a worker hands its result: the watch until it is destroyed.
struct TFaceWatch::TInbox {
    std::mutex Mutex;
    TFaceWatch* Watch;
};

TFaceWatch::TFaceWatch(TFound found, TFinder finder, QObject* parent)
    : QObject(parent), FFound(std::move(found)),
      FFinder(finder ? std::move(finder) : TFinder(FaceDetector::FindFaces)),
      FInbox(std::make_shared<TInbox>()) {
    FInbox->Watch = this;
}

TFaceWatch::~TFaceWatch() {
    std::lock_guard lock(FInbox->Mutex);
    FInbox->Watch = nullptr;
}

void TFaceWatch::Offer(const QImage& frame) {
    if (FLooking || frame.isNull() || (FLastLook.isValid() && FLastLook.elapsed() < lookGapMs))
        return;
    FLooking = true;
    ++FLooks;
    FLastLook.start();
    QThreadPool::globalInstance()->start([frame, finder = FFinder, inbox = FInbox] {
        const QImage looked = LookedAt(frame);
        std::vector<QRect> faces;
        try {
            faces = finder(looked);
        } catch (const std::exception& error) {
            qCWarning(lcGuide) << "looking for the face in the live picture failed:"
                               << error.what();
        }
        std::lock_guard lock(inbox->Mutex);
        // Posted while the watch cannot go away; a watch destroyed before the event is
        // delivered drops it with its other posted events.
        if (inbox->Watch)
            QMetaObject::invokeMethod(
                inbox->Watch,
                [watch = inbox->Watch, faces = std::move(faces), size = looked.size()] {
                    watch->Looked(faces, size);
                },
                Qt::QueuedConnection);
    });
}

void TFaceWatch::Looked(const std::vector<QRect>& faces, QSize looked) {
    FLooking = false;
    FFound(faces, looked);
}
