// The folder chooser on a temporary folder tree: what the list shows, a click that only
// highlights and a double click that opens, the results of OK, Enter, Cancel, Esc and the
// close box, the root folder's separator, the current directory carried over to the next
// chooser, a folder that cannot be entered, and the layout when resized.
#include "CurrentDir.h"
#include "SavePath.h"
#include "TBevel.h"
#include "TButton.h"
#include "TDirectoryListBox.h"
#include "TDriveComboBox.h"
#include "Volumes.h"
#include "support/TestSupport.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// Rows come out in list order, so comparing the result with an expected list checks the sorting as
// well as the names.
QStringList itemTexts(const TDirectoryListBox& list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

// The rectangle is in viewport coordinates, which is why the clicks below go to list.viewport()
// and not to the list. Without a match the point is (-1, -1), outside the viewport, so no row is
// hit; a null QPoint() would make QTest click the widget's centre instead.
QPoint itemCentre(const TDirectoryListBox& list, const QString& text) {
    const auto found = list.findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? QPoint(-1, -1) : list.visualItemRect(found.first()).center();
}

void clickItem(TDirectoryListBox& list, const QString& text) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, itemCentre(list, text));
}

void doubleClickItem(TDirectoryListBox& list, const QString& text) {
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, itemCentre(list, text));
}

// What the user does in a chooser; the last step ends it.
enum class Step { ClickBeta, OpenAlpha, FocusList, Ok, Enter, Cancel, Esc, CloseBox };

// Steps build on each other through the dialog's focus: the keys go to whichever child has it when
// the step runs, so FocusList before Enter sends Return to the list instead of the button focused
// at first.
void perform(TFormSavePath& dialog, Step step) {
    TDirectoryListBox& list = *dialog.DirectoryListBox1;
    switch (step) {
    case Step::ClickBeta:
        clickItem(list, u"Beta"_s);
        break;
    case Step::OpenAlpha:
        doubleClickItem(list, u"alpha"_s);
        break;
    case Step::FocusList:
        list.setFocus();
        break;
    case Step::Ok:
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        break;
    case Step::Enter:
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        break;
    case Step::Cancel:
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        break;
    case Step::Esc:
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
        break;
    case Step::CloseBox: {
        // The event goes to the QWindow, the way the platform's close request arrives, instead of
        // through a call to close(). The window handle exists only once the dialog has been shown,
        // which holds for steps run by runChooser.
        QCloseEvent close;
        QCoreApplication::sendEvent(dialog.windowHandle(), &close);
        break;
    }
    }
}

// Runs SelectSavePath and does the steps in the chooser once it is on screen.
int runChooser(const QList<Step>& steps, QString& folder) {
    // Queued before SelectSavePath blocks, so the chooser's own modal loop runs it. The steps are
    // captured by copy, and the dialog cannot go away while they run, because SelectSavePath
    // cannot return before this lambda does.
    QTimer::singleShot(0, [steps] {
        auto* dialog = visibleWindow<TFormSavePath>();
        if (!dialog)
            return;
        for (Step step : steps)
            perform(*dialog, step);
        // With the dialog as context, this check is dropped if the chooser is destroyed first. It
        // acts only when the steps ended nothing: 99 then frees the blocked call and differs from
        // both results the tests expect, 1 and 2.
        QTimer::singleShot(0, dialog, [dialog] {
            if (dialog->IsModal() && dialog->ModalResult() == mrNone)
                dialog->SetModalResult(99); // a chooser left open fails the test
        });
    });
    return SelectSavePath(folder);
}

} // namespace

// The process's current directory is the state these tests turn on: a chooser starts in it and
// opening a folder changes it. Each test therefore gets a fresh tree and is put into it before its
// dialog is constructed.
class TestSavePath : public QObject {
    Q_OBJECT

    TestApplication app;
    // Where the process was before the first test; cleanup() returns there, and one test uses it
    // as a directory outside the tree.
    QString startDir;
    std::unique_ptr<QTemporaryDir> temp;
    QString tree; // canonical path of the tree's top folder

private slots:
    void initTestCase() { startDir = QDir::currentPath(); }

    // tree: alpha/inner, Beta, gamma, .hidden and a file.
    void init() {
        // The application object is shared by all tests, so errors recorded by an earlier one must
        // not reach the checks that expect none.
        app.clearBoxes();
        temp = std::make_unique<QTemporaryDir>();
        QVERIFY(temp->isValid());
        QDir dir(temp->path());
        // The mixed case matters: sorting by character code would put Beta before alpha, while the
        // expected order is alpha, Beta, gamma. The hidden folder and the file are there to be
        // left out of the list.
        for (const char* folder : {"alpha/inner", "Beta", "gamma", ".hidden"})
            QVERIFY(dir.mkpath(QString::fromLatin1(folder)));
        QFile file(dir.filePath(u"file.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The temporary path may lead through a symbolic link, while the current directory is
        // reported resolved; only the canonical form compares equal as text.
        tree = QFileInfo(temp->path()).canonicalFilePath();
        QVERIFY(QDir::setCurrent(tree));
    }
    void cleanup() {
        // Leave the tree before deleting it: some systems refuse to remove a current directory,
        // and on others the process would be left in a folder that no longer exists.
        QDir::setCurrent(startDir);
        temp.reset();
    }

    void listShowsThePathThenTheSortedVisibleSubfolders() {
        TFormSavePath dialog;
        const TDirectoryListBox& list = *dialog.DirectoryListBox1;
        QCOMPARE(list.Directory(), tree);
        const QString root = VolumeRootOf(MountedVolumes(), tree);
        QStringList expected{root};
        // One row for each part of the path below the volume's root. With the root "/" and the
        // tree "/tmp/x" the rows are "/", "tmp", "x"; with the root "/tmp" they are "/tmp", "x",
        // the leading separator's empty part being skipped.
        expected << tree.mid(root.size()).split(u'/', Qt::SkipEmptyParts);
        // Taken before the subfolders are appended, so it is the row of the open folder itself: 2
        // for "/", "tmp", "x". Then alpha is openRow + 1 and Beta openRow + 2.
        const int openRow = int(expected.size()) - 1;
        expected << u"alpha"_s << u"Beta"_s << u"gamma"_s;
        QCOMPARE(itemTexts(list), expected);
        QCOMPARE(list.currentRow(), openRow);
        QCOMPARE(list.ItemPath(openRow), tree);
        QCOMPARE(list.ItemPath(openRow + 2), tree + u"/Beta"_s);
        QCOMPARE(list.ItemPath(0), root);
        QCOMPARE(dialog.DriveComboBox1->Drive(), root); // the volume of the current folder
    }

    void clickHighlightsAndDoubleClickOpens() {
        TFormSavePath dialog;
        showModalAndDrive(dialog, [&] {
            TDirectoryListBox& list = *dialog.DirectoryListBox1;
            clickItem(list, u"Beta"_s);
            QCOMPARE(list.currentItem()->text(), u"Beta"_s);
            QCOMPARE(list.Directory(), tree);
            QCOMPARE(QDir::currentPath(), tree);
            doubleClickItem(list, u"alpha"_s);
            QCOMPARE(list.Directory(), tree + u"/alpha"_s);
            QCOMPARE(QDir::currentPath(), tree + u"/alpha"_s);
            QCOMPARE(list.currentItem()->text(), u"alpha"_s); // the open folder
            // The rows are rebuilt for alpha, whose only subfolder is inner, so that comes last,
            // just below the open folder.
            QCOMPARE(itemTexts(list).last(), u"inner"_s);
            doubleClickItem(list, QFileInfo(tree).fileName()); // back up the path
            QCOMPARE(list.Directory(), tree);
            QCOMPARE(QDir::currentPath(), tree);
            QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        });
        QVERIFY(app.errors.isEmpty());
    }

    // Results 1 and 2 are OK and Cancel; Esc and the close box count as Cancel. The folder handed
    // back and the current directory are separate columns because they can differ.
    void results_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("folder");  // under the tree; null when none is handed back
        QTest::addColumn<QString>("current"); // the current directory afterwards
        using S = Step;
        QTest::newRow("OK at once") << QList{S::Ok} << 1 << u""_s << u""_s;
        QTest::newRow("Enter at once") << QList{S::Enter} << 1 << u""_s << u""_s;
        QTest::newRow("OK after a click") << QList{S::ClickBeta, S::Ok} << 1 << u""_s << u""_s;
        QTest::newRow("OK after a double click")
            << QList{S::OpenAlpha, S::Ok} << 1 << u"/alpha"_s << u"/alpha"_s;
        // Return reaches the list while Beta is highlighted, yet it accepts the open folder and
        // does not open Beta.
        QTest::newRow("Enter in the list")
            << QList{S::FocusList, S::ClickBeta, S::Enter} << 1 << u""_s << u""_s;
        QTest::newRow("Cancel") << QList{S::Cancel} << 2 << QString() << u""_s;
        QTest::newRow("Esc") << QList{S::Esc} << 2 << QString() << u""_s;
        QTest::newRow("close box") << QList{S::CloseBox} << 2 << QString() << u""_s;
        // Cancel hands back no folder but does not undo the move: the current directory stays in
        // alpha.
        QTest::newRow("Cancel after a double click")
            << QList{S::OpenAlpha, S::Cancel} << 2 << QString() << u"/alpha"_s;
    }
    void results() {
        QFETCH(QList<Step>, steps);
        QFETCH(int, result);
        QFETCH(QString, folder);
        QFETCH(QString, current);
        // Filled beforehand, so the cancelled rows prove that the chooser clears the string and
        // does not merely leave it alone.
        QString chosen = u"not emptied"_s;
        QCOMPARE(runChooser(steps, chosen), result);
        QCOMPARE(chosen, folder.isNull() ? QString() : tree + folder);
        QCOMPARE(QDir::currentPath(), tree + current);
        QVERIFY(app.errors.isEmpty());
    }

    void nextChooserStartsWhereTheLastOneWas() {
        QString chosen;
        // Esc discards the choice but leaves the process in alpha, and that is all the second
        // chooser needs to start there.
        QCOMPARE(runChooser({Step::OpenAlpha, Step::Esc}, chosen), 2);
        QCOMPARE(runChooser({Step::Ok}, chosen), 1);
        QCOMPARE(chosen, tree + u"/alpha"_s);
    }

    void rootFolderKeepsItsSeparator() {
        // Replaces the tree set by init(). Other folders are handed back without a trailing
        // separator, but here the separator is the whole path.
        QVERIFY(QDir::setCurrent(u"/"_s));
        QString chosen;
        QCOMPARE(runChooser({Step::Ok}, chosen), 1);
        QCOMPARE(chosen, u"/"_s);
    }

    void folderThatCannotBeEnteredIsReported() {
        TFormSavePath dialog;
        showModalAndDrive(dialog, [&] {
            TDirectoryListBox& list = *dialog.DirectoryListBox1;
            const QStringList before = itemTexts(list);
            // Removed after the list was filled, so its row is still there to double click. It has
            // to be gamma or Beta: rmdir refuses a folder with contents, such as alpha.
            QVERIFY(QDir(tree).rmdir(u"gamma"_s));
            doubleClickItem(list, u"gamma"_s);
            QCOMPARE(app.errors, QStringList{u"No such file or directory."_s});
            QCOMPARE(app.lastCaption, u"澜页软件"_s);
            // A failed opening changes nothing: the open folder, the rows (gamma's included) and
            // the current directory stay, and the chooser remains open.
            QCOMPARE(list.Directory(), tree);
            QCOMPARE(itemTexts(list), before);
            QCOMPARE(QDir::currentPath(), tree);
            QVERIFY(dialog.isVisible());
            QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        });
    }

    void pickingTheShownDriveChangesNothing() {
        TFormSavePath dialog;
        showModalAndDrive(dialog, [&] {
            QVERIFY(QDir::setCurrent(startDir)); // the list must not follow the process
            TDriveComboBox& drives = *dialog.DriveComboBox1;
            // QComboBox emits activated even when the user picks the entry already shown, so the
            // signal is sent by hand with the current index. Rereading the current directory would
            // move the list to startDir; going back to the drive's root would leave the tree.
            emit drives.activated(drives.currentIndex());
            QCOMPARE(dialog.DirectoryListBox1->Directory(), tree);
            QCOMPARE(QDir::currentPath(), startDir);
            QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        });
        QVERIFY(app.errors.isEmpty());
    }

    void layoutAndResize() {
        TFormSavePath dialog;
        QCOMPARE(dialog.windowTitle(), u"选择照片保存路径"_s);
        QCOMPARE(dialog.size(), QSize(293, 339));
        QCOMPARE(dialog.DirectoryListBox1->ItemHeight(), 16);
        QCOMPARE(dialog.btnOK->ModalResult(), int(mrOk));
        QCOMPARE(dialog.btnOK->geometry(), QRect(136, 4, 75, 25));
        QCOMPARE(dialog.btnCancel->geometry(), QRect(212, 4, 75, 25));
        const QRect list(0, 32, 293, 269);
        const QRect drives(3, 8, 286, 19);
        QCOMPARE(dialog.DirectoryListBox1->geometry(), list);
        QCOMPARE(dialog.DriveComboBox1->geometry(), drives);
        // Qt holds back a hidden widget's resize event until it is shown, so the dialog is shown
        // before the resize whose layout is checked.
        dialog.show();
        dialog.resize(400, 450);
        QCOMPARE(dialog.DirectoryListBox1->geometry(), list);
        QCOMPARE(dialog.DriveComboBox1->geometry(), drives);
        // The bevel follows the bottom edge and the width: 450 - 38 = 412. At the design size the
        // same distance, 339 - 38 = 301, is where the list ends (32 + 269). The Cancel button
        // keeps its right margin of 293 - 212 - 75 = 6.
        QCOMPARE(dialog.bvl1->geometry(), QRect(0, 412, 400, 4));
        QCOMPARE(dialog.btnCancel->geometry(), QRect(400 - 6 - 75, 4, 75, 25));
    }

    void tabOrderStartsOnOk() {
        TFormSavePath dialog;
        showModalAndDrive(dialog, [&] {
            QCOMPARE(dialog.focusWidget(), dialog.btnOK);
            QList<QWidget*> order;
            // Four presses for four controls: the last must come back to OK, which shows that the
            // cycle is closed.
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
                order << dialog.focusWidget();
            }
            QCOMPARE(order, (QList<QWidget*>{dialog.btnCancel, dialog.DirectoryListBox1,
                                             dialog.DriveComboBox1, dialog.btnOK}));
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
        });
    }
};

// The macro's main() creates the QApplication before the test object, whose tests build widgets.
// The .moc is included because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSavePath)
#include "tst_savepath.moc"
