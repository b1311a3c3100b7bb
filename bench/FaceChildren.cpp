// The frame placed around the face: the cut dialog of the program with a standard photo
// size, from showing it until the frame stands around the face, against the face detector,
// the face mesh and the person segmentation (of the part around the face the framing
// segments) alone looking at the same picture.
#include "Children.h"
#include "FaceDetector.h"
#include "FaceLandmarks.h"
#include "Measure.h"
#include "OnDemandModule.h"
#include "PersonSegmentation.h"
#include "Photo.h"
#include "ProgramSession.h"
#include "SnapshotFile.h"
#include "Sources.h"
#include "StandardFraming.h"
#include "TButton.h"
#include "TShape.h"
#include "UntConfig.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

// The portrait (tests/data) at the source's size: as it is at 640 x 480, and scaled to the
// picture's height and centred in a larger one.
QImage Portrait(const QSize& size) {
    const QImage portrait(QStringLiteral(FACE_PORTRAIT));
    if (portrait.isNull() || size == portrait.size())
        return portrait;
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(0xc8, 0xc8, 0xc8));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRect placed(QPoint(0, 0), portrait.size().scaled(size, Qt::KeepAspectRatio));
    placed.moveCenter(picture.rect().center());
    painter.drawImage(placed, portrait);
    return picture;
}

// The CPU seconds that building the detector takes: it is built on a thread of its own,
// and this waits for it by looking at a tiny picture.
double BuildDetector() {
    const double started = CpuSeconds();
    QImage tiny(16, 16, QImage::Format_Grayscale8);
    tiny.fill(0);
    static_cast<void>(FaceDetector::FindFaces(tiny));
    return CpuSeconds() - started;
}

int Failed(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

// The face and segmentation modules as the built program finds them beside itself.
void UseBuiltModule() {
    SetProgramFileFolders({QStringLiteral(FACE_MODULE_FOLDER)});
}

// Calls OnPlaced when the frame of a cut dialog is shown after the dialog itself: its
// children are shown before the dialog hides the frame that nobody has placed yet.
class TFramePlacedWatch : public QObject {
public:
    TFramePlacedWatch() { qApp->installEventFilter(this); }
    ~TFramePlacedWatch() override { qApp->removeEventFilter(this); }

    std::function<void(TFormPhotoOk&)> OnPlaced;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* shown = qobject_cast<TFormPhotoOk*>(watched)) {
            FShown = shown;
            return false;
        }
        auto* dialog = qobject_cast<TFormPhotoOk*>(watched->parent());
        if (dialog && dialog == FShown && watched == dialog->shp1 && OnPlaced)
            OnPlaced(*dialog);
        return false;
    }

private:
    QPointer<TFormPhotoOk> FShown;
};

} // namespace

int FaceProgram(int& argc, char** argv, const TBenchSource& source, double rounds) {
    StartAsMain();
    QApplication toolkit(argc, argv);
    UseBuiltModule();
    const QImage picture = Portrait(source.Size);
    if (picture.isNull())
        return Failed("the portrait cannot be read");
    TProgramSession session(source);
    AppConfig->PhotoSize = QStringLiteral("1inch");
    TFramePlacedWatch watch;
    bool ok = true;
    session.OnFirstFramePainted = [&] {
        // The program builds the detector once the first frame is shown; it is ready long
        // before the user takes a snapshot.
        Report("build", BuildDetector());
        for (int round = 0; ok && round < int(rounds); ++round) {
            if (!picture.save(SnapshotFileName(), "BMP")) {
                ok = !Failed("the snapshot file cannot be written");
                break;
            }
            double shown = 0;
            bool placed = false;
            watch.OnPlaced = [&](TFormPhotoOk& dialog) {
                if (placed)
                    return;
                const double now = MonotonicSeconds();
                if (dialog.shp1->Height() == 0)
                    return;
                Report("face", now - shown);
                placed = true;
                QPointer<TFormPhotoOk> open(&dialog);
                QTimer::singleShot(0, &dialog, [open] {
                    if (open)
                        QTest::mouseClick(open->B4, Qt::LeftButton);
                });
            };
            // Closes a dialog whose frame is never placed.
            QTimer giveUp;
            giveUp.setSingleShot(true);
            QObject::connect(&giveUp, &QTimer::timeout, [] {
                if (QWidget* dialog = QApplication::activeModalWidget())
                    dialog->close();
            });
            giveUp.start(10000);
            shown = MonotonicSeconds();
            ShowPhotoOk();
            giveUp.stop();
            if (!placed)
                ok = !Failed("the frame was not placed around the face");
        }
        session.Close();
    };
    session.Run();
    return ok && session.Errors.isEmpty() ? 0 : 1;
}

int FaceFloor(int& argc, char** argv, const TBenchSource& source, double rounds) {
    QGuiApplication toolkit(argc, argv);
    const QImage picture = Portrait(source.Size);
    if (picture.isNull())
        return Failed("the portrait cannot be read");
    UseBuiltModule();
    FaceDetector::Prepare();
    Report("build", BuildDetector());
    // The modules opened and their networks read, as the program has them by the time the
    // user takes a snapshot.
    if (!FaceLandmarks::Find(picture, FaceDetector::FindFaces(picture).at(0)).Valid() ||
        PersonSegmentation::PersonMask(picture).Alpha.isNull())
        return Failed("the face mesh or the person segmentation is missing");
    for (int round = 0; round < int(rounds); ++round) {
        const double started = MonotonicSeconds();
        const std::vector<QRect> faces = FaceDetector::FindFaces(picture);
        if (faces.size() != 1)
            return Failed("the detector did not find the one face");
        const double meshStarted = MonotonicSeconds();
        const FaceLandmarks::TLandmarks landmarks = FaceLandmarks::Find(picture, faces.front());
        const double meshFinished = MonotonicSeconds();
        const PersonSegmentation::TMask mask = PersonSegmentation::PersonMask(
            picture.copy(AroundTheFace(faces.front(), picture.size())));
        const double finished = MonotonicSeconds();
        if (!landmarks.Valid() || mask.Alpha.isNull())
            return Failed("the face mesh or the person segmentation failed");
        Report("face", finished - started);
        Report("mesh", meshFinished - meshStarted);
    }
    return 0;
}
