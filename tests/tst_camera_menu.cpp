// The preview's context menu: choosing the camera from the picture, and whether photos are
// cut at the camera's own resolution.
#include "Camera.h"
#include "CameraChoice.h"
#include "CameraMenu.h"
#include "CaptureWindow.h"
#include "GStreamer.h"
#include "OnDemandModule.h"
#include "TButton.h"
#include "TPanel.h"
#include "UntConfig.h"
#include "support/CaptureTestSupport.h"
#include "support/FakeCameras.h"
#include "support/PluggedCameras.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QLoggingCategory>
#include <QtTest>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

using namespace PluggedCameras;

namespace {

// Whether the face detector has been built, and whether on the GUI thread, as its log says.
std::atomic<bool> detectorBuilt{false};
// True when the thread that logged the message is the one qApp lives in. It is atomic, as is the
// flag above, because the message handler runs in whichever thread logs while the test reads both
// from the GUI thread.
std::atomic<bool> detectorBuiltOnGuiThread{false};
// The handler that was installed before WatchDetectorLog, put back at the end of the test that
// swaps them. WatchDetectorLog passes on to it what it does not take itself, so that Qt Test still
// sees its messages meanwhile.
QtMessageHandler previousHandler = nullptr;

// A Qt message handler, called synchronously in the thread that logs; that is why the current
// thread here is the one that built the detector. It matches on both the category and the start of
// the text, so other debug output of the same category passes through.
void WatchDetectorLog(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (qstrcmp(context.category, "lanye.face") == 0 &&
        text.startsWith(QLatin1String("face detector built"))) {
        // Stored before detectorBuilt: a test that has seen detectorBuilt turn true can then rely
        // on this value. The other way round it could read the initial false and pass wrongly.
        detectorBuiltOnGuiThread = QThread::currentThread() == qApp->thread();
        detectorBuilt = true;
        return;
    }
    previousHandler(type, context, text);
}

// The item texts the tests search for and list. Item() compares whole strings, so a changed label
// in the menu has to be changed here too.
const QString fullResolutionText = QStringLiteral("按摄像头分辨率保存照片");
const QString photoSizesText = QStringLiteral("照片规格");
const QString printSheetText = QStringLiteral("同时保存六寸排版");
const QString autoShutterText = QStringLiteral("自动拍摄");
const QString fileSizeText = QStringLiteral("文件大小上限");
const QString backgroundsText = QStringLiteral("照片背景");

// The menu as a list of strings, with "-" for a separator, so that one comparison covers the
// wording, the order and the grouping of the items.
QStringList Texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The first item with exactly this text, or null. It looks at the menu's own actions and does not
// go into submenus; an entry of a submenu takes two steps, as in Item(Item(menu,
// photoSizesText)->menu(), printSheetText).
QAction* Item(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// Drives the real form with simulated right clicks, mouse clicks and keys, and checks a choice in
// up to four places: the picture, AppConfig, the text of config.ini and a fresh load of that file.
// A test plugs in cameras and changes settings first, then calls ShowForm, then opens the menu.
// Settings changed after ShowForm still count, as long as they are set before the menu opens.
class TestCameraMenu : public QObject {
    Q_OBJECT
    TestApplication FApplication;
    // Stays alive after cleanup() and is replaced by the next init(), so XDG_CACHE_HOME names an
    // existing folder in between.
    std::unique_ptr<QTemporaryDir> FCache;
    // Holds the config.ini that ConfigFile() reads and that a fresh TConfig loads.
    std::unique_ptr<TemporaryProgramFolder> FProgramFolder;
    // Resetting this, making a new one and calling AppConfig->Load() stands for a program restart:
    // what is checked afterwards must have come from config.ini, not from memory.
    std::unique_ptr<ScopedAppConfig> FConfig;
    // Null until ShowForm() makes it and again after cleanup(). The helpers below use it without
    // checking, so ShowForm() has to come first.
    std::unique_ptr<TFormCamera> FForm;

    // The form's one capture window, or null when there is none or more than one, as can happen
    // while one replaces another. Polling callers then simply try again.
    TCaptureWindow* CaptureWindow() const {
        const auto windows = FForm->findChildren<TCaptureWindow*>(Qt::FindDirectChildrenOnly);
        return windows.size() == 1 ? windows.first() : nullptr;
    }

    // Once the camera watch knows the cameras plugged in: the menu lists only those.
    void ShowForm() {
        // Opening the form earlier could let it start from an incomplete list of cameras, and the
        // tests expect a certain camera to be shown first.
        QVERIFY(AwaitCameraWatch());
        FForm = std::make_unique<TFormCamera>();
        FForm->show();
        // Mouse clicks, focus and grabbed pictures need a window that is on screen. This does not
        // wait for a camera picture; tests that need one poll Shown().
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    }

    // Names the test pattern now on screen, such as bars, red or grey, which tells the cameras
    // apart by their picture. It is empty before the first frame, so a window still connecting is
    // not taken for a pattern. The capture window is a direct child of the form, so its geometry
    // serves as the rectangle to grab from the form.
    QString Shown() const {
        TCaptureWindow* window = CaptureWindow();
        return window && window->FramesShown() > 0
                   ? Pattern(FForm->grab(window->geometry()).toImage())
                   : QString();
    }

    // Looks for the visible menu, because a closed one may still be a child of the form for a
    // while. Null means no menu is open.
    TCameraMenu* OpenMenu() const {
        const auto menus = FForm->findChildren<TCameraMenu*>(Qt::FindDirectChildrenOnly);
        for (TCameraMenu* menu : menus)
            if (menu->isVisible())
                return menu;
        return nullptr;
    }

    // Right click on the preview, as the platform delivers it.
    TCameraMenu* RightClickPreview() {
        const QPoint at = FForm->pnl1->geometry().center();
        // The innermost widget at that point gets the event, as with a real click. If it ignores
        // the event, Qt passes it on to its parents, so the test does not depend on which of them
        // opens the menu.
        QWidget* under = FForm->childAt(at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, under->mapFrom(FForm.get(), at),
                                FForm->mapToGlobal(at));
        // sendEvent returns after the handlers have run, so the menu can be looked up at once.
        // This relies on the menu opening without blocking: with a nested event loop the call
        // would not return until the menu closed.
        QApplication::sendEvent(under, &event);
        return OpenMenu();
    }

    // The raw bytes of config.ini, so that tests check what was written and not what AppConfig
    // holds in memory. A file that does not exist or cannot be opened gives an empty array, and a
    // contains() check on it fails.
    QByteArray ConfigFile() const {
        QFile file(FProgramFolder->file(QStringLiteral("config.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        // Runs once for the whole class. GStreamer has to be initialised before the fake cameras
        // are registered; the tests then plug them in and out one by one.
        InitGStreamer();
        FakeCameras::Register();
    }

    void init() {
        FCache = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(FCache->path()));
        FProgramFolder = std::make_unique<TemporaryProgramFolder>();
        FConfig = std::make_unique<ScopedAppConfig>();
        FApplication.clearBoxes();
    }

    void cleanup() {
        // The form goes first, while the settings and the folder it works with still exist. With
        // it gone, unplugging the cameras below no longer makes a window look for another camera.
        FForm.reset();
        FConfig.reset();
        FProgramFolder.reset();
        FakeCameras::UnplugAll();
        // The preferred camera and the program file folders are set through static or free
        // functions and outlive the form. Left in place, a camera chosen in one test would decide
        // which one the next test shows first.
        TCameraChoice::SetPreferred({});
        SetProgramFileFolders({});
    }

    // Not run as a test although it stands among the slots: Qt Test calls slots without
    // parameters. It returns null when the menu, the item or its submenu is missing, so callers
    // check one pointer.
    QMenu* BackgroundsOf(TCameraMenu* menu) {
        QAction* item = menu ? Item(menu, backgroundsText) : nullptr;
        return item ? item->menu() : nullptr;
    }

    void listsTheCamerasWithTheShownOneChecked() {
        // Plugged in with the infrared camera first and the webcam last, the reverse of the order
        // expected below. The menu therefore cannot pass by listing cameras as they arrived.
        for (const TFakeCamera& camera : {infrared, documentCamera, webcam})
            FakeCameras::Plug(camera);
        ShowForm();
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 10000);

        TCameraMenu* menu = RightClickPreview();
        QVERIFY(menu);
        QCOMPARE(Texts(menu),
                 (QStringList{webcam.Name, documentCamera.Name,
                              infrared.Name + QStringLiteral("（红外）"), QStringLiteral("-"),
                              fullResolutionText, QStringLiteral("-"), photoSizesText,
                              autoShutterText, backgroundsText, fileSizeText}));
        QVERIFY(Item(menu, webcam.Name)->isChecked());
        QVERIFY(!Item(menu, documentCamera.Name)->isChecked());
        QVERIFY(!Item(menu, fullResolutionText)->isChecked());

        // What a screen reader is told.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::PopupMenu);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("摄像头"));
        // Separators count as children: three cameras, a separator, the resolution item, another
        // separator and the last four entries make 10. The camera at index 2 is thus the infrared
        // one.
        QCOMPARE(read->childCount(), 10);
        QCOMPARE(read->child(2)->text(QAccessible::Name),
                 infrared.Name + QStringLiteral("（红外）"));
        QVERIFY(read->child(0)->state().checked);

        // A right click below the preview, on the buttons, opens nothing.
        menu->close();
        QTRY_VERIFY(!OpenMenu());
        // A point just inside the top left corner of the button panel, in the form's coordinates.
        // The event goes to the form itself, which has to tell from the position that the preview
        // was not hit.
        const QPoint onButtons = FForm->pnl2->geometry().topLeft() + QPoint(5, 5);
        QContextMenuEvent below(QContextMenuEvent::Mouse, onButtons, FForm->mapToGlobal(onButtons));
        QApplication::sendEvent(FForm.get(), &below);
        QVERIFY(!OpenMenu());
    }

    // Each camera chosen by mouse is shown at once and kept for the next start.
    void choosingACameraShowsAndKeepsIt_data() {
        // The item is found by its label, but what is kept is the device path: the infrared
        // camera's label carries a suffix that must not reach config.ini.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("kept");
        QTest::newRow("document camera") << documentCamera.Name << red << documentCamera.Path;
        QTest::newRow("infrared") << infrared.Name + QStringLiteral("（红外）") << grey
                                  << infrared.Path;
        // Choosing the camera already shown changes no picture but still has to write its path.
        // Before that it was shown by default, not by choice.
        QTest::newRow("the one shown") << webcam.Name << bars << webcam.Path;
    }

    void choosingACameraShowsAndKeepsIt() {
        QFETCH(QString, item);
        QFETCH(QString, pattern);
        QFETCH(QString, kept);
        for (const TFakeCamera& camera : {infrared, documentCamera, webcam})
            FakeCameras::Plug(camera);
        ShowForm();
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 10000);

        TCameraMenu* menu = RightClickPreview();
        QVERIFY(menu);
        QAction* chosen = Item(menu, item);
        QVERIFY(chosen);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        QTRY_VERIFY(!OpenMenu());
        // Polled because another camera has to connect first; Shown() is empty or names the old
        // pattern until then.
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), pattern, 10000);
        QVERIFY(FApplication.errors.isEmpty());

        QVERIFY(ConfigFile().contains("Camera=" + kept.toUtf8()));
        // A separate object, so the value can only come from the file and not from the settings in
        // memory.
        TConfig nextStart;
        nextStart.Load();
        QCOMPARE(nextStart.Camera, kept);
        // QTRY_VERIFY evaluates its expression more than once, and every evaluation is a right
        // click of its own. The next line therefore takes the menu that is open instead of
        // clicking once more.
        QTRY_VERIFY(RightClickPreview());
        QVERIFY(Item(OpenMenu(), item)->isChecked());
    }

    // Shift+F10 from the buttons, then the arrow keys and Enter; the Tab order stays.
    void chosenByKeyboard() {
        for (const TFakeCamera& camera : {documentCamera, webcam})
            FakeCameras::Plug(camera);
        ShowForm();
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 10000);
        QCOMPARE(QApplication::focusWidget(), FForm->btnPhoto);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        TCameraMenu* menu = OpenMenu();
        QVERIFY(menu);
        // No item is active when the menu opens: the first Down goes to the webcam, the second to
        // the document camera.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction()->text(), documentCamera.Name);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), red, 10000);
        QVERIFY(ConfigFile().contains("Camera=" + documentCamera.Path.toUtf8()));

        // The Menu key opens it too; Esc closes it and leaves the camera.
        QCOMPARE(FForm->focusWidget(), FForm->btnPhoto);
        // The form's own focusWidget() remembers the button even while the form is not the active
        // window, so the check above does not show that it is active. The keys that follow need
        // that, hence the activation and the wait.
        FForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        QTest::keyClick(FForm->btnPhoto, Qt::Key_Menu);
        QVERIFY(OpenMenu());
        QTest::keyClick(OpenMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!OpenMenu());
        // One Tab from the photo button must land on the close button; a preview or menu that took
        // keyboard focus would come in between.
        QTest::keyClick(FForm->btnPhoto, Qt::Key_Tab);
        QCOMPARE(FForm->focusWidget(), FForm->btnClose);
    }

    void noCameraSaysSoAndFollowsHotplug() {
        ShowForm();
        TCameraMenu* menu = RightClickPreview();
        QVERIFY(menu);
        QCOMPARE(Texts(menu), (QStringList{QStringLiteral("未检测到摄像头"), QStringLiteral("-"),
                                           fullResolutionText, QStringLiteral("-"), photoSizesText,
                                           autoShutterText, backgroundsText, fileSizeText}));
        // The first entry is only a notice here and must not be selectable.
        QVERIFY(!menu->actions().front()->isEnabled());

        // The menu stays open while the camera arrives. The same menu object has to replace its
        // notice with an enabled entry, without a second right click.
        FakeCameras::Plug(webcam);
        QTRY_COMPARE_WITH_TIMEOUT(Texts(menu).front(), webcam.Name, 5000);
        QVERIFY(menu->actions().front()->isEnabled());
    }

    void chosenCameraUnpluggedFallsBackAndComesBack() {
        for (const TFakeCamera& camera : {documentCamera, webcam})
            FakeCameras::Plug(camera);
        ShowForm();
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 10000);
        TCameraMenu* menu = RightClickPreview();
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(Item(menu, documentCamera.Name)).center());
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), red, 10000);

        // Unplugging does not cancel the choice: the webcam stands in with its bars, and the
        // document camera returns by itself once it is plugged in again.
        FakeCameras::Unplug(documentCamera.Name);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 10000);
        FakeCameras::Plug(documentCamera);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), red, 10000);
        QVERIFY(FApplication.errors.isEmpty());
    }

    // While the menu is open, its check follows the camera shown: here the one that stands in
    // for the camera unplugged.
    void checkFollowsTheCameraShown() {
        for (const TFakeCamera& camera : {documentCamera, webcam})
            FakeCameras::Plug(camera);
        ShowForm();
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 10000);
        TCameraMenu* menu = RightClickPreview();
        QVERIFY(menu);
        QVERIFY(Item(menu, webcam.Name)->isChecked());

        FakeCameras::Unplug(webcam.Name);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), red, 10000);
        // Still the same menu, neither closed nor replaced while the form changed to another
        // capture window.
        QCOMPARE(OpenMenu(), menu);
        QCOMPARE(Texts(menu), (QStringList{documentCamera.Name, QStringLiteral("-"),
                                           fullResolutionText, QStringLiteral("-"), photoSizesText,
                                           autoShutterText, backgroundsText, fileSizeText}));
        // Polled separately, since the check may move a little later than the list of cameras or
        // the picture changes.
        QTRY_VERIFY(Item(menu, documentCamera.Name)->isChecked());
    }

    void fullResolutionIsKept() {
        // No camera is plugged in: the setting can be changed without one.
        ShowForm();
        TCameraMenu* menu = RightClickPreview();
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(Item(menu, fullResolutionText)).center());
        QTRY_VERIFY(!OpenMenu());
        QVERIFY(AppConfig->FullResolution);
        QVERIFY(ConfigFile().contains("FullResolution=1"));
        TConfig nextStart;
        nextStart.Load();
        QVERIFY(nextStart.FullResolution);
        QVERIFY(Item(RightClickPreview(), fullResolutionText)->isChecked());
    }

    // The photo sizes: one checked, the free cut at first; a choice is kept for the next
    // start, and a screen reader hears the submenu and its items by name.
    void photoSizeIsKept() {
        ShowForm();
        TCameraMenu* menu = RightClickPreview();
        QVERIFY(menu);
        QAction* sizesItem = Item(menu, photoSizesText);
        QVERIFY(sizesItem && sizesItem->menu());
        QMenu* sizes = sizesItem->menu();
        const QStringList names{QStringLiteral("自由剪切"),
                                QStringLiteral("一寸（295×413）"),
                                QStringLiteral("二寸（413×579）"),
                                QStringLiteral("小一寸·驾驶证（260×378）"),
                                QStringLiteral("身份证·社保卡（358×441）"),
                                QStringLiteral("护照·港澳通行证（390×567）"),
                                QStringLiteral("签证·小二寸（413×531）"),
                                QStringLiteral("美国签证（600×600）")};
        // Eight sizes, a separator and the print sheet, ten entries in all; the child count of
        // names.size() + 2 further down is the same sum.
        QCOMPARE(Texts(sizes), names + QStringList({QStringLiteral("-"), printSheetText}));
        QVERIFY(Item(sizes, names[0])->isChecked());
        // The free cut has no print size for a sheet.
        QVERIFY(!Item(sizes, printSheetText)->isEnabled());

        // The submenu has to be on screen before one of its items can be clicked, so its entry in
        // the parent menu is clicked first.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(sizesItem).center());
        QTRY_VERIFY(sizes->isVisible());
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(sizes);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), photoSizesText);
        QCOMPARE(read->childCount(), names.size() + 2);
        QCOMPARE(read->child(1)->text(QAccessible::Name), names[1]);
        QVERIFY(read->child(0)->state().checked);

        QTest::mouseClick(sizes, Qt::LeftButton, {},
                          sizes->actionGeometry(Item(sizes, names[1])).center());
        QTRY_VERIFY(!OpenMenu());
        // The setting holds a short key, not the label, so the wording of the menu can change
        // without making a saved config.ini unreadable.
        QCOMPARE(AppConfig->PhotoSize, QStringLiteral("1inch"));
        QVERIFY(ConfigFile().contains("PhotoSize=1inch"));
        QVERIFY(FApplication.errors.isEmpty());

        // The next start reads it back and shows it checked.
        FForm.reset();
        FConfig.reset();
        FConfig = std::make_unique<ScopedAppConfig>();
        AppConfig->Load();
        QCOMPARE(AppConfig->PhotoSize, QStringLiteral("1inch"));
        ShowForm();
        QMenu* again = Item(RightClickPreview(), photoSizesText)->menu();
        QVERIFY(Item(again, names[1])->isChecked());
        QVERIFY(!Item(again, names[0])->isChecked());
        // Enabled now because a size was read back; with the free cut the same item was disabled
        // above.
        QVERIFY(Item(again, printSheetText)->isEnabled());
    }

    // The free cut never builds the face detector; choosing a size, once the preview shows
    // a frame, builds it off the GUI thread.
    void faceDetectorBuiltOnlyForASize() {
        // The message that the detector was built is a debug message, which this category may have
        // switched off. Without the rule the test would never see it.
        QLoggingCategory::setFilterRules(QStringLiteral("lanye.face.debug=true"));
        previousHandler = qInstallMessageHandler(WatchDetectorLog);
        // Restores the handler and the rules on every way out, including the early return of a
        // failed QVERIFY. Otherwise later tests would keep running with WatchDetectorLog
        // installed.
        const auto restore = qScopeGuard([] {
            qInstallMessageHandler(previousHandler);
            QLoggingCategory::setFilterRules(QString());
        });
        // The face module as the build folder holds it.
        SetProgramFileFolders({QStringLiteral(MODULE_FOLDER)});
        FakeCameras::Plug(webcam);
        ShowForm();
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 10000);
        // That something does not happen can only be shown by giving it time. Checking right after
        // the first picture would pass even if a detector were just being built.
        QTest::qWait(2500); // the first frame seen, and time to build a detector
        // The flag is never set back to false, so it must not have been raised before this point
        // in the same process.
        QVERIFY(!detectorBuilt);

        TCameraMenu* menu = RightClickPreview();
        QMenu* sizes = Item(menu, photoSizesText)->menu();
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(Item(menu, photoSizesText)).center());
        QTRY_VERIFY(sizes->isVisible());
        QTest::mouseClick(
            sizes, Qt::LeftButton, {},
            sizes->actionGeometry(Item(sizes, QStringLiteral("身份证·社保卡（358×441）")))
                .center());
        // A long timeout, since building happens in the background and can take a while on a slow
        // machine; the wait ends as soon as the message arrives.
        QTRY_VERIFY_WITH_TIMEOUT(detectorBuilt, 30000);
        QVERIFY(!detectorBuiltOnGuiThread);
        QCOMPARE(AppConfig->PhotoSize, QStringLiteral("idcard"));
    }

    // The print sheet, with a standard size: turned on, kept, and read back.
    void printSheetIsKept() {
        ShowForm();
        // Set in memory after the form is shown: the menu takes its state from AppConfig when it
        // opens, so this is early enough. With the free cut the print sheet item would be
        // disabled.
        AppConfig->PhotoSize = QStringLiteral("passport");
        TCameraMenu* menu = RightClickPreview();
        QMenu* sizes = Item(menu, photoSizesText)->menu();
        QAction* item = Item(sizes, printSheetText);
        QVERIFY(item->isEnabled() && item->isCheckable() && !item->isChecked());
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(Item(menu, photoSizesText)).center());
        QTRY_VERIFY(sizes->isVisible());
        QTest::mouseClick(sizes, Qt::LeftButton, {}, sizes->actionGeometry(item).center());
        QTRY_VERIFY(!OpenMenu());
        QVERIFY(AppConfig->PrintSheet);
        QVERIFY(ConfigFile().contains("PrintSheet=1"));
        QVERIFY(FApplication.errors.isEmpty());

        TConfig nextStart;
        nextStart.Load();
        QVERIFY(nextStart.PrintSheet);
        QVERIFY(
            Item(Item(RightClickPreview(), photoSizesText)->menu(), printSheetText)->isChecked());
    }

    // 自动拍摄: off and disabled with the free cut; with a standard size turned on, kept, and
    // read back.
    void autoShutterIsKept() {
        ShowForm();
        QAction* item = Item(RightClickPreview(), autoShutterText);
        QVERIFY(item->isCheckable() && !item->isChecked() && !item->isEnabled());
        // The open menu was built for the free cut. It is closed and opened again after the size
        // changes, and the item is looked up anew because the old pointer belongs to the first
        // menu.
        OpenMenu()->close();
        QTRY_VERIFY(!OpenMenu());

        AppConfig->PhotoSize = QStringLiteral("passport");
        TCameraMenu* menu = RightClickPreview();
        item = Item(menu, autoShutterText);
        QVERIFY(item->isEnabled() && !item->isChecked());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QTRY_VERIFY(!OpenMenu());
        QVERIFY(AppConfig->AutoShutter);
        QVERIFY(ConfigFile().contains("AutoShutter=1"));
        QVERIFY(FApplication.errors.isEmpty());

        TConfig nextStart;
        nextStart.Load();
        QVERIFY(nextStart.AutoShutter);
        QVERIFY(Item(RightClickPreview(), autoShutterText)->isChecked());
    }

    // The file-size limits: one checked, "不限" at first; a choice is kept and read back.
    void fileSizeLimitIsKept() {
        ShowForm();
        TCameraMenu* menu = RightClickPreview();
        QAction* limitsItem = Item(menu, fileSizeText);
        QVERIFY(limitsItem && limitsItem->menu());
        QMenu* limits = limitsItem->menu();
        const QStringList names{QStringLiteral("不限"),   QStringLiteral("20 KB"),
                                QStringLiteral("30 KB"),  QStringLiteral("50 KB"),
                                QStringLiteral("100 KB"), QStringLiteral("200 KB")};
        QCOMPARE(Texts(limits), names);
        QVERIFY(Item(limits, names[0])->isChecked());
        // These are enabled because the photo type is left at its default; with BMP the same items
        // are disabled, as fileSizeLimitDisabledForBitmaps checks.
        for (const QAction* item : limits->actions())
            QVERIFY(item->isEnabled());

        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(limitsItem).center());
        QTRY_VERIFY(limits->isVisible());
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(limits);
        QCOMPARE(read->text(QAccessible::Name), fileSizeText);
        QCOMPARE(read->child(3)->text(QAccessible::Name), names[3]);
        QTest::mouseClick(limits, Qt::LeftButton, {},
                          limits->actionGeometry(Item(limits, names[3])).center());
        QTRY_VERIFY(!OpenMenu());
        // The item "50 KB" at index 3 is stored as the plain number 50.
        QCOMPARE(AppConfig->MaxFileKB, 50);
        QVERIFY(ConfigFile().contains("MaxFileKB=50"));

        FForm.reset();
        FConfig.reset();
        FConfig = std::make_unique<ScopedAppConfig>();
        AppConfig->Load();
        QCOMPARE(AppConfig->MaxFileKB, 50);
        ShowForm();
        QMenu* again = Item(RightClickPreview(), fileSizeText)->menu();
        QVERIFY(Item(again, names[3])->isChecked());
        QVERIFY(!Item(again, names[0])->isChecked());
    }

    // MaxFileKB as config.ini holds it: any whole number from 1 to 10000 is the limit, and
    // one the menu does not offer is an item of its own among the others, checked; anything
    // else is "不限", and the log says why.
    void fileSizeLimitFromConfig_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<bool>("warned");
        const QStringList offered{u"不限"_s,  u"20 KB"_s,  u"30 KB"_s,
                                  u"50 KB"_s, u"100 KB"_s, u"200 KB"_s};
        // 40 is not among the offered limits, so it gets an item of its own, sorted between 30 KB
        // and 50 KB. The rows for 1 and 10000 do the same at both ends of the range, right after
        // "不限" and at the very end.
        QTest::newRow("40") << QByteArray("40") << 40
                            << QStringList{u"不限"_s,  u"20 KB"_s,  u"30 KB"_s, u"40 KB"_s,
                                           u"50 KB"_s, u"100 KB"_s, u"200 KB"_s}
                            << u"40 KB"_s << false;
        QTest::newRow("1") << QByteArray("1") << 1
                           << QStringList{u"不限"_s,  u"1 KB"_s,   u"20 KB"_s, u"30 KB"_s,
                                          u"50 KB"_s, u"100 KB"_s, u"200 KB"_s}
                           << u"1 KB"_s << false;
        QTest::newRow("10000") << QByteArray("10000") << 10000
                               << offered + QStringList{u"10000 KB"_s} << u"10000 KB"_s << false;
        // Zero is the regular way to write no limit, so it gives no warning. 10001, -5 and abc
        // also end as 0, but with one.
        QTest::newRow("0") << QByteArray("0") << 0 << offered << u"不限"_s << false;
        QTest::newRow("10001") << QByteArray("10001") << 0 << offered << u"不限"_s << true;
        QTest::newRow("-5") << QByteArray("-5") << 0 << offered << u"不限"_s << true;
        QTest::newRow("abc") << QByteArray("abc") << 0 << offered << u"不限"_s << true;
        // A limit the menu already offers must not appear a second time.
        QTest::newRow("20") << QByteArray("20") << 20 << offered << u"20 KB"_s << false;
    }
    void fileSizeLimitFromConfig() {
        QFETCH(QByteArray, value);
        QFETCH(int, limit);
        QFETCH(QStringList, menu);
        QFETCH(QString, checked);
        QFETCH(bool, warned);
        QFile file(FProgramFolder->file(QStringLiteral("config.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Config]\nMaxFileKB=" + value + '\n');
        file.close();
        const QRegularExpression warning(u"MaxFileKB \"%1\""_s.arg(QString::fromLatin1(value)));
        // Set up before Load(), which logs the warning. ignoreMessage fails the test if the
        // message never comes, failOnWarning if it does, so both outcomes are checked.
        if (warned)
            QTest::ignoreMessage(QtWarningMsg, warning);
        else
            QTest::failOnWarning(warning);
        AppConfig->Load();
        QCOMPARE(AppConfig->MaxFileKB, limit);

        ShowForm();
        QMenu* limits = Item(RightClickPreview(), fileSizeText)->menu();
        QCOMPARE(Texts(limits), menu);
        // Compares every item, so it covers both that the right one is checked and that no other
        // is.
        for (const QAction* item : limits->actions())
            QCOMPARE(item->isChecked(), item->text() == checked);
    }

    // Bitmaps have no limit: the choices are disabled, and a screen reader hears why.
    void fileSizeLimitDisabledForBitmaps() {
        AppConfig->PhotoType = QStringLiteral("BMP");
        // A limit set earlier is kept with bitmaps: its item stays checked below, although none of
        // them can be chosen.
        AppConfig->MaxFileKB = 30;
        ShowForm();
        QMenu* limits = Item(RightClickPreview(), fileSizeText)->menu();
        const QString why = QStringLiteral("文件大小上限只适用于 JPG 照片");
        for (const QAction* item : limits->actions()) {
            QVERIFY(!item->isEnabled());
            QCOMPARE(item->statusTip(), why);
        }
        QVERIFY(Item(limits, QStringLiteral("30 KB"))->isChecked());
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(limits);
        QCOMPARE(read->text(QAccessible::Description), why);
        QVERIFY(read->child(0)->state().disabled);
    }

    // The photo backgrounds: with the free cut their items are disabled and say that a size
    // comes first; with a size, a colour chosen is kept and checked at the next start.
    void photoBackgroundIsKept() {
        // The segmentation's files where the program looks for them; nothing here opens them
        // before a colour is chosen.
        QTemporaryDir files;
        // The model lies in a subfolder, and QFile does not create folders. Empty files are
        // enough, since up to the choice of a colour it only matters that they exist.
        QVERIFY(QDir(files.path()).mkpath(QStringLiteral("models")));
        for (const QString& name : {QStringLiteral("liblanye-segment.so"),
                                    QStringLiteral("models/person-segmentation.onnx")}) {
            QFile file(files.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        SetProgramFileFolders({files.path()});
        const QStringList names{QStringLiteral("原背景"), QStringLiteral("白色"),
                                QStringLiteral("蓝色"), QStringLiteral("红色")};
        ShowForm();
        QMenu* backgrounds = BackgroundsOf(RightClickPreview());
        QVERIFY(backgrounds);
        QCOMPARE(Texts(backgrounds), names);
        QVERIFY(Item(backgrounds, names[0])->isChecked());
        for (const QAction* item : backgrounds->actions()) {
            QVERIFY(!item->isEnabled());
            QCOMPARE(item->toolTip(), QStringLiteral("请先选择照片规格"));
        }
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(backgrounds);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), backgroundsText);
        QCOMPARE(read->text(QAccessible::Description), QStringLiteral("请先选择照片规格"));
        OpenMenu()->close();
        QTRY_VERIFY(!OpenMenu());

        // Changed in AppConfig only, not in config.ini. The last check of this test depends on
        // that.
        AppConfig->PhotoSize = QStringLiteral("1inch");
        TCameraMenu* menu = RightClickPreview();
        backgrounds = BackgroundsOf(menu);
        for (const QAction* item : backgrounds->actions())
            QVERIFY(item->isEnabled());
        QVERIFY(QAccessible::queryAccessibleInterface(backgrounds)
                    ->text(QAccessible::Description)
                    .isEmpty());
        // By keyboard: to the submenu, into it, down to the third item.
        menu->setActiveAction(Item(menu, backgroundsText));
        QTest::keyClick(menu, Qt::Key_Right);
        QTRY_VERIFY(backgrounds->isVisible());
        // Opening the submenu by key selects its first item, possibly a moment later, hence the
        // polling. Two Downs from index 0 lead to index 2, the blue background.
        QTRY_COMPARE(backgrounds->activeAction(), backgrounds->actions().front());
        QTest::keyClick(backgrounds, Qt::Key_Down);
        QTest::keyClick(backgrounds, Qt::Key_Down);
        QCOMPARE(backgrounds->activeAction()->text(), names[2]);
        QTest::keyClick(backgrounds, Qt::Key_Return);
        QTRY_VERIFY(!OpenMenu());
        QCOMPARE(AppConfig->PhotoBackground, QStringLiteral("blue"));
        QVERIFY(ConfigFile().contains("PhotoBackground=blue"));
        QVERIFY(FApplication.errors.isEmpty());

        // The next start reads it back and shows it checked.
        FForm.reset();
        FConfig.reset();
        FConfig = std::make_unique<ScopedAppConfig>();
        AppConfig->Load();
        QCOMPARE(AppConfig->PhotoBackground, QStringLiteral("blue"));
        ShowForm();
        backgrounds = BackgroundsOf(RightClickPreview());
        QVERIFY(Item(backgrounds, names[2])->isChecked());
        QVERIFY(!Item(backgrounds, names[0])->isChecked());
        // The size was set in memory and saving the colour did not write it, so the reload brings
        // back the free cut. The colour is remembered and checked, but cannot be chosen until a
        // size is.
        QVERIFY(!Item(backgrounds, names[2])->isEnabled()); // the free cut again
    }

    // Without the segmentation's module and model the colours cannot be chosen, and the log
    // says which file is missing where. The photo then keeps its original background: that
    // item stays enabled and is the one checked, while the colour chosen before stays in the
    // settings and is checked again once the files are back.
    void photoBackgroundsNeedTheModel() {
        QTemporaryDir empty;
        SetProgramFileFolders({empty.path()});
        AppConfig->PhotoSize = QStringLiteral("idcard");
        AppConfig->PhotoBackground = QStringLiteral("blue");
        // Registered before the menu opens, and it fails the test if the warning never comes. The
        // folder is escaped because a temporary path may hold characters with a meaning in regular
        // expressions.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("^photo backgrounds unavailable: .*missing: looked "
                                              "for %1/")
                                   .arg(QRegularExpression::escape(empty.path()))));
        ShowForm();
        QMenu* backgrounds = BackgroundsOf(RightClickPreview());
        QVERIFY(backgrounds);
        const QString why = QStringLiteral("缺少人像分割组件，无法替换背景");
        QCOMPARE(backgrounds->accessibleDescription(), why);
        const QList<QAction*> items = backgrounds->actions();
        QCOMPARE(items.front()->text(), QStringLiteral("原背景"));
        QVERIFY(items.front()->isEnabled());
        QVERIFY(items.front()->isChecked());
        // Skips the original background, the one item that needs no model.
        for (const QAction* colour : items.mid(1)) {
            QVERIFY(!colour->isEnabled());
            QVERIFY(!colour->isChecked());
            QCOMPARE(colour->toolTip(), why);
        }
        // Showing the original as checked must not write it to the settings, or the colour would
        // be lost before the files are back.
        QCOMPARE(AppConfig->PhotoBackground, QStringLiteral("blue"));
        OpenMenu()->close();
        QTRY_VERIFY(!OpenMenu());

        // The files appear in the folder already searched while the form is open. The next right
        // click has to look again and not reuse the earlier result.
        QVERIFY(QDir(empty.path()).mkpath(QStringLiteral("models")));
        for (const QString& name : {QStringLiteral("liblanye-segment.so"),
                                    QStringLiteral("models/person-segmentation.onnx")}) {
            QFile file(empty.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        backgrounds = BackgroundsOf(RightClickPreview());
        QVERIFY(backgrounds);
        QVERIFY(Item(backgrounds, QStringLiteral("蓝色"))->isChecked());
        for (const QAction* item : backgrounds->actions())
            QVERIFY(item->isEnabled());
    }

    // A config.ini that cannot be written: the box says so, and the choice holds for the run.
    void failedSaveShowsTheErrorBox() {
        FakeCameras::Plug(webcam);
        FakeCameras::Plug(documentCamera);
        // A folder named config.ini cannot be opened for writing, whatever rights the user has.
        // Taking away write permission would not stop a test run as root.
        QVERIFY(QDir().mkdir(FProgramFolder->file(QStringLiteral("config.ini"))));
        ShowForm();
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bars, 10000);
        TCameraMenu* menu = RightClickPreview();
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(Item(menu, documentCamera.Name)).center());
        QTRY_COMPARE(FApplication.errors,
                     QStringList(QStringLiteral("Unable to write to %1.")
                                     .arg(FProgramFolder->file(QStringLiteral("config.ini")))));
        // The camera is switched even though the save failed.
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), red, 10000);
    }
};

// Creates the application object before the test object, whose members need it. The include that
// follows is required because a class with Q_OBJECT is defined in this .cpp file and not in a
// header.
QTEST_MAIN(TestCameraMenu)
#include "tst_camera_menu.moc"
