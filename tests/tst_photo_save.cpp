// Saving the cut photo under a typed name.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "TButton.h"
#include "TEdit.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <memory>

namespace {

// The tests compare whole lists of messages, so a second box or a different text fails them.
const QString cutFirst = QStringLiteral("请先剪切照片！");
const QString nameFirst = QStringLiteral("请先输入照片文件名！");
const QString saved = QStringLiteral("保存照片成功！");

// Names of the files and folders below folder.
QStringList entries(const QString& folder) {
    // Hidden entries are listed so that a leftover hidden file would be noticed too. Sorting by
    // name lets the result be compared with a fixed list. Folders are not searched deeper.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

} // namespace

// init() and cleanup() rebuild the folders, the configuration and the snapshot cache around every
// data row, so no test sees another's files. Each test opens the dialog itself, after it has set
// the AppConfig fields it needs.
class TestPhotoSave : public QObject {
    Q_OBJECT
    TestApplication app;
    std::unique_ptr<TemporaryProgramFolder> program;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<SnapshotCache> cache;
    std::unique_ptr<QTemporaryDir> photos;
    // Null until a test opens the dialog; the helpers below that use it need it open.
    std::unique_ptr<TFormPhotoOk> form;

    // Valid only between init() and cleanup(), since the folder is a new one for each run.
    QString photoFolder() const { return photos->path(); }

    // Opens the dialog on a snapshot and cuts a 98 x 78 photo.
    void openAndCut() {
        // The snapshot is written before the form is constructed, so that the dialog has a picture
        // to show.
        writeSnapshot(quarters(640, 480));
        form = std::make_unique<TFormPhotoOk>();
        QVERIFY(showDialog(*form));
        // The drag spans 100 x 80; the cut leaves out the frame's line, one pixel on each side,
        // which gives 98 x 78.
        dragFrame(*form, onPreview(*form, 100, 60), onPreview(*form, 200, 140));
        QTest::mouseClick(form->btnPhotoOk, Qt::LeftButton);
        QCOMPARE(photoOf(*form).size(), QSize(98, 78));
    }

    void typeName(const QString& name) {
        // Key clicks add to what is in the field, so a name left by a refused save would otherwise
        // stay in front.
        form->edtName->clear();
        // Key clicks type printable Latin-1 text; the rest is put in as an input method would.
        const bool typeable = std::all_of(name.begin(), name.end(), [](QChar c) {
            // 32 to 126: control characters and delete (127) go through setText(). An empty name
            // counts as typeable and sends no keys.
            return c.unicode() >= 32 && c.unicode() < 127;
        });
        if (typeable)
            QTest::keyClicks(form->edtName, name);
        else
            form->edtName->setText(name);
        // Makes sure the field kept the name as given, control characters included; otherwise a
        // row would test another name than the one it lists.
        QCOMPARE(form->edtName->text(), name);
    }

    // mouseClick() returns after the click has been handled, so callers can check messages and
    // files on the next line.
    void save() { QTest::mouseClick(form->btn1, Qt::LeftButton); }

    // The saved file holds the cut photo: a ".BMP" as the Windows bitmap the program has
    // always written, a ".JPG" as a baseline JPEG that decodes to it within JPEG's error.
    void verifyPhotoFile(const QString& fileName) {
        // Needs the form still open, as the expected picture is read from it and not from a
        // fixture.
        QVERIFY2(QFileInfo::exists(fileName), qPrintable(fileName));
        const QByteArray bytes = fileBytes(fileName);
        const QImage photo = photoOf(*form);
        // The photo is encoded again in memory by Qt's own BMP writer and compared byte for byte,
        // so the header is checked along with the pixels.
        if (fileName.endsWith(".BMP")) {
            QBuffer bitmap;
            QVERIFY(bitmap.open(QIODevice::WriteOnly));
            QVERIFY(QImageWriter(&bitmap, "bmp").write(photo));
            QCOMPARE(bytes, bitmap.data());
            return;
        }
        // The start-of-image marker FF D8, followed by the FF that opens the next marker.
        QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
        QVERIFY(bytes.contains("\xFF\xC0")); // a baseline frame
        // FF C2 would open a progressive frame. In compressed scan data an FF is followed by 00 or
        // a restart marker, so neither pair turns up there by chance.
        QVERIFY(!bytes.contains("\xFF\xC2"));
        const QImage decoded = rgb(QImage::fromData(bytes, "JPEG"));
        // Must hold before the loop, which reads both images at the same coordinates.
        QCOMPARE(decoded.size(), photo.size());
        const QImage expected = rgb(photo);
        qint64 difference = 0;
        for (int y = 0; y < decoded.height(); ++y)
            for (int x = 0; x < decoded.width(); ++x) {
                const QRgb a = decoded.pixel(x, y), b = expected.pixel(x, y);
                difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) +
                              qAbs(qBlue(a) - qBlue(b));
            }
        // The mean is per colour channel: 98 x 78 x 3 = 22932 values, so the sum of the
        // differences has to stay below 68796.
        const double meanError = double(difference) / (3.0 * decoded.width() * decoded.height());
        QVERIFY2(meanError < 3.0, qPrintable(QString::number(meanError)));
    }

private slots:
    void init();
    void cleanup();
    void nothingCutComesFirst_data();
    void nothingCutComesFirst();
    void blankNameIsRefused_data();
    void blankNameIsRefused();
    void fileNameAndExtension_data();
    void fileNameAndExtension();
    void fileThatCannotBeCreated_data();
    void fileThatCannotBeCreated();
    void existingFileIsReplaced();
    void longestNameReplacesPhoto();
    void nameIsEmptiedAfterSuccessMessage();
};

void TestPhotoSave::init() {
    program = std::make_unique<TemporaryProgramFolder>();
    config = std::make_unique<TConfig>();
    // AppConfig only borrows the object; config owns it, and cleanup() clears the pointer before
    // freeing it.
    AppConfig = config.get();
    cache = std::make_unique<SnapshotCache>();
    photos = std::make_unique<QTemporaryDir>();
    app.clearBoxes();
}

void TestPhotoSave::cleanup() {
    // The form goes first, while the configuration, the folders and the snapshot it was opened
    // with still exist. Qt Test calls cleanup() after a failed test as well.
    form.reset();
    AppConfig = nullptr;
    config.reset();
    photos.reset();
    cache.reset();
    program.reset();
}

void TestPhotoSave::nothingCutComesFirst_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("name typed") << "photo";
    // Both things are missing in this row, yet only the request to cut is expected: that check
    // comes before the one for the name.
    QTest::newRow("no name either") << "";
}

void TestPhotoSave::nothingCutComesFirst() {
    QFETCH(QString, name);
    AppConfig->PhotoPath = photoFolder();
    // Nothing is cut in this test, so it opens the dialog directly instead of through
    // openAndCut().
    writeSnapshot(quarters(64, 48));
    form = std::make_unique<TFormPhotoOk>();
    QVERIFY(showDialog(*form));
    typeName(name);
    save();
    QCOMPARE(app.messages, QStringList{cutFirst});
    QVERIFY(app.errors.isEmpty());
    // The refusal comes before any file is created.
    QVERIFY(entries(photoFolder()).isEmpty());
    QCOMPARE(form->edtName->text(), name);
    // The picture now holds an empty bitmap, which shows nothing.
    QVERIFY(form->img2->Picture()->Graphic());
    QVERIFY(form->img2->Picture()->Graphic()->Empty());
}

void TestPhotoSave::blankNameIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces") << "   ";
    // Each of these is a space or lies below it, and a name made only of such characters counts as
    // blank. Compare the ideographic space in fileNameAndExtension_data(), which is accepted.
    QTest::newRow("control characters") << QStringLiteral("\t\r\n\x01\x1f ");
}

void TestPhotoSave::blankNameIsRefused() {
    QFETCH(QString, name);
    AppConfig->PhotoPath = photoFolder();
    openAndCut();
    typeName(name);
    save();
    QCOMPARE(app.messages, QStringList{nameFirst});
    QVERIFY(app.errors.isEmpty());
    QVERIFY(entries(photoFolder()).isEmpty());
    // A refused name stays in the field as typed, neither trimmed nor emptied.
    QCOMPARE(form->edtName->text(), name);
}

void TestPhotoSave::fileNameAndExtension_data() {
    // "<photos>" and "<program>" stand for the photo folder and the program folder
    // (the latter ends in a separator).
    QTest::addColumn<QString>("photoPath");
    QTest::addColumn<QString>("photoType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("photo folder, JPG") << "<photos>"
                                       << "JPG"
                                       << "photo"
                                       << "<photos>/photo.JPG";
    // A separator is added even after this one, as the "//" in the error text of
    // fileThatCannotBeCreated_data() shows; the doubled one still names the same file.
    QTest::newRow("folder ending in a separator") << "<photos>/"
                                                  << "JPG"
                                                  << "photo"
                                                  << "<photos>/photo.JPG";
    // Trimming the path would lead to "sub", a folder that the test does not create.
    QTest::newRow("folder kept untrimmed") << "<photos>/sub "
                                           << "JPG"
                                           << "photo"
                                           << "<photos>/sub /photo.JPG";
    // The program folder already ends in a separator, so none stands between it and the name.
    QTest::newRow("no folder: program folder") << ""
                                               << "JPG"
                                               << "photo"
                                               << "<program>photo.JPG";
    // A path of nothing but spaces and tabs counts as no folder, although a real path keeps its
    // trailing space.
    QTest::newRow("blank folder: program folder") << " \t "
                                                  << "BMP"
                                                  << "photo"
                                                  << "<program>photo.BMP";
    QTest::newRow("BMP") << "<photos>"
                         << "BMP"
                         << "photo"
                         << "<photos>/photo.BMP";
    // The type is compared exactly: "JPG" alone gives a JPEG. Another case, a space on either
    // side, an empty type or an unknown one all end in BMP.
    QTest::newRow("lower case jpg") << "<photos>"
                                    << "jpg"
                                    << "photo"
                                    << "<photos>/photo.BMP";
    QTest::newRow("mixed case Jpg") << "<photos>"
                                    << "Jpg"
                                    << "photo"
                                    << "<photos>/photo.BMP";
    QTest::newRow("space before JPG") << "<photos>"
                                      << " JPG"
                                      << "photo"
                                      << "<photos>/photo.BMP";
    QTest::newRow("space after JPG") << "<photos>"
                                     << "JPG "
                                     << "photo"
                                     << "<photos>/photo.BMP";
    QTest::newRow("empty type") << "<photos>"
                                << ""
                                << "photo"
                                << "<photos>/photo.BMP";
    QTest::newRow("other type") << "<photos>"
                                << "PNG"
                                << "photo"
                                << "<photos>/photo.BMP";
    // The name is used with its spaces; being blank is the only thing they are looked at for.
    QTest::newRow("spaces around the name") << "<photos>"
                                            << "JPG"
                                            << "  my photo  "
                                            << "<photos>/  my photo  .JPG";
    QTest::newRow("Chinese name") << "<photos>"
                                  << "JPG"
                                  << "证件照"
                                  << "<photos>/证件照.JPG";
    // QString::trimmed() would strip U+3000 and leave nothing, so the check for a blank name
    // cannot rest on it.
    QTest::newRow("ideographic space is a name")
        << "<photos>"
        << "JPG" << QStringLiteral("\u3000") << QStringLiteral("<photos>/\u3000.JPG");
}

void TestPhotoSave::fileNameAndExtension() {
    QFETCH(QString, photoPath);
    QFETCH(QString, photoType);
    QFETCH(QString, name);
    QFETCH(QString, file);
    // Only the "sub " row needs this folder, but it is made for all, and before the entries are
    // listed so that it is not counted as new.
    QVERIFY(QDir().mkpath(photoFolder() + "/sub "));
    // Qt Test runs the _data function before init() has made this row's folders, so the rows carry
    // placeholders that are filled in here.
    AppConfig->PhotoPath = QString(photoPath).replace("<photos>", photoFolder());
    AppConfig->PhotoType = photoType;
    file.replace("<photos>", photoFolder()).replace("<program>", AppPath);
    openAndCut();
    const QString folder = QFileInfo(file).path();
    // Listed after the cut and just before saving, so the one extra entry expected later can only
    // come from the save.
    const QStringList before = entries(folder);

    typeName(name);
    save();
    QCOMPARE(app.messages, QStringList{saved});
    QVERIFY(app.errors.isEmpty());
    verifyPhotoFile(file);
    QCOMPARE(entries(folder).size(), before.size() + 1); // that file and no other
    QVERIFY(form->edtName->text().isEmpty());
}

void TestPhotoSave::fileThatCannotBeCreated_data() {
    QTest::addColumn<QString>("photoPath");
    QTest::addColumn<QString>("name");
    // Holds the end of the message, from the path onwards; the test puts the common beginning in
    // front.
    QTest::addColumn<QString>("error");
    const QString missing = QStringLiteral("No such file or directory.");
    QTest::newRow("missing folder") << "<photos>/missing"
                                    << "photo"
                                    << "<photos>/missing/photo.JPG\". " + missing;
    QTest::newRow("missing folder ending in a separator")
        << "<photos>/missing/"
        << "photo"
        << "<photos>/missing//photo.JPG\". " + missing;
    // Refused before anything is written: a separator would lead into another folder, a
    // control character into a name no one can read.
    const QString invalid = QStringLiteral("Invalid argument.");
    // The folder "missing" does not exist, so trying to open the file would report "No such file
    // or directory." The other text shows that the name itself was refused first.
    QTest::newRow("separator in the name") << "<photos>"
                                           << "missing/photo"
                                           << "<photos>/missing/photo.JPG\". " + invalid;
    QTest::newRow("separator leading out of the folder")
        << "<photos>/sub"
        << "../photo"
        << "<photos>/sub/../photo.JPG\". " + invalid;
    for (const auto& [what, character] : {std::pair{"line feed", u'\n'},
                                          {"carriage return", u'\r'},
                                          {"escape", u'\x1b'},
                                          {"delete", u'\x7f'}}) {
        // The character stands in the middle, between letters, so the name is not blank and gets
        // past that check.
        const QString name = QStringLiteral("pho") + QChar(character) + QStringLiteral("to");
        QTest::newRow(what) << "<photos>" << name << "<photos>/" + name + ".JPG\". " + invalid;
    }
    // 300 characters of three UTF-8 bytes each make 900 bytes, far over the 255 a file name may
    // have.
    const QString longName(300, u'照');
    QTest::newRow("name too long")
        << "<photos>" << longName << "<photos>/" + longName + ".JPG\". File name too long.";
    // QString keeps its own length, so the NUL stays inside the name. Passed on as a C string the
    // path would end after "ph" and name another file.
    const QString withNul = QStringLiteral("ph") + QChar(0) + QStringLiteral("oto");
    QTest::newRow("NUL in the name")
        << "<photos>" << withNul << "<photos>/" + withNul + ".JPG\". Invalid argument.";
}

void TestPhotoSave::fileThatCannotBeCreated() {
    QFETCH(QString, photoPath);
    QFETCH(QString, name);
    QFETCH(QString, error);
    // PhotoType is left as TConfig sets it; the expected paths rely on that giving ".JPG".
    AppConfig->PhotoPath = photoPath.replace("<photos>", photoFolder());
    openAndCut();
    // Kept from before the save, to show afterwards that a failure changes neither the photo on
    // display nor the snapshot file.
    const QImage photo = photoOf(*form);
    const QByteArray snapshot = fileBytes(SnapshotFileName());

    typeName(name);
    save();
    QCOMPARE(app.errors,
             QStringList{"Cannot create file \"" + error.replace("<photos>", photoFolder())});
    QVERIFY(app.messages.isEmpty());
    // After a failure the name stays, while a successful save empties the field.
    QCOMPARE(form->edtName->text(), name);
    QVERIFY(entries(photoFolder()).isEmpty()); // no folder created, nothing written
    QCOMPARE(photoOf(*form), photo);
    QCOMPARE(fileBytes(SnapshotFileName()), snapshot);
}

void TestPhotoSave::existingFileIsReplaced() {
    AppConfig->PhotoPath = photoFolder();
    const QString first = photoFolder() + "/photo.JPG";
    // Far longer than the new file: the photo's raw pixels take only 98 x 78 x 3 = 22932 bytes. If
    // the old content were overwritten without being cut off, a tail of "x" would remain.
    writeBytes(first, QByteArray(200000, 'x'));
    openAndCut();

    typeName("photo");
    save();
    verifyPhotoFile(first);
    // The field was emptied by the first save, so the name is typed again. This time the file
    // replaced is one the program wrote.
    typeName("photo");
    save();
    verifyPhotoFile(first);
    typeName("second");
    save();
    QCOMPARE(app.messages, QStringList(3, saved));
    QVERIFY(app.errors.isEmpty());
    QCOMPARE(entries(photoFolder()), (QStringList{"photo.JPG", "second.JPG"}));
    // "second.JPG" was written where no file stood, so equal bytes prove that nothing of the older
    // content is left in the first.
    QCOMPARE(fileBytes(photoFolder() + "/second.JPG"), fileBytes(first));
}

// A name as long as the file system takes (255 bytes) replaces the photo of that name.
void TestPhotoSave::longestNameReplacesPhoto() {
    AppConfig->PhotoPath = photoFolder();
    AppConfig->PhotoType = "BMP";
    // The extension takes 4 of the 255 bytes, leaving 251 for the name, one byte per letter.
    // Saving through a temporary file with a longer name in the same folder would fail here.
    const QString name(255 - 4, u'n');
    const QString file = photoFolder() + "/" + name + ".BMP";
    writeBytes(file, "an earlier photo");
    openAndCut();
    typeName(name);
    save();
    QCOMPARE(app.messages, QStringList{saved});
    QVERIFY(app.errors.isEmpty());
    verifyPhotoFile(file);
    QCOMPARE(entries(photoFolder()), QStringList{name + ".BMP"});
}

void TestPhotoSave::nameIsEmptiedAfterSuccessMessage() {
    AppConfig->PhotoPath = photoFolder();
    openAndCut();
    const QImage photo = photoOf(*form);
    const QByteArray snapshot = fileBytes(SnapshotFileName());
    QString nameWhileShown;
    // A copy, because the replacement below calls it: going through app.MessageBoxSeam there would
    // call the replacement itself again.
    const auto recorder = app.MessageBoxSeam;
    // The lambda runs while the message is being shown and reads the field at that moment. It
    // refers to local variables, so the old function has to be put back before this test returns.
    app.MessageBoxSeam = [&](const QString& caption, const QString& text) {
        nameWhileShown = form->edtName->text();
        recorder(caption, text);
    };
    typeName("photo");
    save();
    app.MessageBoxSeam = recorder;

    QCOMPARE(app.messages, QStringList{saved});
    QCOMPARE(app.lastCaption, QStringLiteral("澜页软件"));
    // The name was still there during the message and is gone after it, so the field is emptied
    // only once the message has been dealt with.
    QCOMPARE(nameWhileShown, QStringLiteral("photo"));
    QVERIFY(form->edtName->text().isEmpty());
    // Saving changes neither the photo nor the snapshot file, and the dialog stays open.
    QCOMPARE(photoOf(*form), photo);
    QCOMPARE(fileBytes(SnapshotFileName()), snapshot);
    QVERIFY(form->isVisible());
}

QTEST_MAIN(TestPhotoSave)
#include "tst_photo_save.moc"
