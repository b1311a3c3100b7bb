/*
 * Replaces the background of a standard photo, either directly or on a worker thread. The photo is
 * cut first, its alpha is then computed from the picture, and the person is laid over the colour.
 * When no alpha is to be had, the plain photo is returned with the reason.
 */
#include "BackgroundCut.h"

#include "LaterOnWorker.h"
#include "OnPlainBackground.h"
#include "PhotoMask.h"
#include "SegmentLog.h"
#include "StandardPhoto.h"

#include <QElapsedTimer>
#include <QObject>

TBackgroundCut CutOnBackground(const QImage& picture, const QRect& region, const TPhotoSize& size,
                               QColor colour, const TLevelling& levelling) {
    const QImage photo = StandardPhoto(picture, region, size, levelling);
    // Matted and laid over the colour at the photo's own pixels: the person's are then
    // exactly those of the photo on its original background, and there are fewer to solve.
    const TPhotoMask alpha = PhotoAlpha(picture, levelling, region, photo);
    if (!alpha.Error.isEmpty())
        return {photo, alpha.Error};
    QElapsedTimer timer;
    timer.start();
    QImage composed = OnPlainBackground(photo, alpha.Alpha, colour);
    // Carries the photo's resolution over to the composed image, so that both have the same print
    // size.
    composed.setDotsPerMeterX(photo.dotsPerMeterX());
    composed.setDotsPerMeterY(photo.dotsPerMeterY());
    qCDebug(lcSegment) << "photo of" << size.Pixels << "on" << colour.name() << "composed in"
                       << timer.elapsed() << "ms";
    return {composed, {}};
}

void CutOnBackgroundLater(const QImage& picture, const QRect& region, const TPhotoSize& size,
                          QColor colour, const TLevelling& levelling, QObject* receiver,
                          std::function<void(TBackgroundCut)> done) {
    // The picture is captured by value but size by reference: it must stay alive until the worker
    // has finished.
    LaterOnWorker<TBackgroundCut>(
        receiver,
        [picture, region, &size, colour, levelling]() -> TBackgroundCut {
            try {
                return CutOnBackground(picture, region, size, colour, levelling);
            } catch (const std::exception& error) {
                // An exception becomes an ordinary result, so done still receives a photo and the
                // error text. StandardPhoto runs again here, as the first photo was lost with the
                // exception.
                TBackgroundCut cut{StandardPhoto(picture, region, size, levelling),
                                   QString::fromLocal8Bit(error.what())};
                qCWarning(lcSegment).noquote() << "replacing the background failed:" << cut.Error;
                return cut;
            }
        },
        std::move(done));
}
