// The about dialog: its layout, the about icon drawn unscaled at the image's top-left,
// the read-only text exactly, and ShowAbout closing on OK with a new dialog each time.
#include "About.h"
#include "Colors.h"
#include "Icons.h"
#include "TButton.h"
#include "TImage.h"
#include "TMemo.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QPainter>
#include <QStyle>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Four line breaks make five blocks, which textIsExact counts: two lines of text, an empty one,
// the contact line and a last one of four spaces with no break after it.
const QString aboutText = u"        你可以看到我们网站：lanye.example 下载其它适\n"
                          u"合自己的免费软件。\n"
                          u"\n"
                          u"        技术QQ：000000000\n"
                          u"    "_s;

// Runs ShowAbout and drive() once its dialog is on screen; a dialog left open is closed.
void showAboutAndDrive(const std::function<void(TFormAbout&)>& drive) {
    // Queued before the call because ShowAbout blocks while its dialog is up. The dialog is not
    // handed out, so it is looked up by type among the visible windows.
    QTimer::singleShot(0, [drive] {
        TFormAbout* form = visibleWindow<TFormAbout>();
        QVERIFY(form);
        drive(*form);
        // With the form as context Qt drops this call if the dialog is destroyed first, so a
        // drive() that closed it leaves no dangling pointer to use.
        QTimer::singleShot(0, form, [form] {
            if (form->IsModal())
                form->SetModalResult(99);
        });
    });
    ShowAbout();
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT

    TestApplication app;

private slots:
    void layout() {
        TFormAbout form;
        QCOMPARE(form.objectName(), u"FormAbout"_s);
        QCOMPARE(form.windowTitle(), u"关于"_s);
        QCOMPARE(form.size(), QSize(399, 219));
        QCOMPARE(form.img1->geometry(), QRect(40, 63, 33, 34));
        QCOMPARE(form.mmo1->geometry(), QRect(88, 40, 297, 105));
        QVERIFY(form.mmo1->isReadOnly());
        QCOMPARE(form.mmo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(form.mmo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(form.mmo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // The form is not shown in this test, so the polishing Qt does before a first showing is
        // asked for; until then style sheet colours and fonts may be missing.
        form.ensurePolished();
        form.mmo1->ensurePolished();
        QCOMPARE(form.mmo1->palette().color(QPalette::Text), QColor(Qt::blue));
        QCOMPARE(form.mmo1->palette().color(QPalette::Base), clWindow());
        QCOMPARE(form.mmo1->font().pixelSize(), 11);
    }

    void textIsExact() {
        TFormAbout form;
        QCOMPARE(form.mmo1->toPlainText(), aboutText);
        QCOMPARE(form.mmo1->toPlainText().toUtf8(), aboutText.toUtf8());
        QCOMPARE(form.mmo1->document()->blockCount(), 5);
    }

    void iconHasEightSizesAndIsNotTheProgramIcon() {
        const QIcon icon = ResourceIcon(u"ABOUTICON"_s);
        QList<QSize> sizes = icon.availableSizes();
        // availableSizes() promises no order, so both lists run from the largest down.
        std::sort(sizes.begin(), sizes.end(),
                  [](const QSize& a, const QSize& b) { return a.width() > b.width(); });
        QList<QSize> expected;
        for (int size : {128, 96, 72, 64, 48, 32, 24, 16})
            expected << QSize(size, size);
        QCOMPARE(sizes, expected);
        for (int size : {128, 96, 72, 64, 48, 32, 24, 16}) {
            const QImage image(u":/icons/ABOUTICON-%1.png"_s.arg(size));
            QVERIFY(image.hasAlphaChannel());
            QCOMPARE(image.pixelColor(0, size - 1).alpha(), 0); // masked corner
        }
        const QImage about(u":/icons/ABOUTICON-32.png"_s);
        const QImage main(u":/icons/MAINICON-32.png"_s);
        // A missing file would load as a null image, which differs from the about icon too, and
        // the next check would pass for nothing.
        QVERIFY(!main.isNull());
        // QImage also compares formats; converting both leaves only size and pixels to differ.
        QVERIFY(about.convertToFormat(QImage::Format_ARGB32) !=
                main.convertToFormat(QImage::Format_ARGB32));
    }

    // The dialog shows the icon's large-icon image unscaled at img1's top-left corner,
    // over the dialog's colour; the rest of img1 is the dialog's colour.
    void iconDrawnUnscaledAtTheTopLeft() {
        TFormAbout form;
        // The style decides which file is expected: a metric of 32 takes ABOUTICON-32.png and
        // leaves one column and two rows of the 33 x 34 image in clBtnFace.
        const int size = form.style()->pixelMetric(QStyle::PM_LargeIconSize);
        QImage expected(form.img1->size(), QImage::Format_RGB32);
        expected.fill(clBtnFace());
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&expected);
            painter.drawImage(0, 0, QImage(u":/icons/ABOUTICON-%1.png"_s.arg(size)));
        }
        QImage shown;
        showModalAndDrive(form, [&] {
            // Grabs the form's area rather than img1, so what the form paints behind the icon is
            // part of the picture.
            shown =
                form.grab(form.img1->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        });
        QCOMPARE(shown.size(), expected.size());
        QCOMPARE(shown, expected);
    }

    void okClosesWithOneAndTheTextIsTheSameEachTime() {
        QStringList texts;
        int okResult = -1;
        for (int showing = 0; showing < 2; ++showing)
            showAboutAndDrive([&](TFormAbout& form) {
                // Read before typing: the second entry shows that keys typed into the first dialog
                // left no trace in the next.
                texts << form.mmo1->toPlainText();
                form.mmo1->setFocus();
                QTest::keyClicks(form.mmo1, u"typed"_s); // read-only: nothing changes
                QTest::mouseClick(form.btnOK, Qt::LeftButton);
                // Read here, as the dialog may be gone once ShowAbout returns.
                okResult = form.ModalResult();
            });
        QCOMPARE(texts, (QStringList{aboutText, aboutText}));
        QCOMPARE(okResult, int(mrOk));
        QCOMPARE(visibleWindow<TFormAbout>(), nullptr);
    }

    void memoCanBeSelectedAndCopiedButNotChanged() {
        TFormAbout form;
        QString copied;
        const int result = showModalAndDrive(form, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&form));
            form.mmo1->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(form.mmo1, u"abc"_s);
            QTest::keyClick(form.mmo1, Qt::Key_Backspace);
            QTest::keyClick(form.mmo1, Qt::Key_Delete);
            QTest::keyClick(form.mmo1, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(form.mmo1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(form.mmo1, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            QTest::keyClick(form.mmo1, Qt::Key_Escape); // the memo keeps Esc
            // An Esc that got through would end the dialog with mrCancel, the same result as the
            // click below, so only this check tells them apart.
            QVERIFY(form.isVisible());
            QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        });
        QCOMPARE(result, int(mrCancel));
        QCOMPARE(form.mmo1->toPlainText(), aboutText);
        QCOMPARE(copied, aboutText);
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
