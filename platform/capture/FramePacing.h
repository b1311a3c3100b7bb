#pragma once

#include <QtGlobal>
#include <optional>

// When a camera's frame is due on the screen, and when a camera whose frames keep failing
// to decode counts as lost. It is told of each frame as it arrives, before it is decoded,
// of what the decoder made of the frames it let through, and of the screen taking the frame
// shown. Times are microseconds of a monotonic clock. Not thread-safe: its owner calls it
// under a lock.
class TFramePacing {
public:
    // What becomes of an arriving frame.
    enum class TVerdict {
        Skip,   // neither decoded nor shown
        Decode, // decoded but not shown: nothing is shown, and no frame has been decoded yet
        Show,   // decoded for the screen
    };

    // How long frames may keep failing before the camera counts as lost.
    static constexpr qint64 LostAfter = 3'000'000;

    void SetPeriod(qint64 period);
    void SetShowing(bool showing);
    bool Showing() const { return FShowing; }

    // A frame arrives at now. A frame let through earlier that the decoder has not yet
    // given back by now is taken as dropped.
    TVerdict Arrived(qint64 now);
    // What the decoder made of the frame Arrived let through: a frame ready for the screen,
    // or nothing (it dropped the frame or failed on it). A show that failed leaves its turn
    // to the next frame. True when a decoded frame is now waiting for the screen; so is a
    // first frame let through before the screen began showing.
    bool Decoded(qint64 now, bool decoded);
    // The screen took the frame waiting for it: the next one may be shown.
    void Taken();

    // Whether a frame has been decoded.
    bool HasFrame() const { return FHasFrame; }
    // Whether frames were let through for LostAfter and none came out of the decoder.
    bool Lost() const { return FLost; }

private:
    bool ShowIsDue(qint64 now) const;
    void ScheduleNextShow(qint64 now);

    qint64 FPeriod = 0;
    bool FShowing = false;
    std::optional<TVerdict> FDecoding; // the frame let through, until the decoder answers
    bool FWaiting = false;             // a decoded frame waits for the screen
    std::optional<qint64> FNextShowDue;
    std::optional<qint64> FDueBeforeShow; // given back when the show fails
    bool FHasFrame = false;
    std::optional<qint64> FFailingSince; // the first of the failures since the last good frame
    bool FLost = false;
};
