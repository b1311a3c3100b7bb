/*
 * Runs a connection attempt on a worker thread that shares ownership of TState with this object,
 * so either may end first. The worker reports the drivers' keys and the chosen driver, occupies
 * the camera, starts the pipeline and leaves the outcome for Take. Failing to find or start a
 * driver is an outcome too; an attempt that sees itself cancelled ends without calling Finished.
 */
#include "CaptureConnect.h"

#include "CaptureDrivers.h"
#include "CaptureLog.h"
#include "CaptureThreads.h"

#include <atomic>
#include <mutex>

struct TCaptureConnect::TState {
    std::mutex Mutex;
    std::atomic_bool Cancelled = false;
    TOutcome Outcome;
};

TCaptureConnect::TCaptureConnect(int index, QSize window,
                                 TCapturePipeline::TNotifications notifications, TProgress progress,
                                 bool fullFrame, QSize below)
    : FState(std::make_shared<TState>()) {
    CaptureThreads::Run([state = FState, index, window, notifications = std::move(notifications),
                         progress = std::move(progress), fullFrame, below] {
        // Declared before outcome, hence destroyed after it: the camera stays occupied until a
        // pipeline left in outcome is gone.
        std::unique_ptr<CaptureThreads::TBusy> opening; // until a pipeline not taken has stopped
        TOutcome outcome;
        const TCaptureDriverList drivers = CaptureDrivers();
        QStringList keys;
        for (const TCaptureDriver& driver : drivers)
            keys << driver.Key;
        progress.Listed(keys);
        if (index >= 0 && index < int(drivers.size())) {
            const TCaptureDriver& driver = drivers[index];
            outcome.Found = true;
            outcome.Key = driver.Key;
            outcome.Name = driver.Name;
            progress.Chosen(driver.Key, driver.Name);
            opening = CaptureThreads::Occupy(driver.Key, state->Cancelled);
            if (!opening)
                return;
            TCapturePipeline::TStart started =
                TCapturePipeline::Start(driver, window, notifications, fullFrame, below);
            outcome.Pipeline = std::move(started.Pipeline);
            outcome.Failure = started.Failure;
            outcome.Attempt = std::move(started.Attempt);
        }
        // The destructor sets Cancelled and takes the outcome under this same mutex, so a finished
        // pipeline is either dropped here or found there.
        std::unique_lock lock(state->Mutex);
        if (state->Cancelled) {
            lock.unlock();
            if (outcome.Pipeline)
                qCDebug(lcCamera).noquote()
                    << "camera" << outcome.Key << "opened after it was no longer wanted";
            return; // the pipeline stops here, on this thread
        }
        state->Outcome = std::move(outcome);
        // Unlocked first, since Take locks the same mutex and may be called from Finished.
        lock.unlock();
        progress.Finished();
    });
}

TCaptureConnect::~TCaptureConnect() {
    std::unique_lock lock(FState->Mutex);
    FState->Cancelled = true;
    TOutcome untaken = std::move(FState->Outcome);
    lock.unlock();
    // Comes after Cancelled is set, so that an attempt woken from waiting finds the flag true.
    CaptureThreads::WakeWaiting();
    CaptureThreads::Release(std::move(untaken.Pipeline), untaken.Key);
}

TCaptureConnect::TOutcome TCaptureConnect::Take() {
    std::lock_guard lock(FState->Mutex);
    return std::move(FState->Outcome);
}
