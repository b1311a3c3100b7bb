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
    friend std::unique_ptr<TBusy> Occupy(const QString& key, const std::atomic_bool& cancelled);
    struct TMarked {};
    TBusy(QString key, TMarked) : FKey(std::move(key)) {}

    const QString FKey;
};

// Waits until the camera is no longer busy, for as long as it takes, then marks it busy
// for as long as the returned mark lives: a new connect never opens a camera that an
// earlier attempt or pipeline is still inside. Null when cancelled meanwhile; a cancel is
// noticed once WakeWaiting() is called.
std::unique_ptr<TBusy> Occupy(const QString& key, const std::atomic_bool& cancelled);
void WakeWaiting();

// Waits for every thread to end, for at most timeout; false when some still run.
bool AwaitAll(std::chrono::milliseconds timeout);

} // namespace CaptureThreads

// For main's return: the program's exit code, once the capture threads have let go of
// their cameras. When a hung camera still holds one after a moment, ends the process at
// once with that code, without running the static destructors such a thread could reach
// when the device answers at last; the system releases the device.
int LeaveCameras(int exitCode);
