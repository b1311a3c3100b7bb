#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <mutex>

// Runs work on a worker thread and hands its result to done on receiver's thread, unless
// receiver is gone by then. Returns at once.
template <typename TResult>
void LaterOnWorker(QObject* receiver, std::function<TResult()> work,
                   std::function<void(TResult)> done) {
    struct TDelivery {
        std::mutex Mutex;
        QObject* Receiver;
        QMetaObject::Connection Watch;
    };
    auto delivery = std::make_shared<TDelivery>();
    delivery->Receiver = receiver;
    // Emitted on the thread that destroys the receiver, before anything posted to it is
    // dropped: once it has run, the worker posts nothing more.
    delivery->Watch = QObject::connect(receiver, &QObject::destroyed, [delivery] {
        std::lock_guard lock(delivery->Mutex);
        delivery->Receiver = nullptr;
    });
    QThreadPool::globalInstance()->start(
        [delivery, work = std::move(work), done = std::move(done)]() mutable {
            TResult result = work();
            std::lock_guard lock(delivery->Mutex);
            if (!delivery->Receiver)
                return;
            QMetaObject::invokeMethod(
                delivery->Receiver,
                [delivery, done = std::move(done), result = std::move(result)] {
                    QObject::disconnect(delivery->Watch);
                    done(result);
                },
                Qt::QueuedConnection);
        });
}
