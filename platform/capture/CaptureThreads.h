#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class TCapturePipeline;

// The capture layer's own threads: connect attempts, and pipelines being stopped. A hung
// camera can hold such a thread inside GStreamer for good, so none is ever joined: each
// runs detached and is counted, and a camera counts as busy while one of them opens or
// releases it.
namespace CaptureThreads {

// Runs job on a thread of its own.
void Run(std::function<void()> job);

// Stops the pipeline and releases its camera on a thread of its own: that may block on a
// hung device. The camera counts as busy until then.
void Release(std::unique_ptr<TCapturePipeline> pipeline, const QString& key);

// Marks the camera of key busy while it lives.
class TBusy {
public:
    explicit TBusy(QString key);
    ~TBusy();
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    const QString FKey;
};

// Waits until the camera is no longer busy, for at most timeout or until cancelled, so
// that a new connect does not find it still held by the last one. False when it still is.
bool AwaitFree(const QString& key, std::chrono::milliseconds timeout,
               const std::atomic_bool& cancelled);

// Waits for every thread to end, for at most timeout; false when some still run.
bool AwaitAll(std::chrono::milliseconds timeout);

} // namespace CaptureThreads

// For main's return: the program's exit code, once the capture threads have let go of
// their cameras. When a hung camera still holds one after a moment, ends the process at
// once with that code, without running the static destructors such a thread could reach
// when the device answers at last; the system releases the device.
int LeaveCameras(int exitCode);
