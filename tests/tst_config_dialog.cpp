// The settings dialog: its layout and tab order, the round trip of both settings through
// config.ini, the side button and the folder chooser, Cancel, and a save that fails.
#include "CardEdtBut.h"
#include "Config.h"
#include "IniFile.h"
#include "SavePath.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TDirectoryListBox.h"
#include "TLabel.h"
#include "TSpeedButton.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A file that can't be opened gives an empty array. The callers compare against non-empty bytes,
// so a missing config.ini shows up as a mismatch there.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens without the Text flag, so line ends such as \r\n reach the disk as given. WriteOnly
// empties an existing file first, and the destructor closes it before the caller loads the
// settings from it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Finds the button by type in the child tree of the folder box. The result is null if there is
// none, and the callers use it without a check.
TSpeedButton* sideButton(const TFormConfig& form) {
    return form.EdtPath->findChild<TSpeedButton*>();
}

// Does what the user does in the next folder chooser once it is on screen: opens the
// named subfolder (none for "") and ends with OK or Cancel.
void driveNextChooser(const QString& open, TButton* TFormSavePath::*end) {
    // The zero timer fires when an event loop next runs, which has to be the chooser's own modal
    // loop. So call this before the click that opens the chooser, since that click doesn't return
    // until the chooser is closed. Both arguments are captured by value because this function has
    // returned by then.
    QTimer::singleShot(0, [open, end] {
        auto* chooser = visibleWindow<TFormSavePath>();
        if (!chooser)
            return;
        TDirectoryListBox& list = *chooser->DirectoryListBox1;
        if (!open.isEmpty()) {
            // A name that isn't in the list skips the double click, and the chooser is still ended
            // by the button below.
            const auto found = list.findItems(open, Qt::MatchExactly);
            if (!found.isEmpty())
                QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                                   list.visualItemRect(found.first()).center());
        }
        // The member pointer selects btnOK or btnCancel in the chooser found at run time, so the
        // caller can name the button before any chooser exists.
        QTest::mouseClick(chooser->*end, Qt::LeftButton);
    });
}

} // namespace

// Each test sets up its own program folder and TConfig, points AppConfig at it, runs a dialog and
// then checks three places: the widgets, AppConfig and the bytes or keys of config.ini. The app
// member lives as long as the whole test object and gathers messages and errors, so init() has to
// empty it between tests and between data rows.
class TestConfigDialog : public QObject {
    Q_OBJECT

    TestApplication app;
    // Taken once before the first test, because the side button test changes the current directory
    // of the whole process.
    QString startDir;
    std::unique_ptr<TemporaryProgramFolder> program;
    std::unique_ptr<TConfig> config;

    QString iniPath() const { return program->file(u"config.ini"_s); }

    // A program folder with this config.ini, loaded into AppConfig.
    void loadSettings(const QByteArray& ini) {
        // The folder must come first, since iniPath() is resolved through it, and the file must be
        // written before Load() reads it.
        program = std::make_unique<TemporaryProgramFolder>();
        // A null array means no config.ini at all, which differs from an empty file. Other text is
        // given as UTF-8 and stored as GB18030. Pure ASCII has the same bytes in both, so tests
        // with ASCII settings can compare the file with their literal directly.
        if (!ini.isNull())
            writeBytes(iniPath(), QStringEncoder("GB18030")(QString::fromUtf8(ini)));
        // The object is owned here and AppConfig only points to it, so it has to outlive each
        // dialog that a test opens.
        config = std::make_unique<TConfig>();
        config->Load();
        AppConfig = config.get();
    }

private slots:
    void initTestCase() { startDir = QDir::currentPath(); }
    void init() { app.clearBoxes(); }
    void cleanup() {
        // Cleared before the object goes, so that AppConfig never points to a destroyed TConfig.
        // This also runs after a failed check, which leaves the next test a clean start.
        AppConfig = nullptr;
        config.reset();
        program.reset();
        QDir::setCurrent(startDir);
    }

    void layoutAndTabOrder() {
        loadSettings("[Config]\nPhotoType=JPG\n");
        TFormConfig form;
        QCOMPARE(form.windowTitle(), u"设置"_s);
        QCOMPARE(form.size(), QSize(436, 194));
        QCOMPARE(form.Label1->text(), u"照片保存路径："_s);
        QCOMPARE(form.Label1->geometry(), QRect(32, 96, 98, 13));
        QCOMPARE(form.Label2->text(), u"照片格式："_s);
        QCOMPARE(form.Label2->geometry(), QRect(32, 48, 98, 13));
        // Tests the one bit, as the alignment value can carry a vertical flag as well.
        QVERIFY(form.Label1->alignment() & Qt::AlignRight);
        QCOMPARE(form.cbbType->geometry(), QRect(128, 46, 73, 21));
        QCOMPARE(form.cbbType->count(), 2);
        QCOMPARE(form.cbbType->itemText(0), u"JPG"_s);
        QCOMPARE(form.cbbType->itemText(1), u"BMP"_s);
        QVERIFY(!form.cbbType->isEditable());
        QCOMPARE(form.cbbType->ItemHeight(), 13);
        QCOMPARE(form.EdtPath->geometry(), QRect(128, 94, 281, 21));
        QCOMPARE(form.EdtPath->ButtonBmp(), CardFolder);
        QCOMPARE(sideButton(form)->Glyph(), GetCardGlyph(CardFolder));
        QVERIFY(form.EdtPath->Ctl3D());
        // The side button: a 17 x 17 square at 260 in the client area, margin 17.
        const QWidget* panel = sideButton(form)->parentWidget();
        // The panel's geometry counts from the outer corner of the box, frame included.
        // Subtracting the corner of the contents rectangle gives client coordinates. The button
        // ends at 260 + 17 = 277, 4 less than the box's width of 281, and its height of 17 is
        // likewise 4 less than 21.
        QCOMPARE(panel->geometry().translated(-form.EdtPath->contentsRect().topLeft()),
                 QRect(260, 0, 17, 17));
        // The same 17 pixels as the button's width, so that long text stops before the button
        // instead of running under it.
        QCOMPARE(form.EdtPath->textMargins().right(), 17);
        QCOMPARE(form.btnOK->geometry(), QRect(279, 4, 75, 25));
        QCOMPARE(form.btnCancel->geometry(), QRect(355, 4, 75, 25));
        // The button doesn't end the dialog by itself. Its click handler decides, and that is what
        // lets the dialog stay open when a save fails.
        QCOMPARE(form.btnOK->ModalResult(), int(mrNone));
        showModalAndDrive(form, [&] {
            QCOMPARE(form.focusWidget(), form.btnOK);
            // Four stops and four Tabs: focus starts on btnOK, and the last Tab must bring it back
            // there, which proves that the chain is closed.
            QList<QWidget*> order;
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
                order << form.focusWidget();
            }
            QCOMPARE(order,
                     (QList<QWidget*>{form.btnCancel, form.EdtPath, form.cbbType, form.btnOK}));
            // Closes the dialog so that the modal run ends.
            QTest::keyClick(form.focusWidget(), Qt::Key_Escape);
        });
    }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shownPath");
        QTest::addColumn<QString>("typed"); // replaces the folder box's text unless null
        QTest::addColumn<QString>("savedType");
        QTest::addColumn<QString>("savedPath");
        // The index column follows the list's order: 0 is JPG, 1 is BMP, and -1 means that nothing
        // is selected.
        QTest::newRow("stored BMP") << "[Config]\nPhotoPath=/srv/照片\nPhotoType=BMP\n"_ba << 1
                                    << u"/srv/照片"_s << QString() << u"BMP"_s << u"/srv/照片"_s;
        // The stored type is matched without regard to case, and OK writes the list's spelling:
        // bmp selects item 1 and is saved as BMP.
        QTest::newRow("lower-case bmp")
            << "[Config]\nPhotoType=bmp\n"_ba << 1 << u""_s << QString() << u"BMP"_s << u""_s;
        QTest::newRow("mixed-case jPg") << "[Config]\nPhotoType=jPg\nPhotoPath=/p\n"_ba << 0
                                        << u"/p"_s << QString() << u"JPG"_s << u"/p"_s;
        // With no file, JPG and an empty folder are shown, and OK creates config.ini with both
        // keys.
        QTest::newRow("no settings file")
            << QByteArray() << 0 << u""_s << QString() << u"JPG"_s << u""_s;
        // PNG matches neither item, so nothing is selected. OK then saves the empty text of the
        // list, and PNG is gone from the file.
        QTest::newRow("unknown type")
            << "[Config]\nPhotoType=PNG\n"_ba << -1 << u""_s << QString() << u""_s << u""_s;
        // A key that is present without a value selects nothing, unlike a missing key: the rows
        // below have no PhotoType line and show JPG.
        QTest::newRow("empty type")
            << "[Config]\nPhotoType=\n"_ba << -1 << u""_s << QString() << u""_s << u""_s;
        QTest::newRow("typed folder")
            << "[Config]\nPhotoPath=/old\n"_ba << 0 << u"/old"_s << u"/srv/photos 2024/"_s
            << u"JPG"_s << u"/srv/photos 2024/"_s;
        // Spaces at either end belong to the folder's name and must survive both the save and the
        // reading back.
        QTest::newRow("folder ending in a space")
            << "[Config]\nPhotoPath=/old\n"_ba << 0 << u"/old"_s << u"/srv/photos "_s << u"JPG"_s
            << u"/srv/photos "_s;
        QTest::newRow("folder starting with a space")
            << "[Config]\nPhotoPath=/old\n"_ba << 0 << u"/old"_s << u" photos"_s << u"JPG"_s
            << u" photos"_s;
        QTest::newRow("folder emptied")
            << "[Config]\nPhotoPath=/old\n"_ba << 0 << u"/old"_s << u""_s << u"JPG"_s << u""_s;
    }
    void roundTrip() {
        QFETCH(QByteArray, ini);
        QFETCH(int, index);
        QFETCH(QString, shownPath);
        QFETCH(QString, typed);
        QFETCH(QString, savedType);
        QFETCH(QString, savedPath);
        loadSettings(ini);
        TFormConfig form;
        bool shownAtMessage = false;
        // Keeps the recorder so that the wrapper can pass each message on; without that call
        // app.messages would stay empty.
        const TApplication::BoxSeam recordMessage = app.MessageBoxSeam;
        app.MessageBoxSeam = [&](const QString& caption, const QString& text) {
            shownAtMessage = form.isVisible();
            recordMessage(caption, text);
        };
        const int result = showModalAndDrive(form, [&] {
            QCOMPARE(form.cbbType->ItemIndex(), index);
            QCOMPARE(form.cbbType->currentText(),
                     index < 0 ? u""_s : form.cbbType->itemText(index));
            QCOMPARE(form.EdtPath->text(), shownPath);
            if (!typed.isNull()) {
                form.EdtPath->setFocus();
                form.EdtPath->selectAll();
                // Real key events rather than setText(), so the text takes the path of a user's
                // typing. For an emptied folder this key does the whole job, and keyClicks() has
                // nothing to send.
                QTest::keyClick(form.EdtPath, Qt::Key_Delete);
                QTest::keyClicks(form.EdtPath, typed);
            }
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
        });
        // The wrapper refers to locals of this function, while app lives on into the next test, so
        // the recorder has to be put back before returning.
        app.MessageBoxSeam = recordMessage;
        // A successful save and Cancel both return mrCancel, so the result alone can't tell them
        // apart; the message and the stored values below do.
        QCOMPARE(result, int(mrCancel)); // closed by OK's handler
        QCOMPARE(app.messages, QStringList{u"保存成功！"_s});
        QVERIFY(shownAtMessage); // over the dialog, which closes afterwards
        QVERIFY(app.errors.isEmpty());
        QCOMPARE(AppConfig->PhotoType, savedType);
        QCOMPARE(AppConfig->PhotoPath, savedPath);
        // Reads the file afresh, independently of AppConfig. The default "missing" separates a key
        // that was never written from one written with an empty value.
        const TIniFile file(iniPath());
        QCOMPARE(file.ReadString(u"Config"_s, u"PhotoType"_s, u"missing"_s), savedType);
        QCOMPARE(file.ReadString(u"Config"_s, u"PhotoPath"_s, u"missing"_s), savedPath);
    }

    // A UTF-8 mark before GB18030 text: the folder reads as what it is not, and OK writes
    // it back as it read, so that no byte changes; a new photo type changes its line alone.
    void okChangesOnlyWhatChanged() {
        // Not done through loadSettings(), which would convert the whole text to GB18030 and
        // couldn't put the three raw mark bytes in front.
        program = std::make_unique<TemporaryProgramFolder>();
        const QByteArray before =
            "\xEF\xBB\xBF" +
            QStringEncoder("GB18030")(u"[Config]\r\nPhotoPath=/srv/照片\r\nPhotoType=JPG\r\n"
                                      u"; 说明\r\n"_s);
        writeBytes(iniPath(), before);
        config = std::make_unique<TConfig>();
        config->Load();
        AppConfig = config.get();
        // The order matters: the pass without a change leaves the file equal to before, which the
        // second pass needs as its starting point.
        for (const bool newType : {false, true}) {
            TFormConfig form;
            showModalAndDrive(form, [&] {
                if (newType) {
                    form.cbbType->setFocus();
                    QTest::keyClick(form.cbbType, Qt::Key_Down); // JPG to BMP
                }
                QTest::mouseClick(form.btnOK, Qt::LeftButton);
            });
            QVERIFY(app.errors.isEmpty());
            // replace() works in place, hence the copy. Mark, \r\n line ends and the remark line
            // must all come through untouched.
            QCOMPARE(readBytes(iniPath()),
                     newType ? QByteArray(before).replace("PhotoType=JPG", "PhotoType=BMP")
                             : before);
        }
    }

    void enterInTheFolderBoxSaves() {
        loadSettings("[Config]\nPhotoType=JPG\n");
        TFormConfig form;
        showModalAndDrive(form, [&] {
            form.cbbType->setFocus();
            QTest::keyClick(form.cbbType, Qt::Key_Down); // picks BMP, no typing
            form.EdtPath->setFocus();
            // The settings hold no PhotoPath, so the box starts empty and the keys give exactly
            // /x.
            QTest::keyClicks(form.EdtPath, u"/x"_s);
            QTest::keyClick(form.EdtPath, Qt::Key_Return);
        });
        QCOMPARE(app.messages, QStringList{u"保存成功！"_s});
        QCOMPARE(TIniFile(iniPath()).ReadString(u"Config"_s, u"PhotoType"_s, {}), u"BMP"_s);
        QCOMPARE(TIniFile(iniPath()).ReadString(u"Config"_s, u"PhotoPath"_s, {}), u"/x"_s);
    }

    void sideButtonTakesTheChosenFolderOnlyOnOk_data() {
        QTest::addColumn<QString>("start"); // the current directory: "tree" or "/"
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text"); // "tree" stands for the tree's path
        QTest::newRow("OK after opening a folder")
            << u"tree"_s << u"sub"_s << true << u"tree/sub"_s;
        QTest::newRow("OK at once") << u"tree"_s << u""_s << true << u"tree"_s;
        QTest::newRow("root folder") << u"/"_s << u""_s << true << u"/"_s;
        QTest::newRow("Cancel") << u"tree"_s << u"sub"_s << false << u"typed"_s;
    }
    void sideButtonTakesTheChosenFolderOnlyOnOk() {
        QFETCH(QString, start);
        QFETCH(QString, open);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        const QByteArray ini = "[Config]\nPhotoPath=/old\nPhotoType=JPG\n";
        loadSettings(ini);
        QTemporaryDir temp;
        QVERIFY(QDir(temp.path()).mkpath(u"sub"_s));
        // The temporary folder may be reached through a symbolic link, so the expected text is
        // built from the resolved path.
        const QString tree = QFileInfo(temp.path()).canonicalFilePath();
        // Set before the side button is clicked, as the chooser starts in the current directory:
        // with OK at once, that directory is the result.
        QVERIFY(QDir::setCurrent(start == u"tree"_s ? tree : start));
        TFormConfig form;
        showModalAndDrive(form, [&] {
            // A text unlike any folder used here. It shows that the chooser doesn't start from the
            // box, and that its Cancel leaves the box alone.
            form.EdtPath->setText(u"typed"_s);
            driveNextChooser(open, ok ? &TFormSavePath::btnOK : &TFormSavePath::btnCancel);
            QTest::mouseClick(sideButton(form), Qt::LeftButton);
            // For "tree/sub" the expected text becomes the tree's path followed by /sub; "/" and
            // "typed" contain no "tree" and stay as they are.
            QCOMPARE(form.EdtPath->text(), QString(text).replace(u"tree"_s, tree));
            QCOMPARE(form.focusWidget(), form.EdtPath);
            QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        });
        // Cancel keeps the settings as they were, the chosen folder included.
        QCOMPARE(AppConfig->PhotoPath, u"/old"_s);
        QCOMPARE(readBytes(iniPath()), ini);
        QVERIFY(app.messages.isEmpty());
        QVERIFY(app.errors.isEmpty());
    }

    void failingSaveKeepsTheDialogOpen_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("folder");
        QTest::newRow("read-only settings file") << true << u"/new"_s;
        // Written as it stands, this value would end its line early and start a section [Other],
        // so the save has to be refused.
        QTest::newRow("line feed in the folder") << false << u"/new\n[Other]"_s;
        QTest::newRow("carriage return in the folder") << false << u"/new\r"_s;
    }
    void failingSaveKeepsTheDialogOpen() {
        QFETCH(bool, readOnly);
        QFETCH(QString, folder);
        const QByteArray ini = "[Config]\nPhotoPath=/old\nPhotoType=JPG\n";
        loadSettings(ini);
        if (readOnly)
            QVERIFY(QFile::setPermissions(iniPath(),
                                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        TFormConfig form;
        const int result = showModalAndDrive(form, [&] {
            form.cbbType->setFocus();
            QTest::keyClick(form.cbbType, Qt::Key_Down);
            form.EdtPath->setText(folder);
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
            // Checked while the dialog is still running, since the point is that the error leaves
            // it open and usable.
            QCOMPARE(app.errors, QStringList{u"Unable to write to "_s + iniPath() + u'.'});
            QVERIFY(app.messages.isEmpty());
            QVERIFY(form.isVisible());
            QCOMPARE(form.ModalResult(), int(mrNone));
            // AppConfig takes the new values before the file is written, and neither the failure
            // nor the Cancel below takes them back.
            QCOMPARE(AppConfig->PhotoType, u"BMP"_s);
            QCOMPARE(AppConfig->PhotoPath, folder);
            QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        });
        QCOMPARE(result, int(mrCancel));
        QCOMPARE(AppConfig->PhotoType, u"BMP"_s); // kept for the rest of the run
        QCOMPARE(readBytes(iniPath()), ini);
    }

    void showConfigRunsAFreshDialog() {
        loadSettings("[Config]\nPhotoPath=/srv\nPhotoType=BMP\n");
        QString shownPath;
        // Queued first because ShowConfig() returns only after its dialog is closed. If no dialog
        // appears, shownPath stays null and the comparison below fails.
        QTimer::singleShot(0, [&] {
            if (auto* form = visibleWindow<TFormConfig>()) {
                shownPath = form->EdtPath->text();
                QTest::keyClick(form, Qt::Key_Escape);
            }
        });
        ShowConfig();
        QCOMPARE(shownPath, u"/srv"_s);
        // A dialog that was merely hidden would still be listed among the top-level widgets.
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TFormConfig*>(window)); // freed
        QVERIFY(app.messages.isEmpty());
    }
};

QTEST_MAIN(TestConfigDialog)
#include "tst_config_dialog.moc"
