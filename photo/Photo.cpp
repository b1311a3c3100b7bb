#include "Photo.h"

#include "Application.h"
#include "BackgroundCut.h"
#include "BitmapFile.h"
#include "Exception.h"
#include "FaceDetector.h"
#include "FaceLandmarks.h"
#include "FileSizeLimits.h"
#include "FrameDrag.h"
#include "FrameKeys.h"
#include "PersonSegmentation.h"
#include "PhotoBackgrounds.h"
#include "PhotoFile.h"
#include "PhotoFromPicture.h"
#include "PhotoSave.h"
#include "PhotoSizes.h"
#include "PictureFile.h"
#include "PictureRegion.h"
#include "PortraitFrame.h"
#include "SnapshotFile.h"
#include "StandardFraming.h"
#include "SysUtils.h"
#include "TBitmap.h"
#include "TBitmapCanvas.h"
#include "TButton.h"
#include "TControlCanvas.h"
#include "TEdit.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TShape.h"
#include "UntConfig.h"

#include <QFileDialog>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <optional>

namespace {

int Rounded(double value) {
    return int(std::lround(value));
}

} // namespace

TFormPhotoOk::TFormPhotoOk(QWidget* parent) : TForm(parent) {
    setupUi(this);
    Loaded();
}

TFormPhotoOk::~TFormPhotoOk() = default;

void TFormPhotoOk::StartOver() {
    shp1->SetHeight(0);
    FFramedByUser = false;
    // A photo still being made for an earlier picture is neither shown nor saved.
    ++FCutGeneration;
    FMaking = false;
    Panel1->unsetCursor();
    StopWaitingToSave();
    FLevelling = {};
    FPlaced.reset();
}

void TFormPhotoOk::FormShow(QObject*) {
    StartOver();
    // Without a settings object the dialog cuts as by default.
    const TPhotoSize* size = AppConfig ? &PhotoSizeById(AppConfig->PhotoSize) : nullptr;
    FSize = size && !size->Free() ? size : nullptr;
    const TPhotoBackground* background =
        FSize ? &PhotoBackgroundById(AppConfig->PhotoBackground) : nullptr;
    // Without the segmentation's module or network the photo keeps its original background,
    // as the menu shows; the colour chosen comes back with them.
    FBackground = background && !background->Original && PersonSegmentation::Available()
                      ? background
                      : nullptr;
    // The networks are read while the face is looked for: with the face's landmarks the
    // mask finds the crown, and it lays the person over the colour.
    const bool landmarks = FSize && FaceLandmarks::Available();
    if (landmarks)
        FaceLandmarks::Prepare();
    if ((FBackground || landmarks) && PersonSegmentation::Available())
        PersonSegmentation::Prepare();
    LoadSnapshot();
    if (FSize)
        LookForFaces();
}

void TFormPhotoOk::LookForFaces() {
    const TBitmap* snapshot = img1->Picture()->Graphic();
    if (!snapshot || snapshot->Empty())
        return;
    FaceDetector::FindFacesLater(
        snapshot->Image(), this,
        [this, picture = snapshot->Image().size()](std::vector<QRect> faces) {
            FrameAroundFace(faces, picture);
        });
}

// The largest face, the first, is measured and framed on a worker.
void TFormPhotoOk::FrameAroundFace(const std::vector<QRect>& faces, QSize picture) {
    const TBitmap* snapshot = img1->Picture()->Graphic();
    if (FFramedByUser || faces.empty() || !FSize || !snapshot ||
        snapshot->Image().size() != picture)
        return;
    FrameStandardPhotoLater(
        snapshot->Image(), faces.front(), *FSize, this,
        [this, picture](const TStandardFrame& framed) { PlaceAroundFace(framed, picture); });
}

// The frame mapped from the snapshot's pixels onto the stretched preview, as if the user had
// dragged it there; the photo is cut from the snapshot turned as the frame asks.
void TFormPhotoOk::PlaceAroundFace(const TStandardFrame& framed, QSize picture) {
    const TBitmap* snapshot = img1->Picture()->Graphic();
    if (FFramedByUser || framed.Frame.isEmpty() || !FSize || !snapshot ||
        snapshot->Image().size() != picture)
        return;
    FLevelling = framed.Levelling;
    const QRectF& frame = framed.Frame;
    const double sx = double(img1->width()) / picture.width();
    const double sy = double(img1->height()) / picture.height();
    const int height = std::max(3, Rounded(frame.height() * sy));
    const int width = std::max(3, Rounded(height * *FrameRatio()));
    const int left = Rounded(frame.center().x() * sx - width / 2.0);
    QRect onPreview(std::max(0, std::min(left, img1->width() - width)),
                    std::max(0, std::min(Rounded(frame.top() * sy), img1->height() - height)),
                    width, height);
    PlaceFrame(onPreview.translated(img1->pos()));
    if (framed.ByRule)
        FPlaced = TPlacedFrame{shp1->Outline(), RuleRegion(framed, *FSize)};
}

std::optional<double> TFormPhotoOk::FrameRatio() const {
    if (!FSize)
        return std::nullopt;
    const TBitmap* snapshot = img1->Picture()->Graphic();
    if (!snapshot || snapshot->Empty())
        return FSize->Ratio();
    const QSize picture = snapshot->Image().size();
    return FSize->Ratio() * (double(img1->width()) / picture.width()) /
           (double(img1->height()) / picture.height());
}

void TFormPhotoOk::LoadSnapshot() {
    img1->SetStretch(true);
    img1->Picture()->Clear();
    const QString snapshot = SnapshotFileName();
    if (snapshot.isEmpty())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(SnapshotFilePlace(),
                                   SystemReason(SnapshotFilePlace().isEmpty() ? ENOENT : EACCES)));
    img1->Picture()->LoadFromFile(snapshot);
}

void TFormPhotoOk::btnOpenPictureClick(QObject*) {
    // Not the desktop's own dialog, which a test could not drive.
    QFileDialog dialog(this, QStringLiteral("打开图片"), {},
                       QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.JPG *.JPEG *.PNG *.BMP)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenPicture(dialog.selectedFiles().front());
}

void TFormPhotoOk::OpenPicture(const QString& fileName) {
    const TPictureRead read = ReadPictureFile(fileName);
    if (!read.Ok()) {
        ShowMessage(QStringLiteral("无法打开图片“%1”：%2").arg(fileName, read.Error));
        return;
    }
    StartOver();
    img2->Picture()->Clear();
    img1->Picture()->Clear();
    img1->Picture()->Bitmap()->Assign(read.Picture);
    if (FSize)
        LookForFaces();
}

void TFormPhotoOk::img1MouseDown(QObject*, TMouseButton Button, TShiftState, int X, int Y) {
    FFramedByUser = true;
    if (Button == mbLeft) {
        FStartX = X;
        FStartY = Y;
        FDragging = true;
        shp1->SetLeft(img1->x() + X);
        shp1->SetTop(img1->y() + Y);
        shp1->SetHeight(0);
        shp1->SetWidth(0);
    }
    if (Button == mbRight) {
        shp1->SetHeight(0);
        FDragging = false;
    }
}

void TFormPhotoOk::img1MouseMove(QObject*, TShiftState, int X, int Y) {
    if (!FDragging)
        return;
    // A standard size: the width follows the height, and the frame stays on the picture.
    if (const std::optional<double> ratio = FrameRatio()) {
        const QSize frame =
            FrameDrag::RatioLocked(QPoint(FStartX, FStartY), QPoint(X, Y), img1->rect(), *ratio);
        shp1->SetHeight(frame.height());
        shp1->SetWidth(frame.width());
    } else {
        shp1->SetHeight(Y - FStartY);
        shp1->SetWidth(X - FStartX);
    }
}

void TFormPhotoOk::img1MouseUp(QObject*, TMouseButton, TShiftState, int, int) {
    FDragging = false;
}

void TFormPhotoOk::img1KeyDown(QObject*, int& Key, TShiftState Shift) {
    const std::optional<QPoint> step = FrameKeys::ArrowStep(Key, Shift.testFlag(ssCtrl));
    if (!step)
        return;
    Key = 0;
    FFramedByUser = true;
    const QRect preview = img1->geometry();
    if (shp1->Height() == 0)
        PlaceFrame(FrameKeys::NewFrame(preview, FrameRatio()));
    else if (Shift.testFlag(ssShift))
        PlaceFrame(FrameKeys::Resized(shp1->Outline(), *step, preview, FrameRatio()));
    else
        PlaceFrame(FrameKeys::Moved(shp1->Outline(), *step, preview));
}

void TFormPhotoOk::PlaceFrame(const QRect& frame) {
    shp1->SetLeft(frame.left());
    shp1->SetTop(frame.top());
    shp1->SetWidth(frame.width());
    shp1->SetHeight(frame.height());
}

void TFormPhotoOk::CutShownPixels(const QRect& inside) {
    const QRect photoRect(QPoint(0, 0), inside.size());
    // Taken before the photo control changes, as the frame may reach over it.
    TBitmap shown;
    shown.SetSize(inside.width(), inside.height());
    shown.Canvas().CopyRect(photoRect, TControlCanvas(this), inside);

    img2->Picture()->Clear();
    img2->SetStretch(false);
    img2->resize(inside.size());
    img2->Canvas().CopyRect(photoRect, shown.Canvas(), photoRect);
}

// The snapshot's own pixels under the part of the frame's inside that lies on the preview,
// shown stretched over that part's size, so that the photo on the right keeps the
// preview's scale. Nothing is cut when no picture lies under the frame.
bool TFormPhotoOk::CutSnapshotPixels(const QRect& inside) {
    const std::optional<TSnapshotPart> part = SnapshotUnder(inside);
    if (!part)
        return false;
    img2->Picture()->Clear();
    img2->SetStretch(true);
    img2->resize(part->Shown.size());
    TBitmap* photo = img2->Picture()->Bitmap();
    photo->SetSize(part->Region.width(), part->Region.height());
    photo->Canvas().CopyRect(QRect(QPoint(0, 0), part->Region.size()), part->Snapshot->Canvas(),
                             part->Region);
    return true;
}

std::optional<TFormPhotoOk::TSnapshotPart> TFormPhotoOk::SnapshotUnder(const QRect& inside) {
    TBitmap* snapshot = img1->Picture()->Graphic();
    const QRect preview = img1->geometry();
    const QRect shown = inside & preview;
    if (!snapshot || snapshot->Empty() || shown.isEmpty())
        return std::nullopt;
    return TSnapshotPart{snapshot, shown, PictureRegion(shown, preview, snapshot->Image().size())};
}

// The snapshot's own pixels under the frame's inside, in the size's proportions, scaled
// smoothly to exactly the size's pixels and marked with its dpi. On a plain background the
// photo is made off the GUI thread and shown when it is ready, the panel empty and a busy
// cursor over it until then.
bool TFormPhotoOk::CutStandardPhoto(const QRect& inside) {
    const std::optional<TSnapshotPart> part = SnapshotUnder(inside);
    if (!part)
        return false;
    const QRect region = StandardPhotoRegion(FPlaced && FPlaced->Outline == shp1->Outline()
                                                 ? FPlaced->Region
                                                 : WithRatio(part->Region, FSize->Ratio()),
                                             part->Snapshot->Image().size(), FLevelling);
    const quint64 generation = ++FCutGeneration;
    if (!FBackground) {
        ShowStandardPhoto(
            MakeStandardPhoto(part->Snapshot->Image(), region, *FSize, {}, FLevelling).Photo);
        return true;
    }
    img2->Picture()->Clear();
    Panel1->setCursor(Qt::BusyCursor);
    FMaking = true;
    CutOnBackgroundLater(part->Snapshot->Image(), region, *FSize, QColor(FBackground->Colour),
                         FLevelling, this, [this, generation](const TBackgroundCut& cut) {
                             Dispatch([&] { BackgroundCutDone(generation, cut); });
                         });
    return true;
}

// Shown on the right scaled to fit the panel, proportions kept.
void TFormPhotoOk::ShowStandardPhoto(const QImage& photo) {
    // Within the panel's one-pixel bevel, where the photo control stands for other cuts.
    const QRect panel = Panel1->rect().adjusted(1, 1, -1, -1);
    QRect fitted(QPoint(0, 0), photo.size().scaled(panel.size(), Qt::KeepAspectRatio));
    fitted.moveCenter(panel.center());
    img2->Picture()->Clear();
    img2->SetStretch(true);
    img2->setGeometry(fitted);
    img2->Picture()->Bitmap()->Assign(photo);
}

// A cut that could not replace the background still gives the photo, on the background
// it had, and says so.
void TFormPhotoOk::BackgroundCutDone(quint64 generation, const TBackgroundCut& cut) {
    if (generation != FCutGeneration)
        return;
    FMaking = false;
    Panel1->unsetCursor();
    ShowStandardPhoto(cut.Photo);
    SaveSnapshot();
    if (!cut.Error.isEmpty())
        ShowMessage(QStringLiteral("无法替换照片背景，照片保留原背景。"));
    if (FWaitingToSave) {
        const QString name = FNameToSave;
        StopWaitingToSave();
        // Unless the dialog was closed meanwhile.
        if (isVisible())
            SavePhotoAs(name);
    }
}

void TFormPhotoOk::btnPhotoOkClick(QObject*) {
    // The photo is what the dialog shows strictly inside the frame's outline; a frame
    // dragged up or to the left is taken between the press point and the mouse.
    const QRect inside = shp1->Outline().adjusted(1, 1, -1, -1);
    if (inside.isEmpty())
        return;
    // A save asked for while the photo was being made was for that photo.
    StopWaitingToSave();
    // Without a settings object the dialog cuts as by default.
    if (FSize) {
        if (!CutStandardPhoto(inside))
            return;
    } else if (AppConfig && AppConfig->FullResolution) {
        if (!CutSnapshotPixels(inside))
            return;
    } else {
        CutShownPixels(inside);
    }
    shp1->SetHeight(0);
    // A photo on a plain background is written once it is made.
    if (!FBackground)
        SaveSnapshot();
}

// The snapshot is scratch, read back only by the next showing: no wait for the disk.
void TFormPhotoOk::SaveSnapshot() {
    if (const QString snapshot = SnapshotFileName(); !snapshot.isEmpty())
        img2->Picture()->SaveToFile(snapshot, {.sync = false});
}

void TFormPhotoOk::btn1Click(QObject*) {
    if (!FMaking && img2->Picture()->Bitmap()->Empty()) {
        ShowMessage(QStringLiteral("请先剪切照片！"));
        return;
    }
    if (Trim(edtName->text()).isEmpty()) {
        ShowMessage(QStringLiteral("请先输入照片文件名！"));
        return;
    }
    if (FMaking) {
        WaitToSave(edtName->text());
        return;
    }
    SavePhotoAs(edtName->text());
}

// The photo on a colour is saved under name as soon as it is made; the button waits
// meanwhile, disabled under a busy cursor, so that a second click cannot save it twice.
void TFormPhotoOk::WaitToSave(const QString& name) {
    FWaitingToSave = true;
    FNameToSave = name;
    btn1->setEnabled(false);
    btn1->setCursor(Qt::BusyCursor);
}

void TFormPhotoOk::StopWaitingToSave() {
    FWaitingToSave = false;
    FNameToSave.clear();
    btn1->setEnabled(true);
    btn1->unsetCursor();
}

void TFormPhotoOk::SavePhotoAs(const QString& name) {
    const TPhotoFile photoFile =
        PhotoFile(AppConfig->PhotoPath, AppConfig->PhotoType, name, AppPath);
    if (!PlainPhotoName(name))
        throw CreateFileError(photoFile.fileName, SystemReason(EINVAL));
    // The sheet only for a standard size: a free cut has no print size.
    const TPhotoSaveOptions options{.MaxFileKB = AppConfig->MaxFileKB,
                                    .SheetDpi = FSize && AppConfig->PrintSheet ? FSize->Dpi : 0};
    switch (SavePhoto(img2->Picture()->Bitmap()->Image(), photoFile, options)) {
    case TPhotoSaved::NothingTooLarge:
        ShowMessage(QStringLiteral("照片即使以最低质量保存也超过 %1，未保存！")
                        .arg(FileSizeLimitText(AppConfig->MaxFileKB)));
        return;
    case TPhotoSaved::PhotoAndSheet:
        ShowMessage(QStringLiteral("保存照片和六寸排版成功！"));
        break;
    case TPhotoSaved::Photo:
        ShowMessage(QStringLiteral("保存照片成功！"));
        break;
    }
    edtName->clear();
}

void ShowPhotoOk() {
    const auto form = std::make_unique<TFormPhotoOk>();
    form->ShowModal();
}
