/*
 * Turns a stream of looks and frames into one snapshot. A good look starts FHeldLong, whose
 * timeout starts FCountdown; Tick then lowers the count each second, FrameShown collects
 * candidates while 1 shows, and the last Tick passes the sharpest to Take. With looks staying good
 * from 0 ms, 3 shows at 1000, 2 at 2000, 1 at 3000, and the snapshot comes at 4000. FFired then
 * blocks further looks until Rearm.
 */
#include "AutoShutter.h"

#include "FaceMeasures.h"
#include "GuideLog.h"

namespace {

constexpr int holdMs = 1000;
constexpr int countMs = 1000;
constexpr int firstCount = 3;
// The frames the snapshot is chosen from: those shown this long before it.
constexpr qint64 chosenFromMs = 500;
// Looks come four times a second while frames come: this long without one, they have stopped.
constexpr qint64 lookedLongAgoMs = 750;

} // namespace

TAutoShutter::TAutoShutter(TActions actions, QObject* parent)
    : QObject(parent), FActions(std::move(actions)) {
    FHeldLong.setSingleShot(true);
    FHeldLong.setInterval(holdMs);
    connect(&FHeldLong, &QTimer::timeout, this, [this] {
        // The timer is single-shot, so after this return the next good look starts the second
        // afresh.
        if (FClock.elapsed() - FLastGood > lookedLongAgoMs)
            return;
        FCountdown.start(countMs);
        SetCount(firstCount);
    });
    FCountdown.setTimerType(Qt::PreciseTimer);
    connect(&FCountdown, &QTimer::timeout, this, &TAutoShutter::Tick);
    FClock.start();
}

void TAutoShutter::Looked(bool allHold, const QRect& face) {
    if (FFired)
        return;
    if (!allHold) {
        Stop();
        return;
    }
    FFace = face;
    FLastGood = FClock.elapsed();
    // While either timer stage runs, a good look only refreshes the face and FLastGood.
    if (!FHeldLong.isActive() && FCount == 0)
        FHeldLong.start();
}

void TAutoShutter::FrameShown(const QImage& frame) {
    // Only the countdown's last half second can give the snapshot.
    if (FCount != 1)
        return;
    const qint64 now = FClock.elapsed();
    // Dropping old entries here bounds how many frames are held at once.
    while (!FCandidates.empty() && now - FCandidates.front().At > chosenFromMs)
        FCandidates.pop_front();
    if (THeld held = FActions.Hold())
        FCandidates.push_back({now, FaceMeasures::Sharpness(frame, FFace), std::move(held)});
}

void TAutoShutter::Suspend() {
    Stop();
    FFired = true;
}

void TAutoShutter::Rearm() {
    FFired = false;
}

void TAutoShutter::Stop() {
    FHeldLong.stop();
    FCountdown.stop();
    FCandidates.clear();
    if (FCount != 0)
        qCDebug(lcGuide) << "a check failed: the countdown stops";
    SetCount(0);
}

void TAutoShutter::Tick() {
    if (FClock.elapsed() - FLastGood > lookedLongAgoMs) {
        Stop();
        return;
    }
    if (FCount > 1) {
        SetCount(FCount - 1);
        return;
    }
    FCountdown.stop();
    const qint64 now = FClock.elapsed();
    THeld sharpest;
    double best = -1;
    for (const TCandidate& candidate : FCandidates)
        if (now - candidate.At <= chosenFromMs && candidate.Sharpness > best) {
            best = candidate.Sharpness;
            sharpest = candidate.Frame;
        }
    FCandidates.clear();
    // Set before the callbacks below, so that a look arriving from them cannot start another
    // countdown.
    FFired = true;
    SetCount(0);
    qCDebug(lcGuide) << "the countdown ends: the snapshot of sharpness" << best;
    // Without a candidate the frame shown at this moment is asked for, which may again be null.
    FActions.Take(sharpest ? sharpest : FActions.Hold());
}

void TAutoShutter::SetCount(int count) {
    if (count == FCount)
        return;
    FCount = count;
    FActions.Counted(count);
}
