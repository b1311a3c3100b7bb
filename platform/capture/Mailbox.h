#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

// Calls that any thread posts to run on a receiver's thread, queued, for as long as the
// receiver takes them: how the capture layer's own and GStreamer's threads reach an object
// that may go at any moment. Once closed, nothing posted runs, also what was posted before.
class TMailbox : public std::enable_shared_from_this<TMailbox> {
public:
    static std::shared_ptr<TMailbox> For(QObject* receiver);
    TMailbox(const TMailbox&) = delete;
    TMailbox& operator=(const TMailbox&) = delete;

    // From any thread.
    void Post(std::function<void()> call);
    // On the receiver's thread; no call runs after it.
    void Close();

private:
    explicit TMailbox(QObject* receiver) : FReceiver(receiver) {}
    bool IsOpen();

    std::mutex FMutex;
    QObject* FReceiver; // null once closed
};
