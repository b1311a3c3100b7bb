// The platform core: the error report and its text rule, handlers that fail alone,
// modal forms and their results, the keyboard rules, placement and alignment.
#include "Align.h"
#include "Application.h"
#include "Exception.h"
#include "Forms.h"
#include "TButton.h"
#include "TEdit.h"
#include "TImage.h"
#include "TMemo.h"
#include "TPanel.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A form with an edit box, a memo and three buttons: OK (default, result 1),
// Cancel (cancel, result 2) and Apply (result 0).
struct TestForm : TForm {
    // The controls are created as children of the form, so Qt deletes them with it. Field
    // initialisers run before the constructor's body, which can therefore use all five pointers.
    TEdit* edit = new TEdit(this);
    TMemo* memo = new TMemo(this);
    TButton* ok = new TButton(this);
    TButton* cancel = new TButton(this);
    TButton* apply = new TButton(this);
    int applied = 0;

    TestForm() {
        resize(300, 200);
        edit->setGeometry(10, 10, 100, 21);
        memo->setGeometry(10, 40, 100, 60);
        // The letter after & is the button's shortcut. The &C on the cancel button is what the
        // Alt+C and plain C rows of keyboardRules press.
        ok->setText(u"确定(&O)"_s);
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        cancel->setText(u"取消(&C)"_s);
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        // No modal result is set here, so a click runs the handler and leaves the form open. The
        // "result 0 stays open" row relies on that.
        apply->setText(u"应用(&A)"_s);
        apply->OnClick = [this](QObject*) { ++applied; };
        for (auto* b : {ok, cancel, apply})
            b->resize(75, 25);
        ok->move(10, 120);
        cancel->move(90, 120);
        apply->move(170, 120);
        // Each call places its second widget after its first, so the calls follow the chain from
        // edit to apply.
        setTabOrder(edit, memo);
        setTabOrder(memo, ok);
        setTabOrder(ok, cancel);
        setTabOrder(cancel, apply);
    }
};

} // namespace

// A form whose handlers a layout binds by name; each records how it was called.
class BoundForm : public TForm {
    Q_OBJECT
public:
    TButton* button = new TButton(this);
    TImage* image = new TImage(this);
    QStringList calls;
    // What FormClose answers. A test changes it between two closes to refuse the first and allow
    // the second.
    TCloseAction closeAction = TCloseAction::caHide;

public slots:
    // A wrong Sender is recorded as "?", so it shows up in the comparison of calls instead of
    // passing unnoticed.
    void buttonClick(QObject* Sender) { calls << (Sender == button ? u"click"_s : u"?"_s); }
    // The numbers are sender matched, button, Shift held, x and y. A right press with Shift at (3,
    // 4) on the image gives "down 1 1 1 3 4".
    void imageMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        calls << u"down %1 %2 %3 %4 %5"_s.arg(int(Sender == image))
                     .arg(int(Button))
                     .arg(int(Shift.testFlag(ssShift)))
                     .arg(X)
                     .arg(Y);
    }
    void FormClose(QObject*, TCloseAction& Action) {
        // The incoming action is recorded before it is overwritten, so the entry shows what the
        // form proposed and not what this handler answered.
        calls << u"close %1"_s.arg(int(Action));
        Action = closeAction;
    }
};

class TestPlatform : public QObject {
    Q_OBJECT

    TestApplication app;

private slots:
    // Qt Test calls init before each test function and each data row. The one app object serves
    // them all, and the tests compare its whole lists, so entries from an earlier row would break
    // them.
    void init() { app.clearBoxes(); }

    void errorBoxText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The rows fit one rule: a full stop is added when the last character's code is above that
        // of the full stop itself (0x2E). "a-" ends in 0x2D and stays, "/tmp/" ends in 0x2F and
        // becomes "/tmp/.", and letters and Chinese characters lie above too. Empty text stays
        // empty.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("letter") << u"Unable to write to /a"_s << u"Unable to write to /a."_s;
        QTest::newRow("full stop") << u"done."_s << u"done."_s;
        QTest::newRow("exclamation") << u"oops!"_s << u"oops!"_s;
        QTest::newRow("parenthesis") << u"(x)"_s << u"(x)"_s;
        QTest::newRow("space") << u"x "_s << u"x "_s;
        QTest::newRow("hyphen, below the full stop") << u"a-"_s << u"a-"_s;
        QTest::newRow("slash, above the full stop") << u"/tmp/"_s << u"/tmp/."_s;
        QTest::newRow("chinese") << u"无法保存"_s << u"无法保存."_s;
    }
    void errorBoxText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxText(message), shown);
    }

    void failingHandlerEndsAloneAndIsReported() {
        TestForm form;
        int after = 0;
        // This replaces the counting handler from the constructor, so it has to count for itself,
        // and before the throw.
        form.apply->OnClick = [&](QObject*) {
            ++form.applied;
            throw Exception(u"Cannot open file \"x\". No such file"_s);
        };
        // An exception from the standard library, not derived from Exception, has to be reported
        // in the same way.
        form.ok->OnClick = [&](QObject*) { throw std::runtime_error("plain failure"); };
        const int result = showModalAndDrive(form, [&] {
            QTest::mouseClick(form.apply, Qt::LeftButton);
            QTest::mouseClick(form.apply, Qt::LeftButton);
            ++after;
            QTest::mouseClick(form.ok, Qt::LeftButton); // fails after setting the result
        });
        QCOMPARE(form.applied, 2);
        // One pass through this line shows that neither throw escaped from mouseClick into the
        // driving code.
        QCOMPARE(after, 1);
        // One report for each failed click, in click order, each with the full stop that
        // ErrorBoxText adds after a letter.
        QCOMPARE(app.errors,
                 (QStringList{u"Cannot open file \"x\". No such file."_s,
                              u"Cannot open file \"x\". No such file."_s, u"plain failure."_s}));
        QCOMPARE(app.lastCaption, u"澜页软件"_s);
        // The button's result takes effect before its handler runs, so the throw doesn't keep the
        // form open.
        QCOMPARE(result, int(mrOk));
    }

    void showMessageUsesTheTitle() {
        ShowMessage(u"保存成功！"_s);
        // The text comes back unchanged. The full-width exclamation mark lies above the full stop,
        // so the error box's rule would have added one.
        QCOMPARE(app.messages, QStringList{u"保存成功！"_s});
        QCOMPARE(app.lastCaption, u"澜页软件"_s);
    }

    // A path may hold anything typed: the boxes show it letter for letter, never as markup
    // or a link. The boxes are made but not shown.
    void boxesShowPlainText_data() {
        QTest::addColumn<bool>("error");
        QTest::newRow("error box") << true;
        QTest::newRow("message box") << false;
    }
    void boxesShowPlainText() {
        QFETCH(bool, error);
        // The text mixes a link, a tag and an entity, so reading it as rich text would change what
        // is seen.
        const QString text =
            u"Cannot create file \"/p/<a href=\"file:///etc/passwd\">x</a>/a<b>c&amp;.JPG\"."_s;
        const auto box =
            error ? MakeErrorBox(u"澜页软件"_s, text) : MakeMessageBox(u"澜页软件"_s, text);
        // Qt's own object name for the text label in a QMessageBox. The lookup gives null if that
        // name ever differs, hence the check before use.
        const auto* label = box->findChild<QLabel*>(u"qt_msgbox_label"_s);
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), text);
        QVERIFY(!box->isVisible());
    }

    void buttonsAndCloseEndTheModalLoop_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("applied");
        QTest::newRow("ok") << u"ok"_s << 1 << 0;
        QTest::newRow("cancel") << u"cancel"_s << 2 << 0;
        QTest::newRow("close box") << u"close"_s << 2 << 0;
        QTest::newRow("result 0 stays open") << u"apply"_s << 99 << 1;
        QTest::newRow("handler resets the result") << u"reset"_s << 99 << 0;
    }
    void buttonsAndCloseEndTheModalLoop() {
        QFETCH(QString, action);
        QFETCH(int, result);
        QFETCH(int, applied);
        TestForm form;
        // Only the reset row acts here. The click has already set result 2, and setting mrNone in
        // the handler withdraws it, so the form stays open and the row expects 99.
        form.cancel->OnClick = [&](QObject*) {
            if (action == u"reset"_s)
                form.SetModalResult(mrNone);
        };
        const int shown = showModalAndDrive(form, [&] {
            if (action == u"ok"_s)
                QTest::mouseClick(form.ok, Qt::LeftButton);
            else if (action == u"cancel"_s || action == u"reset"_s)
                QTest::mouseClick(form.cancel, Qt::LeftButton);
            else if (action == u"close"_s)
                form.close();
            else
                QTest::mouseClick(form.apply, Qt::LeftButton);
        });
        QCOMPARE(shown, result); // 99: still open when the test closed it
        // A click that never arrived would also give 99, so the count of 1 in the apply row proves
        // that its handler ran.
        QCOMPARE(form.applied, applied);
        QVERIFY(!form.isVisible());
    }

    void keyboardRules_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter in an edit box: default button")
            << u"edit"_s << int(Qt::Key_Return) << 0 << 1;
        QTest::newRow("Esc in an edit box: cancel button")
            << u"edit"_s << int(Qt::Key_Escape) << 0 << 2;
        QTest::newRow("Enter on a button: that button")
            << u"cancel"_s << int(Qt::Key_Return) << 0 << 2;
        QTest::newRow("Space on a button") << u"ok"_s << int(Qt::Key_Space) << 0 << 1;
        QTest::newRow("memo keeps Enter") << u"memo"_s << int(Qt::Key_Return) << 0 << 99;
        QTest::newRow("memo keeps Esc") << u"memo"_s << int(Qt::Key_Escape) << 0 << 99;
        QTest::newRow("Alt+C from the edit box")
            << u"edit"_s << int(Qt::Key_C) << int(Qt::AltModifier) << 2;
        // The focus is on OK, yet C presses Cancel: on a button the shortcut letter works without
        // Alt. In the edit box, as the next row shows, it's ordinary input.
        QTest::newRow("letter alone on a button") << u"ok"_s << int(Qt::Key_C) << 0 << 2;
        QTest::newRow("letter alone in an edit box types")
            << u"edit"_s << int(Qt::Key_C) << 0 << 99;
    }
    void keyboardRules() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, result);
        TestForm form;
        // Any name other than edit, memo or ok falls through to the cancel button, so a misspelt
        // focus in a new row would test that button without complaint.
        QWidget* const target = focus == u"edit"_s   ? static_cast<QWidget*>(form.edit)
                                : focus == u"memo"_s ? static_cast<QWidget*>(form.memo)
                                : focus == u"ok"_s   ? static_cast<QWidget*>(form.ok)
                                                     : static_cast<QWidget*>(form.cancel);
        const int shown = showModalAndDrive(form, [&] {
            // Keyboard focus needs an active window. A failure here returns from the lambda only,
            // and the comparison of the result still runs.
            QVERIFY(QTest::qWaitForWindowActive(&form));
            target->setFocus();
            QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        });
        QCOMPARE(shown, result);
        // The 99 shows only that the form stayed open; the line break shows that the memo really
        // received the key.
        if (focus == u"memo"_s && key == Qt::Key_Return)
            QCOMPARE(form.memo->toPlainText(), u"\n"_s);
    }

    void escWithoutCancelButtonDoesNothing() {
        TestForm form;
        // The button keeps its modal result of 2 and loses only its link to Esc, so 99 means that
        // the key found no button.
        form.cancel->SetCancel(false);
        const int shown =
            showModalAndDrive(form, [&] { QTest::keyClick(form.edit, Qt::Key_Escape); });
        QCOMPARE(shown, 99);
    }

    void focusStartsOnFirstControlAndShowHandlerErrorsStillOpen() {
        TestForm form;
        form.OnShow = [](QObject*) { throw Exception(u"show failed"_s); };
        bool focusedEdit = false;
        // Read while the form is still open, because the focus after closing is not what is being
        // tested.
        showModalAndDrive(form, [&] { focusedEdit = form.focusWidget() == form.edit; });
        QVERIFY(focusedEdit);
        QCOMPARE(app.errors, QStringList{u"show failed."_s});
    }

    void centredPosition_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("dialog");
        QTest::addColumn<QPoint>("expected");
        // Each coordinate is the main form's plus half the difference in size: 465 + (454 - 491) /
        // 2 = 465 - 18 = 447, and 157 + (456 - 314) / 2 = 228.
        QTest::newRow("plain") << QRect(465, 157, 454, 456) << QSize(491, 314) << QPoint(447, 228);
        // Here the halves are -0.5 and -1.5, which become 0 and -1, giving 100 and 99. Rounding
        // down would give 99 and 98.
        QTest::newRow("halves truncated toward zero")
            << QRect(100, 100, 300, 300) << QSize(301, 303) << QPoint(100, 99);
        // The sums are 0 - 145 and 10 - 107, both raised to 0 so that the dialog's top left corner
        // stays on the screen.
        QTest::newRow("negative becomes 0")
            << QRect(0, 10, 200, 100) << QSize(491, 314) << QPoint(0, 0);
    }
    void centredPosition() {
        QFETCH(QRect, main);
        QFETCH(QSize, dialog);
        QFETCH(QPoint, expected);
        QCOMPARE(TForm::CenteredPosition(main, dialog), expected);
    }

    void alignAndAnchorsFollowTheClientSize() {
        TForm form;
        form.resize(400, 300);
        auto* top = new TPanel(&form);
        top->setGeometry(0, 0, 400, 4);
        SetAlign(top, TAlign::alTop);
        auto* bar = new TPanel(&form);
        bar->setGeometry(0, 266, 400, 34);
        SetAlign(bar, TAlign::alBottom);
        // The second bottom panel stacks on the first: bar covers 266 to 300 and line covers 262
        // to 266.
        auto* line = new TPanel(&form);
        line->setGeometry(0, 262, 400, 4);
        SetAlign(line, TAlign::alBottom);
        // No geometry is given, so the size checked after Loaded can only come from the alignment:
        // 262 - 4 = 258 high.
        auto* client = new TPanel(&form);
        SetAlign(client, TAlign::alClient);
        auto* button = new TButton(bar);
        button->setGeometry(319, 4, 75, 25);
        // Without the left and top anchors the button moves with the corner and keeps its size.
        // Its gap on the right is 400 - 319 - 75 = 6.
        SetAnchors(button, TAnchors(akRight) | akBottom);
        form.Loaded();
        QCOMPARE(client->geometry(), QRect(0, 4, 400, 258));
        form.resize(500, 350);
        QCoreApplication::sendPostedEvents();
        // Qt holds back a hidden widget's resize event until it is shown, so the new geometry is
        // checked only after this.
        form.show();
        QCOMPARE(top->geometry(), QRect(0, 0, 500, 4));
        // From the bottom up at height 350: bar starts at 350 - 34 = 316, line at 316 - 4 = 312,
        // and client fills the 308 between 4 and 312.
        QCOMPARE(bar->geometry(), QRect(0, 316, 500, 34));
        QCOMPARE(line->geometry(), QRect(0, 312, 500, 4));
        QCOMPARE(client->geometry(), QRect(0, 4, 500, 308));
        QCOMPARE(button->geometry(), QRect(419, 4, 75, 25)); // 6 from the right edge
    }

    // Last: Run ends when the main form closes and then destroys the forms.
    void runEndsWhenTheMainFormCloses() {
        TForm* main = nullptr;
        app.CreateForm(main);
        // A QPointer turns null when its object is destroyed, whereas main would be left dangling
        // after Run.
        QPointer<TForm> watch = main;
        bool closed = false;
        main->OnClose = [&](QObject*, TCloseAction&) { closed = true; };
        // Queued before Run, which blocks until the form closes; the timer fires once the event
        // loop is turning.
        QTimer::singleShot(0, [&] {
            QVERIFY(main->isVisible());
            main->close();
        });
        QCOMPARE(app.Run(), 0);
        QVERIFY(closed);
        QVERIFY(watch.isNull());
        QCOMPARE(app.MainForm(), nullptr);
    }

    // The handler names stored on the form and its controls reach the form's slots with
    // every argument, and a handler's change of the close action reaches the form.
    void layoutBindsHandlersByName() {
        BoundForm form;
        form.resize(200, 100);
        form.image->setGeometry(10, 40, 50, 50);
        // Only names are stored, with no connection made in the test, so the recorded calls prove
        // the lookup. The handlers are declared as slots, which lets Qt find them by name.
        form.button->setProperty("OnClick", u"buttonClick"_s);
        form.image->setProperty("OnMouseDown", u"imageMouseDown"_s);
        form.setProperty("OnClose", u"FormClose"_s);
        form.Loaded();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QTest::mouseClick(form.button, Qt::LeftButton);
        // The point is relative to the image, which itself sits at (10, 40); the handler must
        // report 3 and 4, not 13 and 44.
        QTest::mousePress(form.image, Qt::RightButton, Qt::ShiftModifier, QPoint(3, 4));
        // With caNone, close returns false and the form stays visible, which leaves it open for
        // the second attempt with caHide.
        form.closeAction = TCloseAction::caNone;
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        form.closeAction = TCloseAction::caHide;
        QVERIFY(form.close());
        QCOMPARE(form.calls,
                 QStringList({u"click"_s, u"down 1 1 1 3 4"_s, u"close 1"_s, u"close 1"_s}));
    }
};

// The macro creates the QApplication before the test object, so it already exists when the app
// member is constructed.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
