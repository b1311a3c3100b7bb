#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

// 自动拍摄: once every live check has held for a second, counts down 3, 2, 1, a second each,
// and then takes the snapshot, of the sharpest frame (FaceMeasures::Sharpness over the face)
// shown in the last half second. A look whose checks fail stops the countdown, and so do
// looks that stop coming (the picture has stopped). After a snapshot nothing more happens
// until Rearm().

class TAutoShutter : public QObject {
    Q_OBJECT
public:
    // hold keeps a frame shown for a later snapshot (null: none); take takes the snapshot of
    // what hold kept; counted tells of each number of the countdown, 0 when it ends.
    using THeld = std::shared_ptr<const void>;
    struct TActions {
        std::function<THeld()> Hold;
        std::function<void(THeld)> Take;
        std::function<void(int)> Counted;
    };

    explicit TAutoShutter(TActions actions, QObject* parent = nullptr);

    // What a look found: whether every check holds, and the face in the frames' pixels.
    void Looked(bool allHold, const QRect& face);
    // A frame is on screen.
    void FrameShown(const QImage& frame);
    // A snapshot is being taken (by the shutter or otherwise): the countdown stops and nothing
    // fires until Rearm(), once its dialog has closed.
    void Suspend();
    void Rearm();

    // The number shown, 0 while there is no countdown.
    int Count() const { return FCount; }
    bool Fired() const { return FFired; }

private:
    struct TCandidate {
        qint64 At;
        double Sharpness;
        THeld Frame;
    };

    void Stop();
    void Tick();
    void SetCount(int count);

    const TActions FActions;
    QTimer FHeldLong;  // a second of checks holding
    QTimer FCountdown; // a second a number
    QElapsedTimer FClock;
    QRect FFace;
    qint64 FLastGood = 0; // when the last look whose checks all held came, on FClock
    std::deque<TCandidate> FCandidates;
    int FCount = 0;
    bool FFired = false;
};
