/*
 * Queues calls to the receiver's thread and drops those still undelivered once it closes.
 */
#include "Mailbox.h"

std::shared_ptr<TMailbox> TMailbox::For(QObject* receiver) {
    return std::shared_ptr<TMailbox>(new TMailbox(receiver));
}

void TMailbox::Post(std::function<void()> call) {
    // Held while posting, so that the receiver cannot close and go meanwhile.
    std::lock_guard lock(FMutex);
    if (!FReceiver)
        return;
    QMetaObject::invokeMethod(
        FReceiver,
        [self = shared_from_this(), call = std::move(call)] {
            // Checked again on delivery, since Close may follow queuing; IsOpen has released the
            // lock by then, so call may itself post or close.
            if (self->IsOpen())
                call();
        },
        Qt::QueuedConnection);
}

void TMailbox::Close() {
    std::lock_guard lock(FMutex);
    FReceiver = nullptr;
}

bool TMailbox::IsOpen() {
    std::lock_guard lock(FMutex);
    return FReceiver != nullptr;
}
