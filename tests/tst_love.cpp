// The donation dialog: its layout and texts, the link boxes and the three handlers
// handing their addresses to the shell (its seam), OK opening the shop page and staying
// open, and the keys and buttons that close it opening nothing.
#include "Colors.h"
#include "LinkBox.h"
#include "Love.h"
#include "ShellApi.h"
#include "TButton.h"
#include "TLabel.h"
#include "TMemo.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// Checks the donation dialog's layout and texts, then drives it with mouse and keys while it runs
// modally. Addresses meant for the shell are caught by ShellOpenUrlSeam and collected in opened,
// which is emptied before each test function and data row. Most tests build a TFormLove and hand
// it to showModalAndDrive; the last one goes through ShowLove to see what a second showing keeps.
// A modal result of 99 stands for a dialog the test itself had to close.
const QString shopPage = u"https://shop.lanye.example/item.htm?id=0000000000"_s;
// Shown in the second box but not what a click there opens: that is paymentHome.
const QString paymentAccount = u"donate@lanye.example"_s;
const QString paymentHome = u"https://www.alipay.com/"_s;
const QString website = u"https://lanye.example/"_s;

// Compared exactly, so the leading spaces and those before the second line break count. It holds
// three line breaks.
const QString memoText = u"        澜页摄像头拍照软件是一个免费的软件，您无需支付任何\n"
                         u"费用就可以使用。          \n"
                         u"        如果您觉的我们的软件对你有帮助，您可以通过以下方式\n"
                         u"来捐赠我们；您的支持是我们的动力。"_s;

// Runs ShowLove and drive() once its dialog is on screen; a dialog left open is closed.
void showLoveAndDrive(const std::function<void(TFormLove&)>& drive) {
    // Queued before ShowLove is called, because that call returns only when the dialog has closed;
    // the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [drive] {
        TFormLove* form = visibleWindow<TFormLove>();
        QVERIFY(form);
        drive(*form);
        // Deferred once more so that whatever drive() set off can finish first. With form as the
        // context object, the timer is dropped if the dialog is destroyed before it fires.
        QTimer::singleShot(0, form, [form] {
            if (form->IsModal())
                form->SetModalResult(99);
        });
    });
    ShowLove();
}

// A point x pixels from the left edge, at half height: for a box 21 high, inside(box, 20) is (20,
// 10).
QPoint inside(const QWidget* box, int x) {
    return {x, box->height() / 2};
}

} // namespace

class TestLove : public QObject {
    Q_OBJECT

    TestApplication app;
    QStringList opened; // addresses handed to the shell

private slots:
    void initTestCase() {
        // The lambda holds this, so cleanupTestCase has to take it out of the seam before the test
        // object goes.
        ShellOpenUrlSeam = [this](const QUrl& address) { opened << address.toString(); };
    }
    void cleanupTestCase() { ShellOpenUrlSeam = nullptr; }
    void init() { opened.clear(); }

    void windowAndButtons() {
        TFormLove form;
        QCOMPARE(form.objectName(), u"FormLove"_s);
        QCOMPARE(form.windowTitle(), u"捐赠"_s);
        QCOMPARE(form.size(), QSize(506, 353));
        QCOMPARE(form.btnOK->text(), u"我要捐赠"_s);
        QCOMPARE(form.btnCancel->text(), u"我不想捐赠"_s);
        // The buttons stand one pixel apart: OK covers 339 to 413 and Cancel starts at 415. Cancel
        // ends at 500, six pixels short of the window's width of 506.
        QCOMPARE(form.btnOK->geometry(), QRect(339, 4, 75, 25));
        QCOMPARE(form.btnCancel->geometry(), QRect(415, 4, 85, 25));
    }

    void labels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("Label6") << u"Label6"_s << QRect(157, 105, 201, 16)
                                << u"捐赠是自愿的，无偿的。"_s << QColor(0xc0, 0, 0) << false;
        QTest::newRow("Label3") << u"Label3"_s << QRect(32, 132, 281, 16)
                                << u"1、可以通过下边的淘宝连接捐赠"_s << clWindowText() << false;
        QTest::newRow("Label4") << u"Label4"_s << QRect(32, 184, 273, 16)
                                << u"2、可以通过下边的支付宝号捐赠"_s << clWindowText() << false;
        // The only wrapped label: 34 high, room for two lines, where the others have 16 for one.
        QTest::newRow("Label5")
            << u"Label5"_s << QRect(32, 236, 427, 34)
            << u"3、也可以登录我们网站查看其它捐赠方式，并可以下载使用          其它免费软件"_s
            << clWindowText() << true;
    }
    void labels() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(bool, wrapped);
        TFormLove form;
        // Found by object name, so the names in the rows must match those the form gives its
        // labels.
        auto* label = form.findChild<TLabel*>(name);
        QVERIFY(label);
        // The form is not shown here, and a widget otherwise gets its style's font and palette
        // only when first shown.
        label->ensurePolished();
        QCOMPARE(label->geometry(), geometry);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font().pixelSize(), 13);
        QCOMPARE(label->palette().color(QPalette::WindowText), color);
        QCOMPARE(label->wordWrap(), wrapped);
    }

    // The ten spaces push the last words whole onto the second line, with the Chinese
    // font the program installs.
    void label5BreaksAtItsSpaces() {
        TFormLove form;
        showModalAndDrive(form, [&] {
            const QString first = u"3、也可以登录我们网站查看其它捐赠方式，并可以下载使用"_s;
            const QString second = u"其它免费软件"_s;
            // The parentheses keep the macro from splitting its arguments at the comma inside the
            // braces.
            QCOMPARE(form.Label5->WrappedLines(), (QStringList{first, second}));

            // What is drawn: the second line starts at the left edge and is just as wide
            // as those words; the first ends where its own text does.
            const QImage pixels =
                form.Label5->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The top right pixel serves as background, which holds as long as the first line's
            // text does not reach that corner.
            const QRgb background = pixels.pixel(pixels.width() - 1, 0);
            const int lineHeight = form.Label5->fontMetrics().height();
            // Returns the leftmost and rightmost columns that differ from the background in a band
            // one text line high.
            const auto inkColumns = [&](int top) {
                // Start values that the first inked pixel replaces. A blank band keeps left at the
                // image width, which then fails the check against 2.
                int left = pixels.width(), right = -1;
                // The band is cut at the image's bottom, as two font heights may exceed the
                // label's 34 pixels.
                for (int y = top; y < std::min(top + lineHeight, pixels.height()); ++y)
                    for (int x = 0; x < pixels.width(); ++x)
                        if (pixels.pixel(x, y) != background) {
                            left = std::min(left, x);
                            right = std::max(right, x);
                        }
                return std::pair{left, right};
            };
            const QFontMetrics metrics = form.Label5->fontMetrics();
            const auto [firstLeft, firstRight] = inkColumns(0);
            QVERIFY(firstLeft <= 2);
            // The advance width includes the space around the last glyph and the ink column counts
            // from zero, so the two agree only within a few pixels.
            QVERIFY(qAbs(firstRight - metrics.horizontalAdvance(first)) <= 3);
            const auto [secondLeft, secondRight] = inkColumns(lineHeight);
            // Spaces carried over to the second line would push its first ink to the right of this
            // limit.
            QVERIFY(secondLeft <= 2);
            QVERIFY2(qAbs(secondRight - metrics.horizontalAdvance(second)) <= 3,
                     qPrintable(QString::number(secondRight)));
        });
    }

    void memo() {
        TFormLove form;
        // Needed before reading font and palette, as in labels(): this form is never shown.
        form.Memo1->ensurePolished();
        QCOMPARE(form.Memo1->geometry(), QRect(32, 8, 441, 89));
        QCOMPARE(form.Memo1->toPlainText(), memoText);
        // The memo accepts typing, which typedMemoTextIsGoneNextTime relies on.
        QVERIFY(!form.Memo1->isReadOnly());
        QCOMPARE(form.Memo1->font().pixelSize(), 16);
        QCOMPARE(form.Memo1->palette().color(QPalette::Text), clWindowText());
        QCOMPARE(form.Memo1->palette().color(QPalette::Base), clBtnFace());
        QCOMPARE(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void linkBoxes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("edtLove1") << u"edtLove1"_s << QRect(32, 156, 428, 21) << shopPage;
        QTest::newRow("edtLove2") << u"edtLove2"_s << QRect(32, 208, 428, 21) << paymentAccount;
        QTest::newRow("edtLove3") << u"edtLove3"_s << QRect(32, 278, 428, 21) << website;
    }
    void linkBoxes() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        TFormLove form;
        auto* box = form.findChild<TLinkBox*>(name);
        QVERIFY(box);
        QString copied;
        showModalAndDrive(form, [&] {
            QCOMPARE(box->geometry(), geometry);
            QCOMPARE(box->text(), text);
            QVERIFY(box->isReadOnly());
            QCOMPARE(box->cursor().shape(), Qt::IBeamCursor);
            QVERIFY(box->font().underline());
            QCOMPARE(box->font().pixelSize(), 11);
            QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::blue));
            // Focus is set directly instead of by a click, since a click would open the page and
            // opened must stay empty.
            box->setFocus(Qt::MouseFocusReason);
            // Typing and Backspace must leave the read-only text alone, while selecting all and
            // copying must still work; the clipboard then holds the whole unchanged text.
            QTest::keyClicks(box, u"typed"_s);
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
        });
        QCOMPARE(box->text(), text);
        QCOMPARE(copied, text);
        QVERIFY(opened.isEmpty());
    }

    // What the user does, the addresses that reach the shell, and the modal result
    // (99: still open when the test closed it).
    void linksOpenTheirPages_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<int>("result");
        QTest::newRow("click on the shop box")
            << u"click edtLove1"_s << QStringList{shopPage} << 99;
        // The box shows an account, not an address, so the expected page differs from the box's
        // text.
        QTest::newRow("click on the account box: the service's home page")
            << u"click edtLove2"_s << QStringList{paymentHome} << 99;
        QTest::newRow("click on the website box")
            << u"click edtLove3"_s << QStringList{website} << 99;
        QTest::newRow("dragging to select, then releasing inside")
            << u"drag inside"_s << QStringList{website} << 99;
        QTest::newRow("releasing outside the box") << u"drag outside"_s << QStringList() << 99;
        QTest::newRow("middle button") << u"middle click"_s << QStringList() << 99;
        QTest::newRow("OK twice") << u"OK twice"_s << QStringList{shopPage, shopPage} << 99;
        QTest::newRow("Enter right after opening") << u"Enter"_s << QStringList{shopPage} << 99;
        // Enter acts as the OK button even with a link box focused, hence the shop page and not
        // the website.
        QTest::newRow("Enter in the website box: the shop page")
            << u"Enter in edtLove3"_s << QStringList{shopPage} << 99;
        // Here Enter belongs to the memo, which adds a line; OK is not triggered.
        QTest::newRow("Enter in the memo") << u"Enter in Memo1"_s << QStringList() << 99;
        QTest::newRow("Esc") << u"Esc"_s << QStringList() << 2;
        QTest::newRow("Cancel") << u"Cancel"_s << QStringList() << 2;
        QTest::newRow("close box") << u"close box"_s << QStringList() << 2;
    }
    void linksOpenTheirPages() {
        QFETCH(QString, action);
        QFETCH(QStringList, pages);
        QFETCH(int, result);
        TFormLove form;
        QString memoAfter;
        const int shown = showModalAndDrive(form, [&] {
            // Until the window is active QApplication::focusWidget() may be null, and the keyboard
            // actions below send their keys to it.
            QVERIFY(QTest::qWaitForWindowActive(&form));
            if (action.startsWith(u"click "_s)) {
                // mid(6) removes "click " and leaves the box's object name: "click edtLove1" gives
                // "edtLove1".
                auto* box = form.findChild<TLinkBox*>(action.mid(6));
                QTest::mouseClick(box, Qt::LeftButton, {}, inside(box, 20));
            } else if (action.startsWith(u"drag "_s)) {
                QTest::mousePress(form.edtLove3, Qt::LeftButton, {}, inside(form.edtLove3, 5));
                QTest::mouseMove(form.edtLove3, inside(form.edtLove3, 120));
                // Both drags press at x 5 and move to x 120 within the box; only the release
                // differs. Outside means 30 pixels below the bottom edge, at y 51 for a box 21
                // high.
                const QPoint end = action == u"drag inside"_s
                                       ? inside(form.edtLove3, 120)
                                       : QPoint(120, form.edtLove3->height() + 30);
                QTest::mouseRelease(form.edtLove3, Qt::LeftButton, {}, end);
            } else if (action == u"middle click"_s) {
                QTest::mouseClick(form.edtLove1, Qt::MiddleButton, {}, inside(form.edtLove1, 20));
            } else if (action == u"OK twice"_s) {
                QTest::mouseClick(form.btnOK, Qt::LeftButton);
                // The second click can only add a second address if the first left the dialog
                // open.
                QTest::mouseClick(form.btnOK, Qt::LeftButton);
            } else if (action == u"Enter"_s) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            } else if (action == u"Enter in edtLove3"_s) {
                // Four Tabs lead from OK, focused at the start, to edtLove3. The focus widget is
                // asked for anew each time because every Tab moves it.
                for (int i = 0; i < 4; ++i) // OK, Cancel, edtLove1, edtLove2, edtLove3
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), form.edtLove3);
                QTest::keyClick(form.edtLove3, Qt::Key_Return);
            } else if (action == u"Enter in Memo1"_s) {
                form.Memo1->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(form.Memo1, Qt::Key_Return);
                memoAfter = form.Memo1->toPlainText();
            } else if (action == u"Esc"_s) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else if (action == u"Cancel"_s) {
                QTest::mouseClick(form.btnCancel, Qt::LeftButton);
            } else {
                // Takes every action not matched above, so a new row needs its own branch or it
                // will close the dialog. The event goes to the native window's handle, the way a
                // close request from the window system arrives.
                QCloseEvent close;
                QCoreApplication::sendEvent(form.windowHandle(), &close);
            }
            // Read straight after the action, before the test closes the dialog: a row expecting
            // 99 must still have mrNone here, and Esc must already have set 2.
            QCOMPARE(form.ModalResult(), result == 99 ? int(mrNone) : result);
        });
        // Compares order and number as well, so a page opened twice by one click would fail.
        QCOMPARE(opened, pages);
        QCOMPARE(shown, result);
        // One Enter adds one line break: three in memoText, four afterwards.
        if (action == u"Enter in Memo1"_s)
            QCOMPARE(memoAfter.count(u'\n'), memoText.count(u'\n') + 1);
    }

    // OK has to read the box at the moment of the click; with a fixed shop address the changed
    // id=1 would not arrive.
    void okOpensTheCurrentTextOfTheShopBox() {
        TFormLove form;
        showModalAndDrive(form, [&] {
            form.edtLove1->setText(u"https://shop.lanye.example/item.htm?id=1"_s);
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
        });
        QCOMPARE(opened, QStringList{u"https://shop.lanye.example/item.htm?id=1"_s});
    }

    void typedMemoTextIsGoneNextTime() {
        QStringList texts;
        for (int showing = 0; showing < 2; ++showing)
            showLoveAndDrive([&](TFormLove& form) {
                // Taken before typing, so the second entry shows whether the first showing's text
                // survived.
                texts << form.Memo1->toPlainText();
                form.Memo1->setFocus(Qt::MouseFocusReason);
                QTest::keyClicks(form.Memo1, u"typed"_s);
                QVERIFY(form.Memo1->toPlainText() != memoText);
                // Closes the dialog from within drive(), so the 99 of showLoveAndDrive is not
                // needed here.
                QTest::mouseClick(form.btnCancel, Qt::LeftButton);
            });
        // Two entries also prove that the dialog was found and driven both times.
        QCOMPARE(texts, (QStringList{memoText, memoText}));
        QVERIFY(opened.isEmpty());
        QCOMPARE(visibleWindow<TFormLove>(), nullptr);
    }
};

QTEST_MAIN(TestLove)
#include "tst_love.moc"
