/*
 * Separates a person from the background by calling a function resolved by name from the on-demand
 * network module. PersonMask first tries the test seam, then gets the model path and entry point
 * from Entry, and returns either the mask or a logged reason. Prepare runs the same loading early
 * on a pool thread, so that the first real picture need not wait for it. The seam may be set and
 * read from different threads, so each access takes its mutex.
 */
#include "PersonSegmentation.h"

#include "NetworkModule.h"
#include "SegmentLog.h"
#include "SegmentModule.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <mutex>

namespace {

struct TSeam {
    std::mutex Mutex;
    std::function<PersonSegmentation::TMask(const QImage&)> Segmenter;
};

TSeam& Seam() {
    // Never destroyed: workers may still read it when the program ends.
    static TSeam* const seam = new TSeam;
    return *seam;
}

// The module's entry point and the model's file, or why there are none.
struct TEntry {
    TPersonMaskFunction PersonMask = nullptr;
    QString ModelFile;
    QString Error;
};

TEntry Entry() {
    TEntry entry;
    entry.ModelFile = ProgramDataFile(QString::fromLatin1(SegmentModelFile), &entry.Error);
    // Without the model file the module is not opened, and Error keeps the reason from the file
    // lookup.
    if (entry.ModelFile.isEmpty())
        return entry;
    entry.PersonMask = reinterpret_cast<TPersonMaskFunction>(
        NetworkModule().Resolve(PersonMaskSymbol, &entry.Error));
    return entry;
}

PersonSegmentation::TMask Failed(const QString& error) {
    qCWarning(lcSegment).noquote() << "no person segmentation:" << error;
    return {QImage(), error};
}

} // namespace

namespace PersonSegmentation {

bool Available(QString* why) {
    {
        std::lock_guard lock(Seam().Mutex);
        // A seam stands in for both files, so neither is looked for and why is left untouched.
        if (Seam().Segmenter)
            return true;
    }
    QString missing;
    // The module is checked only once the model is found, so why names one missing thing at a
    // time.
    const bool present =
        !ProgramDataFile(QString::fromLatin1(SegmentModelFile), &missing).isEmpty() &&
        NetworkModule().Present(&missing);
    if (!present && why)
        *why = missing;
    return present;
}

void Prepare() {
    static std::once_flag once;
    // Later calls do nothing even after a failure; PersonMask resolves the entry again for itself.
    std::call_once(once, [] {
        QThreadPool::globalInstance()->start([] {
            QElapsedTimer timer;
            timer.start();
            const TEntry entry = Entry();
            QImage none;
            QString error = entry.Error;
            // A null picture makes the module read its model without running it on anything. If
            // the entry point is missing, the call is skipped and error keeps Entry's reason.
            if (!entry.PersonMask || !entry.PersonMask(QImage(), entry.ModelFile, none, error)) {
                // Called for its log line alone; the returned mask has no taker on this thread.
                Failed(error);
                return;
            }
            qCDebug(lcSegment) << "segmentation ready in" << timer.elapsed() << "ms";
        });
    });
}

TMask PersonMask(const QImage& picture) {
    std::function<TMask(const QImage&)> segmenter;
    {
        std::lock_guard lock(Seam().Mutex);
        // Copied so that the lock is free while the segmenter runs, which lets it take long or set
        // the seam itself.
        segmenter = Seam().Segmenter;
    }
    if (segmenter)
        return segmenter(picture);
    const TEntry entry = Entry();
    if (!entry.PersonMask)
        return Failed(entry.Error);
    QElapsedTimer timer;
    timer.start();
    TMask mask;
    // On failure whatever the module put in Alpha is dropped, since Failed builds a new mask
    // holding only the reason.
    if (!entry.PersonMask(picture, entry.ModelFile, mask.Alpha, mask.Error))
        return Failed(mask.Error);
    qCDebug(lcSegment) << "person in a picture of" << picture.size() << "in" << timer.elapsed()
                       << "ms";
    return mask;
}

void SetSegmentationSeam(std::function<TMask(const QImage&)> seam) {
    std::lock_guard lock(Seam().Mutex);
    Seam().Segmenter = std::move(seam);
}

} // namespace PersonSegmentation
