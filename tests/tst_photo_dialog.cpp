// The cut-photo dialog: its layout, showing the snapshot, drawing the frame with the mouse
// and cutting the framed pixels.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "Colors.h"
#include "TButton.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TPanel.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <memory>

// Drives the cut-photo dialog as a user would and checks the frame, the cut photo, the pixels on
// show and the snapshot file. Most tests open the form on a snapshot of four coloured quarters,
// draw a frame with dragFrame() and click btnPhotoOk; the colours reveal which part of the picture
// lies where. The snapshot file and the recorded error boxes are shared state, which init() renews
// for each test and each data row. A hidden frame is one of height 0 that keeps its corner and
// width, and many checks rest on this.
class TestPhotoDialog : public QObject {
    Q_OBJECT
    TestApplication app;
    // Declared before form, so the form is destroyed first here too, in the same order as in
    // cleanup().
    std::unique_ptr<SnapshotCache> cache;
    std::unique_ptr<TFormPhotoOk> form;

    // A fresh dialog, shown on a snapshot of four coloured quarters.
    bool openOnQuarters() {
        // The file has to be in place before the dialog opens on it. The result belongs in a
        // QVERIFY, as a dialog that was not shown makes the mouse steps meaningless.
        writeSnapshot(quarters(640, 480));
        form = std::make_unique<TFormPhotoOk>();
        return showDialog(*form);
    }

private slots:
    void init();
    void cleanup();
    void storedLayout_data();
    void storedLayout();
    void formSettings();
    void showingStretchesSnapshot_data();
    void showingStretchesSnapshot();
    void unreadableSnapshotStillOpensDialog_data();
    void unreadableSnapshotStillOpensDialog();
    void leftDragDrawsFrame_data();
    void leftDragDrawsFrame();
    void movesWithoutDragChangeNothing();
    void rightPressHidesFrameAndEndsDrag_data();
    void rightPressHidesFrameAndEndsDrag();
    void middleButtonChangesNothing();
    void middleReleaseEndsDrag();
    void pressInsideShownFrameIsIgnored_data();
    void pressInsideShownFrameIsIgnored();
    void doubleClickCountsAsPress();
    void cutCopiesDialogPixelsInsideFrame_data();
    void cutCopiesDialogPixelsInsideFrame();
    void frameWithEmptyInsideCutsNothing_data();
    void frameWithEmptyInsideCutsNothing();
    void cutWithHiddenFrameDoesNothing_data();
    void cutWithHiddenFrameDoesNothing();
    void snapshotThatCannotBeWrittenKeepsPhoto();
    void reopeningShowsLastCutStretched();
    void showPhotoOkRunsAndFreesDialog();
};

void TestPhotoDialog::init() {
    cache = std::make_unique<SnapshotCache>();
    // Starts each test without recorded boxes, so that a test can demand an empty list or an exact
    // count.
    app.clearBoxes();
}

void TestPhotoDialog::cleanup() {
    // The dialog goes before the cache whose snapshot it was opened on.
    form.reset();
    cache.reset();
}

void TestPhotoDialog::storedLayout_data() {
    QTest::addColumn<QString>("name");
    // The bounds are relative to the control's parent. That is why img2 stands at (1, 1): it fills
    // the 300 x 224 panel except for one pixel on each side.
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("text");
    QTest::newRow("img1") << "img1" << QRect(19, 24, 298, 222) << "";
    QTest::newRow("Label4") << "Label4" << QRect(119, 5, 97, 13) << "【形象造型】";
    QTest::newRow("Label5") << "Label5" << QRect(412, 5, 113, 13) << "【定型照片】";
    QTest::newRow("Label3") << "Label3" << QRect(13, 262, 326, 13)
                            << "点形象造型后，按住鼠标不放并拖动获取剪切区域";
    QTest::newRow("Label1") << "Label1" << QRect(382, 254, 78, 13) << "照片文件名：";
    QTest::newRow("btnPhotoOk") << "btnPhotoOk" << QRect(111, 287, 120, 23) << "剪切照片(&B)";
    QTest::newRow("btn1") << "btn1" << QRect(384, 287, 86, 23) << "确定保存";
    QTest::newRow("B4") << "B4" << QRect(496, 287, 86, 23) << "取消退出";
    QTest::newRow("edtName") << "edtName" << QRect(470, 250, 110, 21) << "";
    QTest::newRow("Panel1") << "Panel1" << QRect(328, 24, 300, 224) << "";
    QTest::newRow("img2") << "img2" << QRect(1, 1, 298, 222) << "";
}

void TestPhotoDialog::storedLayout() {
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(QString, text);
    TFormPhotoOk dialog;
    // The search goes through all levels, so img2 is found inside Panel1 as well.
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), bounds);
    // A control without a text property gives an invalid value, which reads as an empty string;
    // the rows with "" therefore fit pictures and panels.
    QCOMPARE(control->property("text").toString(), text);
}

void TestPhotoDialog::formSettings() {
    // The dialog is never shown here, so these are the values it is built with; showing it changes
    // some, such as the frame's height.
    TFormPhotoOk dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("FormPhotoOk"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("定型照片"));
    QCOMPARE(dialog.size(), QSize(638, 323));
    QCOMPARE(dialog.pos(), QPoint(367, 165));
    QCOMPARE(dialog.Position, TPosition::poDesigned);
    // Stacking: the frame lies above the preview and the labels, below the buttons.
    const QObjectList children = dialog.children();
    // Sibling widgets are stacked in the order of their parent's child list, so a higher index
    // means lying further up.
    const auto place = [&](QObject* child) { return children.indexOf(child); };
    QVERIFY(place(dialog.img1) < place(dialog.shp1));
    QVERIFY(place(dialog.Label3) < place(dialog.shp1));
    QVERIFY(place(dialog.shp1) < place(dialog.btnPhotoOk));
    QCOMPARE(dialog.img2->parentWidget(), dialog.Panel1);
    QVERIFY(dialog.img2->Center());
    QVERIFY(!dialog.img2->Stretch());
    QVERIFY(!dialog.img2->Picture()->Graphic());
    QCOMPARE(dialog.Panel1->BevelOuter(), int(bvLowered));
    QCOMPARE(dialog.Panel1->Color(), QColor(Qt::white));
    // The frame starts with a height of 49. movesWithoutDragChangeNothing() finds the same frame
    // with height 0 once the dialog is shown.
    QCOMPARE(frameOf(dialog), QRect(32, 271, 65, 49));
    QCOMPARE(dialog.B4->ModalResult(), int(mrCancel));
    QCOMPARE(dialog.btnPhotoOk->ModalResult(), int(mrNone));
    QCOMPARE(dialog.btn1->ModalResult(), int(mrNone));
    QVERIFY(!dialog.DefaultButton());
    QVERIFY(!dialog.CancelButton());
    // "打开图片…" beside "剪切照片", between it and the panel, and next in the tab order.
    QCOMPARE(dialog.btnOpenPicture->text(), QStringLiteral("打开图片…"));
    QCOMPARE(dialog.btnOpenPicture->geometry(), QRect(237, 287, 86, 23));
    // In numbers: btnPhotoOk ends at 111 + 120 - 1 = 230, the new button covers 237 to 322, and
    // the panel begins at 328.
    QVERIFY(dialog.btnOpenPicture->geometry().left() > dialog.btnPhotoOk->geometry().right());
    QVERIFY(dialog.btnOpenPicture->geometry().right() < dialog.Panel1->geometry().left());
    QCOMPARE(dialog.btnPhotoOk->nextInFocusChain(), dialog.btnOpenPicture);
    QCOMPARE(dialog.btnOpenPicture->nextInFocusChain(), dialog.btn1);
    QCOMPARE(dialog.btn1->nextInFocusChain(), dialog.B4);
    QCOMPARE(dialog.B4->nextInFocusChain(), dialog.edtName);
}

void TestPhotoDialog::showingStretchesSnapshot_data() {
    QTest::addColumn<QSize>("snapshotSize");
    QTest::newRow("camera frame 640 x 480") << QSize(640, 480);
    QTest::newRow("smaller than the preview") << QSize(64, 48);
    // Ten to one, unlike the preview. The same corner colours are expected, so the picture is
    // stretched without keeping its proportions.
    QTest::newRow("wide") << QSize(1000, 100);
}

void TestPhotoDialog::showingStretchesSnapshot() {
    QFETCH(QSize, snapshotSize);
    writeSnapshot(quarters(snapshotSize.width(), snapshotSize.height()));
    form = std::make_unique<TFormPhotoOk>();
    QVERIFY(showDialog(*form));
    QVERIFY(app.errors.isEmpty());
    // Showing the dialog hides the frame until the first drag.
    QCOMPARE(form->shp1->Height(), 0);
    QVERIFY(!form->shp1->isVisible());
    QVERIFY(form->img1->Stretch());

    const QImage pixels = dialogPixels(*form);
    const QRect preview(19, 24, 298, 222);
    QCOMPARE(pixels.pixelColor(preview.topLeft()), topLeftColour);
    QCOMPARE(pixels.pixelColor(preview.topRight()), topRightColour);
    QCOMPARE(pixels.pixelColor(preview.bottomLeft()), bottomLeftColour);
    QCOMPARE(pixels.pixelColor(preview.bottomRight()), bottomRightColour);
    // The preview's centre is (167, 134) and the quarters meet just right of and below it. Three
    // pixels to either side keep the probes clear of the seam, where stretching may mix colours.
    QCOMPARE(pixels.pixelColor(preview.center() - QPoint(3, 3)), topLeftColour);
    QCOMPARE(pixels.pixelColor(preview.center() + QPoint(3, 3)), bottomRightColour);
    // The picture ends where the preview ends.
    const QColor background = clBtnFace();
    for (const QPoint outside :
         {preview.topLeft() - QPoint(1, 0), preview.topLeft() - QPoint(0, 1),
          preview.bottomRight() + QPoint(1, 0), preview.bottomRight() + QPoint(0, 1)})
        QCOMPARE(pixels.pixelColor(outside), background);
}

void TestPhotoDialog::unreadableSnapshotStillOpensDialog_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    // %1 stands for the snapshot's path. It is filled in by the test itself, because rows are made
    // before init() has set up the cache.
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QByteArray() << false
                             << "Cannot open file \"%1\". No such file or directory.";
    QTest::newRow("not a bitmap") << QByteArray("GIF89a and more") << true
                                  << "Bitmap image is not valid.";
    QByteArray truncated;
    {
        // The inner block ends the buffer's life before the bytes are shortened, so nothing is
        // still attached to the array.
        QBuffer buffer(&truncated);
        buffer.open(QIODevice::WriteOnly);
        quarters(100, 80).save(&buffer, "BMP");
    }
    // The header stays whole and promises more pixels than the file now holds.
    truncated.chop(500);
    QTest::newRow("cut short") << truncated << true << "Bitmap image is not valid.";
    // An empty file is not an error: the dialog opens with an empty preview and no box, unlike
    // with a missing file.
    QTest::newRow("zero bytes") << QByteArray() << true << "";
}

void TestPhotoDialog::unreadableSnapshotStillOpensDialog() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(QString, error);
    QFile::remove(SnapshotFileName());
    if (exists)
        writeBytes(SnapshotFileName(), bytes);
    form = std::make_unique<TFormPhotoOk>();
    QVERIFY(showDialog(*form));

    if (error.contains("%1"))
        error = error.arg(SnapshotFileName());
    // Exactly one box or none, so an error reported twice fails as well.
    QCOMPARE(app.errors, error.isEmpty() ? QStringList() : QStringList{error});
    QVERIFY(form->isVisible());
    QCOMPARE(form->shp1->Height(), 0);
    // No graphic at all and an empty one are both accepted as an empty preview.
    const TBitmap* preview = form->img1->Picture()->Graphic();
    QVERIFY(!preview || preview->Empty());
    QCOMPARE(dialogPixels(*form).pixelColor(onPreview(*form, 100, 100)), clBtnFace());

    // The dialog is usable: a frame can be drawn and cut.
    dragFrame(*form, onPreview(*form, 10, 10), onPreview(*form, 60, 40));
    QTest::mouseClick(form->btnPhotoOk, Qt::LeftButton);
    // A frame of 50 x 30 loses its one-pixel border on each side, which leaves 48 x 28.
    QCOMPARE(photoOf(*form).size(), QSize(48, 28));
    // The count is the same as before the cut: neither drawing nor cutting brought a further
    // error.
    QCOMPARE(app.errors.size(), error.isEmpty() ? 0 : 1);
}

void TestPhotoDialog::leftDragDrawsFrame_data() {
    QTest::addColumn<QPoint>("press"); // in the preview
    // Press and move use different origins. The preview begins at (19, 24), so the press (40, 30)
    // is (59, 54) in the dialog, and a move to (159, 134) gives 100 x 80.
    QTest::addColumn<QPoint>("move");  // in the dialog
    QTest::addColumn<QRect>("outline");
    QTest::newRow("down and right") << QPoint(40, 30) << QPoint(159, 134) << QRect(59, 54, 100, 80);
    // From (219, 174) to (119, 94) the frame is -100 x -80. The expected outline is the same area
    // with its top left corner first and positive sizes.
    QTest::newRow("up and left") << QPoint(200, 150) << QPoint(119, 94) << QRect(119, 94, 100, 80);
    QTest::newRow("beyond the preview")
        << QPoint(250, 180) << QPoint(420, 280) << QRect(269, 204, 151, 76);
    QTest::newRow("left of the dialog")
        << QPoint(5, 5) << QPoint(-30, 60) << QRect(-30, 29, 54, 31);
}

void TestPhotoDialog::leftDragDrawsFrame() {
    QFETCH(QPoint, press);
    QFETCH(QPoint, move);
    QFETCH(QRect, outline);
    QVERIFY(openOnQuarters());
    const QPoint corner = onPreview(*form, press.x(), press.y());

    QTest::mousePress(form.get(), Qt::LeftButton, {}, corner);
    // The press alone sets the corner and a size of zero, so there is nothing to see before the
    // first move.
    QCOMPARE(frameOf(*form), QRect(corner, QSize(0, 0)));
    QVERIFY(!form->shp1->isVisible());

    QTest::mouseMove(form.get(), move);
    // The frame keeps the signs of the drag, with its corner fixed at the press; only the outline
    // is turned into an ordinary rectangle.
    const QRect signedFrame(corner.x(), corner.y(), move.x() - corner.x(), move.y() - corner.y());
    QCOMPARE(frameOf(*form), signedFrame);
    QVERIFY(form->shp1->isVisible());
    QCOMPARE(form->shp1->geometry(), outline);

    // The release position is not used (a real mouse moves there first; the bare release
    // event shows that the release itself changes nothing) and the drag ends.
    const QPoint elsewhere(280, 200);
    // Sent straight to img1, past the window, so that no move comes before the release. The
    // position is in img1's own coordinates.
    QMouseEvent release(QEvent::MouseButtonRelease, elsewhere, form->img1->mapToGlobal(elsewhere),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->img1, &release);
    QCOMPARE(frameOf(*form), signedFrame);
    QTest::mouseMove(form.get(), onPreview(*form, 10, 10));
    // Releases the button that the test mouse still holds, since the hand-made event above did not
    // pass through it.
    QTest::mouseRelease(form.get(), Qt::LeftButton, {}, onPreview(*form, 10, 10));
    QCOMPARE(frameOf(*form), signedFrame);
}

void TestPhotoDialog::movesWithoutDragChangeNothing() {
    QVERIFY(openOnQuarters());
    const QRect shown = frameOf(*form);
    // The built-in corner and width with a height of 0. Moves without a press must not touch any
    // of it.
    QCOMPARE(shown, QRect(32, 271, 65, 0));
    QTest::mouseMove(form.get(), onPreview(*form, 100, 100));
    QTest::mouseMove(form.get(), onPreview(*form, 200, 150));
    QCOMPARE(frameOf(*form), shown);
}

void TestPhotoDialog::rightPressHidesFrameAndEndsDrag_data() {
    QTest::addColumn<bool>("duringDrag");
    QTest::newRow("after a drag") << false;
    QTest::newRow("during a drag") << true;
}

void TestPhotoDialog::rightPressHidesFrameAndEndsDrag() {
    QFETCH(bool, duringDrag);
    QVERIFY(openOnQuarters());
    const QPoint corner = onPreview(*form, 20, 20);
    const QPoint end = onPreview(*form, 120, 100);
    QTest::mousePress(form.get(), Qt::LeftButton, {}, corner);
    QTest::mouseMove(form.get(), end);
    if (!duringDrag)
        QTest::mouseRelease(form.get(), Qt::LeftButton, {}, end);

    // During the drag the mouse is at the frame's moving corner.
    const QPoint outsideFrame = duringDrag ? end : onPreview(*form, 200, 180);
    // A frame from (39, 44) of 100 x 80 ends at pixel (138, 123), so the drag's end at (139, 124)
    // is just outside it. A press inside a shown frame would be ignored.
    QTest::mousePress(form.get(), Qt::RightButton, {}, outsideFrame);
    QCOMPARE(frameOf(*form), QRect(corner.x(), corner.y(), 100, 0)); // width kept
    QVERIFY(!form->shp1->isVisible());
    // A drag that was still going on would take the frame to this point and show it again.
    QTest::mouseMove(form.get(), onPreview(*form, 250, 200));
    QCOMPARE(frameOf(*form), QRect(corner.x(), corner.y(), 100, 0));
    QTest::mouseRelease(form.get(), Qt::RightButton, {}, outsideFrame);
    if (duringDrag)
        QTest::mouseRelease(form.get(), Qt::LeftButton, {}, outsideFrame);
    QCOMPARE(frameOf(*form), QRect(corner.x(), corner.y(), 100, 0));
}

void TestPhotoDialog::middleButtonChangesNothing() {
    QVERIFY(openOnQuarters());
    dragFrame(*form, onPreview(*form, 20, 20), onPreview(*form, 120, 100));
    const QRect drawn = frameOf(*form);
    // Outside the frame on purpose: there a left or right press would have an effect, so an
    // unchanged frame is due to the button.
    const QPoint outsideFrame = onPreview(*form, 200, 180);
    QTest::mousePress(form.get(), Qt::MiddleButton, {}, outsideFrame);
    QTest::mouseMove(form.get(), onPreview(*form, 250, 200));
    QTest::mouseRelease(form.get(), Qt::MiddleButton, {}, outsideFrame);
    QCOMPARE(frameOf(*form), drawn);
    QVERIFY(form->shp1->isVisible());
}

void TestPhotoDialog::middleReleaseEndsDrag() {
    QVERIFY(openOnQuarters());
    const QPoint corner = onPreview(*form, 20, 20);
    QTest::mousePress(form.get(), Qt::LeftButton, {}, corner);
    QTest::mouseMove(form.get(), onPreview(*form, 120, 100));
    QTest::mousePress(form.get(), Qt::MiddleButton, {}, onPreview(*form, 120, 100));
    QCOMPARE(frameOf(*form), QRect(corner.x(), corner.y(), 100, 80)); // the press did nothing
    // The drag follows to 110 x 90, which proves that the middle press did not end it.
    QTest::mouseMove(form.get(), onPreview(*form, 130, 110));         // still dragging
    QTest::mouseRelease(form.get(), Qt::MiddleButton, {}, onPreview(*form, 130, 110));
    QTest::mouseMove(form.get(), onPreview(*form, 200, 150));
    // The move to (200, 150) came after the middle release and is not followed, although the left
    // button is still down.
    QCOMPARE(frameOf(*form), QRect(corner.x(), corner.y(), 110, 90));
    QTest::mouseRelease(form.get(), Qt::LeftButton, {}, onPreview(*form, 200, 150));
    QCOMPARE(frameOf(*form), QRect(corner.x(), corner.y(), 110, 90));
}

void TestPhotoDialog::pressInsideShownFrameIsIgnored_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
}

void TestPhotoDialog::pressInsideShownFrameIsIgnored() {
    QFETCH(Qt::MouseButton, button);
    QVERIFY(openOnQuarters());
    dragFrame(*form, onPreview(*form, 20, 20), onPreview(*form, 120, 100));
    const QRect drawn = frameOf(*form);
    // Between the corners (20, 20) and (120, 100). The long move after it would show a new drag,
    // had the press begun one.
    const QPoint insideFrame = onPreview(*form, 70, 60);
    QTest::mousePress(form.get(), button, {}, insideFrame);
    QTest::mouseMove(form.get(), onPreview(*form, 250, 200));
    QTest::mouseRelease(form.get(), button, {}, onPreview(*form, 250, 200));
    QCOMPARE(frameOf(*form), drawn);
    QVERIFY(form->shp1->isVisible());
}

void TestPhotoDialog::doubleClickCountsAsPress() {
    QVERIFY(openOnQuarters());
    dragFrame(*form, onPreview(*form, 20, 20), onPreview(*form, 120, 100));
    // Only the double-click event itself, without the press that comes before it.
    const QPoint at(200, 180);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, form->img1->mapToGlobal(at),
                            Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(form->img1, &doubleClick);
    // The right double-click hides the frame just as a right press does, keeping its width of 100.
    QCOMPARE(frameOf(*form), QRect(onPreview(*form, 20, 20), QSize(100, 0)));

    QMouseEvent leftDoubleClick(QEvent::MouseButtonDblClick, at, form->img1->mapToGlobal(at),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->img1, &leftDoubleClick);
    // With the frame hidden, the left double-click starts a new one of zero size at its own
    // position.
    QCOMPARE(frameOf(*form), QRect(onPreview(*form, 200, 180), QSize(0, 0)));
}

void TestPhotoDialog::cutCopiesDialogPixelsInsideFrame_data() {
    QTest::addColumn<QPoint>("press"); // in the preview
    QTest::addColumn<QPoint>("move");  // in the dialog
    QTest::addColumn<bool>("earlierCut");
    QTest::newRow("100 x 80 on the preview") << QPoint(100, 60) << QPoint(219, 164) << false;
    QTest::newRow("dragged up and left") << QPoint(200, 150) << QPoint(119, 94) << false;
    QTest::newRow("beyond the preview") << QPoint(100, 180) << QPoint(260, 282) << false;
    // From (19, 24) to (330, 250) the frame is 311 x 226 and the photo 309 x 224, more than the
    // 298 x 222 inside the panel.
    QTest::newRow("larger than the photo panel") << QPoint(0, 0) << QPoint(330, 250) << false;
    // The frame reaches from the preview across the panel's left edge, where an earlier cut is on
    // show. The new photo must contain those pixels too, as it is taken from the dialog and not
    // from the snapshot.
    QTest::newRow("over the photo shown") << QPoint(250, 20) << QPoint(420, 150) << true;
    // From (167, 134) to (170, 137); without the border only the pixel (168, 135) is left, the
    // smallest photo there can be.
    QTest::newRow("3 x 3: one pixel") << QPoint(148, 110) << QPoint(170, 137) << false;
}

void TestPhotoDialog::cutCopiesDialogPixelsInsideFrame() {
    QFETCH(QPoint, press);
    QFETCH(QPoint, move);
    QFETCH(bool, earlierCut);
    QVERIFY(openOnQuarters());
    if (earlierCut) {
        dragFrame(*form, onPreview(*form, 100, 60), onPreview(*form, 200, 140));
        QTest::mouseClick(form->btnPhotoOk, Qt::LeftButton);
    }
    dragFrame(*form, onPreview(*form, press.x(), press.y()), move);
    const QRect inside = form->shp1->Outline().adjusted(1, 1, -1, -1);
    // Taken before the click, because the cut hides the frame and puts a new photo on the panel,
    // which may lie inside the framed area.
    const QImage expected = dialogPixels(*form).copy(inside);
    const QRect before = frameOf(*form);

    QTest::mouseClick(form->btnPhotoOk, Qt::LeftButton);
    QVERIFY(app.errors.isEmpty());
    const QImage photo = photoOf(*form);
    // The drag's signs do not matter: -100 x -80 gives 98 x 78 just as 100 x 80 does.
    QCOMPARE(photo.size(), QSize(qAbs(before.width()) - 2, qAbs(before.height()) - 2));
    QCOMPARE(rgb(photo), expected);

    // The frame is hidden, the photo shown at the top left of the white panel.
    QCOMPARE(frameOf(*form), QRect(before.topLeft(), QSize(before.width(), 0)));
    QVERIFY(!form->shp1->isVisible());
    QCOMPARE(form->img2->geometry(), QRect(QPoint(1, 1), photo.size()));
    const QRect panelInside(form->Panel1->pos() + QPoint(1, 1), QSize(298, 222));
    // For a photo larger than the panel only the part that fits can be compared; a smaller one is
    // compared whole.
    const QRect shownPart = QRect(panelInside.topLeft(), photo.size()) & panelInside;
    QCOMPARE(dialogPixels(*form).copy(shownPart),
             rgb(photo).copy(QRect(QPoint(0, 0), shownPart.size())));

    // The snapshot file now holds the photo.
    QVERIFY(fileBytes(SnapshotFileName()).startsWith("BM"));
    // Read back from the disk as a bitmap, so the file is compared by its pixels and not just by
    // its signature.
    QCOMPARE(rgb(QImage(SnapshotFileName(), "BMP")), rgb(photo));
}

void TestPhotoDialog::frameWithEmptyInsideCutsNothing_data() {
    // Each row leaves no pixel inside the border: 2 minus 2 is 0, and a size of 1 or 0 falls below
    // that. Negative sizes count by their absolute value.
    QTest::addColumn<QPoint>("size");
    QTest::newRow("2 wide") << QPoint(2, 50);
    QTest::newRow("2 high") << QPoint(50, 2);
    QTest::newRow("1 x 1") << QPoint(1, 1);
    QTest::newRow("no width") << QPoint(0, 50);
    QTest::newRow("-2 wide, up") << QPoint(-2, -50);
    QTest::newRow("-2 high, left") << QPoint(-50, -2);
}

void TestPhotoDialog::frameWithEmptyInsideCutsNothing() {
    QFETCH(QPoint, size);
    QVERIFY(openOnQuarters());
    const QPoint corner = onPreview(*form, 150, 110);
    dragFrame(*form, corner, corner + size);
    QCOMPARE(frameOf(*form), QRect(corner.x(), corner.y(), size.x(), size.y()));
    // Any write to the snapshot would replace this text, so finding it again after the click
    // proves that nothing was saved.
    writeBytes(SnapshotFileName(), "untouched");

    QTest::mouseClick(form->btnPhotoOk, Qt::LeftButton);
    QVERIFY(!form->img2->Picture()->Graphic());
    QCOMPARE(fileBytes(SnapshotFileName()), QByteArray("untouched"));
    // The frame stays as drawn, while a cut that succeeds hides it.
    QCOMPARE(frameOf(*form), QRect(corner.x(), corner.y(), size.x(), size.y()));
    QVERIFY(app.errors.isEmpty());
    QVERIFY(app.messages.isEmpty());
}

void TestPhotoDialog::cutWithHiddenFrameDoesNothing_data() {
    QTest::addColumn<bool>("hideWithRightPress");
    QTest::newRow("second cut of the same frame") << false;
    QTest::newRow("frame hidden by a right press") << true;
}

void TestPhotoDialog::cutWithHiddenFrameDoesNothing() {
    QFETCH(bool, hideWithRightPress);
    QVERIFY(openOnQuarters());
    dragFrame(*form, onPreview(*form, 10, 10), onPreview(*form, 60, 50));
    QTest::mouseClick(form->btnPhotoOk, Qt::LeftButton);
    const QImage first = photoOf(*form);
    // The 50 x 40 frame less its border. This photo must survive the second click in both rows.
    QCOMPARE(first.size(), QSize(48, 38));
    if (hideWithRightPress) {
        dragFrame(*form, onPreview(*form, 100, 100), onPreview(*form, 200, 200));
        // The point (20, 200) lies left of the second frame, which begins at x = 100; inside it
        // the right press would not hide anything.
        QTest::mouseClick(form.get(), Qt::RightButton, {}, onPreview(*form, 20, 200));
    }
    writeBytes(SnapshotFileName(), "untouched");

    QTest::mouseClick(form->btnPhotoOk, Qt::LeftButton);
    QCOMPARE(photoOf(*form), first);
    QCOMPARE(fileBytes(SnapshotFileName()), QByteArray("untouched"));
}

void TestPhotoDialog::snapshotThatCannotBeWrittenKeepsPhoto() {
    QFile::remove(SnapshotFileName());
    QVERIFY(QDir().mkpath(SnapshotFileName())); // a folder where the file should be
    form = std::make_unique<TFormPhotoOk>();
    QVERIFY(showDialog(*form));
    QCOMPARE(app.errors.size(), 1); // it could not be read either
    // Forgets the box from opening, so the next comparison sees only what the cut reports.
    app.clearBoxes();

    dragFrame(*form, onPreview(*form, 10, 10), onPreview(*form, 60, 50));
    QTest::mouseClick(form->btnPhotoOk, Qt::LeftButton);
    QCOMPARE(
        app.errors,
        QStringList{QStringLiteral("Cannot create file \"%1\". Filename refers to a directory.")
                        .arg(SnapshotFileName())});
    // The photo is on the panel and the frame hidden although saving failed: only the file is
    // missing, not the cut.
    QCOMPARE(photoOf(*form).size(), QSize(48, 38));
    QCOMPARE(form->shp1->Height(), 0);
    QVERIFY(QFileInfo(SnapshotFileName()).isDir());
}

void TestPhotoDialog::reopeningShowsLastCutStretched() {
    QVERIFY(openOnQuarters());
    // A frame around the middle of the preview: the photo holds all four quarters.
    dragFrame(*form, onPreview(*form, 99, 61), onPreview(*form, 201, 163));
    QTest::mouseClick(form->btnPhotoOk, Qt::LeftButton);
    // From 99 to 201 and from 61 to 163 is 102 each way, and the border takes 2.
    QCOMPARE(photoOf(*form).size(), QSize(100, 100));

    // A new dialog reads the snapshot that the cut has overwritten, so its preview shows the 100 x
    // 100 photo stretched to 298 x 222.
    form = std::make_unique<TFormPhotoOk>();
    QVERIFY(showDialog(*form));
    QVERIFY(!form->img2->Picture()->Graphic()); // nothing is kept from the last showing
    const QImage pixels = dialogPixels(*form);
    const QRect preview(19, 24, 298, 222);
    QCOMPARE(pixels.pixelColor(preview.topLeft()), topLeftColour);
    QCOMPARE(pixels.pixelColor(preview.topRight()), topRightColour);
    QCOMPARE(pixels.pixelColor(preview.bottomLeft()), bottomLeftColour);
    QCOMPARE(pixels.pixelColor(preview.bottomRight()), bottomRightColour);
}

void TestPhotoDialog::showPhotoOkRunsAndFreesDialog() {
    writeSnapshot(quarters(320, 240));
    QPointer<TFormPhotoOk> shown;
    bool escapeKeptItOpen = false;
    // ShowPhotoOk() does not return before the dialog is closed. The timer fires inside its modal
    // loop and does the clicking from there.
    QTimer::singleShot(0, [&] {
        shown = visibleWindow<TFormPhotoOk>();
        if (!shown)
            return;
        QTest::keyClick(shown, Qt::Key_Escape); // no cancel button
        QTest::keyClick(shown, Qt::Key_Return); // no default button
        // Lets a close or a delayed deletion set off by the keys take effect before the dialog is
        // looked at.
        QCoreApplication::processEvents();
        // The QPointer turns null when the dialog is deleted, so this is false and not a crash if
        // a key had closed it for good.
        escapeKeptItOpen = shown && shown->isVisible();
        // This click ends the modal loop; without it ShowPhotoOk() would keep waiting.
        QTest::mouseClick(shown->B4, Qt::LeftButton);
    });
    ShowPhotoOk();
    QVERIFY(escapeKeptItOpen);
    QVERIFY(app.errors.isEmpty());
    QVERIFY(shown.isNull()); // freed when the modal loop ended
    QVERIFY(!visibleWindow<TFormPhotoOk>());

    // Closing with the close box gives Cancel, as "取消退出" does.
    TFormPhotoOk dialog;
    QCOMPARE(showModalAndDrive(dialog, [&] { QTest::mouseClick(dialog.B4, Qt::LeftButton); }),
             int(mrCancel));
    // The same dialog is run a second time, which also shows that a modal run leaves it usable.
    QCOMPARE(showModalAndDrive(dialog, [&] { dialog.close(); }), int(mrCancel));
}

// Widgets need a full QApplication, which this macro makes, unlike the guiless one.
QTEST_MAIN(TestPhotoDialog)
#include "tst_photo_dialog.moc"
