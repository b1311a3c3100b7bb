#pragma once

#include "EyeLevel.h"
#include "FaceLandmarks.h"
#include "HeadMeasure.h"
#include "PhotoSizes.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <functional>

class QObject;

// The frame of a standard photo around a face, and how the snapshot is turned to cut it.
struct TStandardFrame {
    // In the levelled picture's pixels; empty when the picture holds no frame.
    QRectF Frame;
    TLevelling Levelling;
    // Framed by the size's rule around the measured head; otherwise estimated from the face
    // box alone (PortraitFrame), unturned.
    bool ByRule = false;
    // Why the frame departs from the size's rule (FrameByRule); empty when it meets it.
    QStringList Departures;
    // The head the rule framed, in the levelled picture's pixels, and its pose; only when
    // framed by the rule.
    THead Head;
    FaceLandmarks::THeadPose Pose;
};

// Where the person is looked for around the face a detector found in a picture of that size:
// the room a frame of any size may take, with shoulders and surroundings for the network.
QRect AroundTheFace(const QRect& face, QSize picture);

// The frame of size around the face a detector found in picture (its box): the face's
// landmarks, the person's mask around it, the head measured from both and framed by the
// size's rule in the picture levelled by the eyes. Without landmarks, the face box's frame.
// Blocks for the networks: call it off the GUI thread.
TStandardFrame FrameStandardPhoto(const QImage& picture, const QRect& face, const TPhotoSize& size);

// FrameStandardPhoto on a worker thread; done gets its result on receiver's thread, unless
// receiver is gone by then. Returns at once.
void FrameStandardPhotoLater(const QImage& picture, const QRect& face, const TPhotoSize& size,
                             QObject* receiver, std::function<void(TStandardFrame)> done);
