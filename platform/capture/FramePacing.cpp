#include "FramePacing.h"

#include <algorithm>
#include <utility>

void TFramePacing::SetPeriod(qint64 period) {
    FPeriod = std::max<qint64>(0, period);
}

void TFramePacing::SetShowing(bool showing) {
    FShowing = showing;
}

TFramePacing::TVerdict TFramePacing::Arrived(qint64 now) {
    if (FDecoding)
        Decoded(now, false);
    TVerdict verdict = TVerdict::Skip;
    if (FShowing && !FWaiting && ShowIsDue(now)) {
        FDueBeforeShow = FNextShowDue;
        ScheduleNextShow(now);
        verdict = TVerdict::Show;
    } else if (!FHasFrame) {
        // Until one frame is decoded, each is: the stream counts as running once it has one.
        verdict = TVerdict::Decode;
    }
    if (verdict != TVerdict::Skip)
        FDecoding = verdict;
    return verdict;
}

bool TFramePacing::Decoded(qint64 now, bool decoded) {
    if (!FDecoding)
        return false;
    const TVerdict verdict = *std::exchange(FDecoding, std::nullopt);
    if (decoded) {
        FHasFrame = true;
        FFailingSince.reset();
        // The screen began showing while the first frame was decoded: it is that frame's turn,
        // not the next one's.
        const bool show = verdict == TVerdict::Show || (FShowing && !FWaiting);
        if (verdict != TVerdict::Show && show)
            ScheduleNextShow(now);
        FWaiting = FWaiting || show;
        return show;
    }
    if (verdict == TVerdict::Show)
        FNextShowDue = FDueBeforeShow;
    if (!FFailingSince)
        FFailingSince = now;
    FLost = FLost || now - *FFailingSince >= LostAfter;
    return false;
}

void TFramePacing::Taken() {
    FWaiting = false;
}

// Frames are due on the screen one period apart, counted from when the last one shown was
// due rather than from when it came: a camera at twice the preview rate then shows every
// other frame, also when a frame comes a little early. A stream that fell more than a
// period behind starts counting afresh.
bool TFramePacing::ShowIsDue(qint64 now) const {
    return !FNextShowDue || now >= *FNextShowDue - FPeriod / 4;
}

void TFramePacing::ScheduleNextShow(qint64 now) {
    const bool behind = !FNextShowDue || now - *FNextShowDue >= FPeriod;
    FNextShowDue = (behind ? now : *FNextShowDue) + FPeriod;
}
