// Snapshot and cut-and-save: the real buttons of the main window and the cut dialog,
// against writing and reading back the same bitmap file, and writing the same two files
// with the steps that keep them whole.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "BarePipeline.h"
#include "Camera.h"
#include "CaptureFormat.h"
#include "Children.h"
#include "DurableWrite.h"
#include "ImageBytes.h"
#include "JpegFrame.h"
#include "Measure.h"
#include "Photo.h"
#include "ProgramSession.h"
#include "SnapshotFile.h"
#include "Sources.h"
#include "TBitmap.h"
#include "TButton.h"
#include "TEdit.h"
#include "TImage.h"
#include "TPicture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

// The frame dragged over the preview, in the preview's coordinates; the photo is what
// lies strictly inside its one-pixel outline.
const QPoint framePress(20, 20);
const QPoint frameEnd(220, 170);
const QSize cutPhoto(198, 148);
const QString photoName = QStringLiteral("bench");

// Calls OnShown once the next cut dialog has painted its preview with a picture in it.
class TCutDialogWatch : public QObject {
public:
    TCutDialogWatch() { qApp->installEventFilter(this); }
    ~TCutDialogWatch() override { qApp->removeEventFilter(this); }

    std::function<void(TFormPhotoOk&)> OnShown;

    void Arm() { FArmed = true; }
    bool Armed() const { return FArmed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!FArmed || event->type() != QEvent::Paint)
            return false;
        auto* dialog = qobject_cast<TFormPhotoOk*>(watched->parent());
        if (!dialog || watched != dialog->img1 || !dialog->img1->Picture()->Graphic())
            return false;
        FArmed = false;
        QPointer<TFormPhotoOk> shown(dialog);
        QTimer::singleShot(0, this, [this, shown] {
            if (shown && OnShown)
                OnShown(*shown);
        });
        return false;
    }

private:
    bool FArmed = false;
};

// Tells what went wrong; false, for the caller to pass on.
bool Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    return false;
}

int Failed(const char* what) {
    Fail(what);
    return 1;
}

// Draws the frame, types a name, then times the two buttons until both files are written.
bool CutAndSave(TFormPhotoOk& dialog, const TProgramSession& session) {
    const QPoint origin = dialog.img1->pos();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, origin + framePress);
    QTest::mouseMove(&dialog, origin + frameEnd);
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, origin + frameEnd);
    QTest::keyClicks(dialog.edtName, photoName);
    const qsizetype messages = session.Messages.size();

    const double clicked = MonotonicSeconds();
    QTest::mouseClick(dialog.btnPhotoOk, Qt::LeftButton);
    QTest::mouseClick(dialog.btn1, Qt::LeftButton);
    const double written = MonotonicSeconds();

    const QString photo = QDir(session.PhotoFolder()).filePath(photoName + QStringLiteral(".JPG"));
    if (session.Messages.size() != messages + 1 ||
        session.Messages.last() != QStringLiteral("保存照片成功！"))
        return Fail("the cut photo was not saved");
    if (QImage(photo).size() != QImage(SnapshotFileName()).size())
        return Fail("the snapshot file does not hold the cut photo");
    Report("cut", written - clicked);
    return true;
}

int RunSnapshotProgram(int& argc, char** argv, const TBenchSource& source, double rounds,
                       bool fullResolution) {
    StartAsMain();
    QApplication toolkit(argc, argv);
    TProgramSession session(source, fullResolution);
    TCutDialogWatch watch;
    bool ok = true;
    session.OnFirstFramePainted = [&] {
        for (int round = 0; ok && round < int(rounds); ++round) {
            double clicked = 0;
            bool shown = false;
            watch.OnShown = [&](TFormPhotoOk& dialog) {
                const double loaded = MonotonicSeconds();
                shown = true;
                // A wide camera's snapshot is the centred 4:3 part of its frame.
                const int snapshotWidth = FourThirdsPart(source.Size).width();
                if (dialog.img1->Picture()->Graphic()->Width() != snapshotWidth) {
                    ok = Fail("the cut dialog shows another picture than the frame");
                } else {
                    Report("snapshot", loaded - clicked);
                    ok = CutAndSave(dialog, session);
                }
                QTest::mouseClick(dialog.B4, Qt::LeftButton);
            };
            watch.Arm();
            clicked = MonotonicSeconds();
            QTest::mouseClick(FormCamera->btnPhoto, Qt::LeftButton);
            if (!shown)
                ok = Fail("the cut dialog did not show the snapshot");
        }
        session.Close();
    };
    session.Run();
    return ok && session.Errors.isEmpty() ? 0 : 1;
}

// The floor of a JPEG camera's snapshot: one full-size decode of the frame as it came, then
// the snapshot file written and read back.
int JpegSnapshotFloor(const TBenchSource& source, double rounds) {
    const TGstBuffer compressed = GrabSourceFrame(source);
    if (!compressed)
        return Failed("the bare pipeline sent no frame");
    const QTemporaryDir folder;
    const QString snapshot = folder.filePath(QStringLiteral("SFPhoto.bmp"));
    for (int round = 0; round < int(rounds); ++round) {
        const double started = MonotonicSeconds();
        const QImage frame = DecodeJpegFrame(compressed.get(), {}, FourThirdsPart).Image;
        const bool written = frame.save(snapshot, "BMP");
        const QImage back(snapshot);
        const double finished = MonotonicSeconds();
        if (!written || back.size() != FourThirdsPart(source.Size).size())
            return Failed("the frame was not decoded, written and read back");
        Report("snapshot", finished - started);
    }
    return 0;
}

} // namespace

int SnapshotProgram(int& argc, char** argv, const TBenchSource& source, double rounds) {
    return RunSnapshotProgram(argc, argv, source, rounds, false);
}

int SnapshotProgramFull(int& argc, char** argv, const TBenchSource& source, double rounds) {
    return RunSnapshotProgram(argc, argv, source, rounds, true);
}

int SnapshotFloor(int&, char**, const TBenchSource& source, double rounds) {
    if (source.Mjpeg)
        return JpegSnapshotFloor(source, rounds);
    const QImage frame = GrabFrame(source);
    if (frame.isNull())
        return Failed("the bare pipeline sent no frame");
    const QTemporaryDir folder;
    const QString snapshot = folder.filePath(QStringLiteral("SFPhoto.bmp"));
    const QString photo = folder.filePath(photoName + QStringLiteral(".JPG"));
    for (int round = 0; round < int(rounds); ++round) {
        double started = MonotonicSeconds();
        const bool written = frame.save(snapshot, "BMP");
        const QImage back(snapshot);
        double finished = MonotonicSeconds();
        if (!written || back.size() != frame.size())
            return Failed("the frame was not written and read back");
        Report("snapshot", finished - started);

        // The program's two files: the cut as the scratch snapshot, and the photo as a
        // JPEG of quality 95 that must survive a crash.
        started = MonotonicSeconds();
        const QImage cut = frame.copy(QRect(QPoint(0, 0), cutPhoto));
        QString reason;
        const QByteArray bitmap = EncodeImage(cut, "BMP", -1, reason).value_or(QByteArray());
        const QByteArray jpeg = EncodeImage(cut, "jpeg", 95, reason).value_or(QByteArray());
        const bool both = !bitmap.isEmpty() && !jpeg.isEmpty() &&
                          WriteDurably(snapshot, bitmap, false) && WriteDurably(photo, jpeg, true);
        finished = MonotonicSeconds();
        if (!both)
            return Failed("the cut photo was not written");
        Report("cut", finished - started);
    }
    return 0;
}
