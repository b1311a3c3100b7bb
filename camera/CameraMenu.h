#pragma once

#include "CameraChoice.h"

#include <QActionGroup>
#include <QMenu>
#include <QStringList>
#include <functional>
#include <vector>

// The texts of the camera items, one a camera in the order given: its name, with its device
// path after it when another camera has the same name, and "（红外）" after a camera that
// shows no colour.
QStringList CameraMenuTexts(const std::vector<TCamera>& cameras);

// The preview's context menu: the cameras present in the program's order, with a check at
// the one shown, then whether photos are cut at the camera's own resolution. The cameras
// are those the camera watch knows of (none before it has started): opening the menu never
// asks a device. It follows cameras plugged in and out and the camera shown while it is
// open, and deletes itself once closed. The photo sizes and backgrounds may follow
// (AddPhotoSizes, AddPhotoBackgrounds).
class TCameraMenu : public QMenu {
    Q_OBJECT
public:
    struct TActions {
        std::function<void(const TCamera&)> ChooseCamera;
        std::function<void(bool)> SetFullResolution;
    };

    // shownKey: the key of the camera the preview shows, empty when none.
    TCameraMenu(QString shownKey, bool fullResolution, TActions actions, QWidget* parent);

    // After the items above, a separator and the submenu of standard photo sizes, with a
    // check at the one whose id is chosen; choose gets the id of the size picked.
    void AddPhotoSizes(const QString& chosen, std::function<void(const QString&)> choose);

    // At the end of the photo sizes' submenu (AddPhotoSizes first), after a separator: the
    // checkable item that saves a six-inch print sheet with each photo, disabled while the
    // free cut is chosen; set gets its new state.
    void AddPrintSheet(bool on, std::function<void(bool)> set);

    // After the items above (AddPhotoSizes first), the checkable item 自动拍摄, disabled while
    // the free cut is chosen; set gets its new state.
    void AddAutoShutter(bool on, std::function<void(bool)> set);

    // After the items above, the submenu of file-size limits for JPG photos, with a check at
    // chosenKB, an item of its own when the menu does not offer it (FileSizeLimits.h);
    // choose gets the limit picked. For bitmap photos the items are disabled and say why.
    void AddFileSizeLimits(int chosenKB, bool jpegPhotos, std::function<void(int)> choose);

    // After the photo sizes, the submenu of photo backgrounds, with a check at the one whose
    // id is chosen; choose gets the id of the background picked. With a reason why not,
    // its items are disabled and tell a screen reader that reason; when the reason holds
    // for the colours only, the original background, which photos then keep, stays enabled
    // and is the one checked.
    void AddPhotoBackgrounds(const QString& chosen, const QString& whyNot, bool coloursOnly,
                             std::function<void(const QString&)> choose);

    // The preview shows another camera now; empty: none.
    void SetShownKey(const QString& key);

private:
    void FillCameras();

    QString FShownKey;
    std::vector<TCamera> FCameras; // those of the items, in their order
    const TActions FActions;
    QAction* FSeparator = nullptr;
    // Owns the camera items of the moment, or the item that says there is none.
    QActionGroup* FCameraItems = nullptr;
    QMenu* FPhotoSizes = nullptr;
    bool FFreeCut = true; // the photo size checked is the free cut
};
