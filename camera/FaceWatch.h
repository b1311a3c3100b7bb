#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

// Looks for faces in the live picture on a worker thread: a frame offered is scaled to at
// most 320 x 240 and looked at, at most four times a second and never twice at once. A frame
// offered while a look runs, or too soon after the last one began, is dropped, never kept for
// later. Destroying the watch never waits for a look: its result is then dropped.
class TFaceWatch : public QObject {
    Q_OBJECT
public:
    // The faces in the picture looked at, in its own pixels, and that picture's size.
    using TFound = std::function<void(const std::vector<QRect>& faces, QSize looked)>;
    using TFinder = std::function<std::vector<QRect>(const QImage&)>;

    // found runs on this object's thread; finder (the face detector by default) on a worker.
    explicit TFaceWatch(TFound found, TFinder finder = {}, QObject* parent = nullptr);
    ~TFaceWatch() override;

    void Offer(const QImage& frame);
    // Whether a look runs now.
    bool Looking() const { return FLooking; }
    // How many looks have begun.
    int Looks() const { return FLooks; }

private:
    struct TInbox;

    void Looked(const std::vector<QRect>& faces, QSize looked);

    const TFound FFound;
    const TFinder FFinder;
    std::shared_ptr<TInbox> FInbox;
    QElapsedTimer FLastLook;
    bool FLooking = false;
    int FLooks = 0;
};
