#pragma once

#include "CapturePipeline.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// One attempt to connect a capture driver, on a thread of its own: it finds the driver,
// waits until no earlier attempt or pipeline of the camera is still inside the device (at
// most one is, however often the user reconnects), and starts the pipeline, which may take
// long or never end on a hung camera. The attempt owns itself: destroying
// this object cancels it and returns at once, whatever the device is doing, and an attempt
// that finishes after it was cancelled stops its pipeline on its own thread.
class TCaptureConnect {
public:
    struct TOutcome {
        bool Found = false; // there was a driver at the index
        QString Key;        // its camera's (TCaptureDriver::Key)
        QString Name;
        std::unique_ptr<TCapturePipeline> Pipeline; // null when it could not start
        TCapturePipeline::TFailure Failure = TCapturePipeline::TFailure::None;
        TCapturePipeline::TAttempt Attempt;
    };

    // Called on the attempt's thread, so they should only post: Listed with the keys of
    // every driver found; Chosen once the driver is known, before it is opened; Finished
    // once the outcome is, for Take().
    struct TProgress {
        std::function<void(const QStringList& keys)> Listed;
        std::function<void(const QString& key, const QString& name)> Chosen;
        std::function<void()> Finished;
    };

    // fullFrame: the camera's full frame rather than its ordinary format, below the given
    // size when there is one (TCapturePipeline::Start).
    TCaptureConnect(int index, QSize window, TCapturePipeline::TNotifications notifications,
                    TProgress progress, bool fullFrame = false, QSize below = {});
    ~TCaptureConnect();
    TCaptureConnect(const TCaptureConnect&) = delete;
    TCaptureConnect& operator=(const TCaptureConnect&) = delete;

    // The outcome, once Finished was called; the pipeline is then the caller's.
    TOutcome Take();

private:
    struct TState;
    const std::shared_ptr<TState> FState;
};
