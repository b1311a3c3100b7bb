#include "CaptureThreads.h"

#include "CaptureLog.h"
#include "CapturePipeline.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How long the end of the program waits for a camera to let go.
constexpr std::chrono::milliseconds exitGrace(1000);

struct TRegistry {
    std::mutex Mutex;
    std::condition_variable Changed;
    int Running = 0;
    std::multiset<QString> Busy;
};

void AwaitAtExit() {
    static_cast<void>(CaptureThreads::AwaitAll(exitGrace));
}

TRegistry& Registry() {
    // Never destroyed, since the threads may outlive main. What they use is made before
    // the wait at exit is registered, so that it is destroyed only after that wait.
    static TRegistry* const registry = [] {
        auto* made = new TRegistry;
        static_cast<void>(lcCamera());
        std::atexit(AwaitAtExit);
        return made;
    }();
    return *registry;
}

} // namespace

namespace CaptureThreads {

void Run(std::function<void()> job) {
    TRegistry& registry = Registry();
    {
        std::lock_guard lock(registry.Mutex);
        ++registry.Running;
    }
    std::thread([&registry, job = std::move(job)] {
        job();
        std::lock_guard lock(registry.Mutex);
        --registry.Running;
        registry.Changed.notify_all();
    }).detach();
}

void Release(std::unique_ptr<TCapturePipeline> pipeline, const QString& key) {
    if (!pipeline)
        return;
    auto busy = std::make_shared<TBusy>(key);
    Run([pipeline = std::shared_ptr<TCapturePipeline>(std::move(pipeline)), busy]() mutable {
        pipeline.reset();
        busy.reset();
    });
}

TBusy::TBusy(QString key) : FKey(std::move(key)) {
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    registry.Busy.insert(FKey);
}

TBusy::~TBusy() {
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    registry.Busy.erase(registry.Busy.find(FKey));
    registry.Changed.notify_all();
}

bool AwaitFree(const QString& key, std::chrono::milliseconds timeout,
               const std::atomic_bool& cancelled) {
    TRegistry& registry = Registry();
    const auto deadline = Clock::now() + timeout;
    std::unique_lock lock(registry.Mutex);
    while (registry.Busy.count(key)) {
        const auto now = Clock::now();
        if (cancelled || now >= deadline)
            return false;
        // Cancelling wakes nobody: look again now and then.
        registry.Changed.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(50)));
    }
    return true;
}

bool AwaitAll(std::chrono::milliseconds timeout) {
    TRegistry& registry = Registry();
    std::unique_lock lock(registry.Mutex);
    return registry.Changed.wait_for(lock, timeout, [&] { return registry.Running == 0; });
}

} // namespace CaptureThreads

int LeaveCameras(int exitCode) {
    if (CaptureThreads::AwaitAll(exitGrace))
        return exitCode;
    qCWarning(lcCamera) << "a camera does not answer; the program ends without waiting for it";
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
