/*
 * Builds the preview's context menu and reports each pick through the callbacks it was given,
 * changing no setting itself. The constructor makes the fixed items and a separator; FillCameras
 * puts the camera items above that separator and runs again at each signal of the camera watch, so
 * the list can change while the menu is open. The Add methods append at the end, so the order they
 * are called in is the order on screen. AddPhotoSizes comes before AddPrintSheet and
 * AddAutoShutter, because it sets the submenu and the free-cut flag they use.
 */
#include "CameraMenu.h"

#include "CameraWatch.h"
#include "FileSizeLimits.h"
#include "PhotoBackgrounds.h"
#include "PhotoSizes.h"

#include <algorithm>

QStringList CameraMenuTexts(const std::vector<TCamera>& cameras) {
    QStringList texts;
    for (const TCamera& camera : cameras) {
        // The count includes the camera itself, so more than 1 means another one shares the name.
        // Two cameras named "USB" with the paths p1 and p2 become "USB (p1)" and "USB (p2)", while
        // a third with a name of its own stays bare.
        const bool nameShared =
            std::count_if(cameras.begin(), cameras.end(),
                          [&](const TCamera& other) { return other.Name == camera.Name; }) > 1;
        QString text = camera.Name;
        // Without a path there is nothing to tell the cameras apart by, and the bare name stays
        // rather than being followed by empty brackets.
        if (nameShared && !camera.Path.isEmpty())
            text += QStringLiteral(" (%1)").arg(camera.Path);
        if (!camera.Colour)
            text += QStringLiteral("（红外）");
        texts << text;
    }
    return texts;
}

TCameraMenu::TCameraMenu(QString shownKey, bool fullResolution, TActions actions, QWidget* parent)
    : QMenu(parent), FShownKey(std::move(shownKey)), FActions(std::move(actions)) {
    // The menu frees itself, so it has to be created with new, and a pointer kept to it must not
    // be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setTitle(QStringLiteral("摄像头"));
    setAccessibleName(title());
    // FillCameras inserts in front of this separator, so it has to exist before the first call.
    FSeparator = addSeparator();
    QAction* fullResolutionItem = addAction(QStringLiteral("按摄像头分辨率保存照片"));
    fullResolutionItem->setCheckable(true);
    // Set before the connection is made: toggled also fires on setChecked, and opening the menu
    // would otherwise report a change nobody made.
    fullResolutionItem->setChecked(fullResolution);
    connect(fullResolutionItem, &QAction::toggled, this,
            [this](bool on) { FActions.SetFullResolution(on); });
    FillCameras();
    TCameraWatch& watch = TCameraWatch::Instance();
    connect(&watch, &TCameraWatch::CameraAdded, this, &TCameraMenu::FillCameras);
    connect(&watch, &TCameraWatch::CameraRemoved, this, &TCameraMenu::FillCameras);
    // Until the watch has started FillCameras adds no item, so this signal is what brings the
    // first list into a menu opened early.
    connect(&watch, &TCameraWatch::Started, this, &TCameraMenu::FillCameras);
}

// Moves the check without rebuilding the items. The camera items listen to triggered, which
// setChecked does not emit, so this never calls ChooseCamera.
void TCameraMenu::SetShownKey(const QString& key) {
    FShownKey = key;
    const QList<QAction*> items = FCameraItems->actions();
    // Item i belongs to FCameras[i]. When no camera is present the group still holds the disabled
    // notice, but FCameras is empty and the loop leaves that item alone.
    for (size_t i = 0; i < FCameras.size() && i < size_t(items.size()); ++i)
        items[qsizetype(i)]->setChecked(FCameras[i].Key == FShownKey);
}

void TCameraMenu::FillCameras() {
    if (FCameraItems) {
        for (QAction* item : FCameraItems->actions())
            removeAction(item);
        // The group is the parent of its items, so they go with it. They leave the menu at once
        // but are destroyed later from the event loop, in case one of them is still delivering its
        // signal.
        FCameraItems->deleteLater();
    }
    FCameraItems = new QActionGroup(this);
    const TCameraWatch& watch = TCameraWatch::Instance();
    FCameras = TCameraChoice::Cameras(watch.Present());
    const std::vector<TCamera>& cameras = FCameras;
    // Before the start an empty list only means that nothing is known yet, so not even the notice
    // that there is no camera is shown.
    if (!watch.HasStarted())
        return;
    if (cameras.empty()) {
        auto* none = new QAction(QStringLiteral("未检测到摄像头"), FCameraItems);
        none->setEnabled(false);
        insertAction(FSeparator, none);
        return;
    }
    const QStringList texts = CameraMenuTexts(cameras);
    for (size_t i = 0; i < cameras.size(); ++i) {
        auto* item = new QAction(texts[qsizetype(i)], FCameraItems);
        item->setCheckable(true);
        item->setChecked(cameras[i].Key == FShownKey);
        // The camera is captured by value, since FCameras is replaced at the next refill.
        connect(item, &QAction::triggered, this,
                [this, camera = cameras[i]] { FActions.ChooseCamera(camera); });
        insertAction(FSeparator, item);
    }
}

void TCameraMenu::AddPhotoSizes(const QString& chosen, std::function<void(const QString&)> choose) {
    addSeparator();
    QMenu* sizes = addMenu(QStringLiteral("照片规格"));
    FPhotoSizes = sizes;
    sizes->setAccessibleName(sizes->title());
    auto* items = new QActionGroup(sizes);
    // The id is taken from the size the lookup returns, so the check and FFreeCut always describe
    // the same size.
    const QString chosenId = QLatin1StringView(PhotoSizeById(chosen).Id);
    FFreeCut = PhotoSizeById(chosen).Free();
    for (const TPhotoSize& size : PhotoSizes()) {
        QAction* item = sizes->addAction(size.Text());
        item->setCheckable(true);
        item->setChecked(chosenId == QLatin1StringView(size.Id));
        items->addAction(item);
        // triggered also fires when the item already checked is picked, so choose can be given the
        // id already in use.
        connect(item, &QAction::triggered, this,
                [choose, id = QString::fromLatin1(size.Id)] { choose(id); });
    }
}

void TCameraMenu::AddPrintSheet(bool on, std::function<void(bool)> set) {
    FPhotoSizes->addSeparator();
    QAction* item = FPhotoSizes->addAction(QStringLiteral("同时保存六寸排版"));
    item->setCheckable(true);
    item->setChecked(on);
    // Only the enabled state depends on the free cut. The check still shows the setting, which is
    // kept for when a standard size is chosen again.
    item->setEnabled(!FFreeCut);
    connect(item, &QAction::toggled, this, [set](bool checked) { set(checked); });
}

void TCameraMenu::AddAutoShutter(bool on, std::function<void(bool)> set) {
    QAction* item = addAction(QStringLiteral("自动拍摄"));
    item->setCheckable(true);
    item->setChecked(on);
    item->setEnabled(!FFreeCut);
    connect(item, &QAction::toggled, this, [set](bool checked) { set(checked); });
}

void TCameraMenu::AddFileSizeLimits(int chosenKB, bool jpegPhotos,
                                    std::function<void(int)> choose) {
    QMenu* limits = addMenu(QStringLiteral("文件大小上限"));
    limits->setAccessibleName(limits->title());
    const QString onlyJpeg = QStringLiteral("文件大小上限只适用于 JPG 照片");
    if (!jpegPhotos)
        limits->setAccessibleDescription(onlyJpeg);
    auto* items = new QActionGroup(limits);
    for (const int kb : FileSizeLimitsWith(chosenKB)) {
        QAction* item = limits->addAction(FileSizeLimitText(kb));
        item->setCheckable(true);
        // The check stays at the chosen limit for bitmap photos too, although no item can then be
        // picked.
        item->setChecked(kb == chosenKB);
        item->setEnabled(jpegPhotos);
        if (!jpegPhotos)
            item->setStatusTip(onlyJpeg);
        items->addAction(item);
        connect(item, &QAction::triggered, this, [choose, kb] { choose(kb); });
    }
}

void TCameraMenu::AddPhotoBackgrounds(const QString& chosen, const QString& whyNot,
                                      bool coloursOnly,
                                      std::function<void(const QString&)> choose) {
    QMenu* backgrounds = addMenu(QStringLiteral("照片背景"));
    backgrounds->setAccessibleName(backgrounds->title());
    // The toolkit tells a screen reader no description of a menu's item: the submenu
    // carries it, and the items show it when pointed at.
    backgrounds->setAccessibleDescription(whyNot);
    backgrounds->setToolTipsVisible(!whyNot.isEmpty());
    // Without the colours the photo keeps its original background: that is the item checked,
    // while the colour chosen stays in the settings for when they can be had again.
    const bool originalUsed = !whyNot.isEmpty() && coloursOnly;
    auto* items = new QActionGroup(backgrounds);
    const QString chosenId = QLatin1StringView(PhotoBackgroundById(chosen).Id);
    for (const TPhotoBackground& background : PhotoBackgrounds()) {
        QAction* item = backgrounds->addAction(background.Text());
        item->setCheckable(true);
        item->setChecked(originalUsed ? background.Original
                                      : chosenId == QLatin1StringView(background.Id));
        // An empty whyNot enables every item and makes coloursOnly irrelevant. With a reason and
        // coloursOnly, the original is checked and enabled and each colour is disabled, even the
        // chosen one. With a reason that holds for everything, all items are disabled and the
        // check stays at the chosen one.
        const bool enabled = whyNot.isEmpty() || (coloursOnly && background.Original);
        item->setEnabled(enabled);
        if (!enabled)
            item->setToolTip(whyNot);
        items->addAction(item);
        connect(item, &QAction::triggered, this,
                [choose, id = QString::fromLatin1(background.Id)] { choose(id); });
    }
}
