#include "CameraMenu.h"

#include "CameraWatch.h"

#include <algorithm>

QStringList CameraMenuTexts(const std::vector<TCamera>& cameras) {
    QStringList texts;
    for (const TCamera& camera : cameras) {
        const bool nameShared =
            std::count_if(cameras.begin(), cameras.end(),
                          [&](const TCamera& other) { return other.Name == camera.Name; }) > 1;
        QString text = camera.Name;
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
    setAttribute(Qt::WA_DeleteOnClose);
    setTitle(QStringLiteral("摄像头"));
    setAccessibleName(title());
    FSeparator = addSeparator();
    QAction* fullResolutionItem = addAction(QStringLiteral("按摄像头分辨率保存照片"));
    fullResolutionItem->setCheckable(true);
    fullResolutionItem->setChecked(fullResolution);
    connect(fullResolutionItem, &QAction::toggled, this,
            [this](bool on) { FActions.SetFullResolution(on); });
    FillCameras();
    TCameraWatch& watch = TCameraWatch::Instance();
    connect(&watch, &TCameraWatch::CameraAdded, this, &TCameraMenu::FillCameras);
    connect(&watch, &TCameraWatch::CameraRemoved, this, &TCameraMenu::FillCameras);
}

void TCameraMenu::FillCameras() {
    if (FCameraItems) {
        for (QAction* item : FCameraItems->actions())
            removeAction(item);
        FCameraItems->deleteLater();
    }
    FCameraItems = new QActionGroup(this);
    // What the watch has heard of: nothing here opens a device.
    const std::vector<TCamera> cameras = TCameraChoice::Cameras(TCameraWatch::Instance().Present());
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
        connect(item, &QAction::triggered, this,
                [this, camera = cameras[i]] { FActions.ChooseCamera(camera); });
        insertAction(FSeparator, item);
    }
}
