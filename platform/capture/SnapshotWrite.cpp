#include "SnapshotWrite.h"

#include "BitmapFile.h"

#include <QEventLoop>
#include <atomic>
#include <thread>

bool WriteSnapshotFile(TCapturePipeline::TSnapshot snapshot, const QString& fileName) {
    QEventLoop loop;
    std::atomic_bool written = false;
    std::thread worker([&] {
        const QImage frame = snapshot.Decode();
        written = !frame.isNull() && WriteBitmapFile(fileName, frame, ScratchFileWrite);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return written;
}
