/*
 * Counts the detached capture threads and the busy camera keys in one registry, guarded by one
 * mutex and announced through one condition variable. Run counts a job before its thread begins,
 * and the thread counts itself out at its end. Occupy sleeps until its key is unmarked or the
 * caller cancels, while AwaitAll sleeps until the count is zero. Both the end of main and the exit
 * handler wait no longer than the grace time.
 */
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
    // A key can be in here twice, as TBusy's public constructor marks without waiting: with two
    // marks, one erased leaves the camera busy.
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
        // Counted before the thread exists, so an AwaitAll right after Run cannot see zero.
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
    // Both are reset inside the job: left to the lambda's destruction, they would go only after
    // the count had dropped, and AwaitAll could return with the pipeline still stopping. The mark
    // goes last.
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
    // Erasing by iterator drops one mark; erasing by key would drop them all.
    registry.Busy.erase(registry.Busy.find(FKey));
    registry.Changed.notify_all();
}

std::unique_ptr<TBusy> Occupy(const QString& key, const std::atomic_bool& cancelled) {
    TRegistry& registry = Registry();
    std::unique_lock lock(registry.Mutex);
    if (registry.Busy.count(key))
        qCWarning(lcCamera).noquote()
            << "camera" << key << "is still held by an earlier attempt; waiting until it lets go";
    registry.Changed.wait(lock, [&] { return cancelled || !registry.Busy.count(key); });
    if (cancelled)
        return nullptr;
    registry.Busy.insert(key);
    // The lock is still held here, so the mark is made without the public constructor, which would
    // lock the mutex again.
    return std::unique_ptr<TBusy>(new TBusy(key, TBusy::TMarked{}));
}

void WakeWaiting() {
    TRegistry& registry = Registry();
    // Without the lock, a waiter that had just read cancelled as false could miss the notification
    // and sleep on.
    std::lock_guard lock(registry.Mutex);
    registry.Changed.notify_all();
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
