// The edit box with side button: the layout of the panel and the button for both looks,
// hidden and shown again; the moments at which it runs; setters with equal values; the
// glyph as drawn; the click with its sender and the focus afterwards.
#include "BaseDlg.h"
#include "CardEdtBut.h"
#include "TButton.h"
#include "TPanel.h"
#include "TSpeedButton.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window holding the edit box as the settings dialog does, and a second edit after it.
struct Host {
    // The window is the Qt parent of both fields below, so they are plain pointers that it deletes
    // with itself.
    QWidget window;
    TCardEdtBut* edit;
    QLineEdit* other;

    // The look has to be on the window before Loaded() runs, because the edit takes Ctl3D from its
    // parent at that moment.
    explicit Host(bool ctl3D = true) {
        window.resize(436, 194);
        window.setProperty("Ctl3D", ctl3D);
        edit = new TCardEdtBut(&window);
        edit->setGeometry(128, 94, 281, 21);
        other = new QLineEdit(&window);
        other->setGeometry(128, 130, 100, 21);
        // Qt holds back resize events while a widget is hidden, so the setGeometry() call above
        // places nothing by itself. This call does the first layout, and it needs the final size
        // to be set already.
        edit->Loaded();
    }
    TPanel* panel() const { return edit->findChild<TPanel*>(); }
    TSpeedButton* button() const { return edit->findChild<TSpeedButton*>(); }
    // The panel's bounds in the edit's client area, the part inside its edge.
    QRect panelInClient() const {
        // With the 3-D look the edge is 2 pixels wide, so a panel at 262, 2 in the edit comes out
        // as 260, 0. The flat look has no edge and the shift is zero.
        return panel()->geometry().translated(-edit->contentsRect().topLeft());
    }
    // Tests that click or look at the focus need this, since QApplication::focusWidget() only
    // names a widget of the active window.
    void show() {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

// Every test builds its own component, so none depends on the state another one left.
class TestCardEdtBut : public QObject {
    Q_OBJECT

    TestApplication app;

private slots:
    void updateButtonTable_data() {
        QTest::addColumn<bool>("ctl3D");
        // An empty list leaves ButVisible as constructed.
        QTest::addColumn<QList<bool>>("visibility"); // ButVisible assigned in turn
        QTest::addColumn<QRect>("panel");
        // Relative to the button's own parent, so a button that fills the panel starts at 0, 0.
        QTest::addColumn<QRect>("button");
        QTest::addColumn<int>("margin");
        // The square is as high as the client area: 21 - 2 * 2 = 17. Its left side is 277 - 17 =
        // 260, and the text margin equals its width.
        QTest::newRow("3-D look") << true << QList<bool>{} << QRect(260, 0, 17, 17)
                                  << QRect(0, 0, 17, 17) << 17;
        // Without an edge the square takes the full height of 21, and 281 - 21 gives the same left
        // side of 260.
        QTest::newRow("flat") << false << QList<bool>{} << QRect(260, 0, 21, 21)
                              << QRect(0, 0, 21, 21) << 21;
        // Hiding shrinks both to nothing and gives the text its full width back.
        QTest::newRow("hidden") << true << QList<bool>{false} << QRect(0, 0, 0, 0)
                                << QRect(0, 0, 0, 0) << 0;
        QTest::newRow("flat hidden")
            << false << QList<bool>{false} << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0) << 0;
        QTest::newRow("shown again") << true << QList<bool>{false, true} << QRect(260, 0, 17, 17)
                                     << QRect(0, 0, 17, 17) << 17;
    }
    void updateButtonTable() {
        QFETCH(bool, ctl3D);
        QFETCH(QList<bool>, visibility);
        QFETCH(QRect, panel);
        QFETCH(QRect, button);
        QFETCH(int, margin);
        Host host(ctl3D);
        QCOMPARE(host.edit->Ctl3D(), ctl3D); // taken from the parent when loaded
        for (bool visible : visibility)
            host.edit->SetButVisible(visible);
        QCOMPARE(host.panelInClient(), panel);
        QCOMPARE(host.button()->geometry(), button);
        QCOMPARE(host.edit->textMargins().right(), margin);
        QCOMPARE(host.edit->textMargins().left(), 0);
    }

    void squareFillsTheClientAreaWithThe3DLook() {
        Host host;
        QCOMPARE(host.edit->contentsRect(), QRect(2, 2, 277, 17));
        // QRect's right side is left + width - 1, here 2 + 277 - 1 = 278 for the client area and
        // 262 + 17 - 1 = 278 for the panel.
        QCOMPARE(host.panel()->geometry().topRight(), host.edit->contentsRect().topRight());
        QCOMPARE(host.panel()->geometry().bottomRight(), host.edit->contentsRect().bottomRight());
    }

    void layoutRunsWhenLoadedAndOnEveryResize() {
        QWidget window;
        window.resize(436, 194);
        auto* edit = new TCardEdtBut(&window);
        edit->setGeometry(128, 94, 281, 21);
        auto* panel = edit->findChild<TPanel*>();
        const QRect unplaced = panel->geometry();
        QVERIFY(unplaced != QRect(262, 2, 17, 17)); // construction does not lay out
        edit->Loaded();
        QCOMPARE(panel->geometry(), QRect(262, 2, 17, 17));
        // Once the window is visible a resize is delivered at once, so the panel can be checked
        // directly after resize().
        window.show();
        edit->resize(300, 25);
        // The new height of 25 less the edge of 4 gives a square of 21; its left side is 300 - 2 -
        // 21 = 277.
        QCOMPARE(panel->geometry(), QRect(2 + 300 - 25, 2, 21, 21));
        QCOMPARE(edit->textMargins().right(), 21);
    }

    void changingTheGlyphDoesNotLayOut() {
        Host host;
        // A rectangle no layout would produce: any run of UpdateButton() would put the panel back
        // to 262, 2, 17, 17 and show up here.
        host.panel()->setGeometry(5, 5, 3, 3);
        host.edit->SetButtonBmp(CardFind);
        QCOMPARE(host.panel()->geometry(), QRect(5, 5, 3, 3));
        QCOMPARE(host.button()->Glyph(), GetCardGlyph(CardFind));
    }

    void marginIsSetOnEveryRun() {
        Host host;
        // The 99 stands in for a stale right margin that the run must replace with 17, while the 3
        // on the left must survive.
        host.edit->setTextMargins(3, 0, 99, 0);
        host.edit->UpdateButton();
        QCOMPARE(host.edit->textMargins(), QMargins(3, 0, 17, 0)); // left margin untouched
    }

    void equalButVisibleDoesNothing() {
        Host host;
        host.panel()->setGeometry(5, 5, 3, 3);
        host.edit->setTextMargins(0, 0, 99, 0);
        // ButVisible is already true in a new component, so the setter has to return before it
        // touches the panel or the margins.
        host.edit->SetButVisible(true);
        QCOMPARE(host.panel()->geometry(), QRect(5, 5, 3, 3));
        QCOMPARE(host.edit->textMargins().right(), 99);
    }

    void equalButtonBmpDoesNothing() {
        Host host;
        host.edit->SetButtonBmp(CardFolder);
        // Empties the button's glyph without the edit knowing. If the equal assignment below
        // copied the glyph again, it would no longer be null.
        host.button()->SetGlyph(QImage());
        host.edit->SetButtonBmp(CardFolder);
        QVERIFY(host.button()->Glyph().isNull()); // no copy of the glyph
        // A different value must still get through, which shows that only equality stopped the
        // call before.
        host.edit->SetButtonBmp(CardOK);
        QCOMPARE(host.button()->Glyph(), GetCardGlyph(CardOK));
        QCOMPARE(host.button()->NumGlyphs(), 2);
    }

    void newComponentShowsCardDownUntilTheLayoutSetsAnother() {
        Host host;
        QCOMPARE(host.edit->ButtonBmp(), CardDown);
        QVERIFY(host.edit->ButVisible());
        QCOMPARE(host.button()->Glyph(), GetCardGlyph(CardDown));
        QCOMPARE(host.button()->NumGlyphs(), 2);
        // A stored layout names the glyph.
        QVERIFY(host.edit->setProperty("ButtonBmp", u"CardFolder"_s));
        QCOMPARE(host.edit->ButtonBmp(), CardFolder);
        QCOMPARE(host.button()->Glyph(), GetCardGlyph(CardFolder));
        // A child without a cursor of its own would inherit the text cursor of the line edit.
        QCOMPARE(host.button()->cursor().shape(), Qt::ArrowCursor);
    }

    // The left image while enabled, the right one while disabled; the bitmap's cyan
    // background is not drawn.
    void glyphIsDrawnTransparent_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("triangle");
        QTest::newRow("enabled") << true << QColor(Qt::black);
        QTest::newRow("disabled") << false << QColor(128, 128, 128);
    }
    void glyphIsDrawnTransparent() {
        QFETCH(bool, enabled);
        QFETCH(QColor, triangle);
        Host host;
        // Disabling the edit disables its child widgets too, so the button changes to its right
        // image.
        host.edit->setEnabled(enabled);
        // grab() renders a widget that was never shown, so no window has to open.
        const QImage drawn = host.button()->grab().toImage();
        QCOMPARE(drawn.size(), QSize(17, 17));
        // The 10 x 10 glyph sits at 3, 3; its triangle's top row is glyph row 3.
        QCOMPARE(drawn.pixelColor(3 + 4, 3 + 3), triangle);
        // This is the glyph's own corner, which is background: the button's colour has to show
        // through.
        QCOMPARE(drawn.pixelColor(3, 3), host.button()->palette().color(QPalette::Button));
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                QVERIFY(drawn.pixelColor(x, y) != QColor(0, 255, 255));
    }

    void clickSendsTheEdit_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }
    void clickSendsTheEdit() {
        QFETCH(bool, readOnly);
        Host host;
        host.show();
        host.edit->setReadOnly(readOnly);
        QList<QObject*> senders;
        // The handler must receive the edit, not the button inside it that was really clicked.
        host.edit->OnButClick = [&](QObject* sender) { senders << sender; };
        QTest::mouseClick(host.button(), Qt::LeftButton);
        QCOMPARE(senders, QList<QObject*>{host.edit});
    }

    void focusGoesToTheEditAfterTheHandler_data() {
        QTest::addColumn<QString>("handler");
        QTest::newRow("no handler") << u"none"_s;
        QTest::newRow("handler focuses another control") << u"focus"_s;
        QTest::newRow("handler shows a modal dialog") << u"modal"_s;
    }
    void focusGoesToTheEditAfterTheHandler() {
        QFETCH(QString, handler);
        Host host;
        host.show();
        // Starts with the focus elsewhere, so that finding it on the edit later proves that the
        // click moved it.
        host.other->setFocus();
        bool dialogShown = false;
        // The edit must take the focus after the handler has returned; taken before, it would stay
        // on the other field.
        if (handler == u"focus"_s)
            host.edit->OnButClick = [&](QObject*) { host.other->setFocus(); };
        if (handler == u"modal"_s)
            host.edit->OnButClick = [&](QObject*) {
                TFormBaseDlg dialog;
                // The dialog is driven while it is open, so the mouse click below returns only
                // after Cancel has closed it.
                showModalAndDrive(dialog, [&] {
                    dialogShown = true;
                    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
                });
            };
        QTest::mouseClick(host.button(), Qt::LeftButton);
        QCOMPARE(dialogShown, handler == u"modal"_s);
        // The window remembers its focus widget even while it is inactive. The application's focus
        // widget depends on the window becoming active again after the dialog, which can take some
        // event processing, hence the retry below.
        QCOMPARE(host.window.focusWidget(), host.edit);
        QTRY_COMPARE(QApplication::focusWidget(), host.edit);
    }

    void sideButtonHasNoKeyboardAccess() {
        Host host;
        host.show();
        int clicks = 0;
        host.edit->OnButClick = [&](QObject*) { ++clicks; };
        QCOMPARE(host.button()->focusPolicy(), Qt::NoFocus);
        host.edit->setFocus();
        for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Down, Qt::Key_F4})
            QTest::keyClick(host.edit, Qt::Key(key));
        // Alt+Down is the usual key for opening a combo box, and must not act as a click here.
        QTest::keyClick(host.edit, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(clicks, 0);
        // Tab goes from the edit to the next control, never to the button.
        QTest::keyClick(host.edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), host.other);
        // The second Tab wraps round to the edit, so these two are the only stops in the window.
        QTest::keyClick(host.other, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), host.edit);
    }
};

QTEST_MAIN(TestCardEdtBut)
#include "tst_cardedtbut.moc"
