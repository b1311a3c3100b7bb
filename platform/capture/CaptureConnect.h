#pragma once

#include "CapturePipeline.h"

#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// One attempt to connect a capture driver: finding the driver and opening its pipeline run
// on a thread of their own, so that the window goes on meanwhile. Finished is called on that
// thread once the outcome is known; Take() then hands it over. Destroying an attempt that
// has not finished cancels it and waits for its thread, which stops within moments.
class TCaptureConnect {
public:
    struct TOutcome {
        bool Found = false; // there was a driver at the index
        QString Key;        // its camera (CameraKey)
        QString Name;
        std::unique_ptr<TCapturePipeline> Pipeline; // null when it could not start
        TCapturePipeline::TFailure Failure = TCapturePipeline::TFailure::None;
    };

    TCaptureConnect(int index, QSize window, TCapturePipeline::TNotifications notifications,
                    std::function<void()> finished);
    ~TCaptureConnect();
    TCaptureConnect(const TCaptureConnect&) = delete;
    TCaptureConnect& operator=(const TCaptureConnect&) = delete;

    // Only after finished was called.
    TOutcome Take();

private:
    std::atomic_bool FCancelled = false;
    TOutcome FOutcome; // the thread's until it is joined
    std::thread FThread;
};
