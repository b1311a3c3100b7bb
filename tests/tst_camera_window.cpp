/*
 * Drives the main camera window through real clicks, key presses and resizes, and checks its
 * layout, its preview window and the snapshot file it writes. Before a test, init points the cache
 * at a fresh folder and picks the test picture as the camera; a test that needs another camera
 * changes that before ShowForm, because showing the form is what connects. ShowForm and Reacquire
 * wait for connecting to end, so the checks after them see a settled state. Clicks that open modal
 * dialogs return once the dialog is gone, so a DialogCanceller has to exist before them.
 */
#include "Camera.h"
#include "CaptureDrivers.h"
#include "CaptureWindow.h"
#include "Colors.h"
#include "SnapshotFile.h"
#include "SnapshotWrite.h"
#include "TButton.h"
#include "TPanel.h"
#include "UntConfig.h"
#include "support/CaptureTestSupport.h"
#include "support/TestSupport.h"

#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>

namespace {

// A live source at 30 frames a second that errors after ten buffers, so the stream runs for about
// a third of a second and then breaks while connected.
const QString failingDriver = QStringLiteral("videotestsrc is-live=true ! "
                                             "video/x-raw,width=320,height=240,framerate=30/1 ! "
                                             "identity error-after=10");
const QString noCapture = QStringLiteral("无法连接摄像头，请连接后重试！");

// Cancels every modal dialog that a button opens, and remembers which opened.
class DialogCanceller {
public:
    // The timer keeps firing inside the nested event loop of a modal dialog, which is how a dialog
    // gets cancelled while the click that opened it has yet to return. A dialog whose ModalResult
    // is already set is skipped, so one that takes more than 20 ms to close is not recorded twice.
    DialogCanceller() {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<TForm*>(QApplication::activeModalWidget());
            if (dialog && dialog->ModalResult() == mrNone) {
                Opened << dialog->metaObject()->className();
                dialog->SetModalResult(mrCancel);
            }
        });
        FTimer.start(20);
    }
    QStringList Opened;

private:
    QTimer FTimer;
};

// Calls hidden when the form is hidden.
class FormHideWatch : public QObject {
public:
    // Being an event filter, it runs before the form's own handling of the hide event, and hidden
    // therefore sees the state of that very moment. It runs synchronously, so what it captures
    // must outlive this object.
    FormHideWatch(QWidget* form, std::function<void()> hidden) : FHidden(std::move(hidden)) {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            FHidden();
        // False lets the event go on to the form; true would swallow it.
        return false;
    }

private:
    std::function<void()> FHidden;
};

} // namespace

// The main window: its stored layout, keyboard order, and the capture windows it owns.
class TestCameraWindow : public QObject {
    Q_OBJECT
    TestApplication FApplication;
    // Declared before FForm so that it is destroyed after it: the folder still exists while a
    // remaining form shuts down.
    std::unique_ptr<QTemporaryDir> FCache;
    std::unique_ptr<TFormCamera> FForm;

    // Direct children only, so that nothing nested deeper is counted as a preview. The pointers
    // are valid until the next reconnect or close, which delete the window; tests that look across
    // one hold a QPointer.
    QList<TCaptureWindow*> CaptureWindows() const {
        return FForm->findChildren<TCaptureWindow*>(Qt::FindDirectChildrenOnly);
    }

    // Shown, once its capture window has come to the end of connecting.
    TFormCamera* ShowForm() {
        FForm = std::make_unique<TFormCamera>();
        FForm->show();
        // One still connecting fails the checks that follow.
        static_cast<void>(AwaitConnectEnd());
        return FForm.get();
    }

    // Having no capture window counts as the end too: when creation fails there is nothing to wait
    // for, and the wait returns at once instead of running its 10 seconds. False means the last
    // window was still connecting when time ran out.
    bool AwaitConnectEnd() const {
        return QTest::qWaitFor(
            [this] {
                const auto windows = CaptureWindows();
                return windows.isEmpty() || !windows.last()->Connecting();
            },
            10000);
    }

    // A failed QVERIFY here returns from this helper alone. The calling test is marked failed but
    // runs on, so callers still check the window they get.
    void Reacquire() const {
        QTest::mouseClick(FForm->btnReCamera, Qt::LeftButton);
        QVERIFY(AwaitConnectEnd());
    }

private slots:
    // The cache path must be set before a form exists, since snapshots are written below it.
    // Clearing the recorded messages lets tests compare whole lists and counts from zero.
    void init() {
        FCache = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(FCache->path()));
        FApplication.clearBoxes();
        UseDriver(goodDriver);
    }

    // Runs after a failed test as well, so the global seam and flag cannot leak into the next one.
    // The form goes first, while the driver it connected with is still in place.
    void cleanup() {
        FForm.reset();
        SetCaptureDriversSeam(nullptr);
        CaptureWindowCreationFails = false;
    }

    // The two panels fill the form exactly: 334 + 88 = 422 high, both 446 wide.
    void windowLayout() {
        TFormCamera* form = ShowForm();
        QCOMPARE(form->windowTitle(), QStringLiteral("澜页摄像头拍照软件1.0（永久免费）"));
        QCOMPARE(form->pos(), QPoint(465, 157)); // the outer frame's corner
        QCOMPARE(form->size(), QSize(446, 422));
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QCOMPARE(form->pnl1->parentWidget(), form);
        QCOMPARE(form->pnl1->geometry(), QRect(0, 0, 446, 334));
        QCOMPARE(form->pnl1->BevelOuter(), int(bvLowered));
        QCOMPARE(form->pnl1->Color(), QColor(Qt::black));
        QCOMPARE(form->pnl2->parentWidget(), form);
        QCOMPARE(form->pnl2->geometry(), QRect(0, 334, 446, 88));
        QCOMPARE(form->pnl2->BevelOuter(), int(bvNone));
        QCOMPARE(form->DefaultButton(), nullptr);
        QCOMPARE(form->CancelButton(), nullptr);
    }

    // Bounds are relative to pnl2, which starts at y 334, so btnPhoto at y 8 appears at y 342 of
    // the form.
    void buttons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("btnReCamera") << "btnReCamera"
                                     << "重新获取图像" << QRect(16, 48, 105, 25);
        QTest::newRow("btnSet") << "btnSet"
                                << "设置" << QRect(123, 48, 75, 25);
        QTest::newRow("btnAbout") << "btnAbout"
                                  << "关于" << QRect(201, 48, 75, 25);
        QTest::newRow("btnLove") << "btnLove"
                                 << "捐赠" << QRect(279, 48, 75, 25);
        QTest::newRow("btnPhoto") << "btnPhoto"
                                  << "拍下这个造型" << QRect(170, 8, 105, 25);
        QTest::newRow("btnClose") << "btnClose"
                                  << "关闭" << QRect(356, 48, 75, 25);
    }

    void buttons() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, bounds);
        TFormCamera* form = ShowForm();
        auto* button = form->findChild<TButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->parentWidget(), form->pnl2);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->geometry(), bounds);
        QVERIFY(!button->Default());
        QVERIFY(!button->Cancel());

        // Buttons keep their places in pnl2 when the window grows.
        form->resize(700, 560);
        QCOMPARE(button->geometry(), bounds);
    }

    // Key events need an active window, hence the wait. Focus starts on btnPhoto and the list ends
    // with it, so six Tabs prove that the order wraps round as well as its sequence.
    void focusAndTabOrder() {
        TFormCamera* form = ShowForm();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(QApplication::focusWidget(), form->btnPhoto);
        const QList<QWidget*> order{form->btnClose, form->btnReCamera, form->btnSet,
                                    form->btnAbout, form->btnLove,     form->btnPhoto};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void showingConnectsOneCaptureWindowOverThePanel() {
        TFormCamera* form = ShowForm();
        const auto windows = CaptureWindows();
        QCOMPARE(windows.size(), 1);
        TCaptureWindow* window = windows.first();
        QCOMPARE(window->parentWidget(), form);
        QCOMPARE(window->geometry(), form->pnl1->geometry());
        QCOMPARE(window->windowTitle(), QStringLiteral("My Own Capture Window"));
        QVERIFY(window->Connected());
        QCOMPARE(form->childAt(form->pnl1->geometry().center()), window);
        // The first and the last bar of the test picture, stretched over the panel's place.
        auto shows = [form](QPoint at, QRgb colour) {
            const QRgb shown = form->grab().toImage().pixel(at);
            // Compares loosely because scaling and colour conversion shift the values. The
            // expected channel b is 0 or 255: for 255 the shown one must exceed 127, for 0 it must
            // stay below 64. Blue at (430, 60) thus needs red and green under 64 and blue over
            // 127.
            auto same = [](int a, int b) { return b > 127 ? a > 127 : a < 64; };
            return same(qRed(shown), qRed(colour)) && same(qGreen(shown), qGreen(colour)) &&
                   same(qBlue(shown), qBlue(colour));
        };
        // Connected does not mean painted, so the first bar is waited for. Once it shows, the rest
        // of the same picture is there and the last bar needs no wait.
        QTRY_VERIFY_WITH_TIMEOUT(shows({20, 60}, qRgb(255, 255, 255)), 5000);
        QVERIFY(shows({430, 60}, qRgb(0, 0, 255)));
    }

    void reacquiringTwiceLeavesOneCurrentWindow() {
        TFormCamera* form = ShowForm();
        // The QPointer turns null when the window is deleted, which shows that reconnecting
        // destroys the old window and does not merely hide it.
        QPointer<TCaptureWindow> first = CaptureWindows().first();
        Reacquire();
        QVERIFY(!first);
        Reacquire();
        const auto windows = CaptureWindows();
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows[0]->Connected());
        QCOMPARE(form->childAt(form->pnl1->geometry().center()), windows[0]);
    }

    // Growing to 600 x 500 leaves pnl2 at 88 high, so pnl1 becomes 412 high while the preview
    // stays 446 x 334. The point (520, 200) lies right of the old preview but inside the panel: it
    // hits pnl1 first, and the new preview after reconnecting.
    void captureWindowKeepsItsBoundsUntilReacquired() {
        TFormCamera* form = ShowForm();
        form->resize(600, 500);
        QCOMPARE(form->pnl1->geometry(), QRect(0, 0, 600, 412));
        QCOMPARE(form->pnl2->geometry(), QRect(0, 412, 600, 88));
        QCOMPARE(CaptureWindows().first()->geometry(), QRect(0, 0, 446, 334));
        QCOMPARE(form->childAt(520, 200), form->pnl1);

        Reacquire();
        TCaptureWindow* current = CaptureWindows().last();
        QCOMPARE(current->geometry(), QRect(0, 0, 600, 412));
        QVERIFY(current->Connected());
        QCOMPARE(form->childAt(520, 200), current);
    }

    // Growing, reconnecting and shrinking in any order: one preview, at the panel's bounds
    // of the last connect, and every button still takes its click.
    void onePreviewThatNeverCoversTheButtons_data() {
        QTest::addColumn<QList<QSize>>("sizes"); // an invalid size: reconnect
        // A default QSize is -1 x -1, for which isValid is false.
        const QSize reconnect;
        QTest::newRow("grow, reconnect, restore")
            << QList<QSize>{{900, 700}, reconnect, {446, 422}};
        QTest::newRow("reconnect between every resize")
            << QList<QSize>{reconnect, {700, 500}, reconnect, {500, 450}, reconnect, {446, 422}};
        // The hardest case: the last connect at 1000 x 760 makes a preview 672 high, larger than
        // the whole 400 x 380 form, so only the stacking order keeps the buttons reachable.
        QTest::newRow("grow twice, reconnecting, then shrink below the start")
            << QList<QSize>{{800, 600}, reconnect, {1000, 760}, reconnect, {400, 380}};
    }

    void onePreviewThatNeverCoversTheButtons() {
        QFETCH(QList<QSize>, sizes);
        TFormCamera* form = ShowForm();
        QRect lastConnect = form->pnl1->geometry();
        for (const QSize& size : sizes) {
            if (size.isValid()) {
                form->resize(size);
            } else {
                Reacquire();
                lastConnect = form->pnl1->geometry();
            }
            const auto windows = CaptureWindows();
            QCOMPARE(windows.size(), 1);
            QCOMPARE(windows.first()->geometry(), lastConnect);
        }
        QVERIFY(CaptureWindows().first()->Connected());
        for (TButton* button : form->pnl2->findChildren<TButton*>()) {
            // childAt wants form coordinates and returns the topmost child, so a preview lying
            // over the button would be returned in its place.
            const QPoint centre = button->mapTo(form, button->rect().center());
            QCOMPARE(form->childAt(centre), button);
        }
        // A click on "重新获取图像" goes through to the button.
        QPointer<TCaptureWindow> before = CaptureWindows().first();
        QTest::mouseClick(form->btnReCamera, Qt::LeftButton);
        // No wait before this: the old window is gone and its successor made by the time the click
        // returns, even if that one is still connecting.
        QVERIFY(!before);
        QCOMPARE(CaptureWindows().size(), 1);
    }

    void closingDisconnectsBeforeTheWindowGoes_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("关闭") << true;
        QTest::newRow("close box") << false;
    }

    // Closing hides the form but FForm still owns it, so its children can be examined afterwards.
    void closingDisconnectsBeforeTheWindowGoes() {
        QFETCH(bool, byButton);
        TFormCamera* form = ShowForm();
        QPointer<TCaptureWindow> window = CaptureWindows().first();
        QVERIFY(window->Connected());
        if (byButton)
            QTest::mouseClick(form->btnClose, Qt::LeftButton);
        else
            QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        // Disconnecting removes the capture window.
        QVERIFY(!window);
        QVERIFY(CaptureWindows().isEmpty());
    }

    void snapshotWritesTheFrameThenOpensTheCutDialog() {
        TFormCamera* form = ShowForm();
        DialogCanceller canceller;
        QByteArray seenByTheDialog;
        // The focus change comes while the cut dialog is already modal, so the file is read at
        // that moment. Finding "BM", the signature of a bitmap file, there proves that writing
        // came before the dialog; checking after the click alone could not.
        const auto seen = connect(qApp, &QApplication::focusChanged, this, [&] {
            if (QApplication::activeModalWidget() && seenByTheDialog.isEmpty())
                seenByTheDialog = FileContent(SnapshotFileName()).left(2);
        });
        QTest::mouseClick(form->btnPhoto, Qt::LeftButton);
        disconnect(seen);
        const QString file = SnapshotFileName();
        QVERIFY(file.startsWith(FCache->path()));
        QCOMPARE(FileContent(file).left(2), QByteArray("BM"));
        // The size of the camera's frame, not of the 446 x 334 preview.
        QCOMPARE(QImage(file).size(), QSize(640, 480));
        QCOMPARE(canceller.Opened, QStringList{"TFormPhotoOk"});
        QCOMPARE(seenByTheDialog, QByteArray("BM"));
        QVERIFY(FApplication.messages.isEmpty());
    }

    // What the user does while the snapshot is being decoded and written: a close (by the
    // close box, which the window manager asks for, or by "关闭") waits for the file and
    // then closes, and no cut dialog opens; any other click does nothing.
    void closeDuringASnapshot_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("closes");
        QTest::newRow("close box") << "close box" << true;
        QTest::newRow("关闭") << "btnClose" << true;
        QTest::newRow("设置") << "btnSet" << false;
        QTest::newRow("拍照 again") << "btnPhoto" << false;
    }

    void closeDuringASnapshot() {
        QFETCH(QString, action);
        QFETCH(bool, closes);
        TFormCamera* form = ShowForm();
        QVERIFY(CaptureWindows().first()->Connected());
        TemporaryProgramFolder programFolder;
        TConfig config;
        config.Load();
        AppConfig = &config;
        DialogCanceller canceller;

        // The write waits until the action has been taken and its events handled.
        QSemaphore acted;
        std::atomic_bool actedInTime = false;
        // The seam blocks the writer, so it must run off the form's thread: the action is queued
        // to the form and needs its event loop. The release is queued from within the action,
        // behind the posted close event, and so runs after that event was handled. The 10 second
        // limit turns a blocked form into a failed check instead of a hang.
        SetSnapshotWriteSeam([&] {
            QMetaObject::invokeMethod(
                form,
                [&] {
                    if (action == u"close box")
                        QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent);
                    else
                        QTest::mouseClick(form->findChild<TButton*>(action), Qt::LeftButton);
                    QMetaObject::invokeMethod(
                        form, [&] { acted.release(); }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
            actedInTime = acted.tryAcquire(1, 10000);
        });
        // Stays invalid if the form is never hidden, and becomes 0 x 0 if it is hidden before a
        // readable file exists; 640 x 480 therefore proves that the close waited for the complete
        // file.
        QSize snapshotWhenHidden;
        FormHideWatch watch(form, [&] { snapshotWhenHidden = QImage(SnapshotFileName()).size(); });
        QTest::mouseClick(form->btnPhoto, Qt::LeftButton);
        // The seam and AppConfig refer to locals of this test, so both are cleared before the
        // first check that could return early.
        SetSnapshotWriteSeam(nullptr);
        AppConfig = nullptr;
        QVERIFY(actedInTime);

        QCOMPARE(QImage(SnapshotFileName()).size(), QSize(640, 480));
        QCOMPARE(form->isVisible(), !closes);
        QCOMPARE(CaptureWindows().isEmpty(), closes);
        if (closes) {
            QCOMPARE(snapshotWhenHidden, QSize(640, 480));
            QVERIFY(canceller.Opened.isEmpty());
        } else {
            // Exactly one entry: the second click opened neither the settings nor another cut
            // dialog.
            QCOMPARE(canceller.Opened, QStringList{"TFormPhotoOk"});
        }
        QVERIFY(FApplication.messages.isEmpty());
    }

    void buttonsOpenTheirDialogs_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("设置") << "btnSet"
                              << "TFormConfig";
        QTest::newRow("关于") << "btnAbout"
                              << "TFormAbout";
        QTest::newRow("捐赠") << "btnLove"
                              << "TFormLove";
    }

    void buttonsOpenTheirDialogs() {
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        TFormCamera* form = ShowForm();
        TemporaryProgramFolder programFolder;
        TConfig config;
        config.Load();
        AppConfig = &config;
        DialogCanceller canceller;
        // Returns once the canceller has ended the dialog, so AppConfig is needed no longer and
        // can be cleared before the checks.
        QTest::mouseClick(form->findChild<TButton*>(button), Qt::LeftButton);
        AppConfig = nullptr;
        QCOMPARE(canceller.Opened, QStringList{dialog});
        QVERIFY(form->isVisible());
        QVERIFY(CaptureWindows().last()->Connected());
    }

    void failedCreationGivesTheMessageOnEachSnapshot() {
        CaptureWindowCreationFails = true;
        TFormCamera* form = ShowForm();
        QVERIFY(CaptureWindows().isEmpty());
        // The bare panel: black inside a one-pixel lowered bevel.
        const QImage shown = form->grab().toImage();
        // Opposite corners of the 446 x 334 panel, shadow at the top left and highlight at the
        // bottom right, which is what makes the bevel look lowered.
        QCOMPARE(shown.pixel(0, 0), clBtnShadow().rgb());
        QCOMPARE(shown.pixel(445, 333), clBtnHighlight().rgb());
        QCOMPARE(shown.pixel(200, 150), QColor(Qt::black).rgb());

        DialogCanceller canceller;
        QTest::mouseClick(form->btnPhoto, Qt::LeftButton);
        QTest::mouseClick(form->btnPhoto, Qt::LeftButton);
        QCOMPARE(FApplication.messages, QStringList({noCapture, noCapture}));
        QCOMPARE(FApplication.lastCaption, QStringLiteral("澜页软件"));
        // Time for about five ticks of the canceller, enough to notice a dialog that opened late.
        QTest::qWait(100);
        QVERIFY(canceller.Opened.isEmpty());
        QVERIFY(!QFile::exists(SnapshotFileName()));

        // Until a later connection creates a capture window.
        CaptureWindowCreationFails = false;
        Reacquire();
        QCOMPARE(CaptureWindows().size(), 1);
        QTest::mouseClick(form->btnPhoto, Qt::LeftButton);
        // Still the two messages from before, so this snapshot added none. The canceller from
        // above is still alive and ends the cut dialog that opens here.
        QCOMPARE(FApplication.messages.size(), 2);
        QCOMPARE(QImage(SnapshotFileName()).size(), QSize(640, 480));
    }

    // Unlike a failed creation, a missing camera still leaves a capture window, which carries the
    // status text; a snapshot then does nothing and stays silent.
    void noCameraShowsNoPictureAndNoMessage() {
        UseDriver(QString());
        TFormCamera* form = ShowForm();
        QCOMPARE(CaptureWindows().size(), 1);
        QCOMPARE(CaptureWindows().first()->StatusText(), QStringLiteral("未检测到摄像头"));
        DialogCanceller canceller;
        QTest::mouseClick(form->btnPhoto, Qt::LeftButton);
        QVERIFY(FApplication.messages.isEmpty());
        QVERIFY(!QFile::exists(SnapshotFileName()));
    }

    void cameraFailingMidStreamLeavesTheProgramResponsive() {
        UseDriver(failingDriver);
        TFormCamera* form = ShowForm();
        TCaptureWindow* window = CaptureWindows().first();
        QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(), QStringLiteral("摄像头已断开"), 5000);
        QVERIFY(!window->Connected());

        const QString file = SnapshotFileName();
        {
            // The inner block closes the file, flushing its text to disk before the click. A
            // snapshot without a running stream must leave that older file untouched.
            QFile earlier(file);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier snapshot");
        }
        DialogCanceller canceller;
        QTest::mouseClick(form->btnPhoto, Qt::LeftButton);
        QCOMPARE(FileContent(file), QByteArray("earlier snapshot"));
        QVERIFY(FApplication.messages.isEmpty());

        // The new driver takes effect at the next connect, so the failed window has to be replaced
        // before a snapshot can succeed.
        UseDriver(goodDriver);
        Reacquire();
        QVERIFY(CaptureWindows().last()->Connected());
        QTest::mouseClick(form->btnPhoto, Qt::LeftButton);
        QCOMPARE(FileContent(file).left(2), QByteArray("BM"));
    }
};

QTEST_MAIN(TestCameraWindow)
#include "tst_camera_window.moc"
