// The standard dialog frame, alone and in each dialog derived from it: window settings,
// the lines, bar and buttons for the dialog's size and after enlarging it, centring over
// the main window, the tab order and the keyboard and mouse rules.
#include "About.h"
#include "BaseDlg.h"
#include "Colors.h"
#include "Love.h"
#include "ShellApi.h"
#include "TBevel.h"
#include "TButton.h"
#include "TMemo.h"
#include "TPanel.h"
#include "support/TestSupport.h"

#include <QCloseEvent>
#include <QTest>
#include <QWindow>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// "frame" is the frame by itself with a memo on it, as a derived dialog would add one.
std::unique_ptr<TFormBaseDlg> makeDialog(const QString& name) {
    // Rows pick a dialog by name; everything but "about" and "love" gives the plain frame.
    if (name == u"about"_s)
        return std::make_unique<TFormAbout>();
    if (name == u"love"_s)
        return std::make_unique<TFormLove>();
    auto frame = std::make_unique<TFormBaseDlg>();
    // The frame owns the memo. It is created after the frame's own buttons and so comes after them
    // in the tab order, and tabOrderStartsAtTheBar expects the name set here.
    auto* memo = new TMemo(frame.get());
    memo->setObjectName(u"memo"_s);
    memo->setGeometry(16, 16, 200, 80);
    return frame;
}

TMemo* memoOf(const TFormBaseDlg& dialog) {
    return dialog.findChild<TMemo*>();
}

// The close box: the window system asks the window to close.
void clickCloseBox(QWidget& form) {
    // Sent to the QWindow, not the widget, so it takes the path of a real close request. The
    // handle exists only once the native window has been created, so the form must be on screen.
    QCloseEvent close;
    QCoreApplication::sendEvent(form.windowHandle(), &close);
}

// Fills the single column "dialog", which the caller must have added first; with "lines" the rows
// are called "frame: lines", "about: lines" and "love: lines".
void addDialogRows(const char* what) {
    for (const char* name : {"frame", "about", "love"})
        QTest::addRow("%s: %s", name, what) << QString::fromLatin1(name);
}

} // namespace

// The main window is shared by all tests and put back in place before each one, while the dialogs
// are made anew in each test. A QVERIFY or QCOMPARE that fails inside a drive lambda leaves only
// that lambda; the test goes on after the modal loop, which showModalAndDrive ends.
class TestBaseDlg : public QObject {
    Q_OBJECT

    TestApplication app;
    TForm* mainForm = nullptr;
    QStringList opened; // addresses handed to the shell

    // Places the main window so that its outer frame covers frame.
    void placeMainFrame(const QRect& frame) {
        // setGeometry takes the area inside the window frame, so the frame's margins are taken
        // off: with frames adding 4 x 4 pixels, 600 x 400 outside becomes 596 x 396 inside. The
        // margins are read from the live window, which initTestCase has shown before.
        const QRect inner = mainForm->geometry();
        const QRect outer = mainForm->frameGeometry();
        mainForm->setGeometry(frame.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                                             inner.right() - outer.right(),
                                             inner.bottom() - outer.bottom()));
        QCOMPARE(mainForm->frameGeometry(), frame);
    }

private slots:
    void initTestCase() {
        app.CreateForm(mainForm); // the first form created is the main form
        mainForm->show();
        // The lambda holds this, so cleanupTestCase takes it out before the test object goes.
        ShellOpenUrlSeam = [this](const QUrl& address) { opened << address.toString(); };
    }
    void cleanupTestCase() { ShellOpenUrlSeam = nullptr; }
    void init() {
        opened.clear();
        // Undoes the moves of the centring tests; centredAgainAtEveryShowing counts on this start.
        placeMainFrame(QRect(100, 50, 600, 400));
    }

    void frameSettings() {
        TFormBaseDlg frame;
        QCOMPARE(frame.objectName(), u"FormBaseDlg"_s);
        QCOMPARE(frame.windowTitle(), u"FormBaseDlg"_s);
        QCOMPARE(frame.size(), QSize(483, 280));
        const Qt::WindowFlags flags = frame.windowFlags();
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(frame.minimumSize(), QSize(0, 0)); // resizable, no limits
        QCOMPARE(frame.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(frame.Position == TPosition::poMainFormCenter);
        QCOMPARE(frame.palette().color(QPalette::Window), clBtnFace());
        QCOMPARE(frame.font().pixelSize(), 11);
        QCOMPARE(frame.pnlBottom->BevelOuter(), int(bvNone));
        QCOMPARE(frame.pnlBottom->focusPolicy(), Qt::NoFocus);
        // Despite the numbers, bvl2 is the line at the top edge and bvl1 the one just above the
        // bar, as the geometry test shows.
        QCOMPARE(frame.bvl2->Shape(), int(bsTopLine));
        QCOMPARE(frame.bvl1->Shape(), int(bsBottomLine));
        QCOMPARE(frame.btnOK->parentWidget(), frame.pnlBottom);
        QCOMPARE(frame.btnCancel->parentWidget(), frame.pnlBottom);
        QVERIFY(frame.btnOK->Default() && !frame.btnOK->Cancel());
        QVERIFY(frame.btnCancel->Cancel() && !frame.btnCancel->Default());
        QCOMPARE(frame.btnOK->ModalResult(), int(mrNone));
        QVERIFY(!frame.btnOK->OnClick && !frame.btnCancel->OnClick);
    }

    void buttonsOfEachDialog_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("okText");
        QTest::addColumn<int>("okResult");
        QTest::addColumn<QString>("cancelText");
        // A result of 0 is mrNone, so OK does not close the dialog by itself; 1 closes it, as in
        // the about dialog.
        QTest::newRow("frame") << u"frame"_s << u"FormBaseDlg"_s << u"确定(&O)"_s << 0
                               << u"取消(&C)"_s;
        QTest::newRow("about") << u"about"_s << u"关于"_s << u"确定(&O)"_s << 1 << u"取消(&C)"_s;
        QTest::newRow("love") << u"love"_s << u"捐赠"_s << u"我要捐赠"_s << 0 << u"我不想捐赠"_s;
    }
    void buttonsOfEachDialog() {
        QFETCH(QString, dialog);
        QFETCH(QString, caption);
        QFETCH(QString, okText);
        QFETCH(int, okResult);
        QFETCH(QString, cancelText);
        const auto form = makeDialog(dialog);
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->btnOK->text(), okText);
        QCOMPARE(form->btnOK->ModalResult(), okResult);
        QVERIFY(form->btnOK->Default());
        QCOMPARE(form->btnCancel->text(), cancelText);
        QCOMPARE(form->btnCancel->ModalResult(), int(mrCancel));
        QVERIFY(form->btnCancel->Cancel());
    }

    // Client size, then the bar's buttons: OK left, Cancel left and width.
    void furnitureFollowsTheClientSize_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<int>("okLeft");
        QTest::addColumn<int>("cancelLeft");
        QTest::addColumn<int>("cancelWidth");
        // Counted from the right edge: 6 pixels of margin, Cancel, 1 pixel, then OK, 75 wide. Here
        // 483 - 6 - 75 = 402 and 402 - 1 - 75 = 326; the wider Cancel of "love" gives 506 - 6 - 85
        // = 415 and 415 - 1 - 75 = 339.
        QTest::newRow("frame") << u"frame"_s << QSize(483, 280) << 326 << 402 << 75;
        QTest::newRow("about") << u"about"_s << QSize(399, 219) << 242 << 318 << 75;
        QTest::newRow("love") << u"love"_s << QSize(506, 353) << 339 << 415 << 85;
    }
    void furnitureFollowsTheClientSize() {
        QFETCH(QString, dialog);
        QFETCH(QSize, client);
        QFETCH(int, okLeft);
        QFETCH(int, cancelLeft);
        QFETCH(int, cancelWidth);
        const auto form = makeDialog(dialog);
        QList<QWidget*> ownControls;
        // What remains are the controls a derived dialog puts on the frame. The bar's buttons are
        // not direct children of the form and stay out.
        for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != form->bvl1 && child != form->bvl2 && child != form->pnlBottom)
                ownControls << child;
        // Taken before showing; neither the first layout nor the enlarging may move them.
        QList<QRect> ownGeometries;
        for (QWidget* control : ownControls)
            ownGeometries << control->geometry();

        // First the size the dialog brings itself, then a larger one. For the frame that is 640 x
        // 371, with OK at 326 + 157 = 483 and the bar at 371 - 34 = 337.
        const int grow[][2] = {{0, 0}, {157, 91}};
        showModalAndDrive(*form, [&] {
            for (const auto& [dw, dh] : grow) {
                const int w = client.width() + dw;
                const int h = client.height() + dh;
                if (dw) {
                    form->resize(w, h);
                    QCoreApplication::sendPostedEvents();
                }
                QCOMPARE(form->size(), QSize(w, h));
                QCOMPARE(form->bvl2->geometry(), QRect(0, 0, w, 4));
                QCOMPARE(form->bvl1->geometry(), QRect(0, h - 38, w, 4));
                QCOMPARE(form->pnlBottom->geometry(), QRect(0, h - 34, w, 34));
                QCOMPARE(form->btnOK->geometry(), QRect(okLeft + dw, 4, 75, 25));
                QCOMPARE(form->btnCancel->geometry(), QRect(cancelLeft + dw, 4, cancelWidth, 25));
                // QRect::right() is the last column inside, one less than left plus width, hence
                // the extra 1: 483 - 476 - 1 = 6 for the frame.
                QCOMPARE(w - form->btnCancel->geometry().right() - 1, 6);
                QCOMPARE(form->btnCancel->x() - form->btnOK->geometry().right() - 1, 1);
                for (qsizetype i = 0; i < ownControls.size(); ++i)
                    QCOMPARE(ownControls[i]->geometry(), ownGeometries[i]);
            }
        });
    }

    void etchedLines_data() {
        QTest::addColumn<QString>("dialog");
        addDialogRows("lines");
    }
    void etchedLines() {
        QFETCH(QString, dialog);
        const auto form = makeDialog(dialog);
        showModalAndDrive(*form, [&] {
            const QImage shot = form->grab().toImage();
            const int h = form->height();
            // Each line is a shadow row over a highlight row: the first two rows of bvl2 and the
            // last two of bvl1, which covers h - 38 to h - 35. In the frame, 280 high, the latter
            // are rows 244 and 245.
            const int rows[][2] = {{0, 0}, {1, 1}, {h - 36, 0}, {h - 35, 1}};
            // Both ends and the middle are looked at, so a line that stops short of an edge is
            // found.
            for (const auto& [row, highlight] : rows)
                for (int x : {0, form->width() / 2, form->width() - 1})
                    QCOMPARE(shot.pixel(x, row),
                             (highlight ? clBtnHighlight() : clBtnShadow()).rgb());
            QVERIFY(clBtnShadow() != clBtnHighlight());
        });
    }

    // Positions from the outer sizes: the offscreen windows' frames add 4 x 4 pixels, so
    // the frame is 487 x 284 outside, the about dialog 403 x 223, the donation one 510 x 357.
    void centredOverTheMainWindow_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QPoint>("expected");
        // The position is main left + (main width - dialog width) / 2: 100 + (600 - 487) / 2 =
        // 156, and 50 + (400 - 284) / 2 = 108 downwards.
        QTest::newRow("frame") << u"frame"_s << QRect(100, 50, 600, 400) << QPoint(156, 108);
        // (200 - 487) / 2 is -143.5; cut toward zero it gives 200 - 143 = 57, while rounding down
        // would give 56.
        QTest::newRow("frame: halves truncated toward zero")
            << u"frame"_s << QRect(200, 100, 200, 100) << QPoint(57, 8);
        // 10 - 93 and 5 - 42 are negative, and the position is held at 0 instead.
        QTest::newRow("frame: main window near the top-left corner")
            << u"frame"_s << QRect(10, 5, 300, 200) << QPoint(0, 0);
        QTest::newRow("about") << u"about"_s << QRect(100, 50, 600, 400) << QPoint(198, 138);
        QTest::newRow("about: main window at the top-left corner")
            << u"about"_s << QRect(0, 0, 240, 160) << QPoint(0, 0);
        QTest::newRow("love") << u"love"_s << QRect(100, 50, 600, 400) << QPoint(145, 71);
        // Each axis is held by itself: 300 - 105 = 195 stays, 0 - 78 becomes 0.
        QTest::newRow("love: main window at the top edge")
            << u"love"_s << QRect(300, 0, 300, 200) << QPoint(195, 0);
    }
    void centredOverTheMainWindow() {
        QFETCH(QString, dialog);
        QFETCH(QRect, main);
        QFETCH(QPoint, expected);
        placeMainFrame(main);
        const auto form = makeDialog(dialog);
        form->move(507, 224); // a stored position has no effect
        QRect shownAt;
        showModalAndDrive(*form, [&] { shownAt = form->frameGeometry(); });
        QCOMPARE(shownAt.size(), form->size() + QSize(4, 4));
        QCOMPARE(shownAt.topLeft(), expected);
    }

    void centredAgainAtEveryShowing() {
        TFormBaseDlg frame;
        QPoint first;
        QPoint second;
        showModalAndDrive(frame, [&] { first = frame.frameGeometry().topLeft(); });
        // The same form is shown again, now expected at 300 - 93 = 207 and 250 - 42 = 208, so a
        // place kept from the first showing would fail.
        placeMainFrame(QRect(300, 250, 300, 200));
        showModalAndDrive(frame, [&] { second = frame.frameGeometry().topLeft(); });
        QCOMPARE(first, QPoint(156, 108));
        QCOMPARE(second, QPoint(207, 208));
    }

    void tabOrderStartsAtTheBar_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("frame") << u"frame"_s << QStringList{u"btnOK"_s, u"btnCancel"_s, u"memo"_s};
        QTest::newRow("about") << u"about"_s << QStringList{u"btnOK"_s, u"btnCancel"_s, u"mmo1"_s};
        QTest::newRow("love") << u"love"_s
                              << QStringList{u"btnOK"_s,    u"btnCancel"_s, u"edtLove1"_s,
                                             u"edtLove2"_s, u"edtLove3"_s,  u"Memo1"_s};
    }
    void tabOrderStartsAtTheBar() {
        QFETCH(QString, dialog);
        QFETCH(QStringList, order);
        const auto form = makeDialog(dialog);
        QStringList visited;
        showModalAndDrive(*form, [&] {
            // Without an active window focusWidget() can be null, and the loop below needs it.
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            // One step more than there are controls, so the last visit shows Tab wrapping to
            // btnOK; the frame's three controls give four visits. A memo that took Tab as text
            // would show up twice.
            for (qsizetype i = 0; i <= order.size(); ++i) {
                visited << QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
        });
        QCOMPARE(visited, order + QStringList{order.first()});
        QVERIFY(opened.isEmpty()); // tabbing into a link box opens nothing
    }

    // What a key or click does: the modal result (99: still open when the test closed
    // it) and how often OK was clicked.
    void keysAndClicks_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("okClicks");
        // keysAndClicks compares against these texts, so a change has to be made in both places; a
        // text it does not know is treated as a memo action.
        const QString esc = u"Esc right after opening"_s;
        const QString enter = u"Enter right after opening"_s;
        const QString closeBox = u"close box"_s;
        const QString cancel = u"Cancel clicked"_s;
        const QString altC = u"Alt+C"_s;
        const QString altO = u"Alt+O"_s;
        const QString letterC = u"C alone on OK"_s;
        const QString memoEnter = u"Enter in the memo"_s;
        const QString memoEsc = u"Esc in the memo"_s;
        // For example, Enter in the frame clicks OK once but sets no result, giving 99 and 1,
        // while in the about dialog it gives 1 and 1. A plain C acts like Alt+C there because the
        // focus is on a button.
        const struct {
            const char* dialog;
            QString action;
            int result;
            int okClicks;
        } rows[] = {
            {"frame", esc, 2, 0},       {"frame", enter, 99, 1},     {"frame", closeBox, 2, 0},
            {"frame", cancel, 2, 0},    {"frame", altC, 2, 0},       {"frame", altO, 99, 1},
            {"frame", letterC, 2, 0},   {"frame", memoEnter, 99, 0}, {"frame", memoEsc, 99, 0},
            {"about", esc, 2, 0},       {"about", enter, 1, 1},      {"about", closeBox, 2, 0},
            {"about", cancel, 2, 0},    {"about", altC, 2, 0},       {"about", altO, 1, 1},
            {"about", letterC, 2, 0},   {"about", memoEnter, 99, 0}, {"about", memoEsc, 99, 0},
            {"love", esc, 2, 0},        {"love", enter, 99, 1},      {"love", closeBox, 2, 0},
            {"love", cancel, 2, 0},     {"love", altC, 99, 0}, // no access keys
            {"love", memoEnter, 99, 0}, {"love", memoEsc, 99, 0},
        };
        for (const auto& row : rows)
            QTest::addRow("%s: %s", row.dialog, qPrintable(row.action))
                << QString::fromLatin1(row.dialog) << row.action << row.result << row.okClicks;
    }
    void keysAndClicks() {
        QFETCH(QString, dialog);
        QFETCH(QString, action);
        QFETCH(int, result);
        QFETCH(int, okClicks);
        const auto form = makeDialog(dialog);
        int clicks = 0;
        // Enter and Alt+O arrive as clicked too, not just the mouse, so one counter serves every
        // row.
        connect(form->btnOK, &QPushButton::clicked, this, [&] { ++clicks; });
        const int shown = showModalAndDrive(*form, [&] {
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            QCOMPARE(QApplication::focusWidget(), form->btnOK);
            QWidget* const focus = QApplication::focusWidget();
            if (action.startsWith(u"Esc right"_s))
                QTest::keyClick(focus, Qt::Key_Escape);
            else if (action.startsWith(u"Enter right"_s))
                QTest::keyClick(focus, Qt::Key_Return);
            else if (action == u"close box"_s)
                clickCloseBox(*form);
            else if (action == u"Cancel clicked"_s)
                QTest::mouseClick(form->btnCancel, Qt::LeftButton);
            else if (action == u"Alt+C"_s)
                QTest::keyClick(focus, Qt::Key_C, Qt::AltModifier);
            else if (action == u"Alt+O"_s)
                QTest::keyClick(focus, Qt::Key_O, Qt::AltModifier);
            else if (action == u"C alone on OK"_s)
                QTest::keyClick(focus, Qt::Key_C);
            else {
                // Left are the two memo actions. Their rows expect 99 and no click: the memo keeps
                // Enter from the default button and Esc from Cancel.
                TMemo* memo = memoOf(*form);
                memo->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(memo,
                                action.startsWith(u"Enter"_s) ? Qt::Key_Return : Qt::Key_Escape);
            }
        });
        QCOMPARE(shown, result);
        QCOMPARE(clicks, okClicks);
        // Holds for the 99 rows as well, since showModalAndDrive ended those.
        QVERIFY(!form->isVisible());
    }
};

QTEST_MAIN(TestBaseDlg)
#include "tst_basedlg.moc"
