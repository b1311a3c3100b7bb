#include "Camera.h"

#include "About.h"
#include "Application.h"
#include "AutoShutter.h"
#include "CameraMenu.h"
#include "Config.h"
#include "FaceDetector.h"
#include "FaceLandmarks.h"
#include "FaceWatch.h"
#include "GuideOverlay.h"
#include "InputHold.h"
#include "Love.h"
#include "PersonSegmentation.h"
#include "Photo.h"
#include "PhotoBackgrounds.h"
#include "PhotoSizes.h"
#include "SegmentLog.h"
#include "SnapshotFile.h"
#include "TButton.h"
#include "TPanel.h"
#include "UntConfig.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTimer>
#include <utility>

TFormCamera* FormCamera = nullptr;

TFormCamera::TFormCamera(QWidget* parent) : TForm(parent) {
    setupUi(this);
    Loaded();
    // The keyboard's way to the preview's menu wherever the focus is; the Menu key comes as
    // a context menu event where the platform makes one.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this] { ShowPreviewMenu(pnl1->mapToGlobal(pnl1->rect().center())); });
}

TFormCamera::~TFormCamera() = default;

void TFormCamera::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    UpdateGuide();
}

void TFormCamera::hideEvent(QHideEvent* event) {
    TForm::hideEvent(event);
    UpdateGuide();
}

void TFormCamera::changeEvent(QEvent* event) {
    TForm::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        UpdateGuide();
}

void TFormCamera::FormShow(QObject*) {
    btnPhoto->setFocus();
    DisconnectCamera();
    ConnectCamera();
}

void TFormCamera::FormClose(QObject*, TCloseAction& Action) {
    // Closing while the snapshot is written waits for its file, and then opens no dialog.
    if (FWritingSnapshot) {
        FCloseAsked = true;
        Action = TCloseAction::caNone;
        return;
    }
    DisconnectCamera();
}

void TFormCamera::btnCloseClick(QObject*) {
    close();
}

void TFormCamera::btnReCameraClick(QObject*) {
    DisconnectCamera();
    ConnectCamera();
}

void TFormCamera::btnPhotoClick(QObject*) {
    TakeSnapshot(nullptr);
}

void TFormCamera::TakeSnapshot(const std::shared_ptr<const THeldFrame>& held) {
    if (!FCapWnd) {
        ShowMessage(QStringLiteral("无法连接摄像头，请连接后重试！"));
        return;
    }
    if (FTakingSnapshot)
        return;
    const QScopedValueRollback taking(FTakingSnapshot, true);
    if (FAutoShutter)
        FAutoShutter->Suspend();
    const QByteArray snapshotFile = QFile::encodeName(SnapshotFileName());
    {
        // The window goes on painting while the snapshot is decoded and written, but takes no
        // input other than a close.
        const TInputHold hold({btnClose});
        const QScopedValueRollback writing(FWritingSnapshot, true);
        if (held)
            capFileSaveHeldDib(FCapWnd, *held, snapshotFile.constData());
        else
            SendMessageA(FCapWnd, WM_CAP_FILE_SAVEDIBA, 0,
                         reinterpret_cast<LPARAM>(snapshotFile.constData()));
    }
    if (std::exchange(FCloseAsked, false)) {
        close();
        return;
    }
    ShowPhotoOk();
    if (FAutoShutter)
        FAutoShutter->Rearm();
}

void TFormCamera::btnSetClick(QObject*) {
    ShowConfig();
}

void TFormCamera::btnAboutClick(QObject*) {
    ShowAbout();
}

void TFormCamera::btnLoveClick(QObject*) {
    ShowLove();
}

void TFormCamera::ConnectCamera() {
    const HWND handle = WindowHandle(this);
    FCapWnd = capCreateCaptureWindowA("My Own Capture Window", WS_CHILD | WS_VISIBLE, pnl1->x(),
                                      pnl1->y(), pnl1->width(), pnl1->height(), handle, 0);
    if (!FCapWnd)
        return;
    SendMessageA(FCapWnd, WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_CALLBACK_ERRORA, 0, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_CALLBACK_STATUSA, 0, 0);
    capSetFullFrame(FCapWnd, PhotosWantFullFrame());
    SendMessageA(FCapWnd, WM_CAP_DRIVER_CONNECT, 0, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_SCALE, 1, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_PREVIEWRATE, 66, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_OVERLAY, 1, 0);
    SendMessageA(FCapWnd, WM_CAP_SET_PREVIEW, 1, 0);
    // A camera to show that is plugged in (see capSetCallbackOnCameraArrived) is taken as a
    // click on "重新获取图像".
    capSetCallbackOnCameraArrived(FCapWnd, [this] { btnReCameraClick(this); });
    // An open camera menu checks the camera shown, whichever it becomes.
    capSetCallbackOnCameraShown(FCapWnd, [this](const QString& key) { ShowCameraInMenu(key); });
    // The detector costs about a second of CPU to build: not before the user sees the
    // picture.
    capSetCallbackOnFirstFrame(FCapWnd, [this] {
        FPictureShown = true;
        PrepareFaceDetector();
    });
    UpdateGuide();
}

void TFormCamera::DisconnectCamera() {
    if (!FCapWnd)
        return;
    SendMessageA(FCapWnd, WM_CAP_DRIVER_DISCONNECT, 0, 0);
    DestroyWindow(FCapWnd);
    FCapWnd = nullptr;
    ShowCameraInMenu({});
    UpdateGuide();
}

void TFormCamera::ShowCameraInMenu(const QString& key) {
    for (TCameraMenu* menu : findChildren<TCameraMenu*>(Qt::FindDirectChildrenOnly))
        menu->SetShownKey(key);
}

void TFormCamera::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse && !pnl1->geometry().contains(event->pos())) {
        event->ignore();
        return;
    }
    ShowPreviewMenu(event->reason() == QContextMenuEvent::Mouse
                        ? event->globalPos()
                        : pnl1->mapToGlobal(pnl1->rect().center()));
}

void TFormCamera::ShowPreviewMenu(const QPoint& globalPosition) {
    // The Menu key may come both as a shortcut and as a context menu event.
    for (const TCameraMenu* open : findChildren<TCameraMenu*>(Qt::FindDirectChildrenOnly))
        if (open->isVisible())
            return;
    auto* menu =
        new TCameraMenu(capGetCameraKey(FCapWnd), AppConfig->FullResolution,
                        {[this](const TCamera& camera) { Dispatch([&] { ChooseCamera(camera); }); },
                         [this](bool on) { Dispatch([&] { SetFullResolution(on); }); }},
                        this);
    menu->AddPhotoSizes(AppConfig->PhotoSize,
                        [this](const QString& id) { Dispatch([&] { ChoosePhotoSize(id); }); });
    menu->AddPrintSheet(AppConfig->PrintSheet,
                        [this](bool on) { Dispatch([&] { SetPrintSheet(on); }); });
    menu->AddAutoShutter(AppConfig->AutoShutter,
                         [this](bool on) { Dispatch([&] { SetAutoShutter(on); }); });
    // With a size chosen, only the colours can be missing.
    menu->AddPhotoBackgrounds(
        AppConfig->PhotoBackground, PhotoBackgroundsUnavailable(), PhotoSizeChosen(),
        [this](const QString& id) { Dispatch([&] { ChoosePhotoBackground(id); }); });
    menu->AddFileSizeLimits(AppConfig->MaxFileKB, AppConfig->PhotoType == JpegPhotoType,
                            [this](int kb) { Dispatch([&] { ChooseMaxFileKB(kb); }); });
    menu->popup(globalPosition);
}

void TFormCamera::ChooseCamera(const TCamera& camera) {
    TCameraChoice::SetPreferred(camera.Key);
    DisconnectCamera();
    ConnectCamera();
    // Kept as the user can read it in config.ini: the device path, or the name.
    AppConfig->Camera = camera.Path.isEmpty() ? camera.Name : camera.Path;
    AppConfig->SaveCamera();
}

void TFormCamera::SetFullResolution(bool on) {
    AppConfig->FullResolution = on;
    ApplyPhotoFrame();
    AppConfig->SaveFullResolution();
}

// Photos cut at the camera's resolution, and standard photo sizes, want every pixel it has.
// Without settings (a window shown on its own), the ordinary format.
bool TFormCamera::PhotosWantFullFrame() const {
    return AppConfig && (AppConfig->FullResolution || PhotoSizeChosen());
}

bool TFormCamera::PhotoSizeChosen() const {
    return AppConfig && !PhotoSizeById(AppConfig->PhotoSize).Free();
}

// The camera reconnects at once when the frame wanted changes.
void TFormCamera::ApplyPhotoFrame() {
    capSetFullFrame(FCapWnd, PhotosWantFullFrame());
}

void TFormCamera::ChoosePhotoSize(const QString& id) {
    AppConfig->PhotoSize = id;
    PhotoSizeChanged();
    AppConfig->SavePhotoSize();
}

void TFormCamera::SetPrintSheet(bool on) {
    AppConfig->PrintSheet = on;
    AppConfig->SavePrintSheet();
}

void TFormCamera::ChooseMaxFileKB(int kb) {
    AppConfig->MaxFileKB = kb;
    AppConfig->SaveMaxFileKB();
}

void TFormCamera::PhotoSizeChanged() {
    ApplyPhotoFrame();
    UpdateGuide();
    // Once the preview has shown a frame; until then the first frame will.
    if (FPictureShown)
        PrepareFaceDetector();
}

// Only a standard size frames the face; the free cut, the default, never pays for the
// detector.
void TFormCamera::PrepareFaceDetector() {
    if (!PhotoSizeChosen())
        return;
    FaceDetector::Prepare();
    // The guide's checks want the face mesh too, where it is installed.
    if (FaceLandmarks::Available())
        FaceLandmarks::Prepare();
}

void TFormCamera::UpdateGuide() {
    const bool wanted = FCapWnd && PhotoSizeChosen() && isVisible() && !isMinimized();
    if (!wanted) {
        capSetCallbackOnFrameShown(FCapWnd, {});
        if (FGuide)
            FGuide->Remove();
        FFaceWatch.reset();
        FAutoShutter.reset();
        return;
    }
    const TPhotoSize& size = PhotoSizeById(AppConfig->PhotoSize);
    if (FGuide) {
        FGuide->SetPhotoSize(size);
        return;
    }
    FGuide = new TGuideOverlay(size, capGetWindow(FCapWnd));
    FFaceWatch = std::make_unique<TFaceWatch>(
        [this, guide = FGuide](const TFaceWatch::TLook& look) {
            if (!guide)
                return;
            const TGuideHint hint = guide->FacesFound(look.Faces, look.Looked, look.Face);
            if (FAutoShutter)
                FAutoShutter->Looked(hint == TGuideHint::Good, look.FaceInFrame);
        },
        TFaceWatch::TFinder(), TFaceWatch::TMeasure(), this);
    capSetCallbackOnFrameShown(
        FCapWnd, [this, guide = FGuide, watch = FFaceWatch.get()](const QImage& frame) {
            if (guide)
                guide->FrameShown(frame.size());
            // Behind a modal dialog the guide guides nobody, and its looks would take the CPU
            // from the cut dialog's own look for the face.
            if (!QApplication::activeModalWidget())
                watch->Offer(frame);
            if (FAutoShutter)
                FAutoShutter->FrameShown(frame);
        });
    UpdateAutoShutter();
}

void TFormCamera::SetAutoShutter(bool on) {
    AppConfig->AutoShutter = on;
    UpdateAutoShutter();
    AppConfig->SaveAutoShutter();
}

void TFormCamera::UpdateAutoShutter() {
    if (!FGuide || !AppConfig->AutoShutter) {
        FAutoShutter.reset();
        if (FGuide)
            FGuide->SetCountdown(0);
        return;
    }
    if (FAutoShutter)
        return;
    // The snapshot is taken from the event loop, not from within the shutter's own timer.
    FAutoShutter = std::make_unique<TAutoShutter>(TAutoShutter::TActions{
        [this] { return std::static_pointer_cast<const void>(capHoldFrame(FCapWnd)); },
        [this](TAutoShutter::THeld held) {
            QTimer::singleShot(0, this, [this, held] {
                TakeSnapshot(std::static_pointer_cast<const THeldFrame>(held));
            });
        },
        [guide = FGuide](int count) {
            if (guide)
                guide->SetCountdown(count);
        }});
    if (FTakingSnapshot)
        FAutoShutter->Suspend();
}

QString TFormCamera::PhotoBackgroundsUnavailable() const {
    if (!PhotoSizeChosen())
        return QStringLiteral("请先选择照片规格");
    QString why;
    if (PersonSegmentation::Available(&why))
        return {};
    // Told once a reason, not at every opening of the menu.
    static QString told;
    if (why != told) {
        qCWarning(lcSegment).noquote() << "photo backgrounds unavailable:" << why;
        told = why;
    }
    return QStringLiteral("缺少人像分割组件，无法替换背景");
}

// The network is read as soon as a colour is chosen, so that the first cut need not wait.
void TFormCamera::ChoosePhotoBackground(const QString& id) {
    AppConfig->PhotoBackground = id;
    if (!PhotoBackgroundById(id).Original)
        PersonSegmentation::Prepare();
    AppConfig->SavePhotoBackground();
}
