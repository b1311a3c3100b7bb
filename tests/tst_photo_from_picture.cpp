// A photo from a picture file: "打开图片…" in the cut dialog shows a picture chosen in a real
// file dialog in place of the snapshot, and the dialog's photo of a picture is the command
// line's, byte for byte, with the same settings.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "OnDemandModule.h"
#include "TButton.h"
#include "TEdit.h"
#include "support/PictureFiles.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QTransform>
#include <QtEndian>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Types path into the file name of the next file dialog shown and presses Enter, as a user
// would, again while the dialog stays (the file name's completer may take the first Enter);
// done once the dialog is gone.
void answerFileDialog(const QString& path, std::shared_ptr<bool> done) {
    auto* poll = new QTimer;
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path, done] {
        auto* dialog = visibleWindow<QFileDialog>();
        if (!dialog) {
            if (*done) {
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        if (!name)
            return;
        if (name->text() != path) {
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, path);
        }
        if (name->completer() && name->completer()->popup()->isVisible())
            QTest::keyClick(name->completer()->popup(), Qt::Key_Escape);
        *done = true;
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll->start();
}

} // namespace

class TestPhotoFromPicture : public QObject {
    Q_OBJECT
    TestApplication app;
    std::unique_ptr<PhotoTestPlaces> places;
    QTemporaryDir files;

    // Clicks "打开图片…", choosing path in the file dialog.
    void openPicture(TFormPhotoOk& form, const QString& path) {
        auto done = std::make_shared<bool>(false);
        answerFileDialog(path, done);
        QTest::mouseClick(form.btnOpenPicture, Qt::LeftButton);
        QVERIFY(*done);
        QVERIFY(!visibleWindow<QFileDialog>());
    }

    // Cuts the photo once the frame is placed around the face, and saves it under name.
    void cutAndSave(TFormPhotoOk& form, const QString& name) {
        QTRY_VERIFY_WITH_TIMEOUT(form.shp1->isVisible(), 30000);
        QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
        QTest::keyClicks(form.edtName, name);
        QTest::mouseClick(form.btn1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(app.messages.size(), 1, 30000);
    }

    // The command line on picture with the dialog's settings, into output.
    void runCommandLine(const QString& picture, const QString& background, const QString& output) {
        QProcess process;
        process.start(QStringLiteral(LANYE_EXECUTABLE),
                      {u"--photo"_s, picture, u"--size"_s, u"1inch"_s, u"--background"_s,
                       background, u"--type"_s, u"jpg"_s, u"--max-kb"_s, u"0"_s, u"--sheet"_s,
                       u"--output"_s, output});
        QVERIFY(process.waitForFinished(120000));
        QVERIFY2(process.exitCode() == 0 || process.exitCode() == 3,
                 process.readAllStandardError().constData());
    }

private slots:
    void init();
    void cleanup();
    void sameBytesAsTheCommandLine_data();
    void sameBytesAsTheCommandLine();
    void openedPictureIsUpright();
    void unfitFileLeavesTheDialog_data();
    void unfitFileLeavesTheDialog();
};

void TestPhotoFromPicture::init() {
    places = std::make_unique<PhotoTestPlaces>();
    SetProgramFileFolders({QStringLiteral(MODULE_FOLDER)});
    AppConfig->PhotoSize = u"1inch"_s;
    AppConfig->PhotoType = u"JPG"_s;
    AppConfig->MaxFileKB = 0;
    AppConfig->PrintSheet = true;
    app.clearBoxes();
}

void TestPhotoFromPicture::cleanup() {
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    SetProgramFileFolders({});
    places.reset();
}

void TestPhotoFromPicture::sameBytesAsTheCommandLine_data() {
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("opened"); // by 打开图片…, else the snapshot
    QTest::newRow("snapshot, original") << u"original"_s << false;
    QTest::newRow("snapshot, white") << u"white"_s << false;
    QTest::newRow("opened, blue") << u"blue"_s << true;
}

// The photo and its sheet: the dialog's from the portrait as the snapshot or opened in place of
// another, the command line's from the portrait's file.
void TestPhotoFromPicture::sameBytesAsTheCommandLine() {
    QFETCH(QString, background);
    QFETCH(bool, opened);
    AppConfig->PhotoBackground = background;
    const QImage portrait(QStringLiteral(PORTRAIT_FIXTURE));
    QVERIFY(!portrait.isNull());
    // The snapshot is the portrait, or a faceless picture that the portrait replaces.
    writeSnapshot(opened ? quarters(640, 480) : rgb(portrait));
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    if (opened)
        openPicture(form, QStringLiteral(PORTRAIT_FIXTURE));
    cutAndSave(form, u"astronaut"_s);
    QCOMPARE(app.messages, QStringList(u"保存照片和六寸排版成功！"_s));

    const QString output = files.filePath(background + u"/astronaut.JPG"_s);
    runCommandLine(QStringLiteral(PORTRAIT_FIXTURE), background, output);
    const QString dialogs = places->Photos.filePath(u"astronaut.JPG"_s);
    QCOMPARE(QImage(dialogs).size(), QSize(295, 413));
    QVERIFY(fileBytes(dialogs) == fileBytes(output));
    QVERIFY(fileBytes(places->Photos.filePath(u"astronaut_排版.JPG"_s)) ==
            fileBytes(files.filePath(background + u"/astronaut_排版.JPG"_s)));
}

// A picture stored turned, with the tag that turns it back, is shown upright, and its face
// framed.
void TestPhotoFromPicture::openedPictureIsUpright() {
    AppConfig->PhotoBackground = u"original"_s;
    const QImage portrait(QStringLiteral(PORTRAIT_FIXTURE));
    QByteArray turned;
    QBuffer buffer(&turned);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(portrait.transformed(QTransform().rotate(-90)).save(&buffer, "JPEG", 95));
    const QString file = files.filePath(u"turned.jpg"_s);
    writeBytes(file, withOrientation(turned, 6));
    writeSnapshot(quarters(480, 640));

    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    openPicture(form, file);
    QCOMPARE(form.img1->Picture()->Graphic()->Image().size(), QSize(640, 480));
    cutAndSave(form, u"turned"_s);
    QCOMPARE(QImage(places->Photos.filePath(u"turned.JPG"_s)).size(), QSize(295, 413));
}

void TestPhotoFromPicture::unfitFileLeavesTheDialog_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray portrait = fileBytes(QStringLiteral(PORTRAIT_FIXTURE));
    QTest::newRow("cut short") << portrait.left(portrait.size() / 2) << u"文件不完整"_s;
    QTest::newRow("not a picture") << QByteArray("name,photo\n") << u"不是 JPEG、PNG 或 BMP 图片"_s;
    // 8193 x 8193: a pixel more each way than the bound's 8192 x 8192.
    QTest::newRow("past the bitmap bound")
        << pngHeader(8193, 8193) << u"图片过大（8193 × 8193 像素），最多 6710 万像素"_s;
}

// A box says why; the snapshot, its frame and the photo cut from it stay.
void TestPhotoFromPicture::unfitFileLeavesTheDialog() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    AppConfig->PhotoBackground = u"original"_s;
    writeSnapshot(rgb(QImage(QStringLiteral(PORTRAIT_FIXTURE))));
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    QTRY_VERIFY_WITH_TIMEOUT(form.shp1->isVisible(), 30000);
    const QRect frame = frameOf(form);
    const QImage shown = form.img1->Picture()->Graphic()->Image();
    const QString file = files.filePath(u"unfit.jpg"_s);
    writeBytes(file, bytes);

    openPicture(form, file);
    QCOMPARE(app.messages, QStringList(u"无法打开图片“%1”：%2"_s.arg(file, reason)));
    QCOMPARE(form.img1->Picture()->Graphic()->Image(), shown);
    QCOMPARE(frameOf(form), frame);
    QVERIFY(form.shp1->isVisible());
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    QCOMPARE(photoOf(form).size(), QSize(295, 413));
}

QTEST_MAIN(TestPhotoFromPicture)
#include "tst_photo_from_picture.moc"
