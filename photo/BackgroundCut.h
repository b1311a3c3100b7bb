#pragma once

#include "EyeLevel.h"
#include "PhotoSizes.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

class QObject;

// A standard photo on a plain background: the person told from what stands behind them by
// person segmentation in the region and a margin of context and a closer look at the head
// (PhotoMask), the photo cut and scaled as StandardPhoto does, the mask's edges matted anew
// at the photo's pixels, and the person laid over the colour by that alpha.
struct TBackgroundCut {
    // The photo: on the colour, or on its original background when Error says why not.
    QImage Photo;
    QString Error;
};

// The photo of region of picture (levelled by levelling) on colour. Blocks for the
// segmentation network: call it off the GUI thread.
TBackgroundCut CutOnBackground(const QImage& picture, const QRect& region, const TPhotoSize& size,
                               QColor colour, const TLevelling& levelling = {});

// CutOnBackground on a worker thread; done gets its result on receiver's thread, unless
// receiver is gone by then. Returns at once.
void CutOnBackgroundLater(const QImage& picture, const QRect& region, const TPhotoSize& size,
                          QColor colour, const TLevelling& levelling, QObject* receiver,
                          std::function<void(TBackgroundCut)> done);
