// The photo on a plain background: the cut dialog of the program with a standard photo
// size and a colour, from the click on "剪切照片(&B)" until the panel has painted the photo,
// against person segmentation alone on the same pixels.
#include "Application.h"
#include "BackgroundCut.h"
#include "Children.h"
#include "FaceDetector.h"
#include "Measure.h"
#include "OnDemandModule.h"
#include "PersonSegmentation.h"
#include "Photo.h"
#include "PhotoMask.h"
#include "PhotoSizes.h"
#include "PictureRegion.h"
#include "PortraitFrame.h"
#include "SnapshotFile.h"
#include "Sources.h"
#include "TBitmap.h"
#include "TButton.h"
#include "TImage.h"
#include "TShape.h"
#include "UntConfig.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

constexpr char sizeId[] = "1inch";

// The portrait (tests/data) filling the camera's 4:3 part of the source.
QImage Portrait(const QSize& source) {
    const QImage portrait(QStringLiteral(FACE_PORTRAIT));
    if (portrait.isNull())
        return {};
    const QSize part = QSize(4, 3).scaled(source, Qt::KeepAspectRatio);
    return portrait.scaled(part, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

int Failed(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

// Where the children find the module and the model: beside the program in the build.
void UseBuiltModule() {
    SetProgramFileFolders({QStringLiteral(LANYE_PROGRAM_FOLDER)});
}

// The application and the settings of a user who chose the one-inch size on blue, in a
// program folder of its own, boxes recorded instead of shown; the frame is dragged by hand,
// so no face is looked for.
class TBackgroundSettings {
public:
    QStringList Boxes;

    TBackgroundSettings() {
        FApplication.Initialize();
        FApplication.MessageBoxSeam = [this](const QString&, const QString& text) {
            Boxes << text;
        };
        FApplication.ErrorBoxSeam = FApplication.MessageBoxSeam;
        AppPath = FFolder.path() + QLatin1Char('/');
        FConfig = std::make_unique<TConfig>();
        FConfig->PhotoSize = QString::fromLatin1(sizeId);
        FConfig->PhotoBackground = QStringLiteral("blue");
        AppConfig = FConfig.get();
        FaceDetector::SetFaceFinderSeam([](const QImage&) { return std::vector<QRect>(); });
    }
    ~TBackgroundSettings() { AppConfig = nullptr; }
    TBackgroundSettings(const TBackgroundSettings&) = delete;
    TBackgroundSettings& operator=(const TBackgroundSettings&) = delete;

private:
    QTemporaryDir FFolder;
    TApplication FApplication;
    std::unique_ptr<TConfig> FConfig;
};

// The seconds of the first segmentation: opening the module and reading the model.
double LoadModule() {
    const double started = MonotonicSeconds();
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(Qt::gray);
    static_cast<void>(PersonSegmentation::PersonMask(tiny));
    return MonotonicSeconds() - started;
}

// A cut dialog on the portrait with the frame over the head and shoulders, as a user drags
// it; the snapshot's region under it.
struct TFramedDialog {
    std::unique_ptr<TFormPhotoOk> Form = std::make_unique<TFormPhotoOk>();
    QRect Region;

    bool Open(const QImage& portrait) {
        if (!portrait.save(SnapshotFileName(), "BMP"))
            return false;
        Form->show();
        if (!QTest::qWaitForWindowExposed(Form.get()))
            return false;
        const QPoint from(60, 1);
        const QPoint to(200, 200);
        QTest::mousePress(Form->img1, Qt::LeftButton, {}, from);
        QTest::mouseMove(Form->img1, to);
        QTest::mouseRelease(Form->img1, Qt::LeftButton, {}, to);
        const QRect inside = Form->shp1->Outline().adjusted(1, 1, -1, -1);
        Region = WithRatio(PictureRegion(inside, Form->img1->geometry(), portrait.size()),
                           PhotoSizeById(QString::fromLatin1(sizeId)).Ratio());
        return !Region.isEmpty();
    }
};

// Stops loop when the photo control paints a picture after the click.
class TPhotoPaintedWatch : public QObject {
public:
    TPhotoPaintedWatch(TImage* photo, QEventLoop& loop) : FPhoto(photo), FLoop(loop) {
        photo->installEventFilter(this);
    }
    double Painted = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FPhoto && event->type() == QEvent::Paint && Painted == 0) {
            const TBitmap* shown = FPhoto->Picture()->Graphic();
            if (shown && !shown->Empty()) {
                Painted = MonotonicSeconds();
                QTimer::singleShot(0, &FLoop, [this] { FLoop.quit(); });
            }
        }
        return false;
    }

private:
    TImage* FPhoto;
    QEventLoop& FLoop;
};

} // namespace

int BackgroundProgram(int& argc, char** argv, const TBenchSource& source, double rounds) {
    QApplication toolkit(argc, argv);
    UseBuiltModule();
    const QImage portrait = Portrait(source.Size);
    if (portrait.isNull())
        return Failed("the portrait cannot be read");
    const TBackgroundSettings settings;
    // The program reads the network while the user frames the photo.
    Report("load", LoadModule());
    int status = 0;
    for (int round = 0; round < int(rounds) && status == 0; ++round) {
        TFramedDialog dialog;
        if (!dialog.Open(portrait))
            return Failed("the cut dialog did not open with a frame");
        QEventLoop loop;
        TPhotoPaintedWatch watch(dialog.Form->img2, loop);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
        giveUp.start(20000);
        const double clicked = MonotonicSeconds();
        QTest::mouseClick(dialog.Form->btnPhotoOk, Qt::LeftButton);
        loop.exec();
        if (watch.Painted == 0 || !settings.Boxes.isEmpty())
            status = Failed("the photo on the background was not shown");
        else
            Report("background", watch.Painted - clicked);
    }
    return status;
}

int BackgroundFloor(int& argc, char** argv, const TBenchSource& source, double rounds) {
    QApplication toolkit(argc, argv);
    UseBuiltModule();
    const QImage portrait = Portrait(source.Size);
    if (portrait.isNull())
        return Failed("the portrait cannot be read");
    const TBackgroundSettings settings;
    Report("load", LoadModule());
    TFramedDialog dialog;
    if (!dialog.Open(portrait))
        return Failed("the cut dialog did not open with a frame");
    const QImage pixels = portrait.copy(SegmentedPart(dialog.Region, portrait.size()));
    for (int round = 0; round < int(rounds); ++round) {
        const double started = MonotonicSeconds();
        const PersonSegmentation::TMask mask = PersonSegmentation::PersonMask(pixels);
        const double finished = MonotonicSeconds();
        if (mask.Alpha.isNull())
            return Failed(qPrintable(mask.Error));
        Report("background", finished - started);
    }
    return 0;
}
