/*
 * Finds a standard photo's frame by measuring the head, and falls back to the face box when that
 * cannot be done. Landmarks give the levelling, the levelled surroundings give the person's mask,
 * and both give the head that the size's rule frames. The steps depend on each other in that
 * order. The later variant does the same work on a worker thread.
 */
#include "StandardFraming.h"

#include "FaceLandmarks.h"
#include "FramingLog.h"
#include "FramingRule.h"
#include "HeadMeasure.h"
#include "LaterOnWorker.h"
#include "PersonSegmentation.h"
#include "PortraitFrame.h"

#include <QElapsedTimer>

namespace {

// Below this face-presence score the mesh lies on something else than a face.
constexpr double leastPresence = 0.5;

// ByRule stays false and the levelling stays at its default, which tells the caller that this
// frame is an estimate for the unturned picture.
TStandardFrame FromTheBox(const QImage& picture, const QRect& face, const TPhotoSize& size) {
    TStandardFrame framed;
    framed.Frame = PortraitFrame(face, size, picture.rect());
    return framed;
}

} // namespace

// One and a half boxes are added at the left, right and top, and two and a half below for the
// shoulders: a box of 100 x 100 grows to 400 x 500 before it is cut to the picture.
QRect AroundTheFace(const QRect& face, QSize picture) {
    return face.adjusted(-3 * face.width() / 2, -3 * face.height() / 2, 3 * face.width() / 2,
                         5 * face.height() / 2) &
           QRect(QPoint(0, 0), picture);
}

TStandardFrame FrameStandardPhoto(const QImage& picture, const QRect& face,
                                  const TPhotoSize& size) {
    QElapsedTimer timer;
    timer.start();
    const FaceLandmarks::TLandmarks landmarks = FaceLandmarks::Find(picture, face);
    if (!landmarks.Valid() || landmarks.Presence < leastPresence) {
        qCInfo(lcFraming).noquote()
            << "no landmarks, the frame from the face box:"
            << (landmarks.Valid() ? QStringLiteral("a face presence of %1").arg(landmarks.Presence)
                                  : landmarks.Error);
        return FromTheBox(picture, face, size);
    }
    const TLevelling levelling = EyeLevelling(landmarks);
    const QRect part = AroundTheFace(face, picture.size());
    // The mask is made from the levelled copy, so it shares the coordinates the head is measured
    // in, shifted by part's corner.
    PersonSegmentation::TMask mask =
        PersonSegmentation::PersonMask(LevelledCopy(picture, levelling, part));
    // Mask pixels are matched to the picture by position, so a mask of another size is dropped and
    // the head is measured without it.
    if (mask.Alpha.size() != part.size())
        mask.Alpha = QImage();
    const THead head = MeasureHead(landmarks, levelling, mask.Alpha, part.topLeft());
    // The frame is scaled from the head, which therefore needs a positive height and face width.
    if (head.Height() <= 0 || head.FaceWidth <= 0) {
        qCWarning(lcFraming) << "landmarks with the chin above the crown or no face's width:"
                             << "the frame from the face box";
        return FromTheBox(picture, face, size);
    }
    const TRuleFrame framed = FrameByRule(head, size, LevelledOutline(picture.size(), levelling));
    qCDebug(lcFraming).noquote() << size.Id << "frame" << framed.Frame << "turned by"
                                 << -levelling.Angle << "degrees; head from row" << head.Crown
                                 << (head.CrownMeasured ? "(mask)" : "(estimated)") << "to"
                                 << head.Chin << ", eyes at" << head.EyeLine << ", face"
                                 << head.FaceWidth << "wide; in" << timer.elapsed() << "ms";
    for (const QString& departure : framed.Departures)
        qCDebug(lcFraming).noquote() << "the frame departs from the rule:" << departure;
    // The values follow the order of TStandardFrame's fields; keep the two in step.
    return {framed.Frame, levelling, true, framed.Departures, head, landmarks.Pose};
}

void FrameStandardPhotoLater(const QImage& picture, const QRect& face, const TPhotoSize& size,
                             QObject* receiver, std::function<void(TStandardFrame)> done) {
    LaterOnWorker<TStandardFrame>(
        receiver,
        [picture, face, &size]() -> TStandardFrame {
            // An exception while measuring becomes the face box's frame, so done still gets a
            // result to work with. A direct caller of FrameStandardPhoto gets the exception
            // itself.
            try {
                return FrameStandardPhoto(picture, face, size);
            } catch (const std::exception& error) {
                qCWarning(lcFraming) << "measuring the head failed:" << error.what();
                return FromTheBox(picture, face, size);
            }
        },
        std::move(done));
}
