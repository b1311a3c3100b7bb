// Cutting and saving a photo with the keyboard alone, and where the arrow keys put the
// frame.
#include "tst_photo_support.h"

#include "FrameKeys.h"
#include "TButton.h"
#include "TEdit.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <memory>

namespace {

// A key as the user types it: to whatever has the focus.
void press(int key, Qt::KeyboardModifiers modifiers = {}) {
    // focusWidget() is null when no window is active. A failed check here leaves only press(), and
    // the caller goes on with its next line.
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key(key), modifiers);
}

// It covers columns 19 to 316 and rows 24 to 245; the edge cases below are worked out from these.
const QRect preview(19, 24, 298, 222);

} // namespace

// frameKeys() hands plain rectangles to FrameKeys; the other two tests send key events to an open
// dialog.
class TestPhotoKeyboard : public QObject {
    Q_OBJECT
    TestApplication app;

private slots:
    // Qt Test calls this before each data row too, so app.messages holds just what the current run
    // showed.
    void init() { app.clearBoxes(); }
    void frameKeys_data();
    void frameKeys();
    void cutAndSaveWithTheKeyboardAlone();
    void otherKeysLeaveTheFrameAlone();
};

void TestPhotoKeyboard::frameKeys_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("resize");
    QTest::addColumn<QRect>("expected");
    const QRect frame(100, 100, 50, 40);
    // A plain arrow steps by 1, with Ctrl by 10. Moving keeps the size; resizing keeps the top
    // left corner.
    QTest::newRow("left") << frame << int(Qt::Key_Left) << false << false << QRect(99, 100, 50, 40);
    QTest::newRow("ctrl+down") << frame << int(Qt::Key_Down) << true << false
                               << QRect(100, 110, 50, 40);
    QTest::newRow("shift+right grows")
        << frame << int(Qt::Key_Right) << false << true << QRect(100, 100, 51, 40);
    QTest::newRow("ctrl+shift+up shrinks")
        << frame << int(Qt::Key_Up) << true << true << QRect(100, 100, 50, 30);
    // 25 - 10 = 15 would lie left of the preview's 19, so the move ends there.
    QTest::newRow("move stops at the preview's edge")
        << QRect(25, 30, 50, 40) << int(Qt::Key_Left) << true << false << QRect(19, 30, 50, 40);
    // The preview ends before column 317, which leaves 317 - 250 = 67 where the full step would
    // give 70.
    QTest::newRow("growth stops at the preview's edge")
        << QRect(250, 30, 60, 40) << int(Qt::Key_Right) << true << true << QRect(250, 30, 67, 40);
    // 300 + 60 = 360 is already past 317: the step does nothing, but the frame is not pulled back
    // inside either.
    QTest::newRow("a frame beyond the edge is not pushed further")
        << QRect(300, 30, 60, 40) << int(Qt::Key_Right) << false << false << QRect(300, 30, 60, 40);
    QTest::newRow("but comes back")
        << QRect(300, 30, 60, 40) << int(Qt::Key_Left) << false << false << QRect(299, 30, 60, 40);
    // 5 - 10 is negative, so the width stops at 3.
    QTest::newRow("never smaller than 3 x 3")
        << QRect(100, 100, 5, 40) << int(Qt::Key_Left) << true << true << QRect(100, 100, 3, 40);
}

void TestPhotoKeyboard::frameKeys() {
    QFETCH(QRect, frame);
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(bool, resize);
    QFETCH(QRect, expected);
    const std::optional<QPoint> step = FrameKeys::ArrowStep(key, ctrl);
    QVERIFY(step);
    const QRect result = resize ? FrameKeys::Resized(frame, *step, preview)
                                : FrameKeys::Moved(frame, *step, preview);
    QCOMPARE(result, expected);
}

void TestPhotoKeyboard::cutAndSaveWithTheKeyboardAlone() {
    const TemporaryProgramFolder program;
    TConfig config;
    AppConfig = &config;
    // Runs on an early return too. Locals go in reverse order, so the form is destroyed first,
    // then AppConfig is cleared, then config goes.
    const auto resetConfig = qScopeGuard([] { AppConfig = nullptr; });
    const QTemporaryDir photos;
    config.PhotoPath = photos.path();
    config.PhotoType = QStringLiteral("BMP");
    const SnapshotCache cache;
    writeSnapshot(quarters(640, 480));

    TFormPhotoOk form;
    QImage expectedPhoto;
    showModalAndDrive(form, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The preview is the last stop of the tab order: after the five controls.
        QCOMPARE(QApplication::focusWidget(), form.btnPhotoOk);
        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.img1);

        // The first key makes a frame of half the preview in its middle.
        press(Qt::Key_Up);
        // 298 / 2 = 149 and 222 / 2 = 111, placed at 19 + 74 and 24 + 55. The key that makes the
        // frame does not also move it, or the top would be 78.
        QCOMPARE(frameOf(form), QRect(93, 79, 149, 111));
        QVERIFY(form.shp1->isVisible());
        press(Qt::Key_Right);
        press(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(frameOf(form), QRect(94, 89, 149, 111));
        press(Qt::Key_Left, Qt::ShiftModifier);
        press(Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(frameOf(form), QRect(94, 89, 148, 101));

        // Taken before the cut, which hides the frame. One pixel comes off each side because the
        // photo leaves out the frame's own line.
        const QRect inside = form.shp1->Outline().adjusted(1, 1, -1, -1);
        press(Qt::Key_B, Qt::AltModifier); // 剪切照片(&B)
        QVERIFY(!form.shp1->isVisible());
        // The preview is as it was: the photo is what it shows inside the frame.
        expectedPhoto = dialogPixels(form).copy(inside);
        QCOMPARE(rgb(photoOf(form)), expectedPhoto);

        QCOMPARE(QApplication::focusWidget(), form.btnPhotoOk);
        // btn1 comes two stops before edtName in the tab order, hence the two Backtabs after the
        // name is typed.
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.edtName);
        QTest::keyClicks(form.edtName, QStringLiteral("keyboard"));
        press(Qt::Key_Backtab);
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), form.btn1);
        press(Qt::Key_Space);
    });

    QCOMPARE(app.messages, QStringList{QStringLiteral("保存照片成功！")});
    // BMP loses nothing, so the file must match the preview's pixels exactly.
    const QImage saved(photos.filePath(QStringLiteral("keyboard.BMP")), "BMP");
    QCOMPARE(rgb(saved), rgb(expectedPhoto));
}

void TestPhotoKeyboard::otherKeysLeaveTheFrameAlone() {
    const SnapshotCache cache;
    writeSnapshot(quarters(640, 480));
    TFormPhotoOk form;
    showModalAndDrive(form, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.img1->setFocus(Qt::TabFocusReason);
        press(Qt::Key_A);
        press(Qt::Key_Return);
        // A height of 0 means no frame was made; the dialog still being modal shows that Return
        // did not close it.
        QCOMPARE(form.shp1->Height(), 0);
        QVERIFY(!form.shp1->isVisible());
        QVERIFY(form.IsModal());
    });
}

QTEST_MAIN(TestPhotoKeyboard)
#include "tst_photo_keyboard.moc"
