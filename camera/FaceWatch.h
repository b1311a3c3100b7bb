#pragma once

#include "FaceChecks.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Looks for faces in the live picture on a worker thread: a frame offered is scaled to at
// most 320 x 240 and looked at, at most four times a second and never twice at once. A frame
// offered while a look runs, or too soon after the last one began, is dropped, never kept for
// later. The face found first is then measured (FaceChecks.h) in the frame itself, at its own
// resolution, by the face mesh, on the same worker. Destroying the watch never waits for a
// look: its result is then dropped.
class TFaceWatch : public QObject {
    Q_OBJECT
public:
    struct TLook {
        // The faces in the picture looked at, in its own pixels, the likeliest first.
        std::vector<QRect> Faces;
        QSize Looked;
        // The frame's size, and the first face in its pixels.
        QSize Frame;
        QRect FaceInFrame;
        // The first face's measures; none without a face, or without the face mesh.
        std::optional<TFaceMeasure> Face;
    };
    // found runs on this object's thread; finder (the face detector by default) and measure
    // (the face mesh's, when its module and model are present) on a worker. measure gets the
    // frame and the faces in its pixels.
    using TFound = std::function<void(const TLook& look)>;
    using TFinder = std::function<std::vector<QRect>(const QImage&)>;
    using TMeasure =
        std::function<std::optional<TFaceMeasure>(const QImage&, const std::vector<QRect>&)>;

    explicit TFaceWatch(TFound found, TFinder finder = {}, TMeasure measure = {},
                        QObject* parent = nullptr);
    ~TFaceWatch() override;

    void Offer(const QImage& frame);
    // Whether a look runs now.
    bool Looking() const { return FLooking; }
    // How many looks have begun.
    int Looks() const { return FLooks; }

    // The face mesh's measures of the first face, when its module and model are present.
    static std::optional<TFaceMeasure> MeasureByMesh(const QImage& frame,
                                                     const std::vector<QRect>& faces);

private:
    struct TInbox;

    void Looked(const TLook& look);

    const TFound FFound;
    const TFinder FFinder;
    const TMeasure FMeasure;
    std::shared_ptr<TInbox> FInbox;
    QElapsedTimer FLastLook;
    bool FLooking = false;
    int FLooks = 0;
};
