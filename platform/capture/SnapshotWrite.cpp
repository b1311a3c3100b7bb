#include "SnapshotWrite.h"

#include "BitmapFile.h"

#include <QEventLoop>
#include <atomic>
#include <thread>

namespace {

std::function<void()> WriteSeam;

} // namespace

void SetSnapshotWriteSeam(std::function<void()> seam) {
    WriteSeam = std::move(seam);
}

bool WriteSnapshotFile(TCapturePipeline::TSnapshot snapshot, const QString& fileName) {
    QEventLoop loop;
    std::atomic_bool written = false;
    std::thread worker([&, seam = WriteSeam] {
        if (seam)
            seam();
        const QImage frame = snapshot.Decode();
        written = !frame.isNull() && WriteBitmapFile(fileName, frame, ScratchFileWrite);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Not QEventLoop::ExcludeUserInputEvents: it would also hold back the window manager's
    // requests to close a window until the file is written, and then past it.
    loop.exec();
    worker.join();
    return written;
}
