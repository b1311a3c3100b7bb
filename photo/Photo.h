#pragma once

#include "EyeLevel.h"
#include "Forms.h"
#include "KeyEvents.h"
#include "MouseEvents.h"
#include "ui_FormPhotoOk.h"

#include <QRect>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

class TBitmap;
struct TPhotoBackground;
struct TPhotoSize;
struct TBackgroundCut;
struct TStandardFrame;

// The cut-photo dialog: shows the snapshot stretched over the preview, lets the user drag
// a dotted frame over it, cuts what the dialog shows inside the frame into the photo on
// the right (written over the snapshot file too), and saves that photo under a typed name.
// With the settings' FullResolution the photo is the snapshot's own pixels under the frame
// instead, shown on the right at the preview's scale. With a standard photo size chosen,
// the frame keeps the size's proportions, is placed around the largest face when one is
// found before the user frames by hand (by the size's rule around the measured head, the
// eyes levelled), and the photo is the snapshot's pixels under it at exactly the size's
// pixels and dpi; with a plain background colour chosen as well, the person is laid over
// that colour off the GUI thread, the newest cut winning; a save asked for meanwhile waits
// for it. A picture file opened in the dialog takes the snapshot's place.
class TFormPhotoOk : public TForm, public Ui::FormPhotoOk {
    Q_OBJECT
public:
    explicit TFormPhotoOk(QWidget* parent = nullptr);
    ~TFormPhotoOk() override;

public slots:
    void FormShow(QObject* Sender);
    void img1MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void img1MouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void img1MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The frame by keyboard, beside the mouse: the arrows move it, Shift+arrows resize it,
    // one pixel a key or ten with Ctrl; the first key makes one when none is shown.
    void img1KeyDown(QObject* Sender, int& Key, TShiftState Shift);
    void btnPhotoOkClick(QObject* Sender);
    // "打开图片…": a JPEG, PNG or BMP file chosen in a file dialog is shown in place of the
    // snapshot, as if it had been taken.
    void btnOpenPictureClick(QObject* Sender);
    void btn1Click(QObject* Sender);

private:
    qint32 FStartX = 0;
    qint32 FStartY = 0;
    bool FDragging = false;
    // The standard size chosen when the dialog was shown; nullptr for the free cut.
    const TPhotoSize* FSize = nullptr;
    // Set by the user's first press or frame key: a face found later is then ignored.
    bool FFramedByUser = false;
    // How the snapshot is turned to level the eyes, placed with the frame around the face;
    // the user's later moves of the frame keep it.
    TLevelling FLevelling;
    // The frame placed by the size's rule, as shown on the preview and in the snapshot's own
    // pixels: while the user leaves it, the photo is cut from the latter, which the
    // preview's coarser pixels would move off the rule's bands.
    struct TPlacedFrame {
        QRect Outline;
        QRect Region;
    };
    std::optional<TPlacedFrame> FPlaced;
    // The plain colour a standard photo is laid over; nullptr for the original background.
    const TPhotoBackground* FBackground = nullptr;
    // Counts the cuts: only the newest one's photo on a background is shown.
    quint64 FCutGeneration = 0;
    // The newest cut's photo on a background is still being made.
    bool FMaking = false;
    // "确定保存" was clicked while it was: the photo is saved under FNameToSave once made.
    bool FWaitingToSave = false;
    QString FNameToSave;

    // Forgets the frame, the photo and anything still being made for the picture shown.
    void StartOver();
    void LoadSnapshot();
    // The picture in fileName in place of the snapshot; a box says why when it cannot be
    // read, and the dialog stays as it was.
    void OpenPicture(const QString& fileName);
    void LookForFaces();
    void FrameAroundFace(const std::vector<QRect>& faces, QSize picture);
    void PlaceAroundFace(const TStandardFrame& framed, QSize picture);
    // Width over height of a frame on the stretched preview that covers the size's
    // proportions of the snapshot's pixels; none for the free cut.
    std::optional<double> FrameRatio() const;
    void PlaceFrame(const QRect& frame);
    void CutShownPixels(const QRect& inside);
    // The part of the frame's inside that lies on the preview, and the snapshot's own pixels
    // under it; nothing when no picture lies under the frame.
    struct TSnapshotPart {
        TBitmap* Snapshot;
        QRect Shown;
        QRect Region;
    };
    std::optional<TSnapshotPart> SnapshotUnder(const QRect& inside);
    bool CutSnapshotPixels(const QRect& inside);
    bool CutStandardPhoto(const QRect& inside);
    void ShowStandardPhoto(const QImage& photo);
    void BackgroundCutDone(quint64 generation, const TBackgroundCut& cut);
    void SaveSnapshot();
    void WaitToSave(const QString& name);
    void StopWaitingToSave();
    // Saves the photo shown under name, and the print sheet with it, saying so in a box.
    void SavePhotoAs(const QString& name);
};

// Runs the cut-photo dialog modally on the current snapshot file.
void ShowPhotoOk();
