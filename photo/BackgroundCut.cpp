#include "BackgroundCut.h"

#include "OnPlainBackground.h"
#include "PersonSegmentation.h"
#include "SegmentLog.h"
#include "StandardPhoto.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <memory>
#include <mutex>

namespace {

// The network sees the head and shoulders with some of their surroundings, and the
// background's colour at the frame's edges is estimated from pixels on both sides of them.
constexpr double contextShare = 0.25;

// Whom CutOnBackgroundLater answers: the receiver until it is destroyed.
struct TDelivery {
    std::mutex Mutex;
    QObject* Receiver;
    QMetaObject::Connection Watch;
};

} // namespace

QRect SegmentedPart(const QRect& region, const QSize& picture) {
    const int dx = int(region.width() * contextShare);
    const int dy = int(region.height() * contextShare);
    return region.adjusted(-dx, -dy, dx, dy) & QRect(QPoint(0, 0), picture);
}

TBackgroundCut CutOnBackground(const QImage& picture, const QRect& region, const TPhotoSize& size,
                               QColor colour, const TLevelling& levelling) {
    const QRect part = SegmentedPart(region, picture.size());
    const QImage pixels = LevelledCopy(picture, levelling, part);
    PersonSegmentation::TMask mask = PersonSegmentation::PersonMask(pixels);
    if (mask.Error.isEmpty() && mask.Alpha.size() != pixels.size()) {
        mask.Error = QStringLiteral("the mask is %1 x %2 for a picture of %3 x %4")
                         .arg(mask.Alpha.width())
                         .arg(mask.Alpha.height())
                         .arg(pixels.width())
                         .arg(pixels.height());
        qCWarning(lcSegment).noquote() << "no person segmentation:" << mask.Error;
    }
    QElapsedTimer timer;
    timer.start();
    const QImage photo = StandardPhoto(picture, region, size, levelling);
    if (!mask.Error.isEmpty())
        return {photo, mask.Error};
    // Laid over the colour at the photo's own pixels: the person's are then exactly those of
    // the photo on its original background, and there are fewer to compose.
    const QImage photoMask =
        mask.Alpha.copy(region.translated(-part.topLeft()))
            .scaled(size.Pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    QImage composed = OnPlainBackground(photo, photoMask, colour);
    composed.setDotsPerMeterX(photo.dotsPerMeterX());
    composed.setDotsPerMeterY(photo.dotsPerMeterY());
    qCDebug(lcSegment) << "photo of" << size.Pixels << "on" << colour.name() << "in"
                       << timer.elapsed() << "ms after the mask";
    return {composed, {}};
}

void CutOnBackgroundLater(const QImage& picture, const QRect& region, const TPhotoSize& size,
                          QColor colour, const TLevelling& levelling, QObject* receiver,
                          std::function<void(TBackgroundCut)> done) {
    auto delivery = std::make_shared<TDelivery>();
    delivery->Receiver = receiver;
    // Emitted on the thread that destroys the receiver, before anything posted to it is
    // dropped: once it has run, the worker posts nothing more.
    delivery->Watch = QObject::connect(receiver, &QObject::destroyed, [delivery] {
        std::lock_guard lock(delivery->Mutex);
        delivery->Receiver = nullptr;
    });
    QThreadPool::globalInstance()->start(
        [picture, region, &size, colour, levelling, delivery, done = std::move(done)]() mutable {
            TBackgroundCut cut;
            try {
                cut = CutOnBackground(picture, region, size, colour, levelling);
            } catch (const std::exception& error) {
                cut = {StandardPhoto(picture, region, size, levelling),
                       QString::fromLocal8Bit(error.what())};
                qCWarning(lcSegment).noquote() << "replacing the background failed:" << cut.Error;
            }
            std::lock_guard lock(delivery->Mutex);
            if (!delivery->Receiver)
                return;
            QMetaObject::invokeMethod(
                delivery->Receiver,
                [delivery, done = std::move(done), cut = std::move(cut)] {
                    QObject::disconnect(delivery->Watch);
                    done(cut);
                },
                Qt::QueuedConnection);
        });
}
