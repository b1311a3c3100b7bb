// The file-size limit of JPG photos: the quality search, and the photos the cut dialog
// saves under each limit.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "BitmapFile.h"
#include "FaceDetector.h"
#include "FileSizeLimits.h"
#include "ImageBytes.h"
#include "JpegQuality.h"
#include "TButton.h"
#include "TEdit.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <memory>

namespace {

const QString saved = QStringLiteral("保存照片成功！");

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A picture of fine detail that no JPEG squeezes much: noise, the same in every run.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state >> 8);
        }
    return image;
}

} // namespace

class TestFileSizeLimit : public QObject {
    Q_OBJECT
    TestApplication app;
    std::unique_ptr<PhotoTestPlaces> places;
    std::unique_ptr<TFormPhotoOk> form;

    // Opens the dialog on the snapshot, cuts what the frame from..to holds (preview
    // coordinates) and saves it as "photo".
    void cutAndSave(const QImage& snapshot, QPoint from, QPoint to) {
        writeSnapshot(snapshot);
        form = std::make_unique<TFormPhotoOk>();
        QVERIFY(showDialog(*form));
        dragFrame(*form, onPreview(*form, from.x(), from.y()), onPreview(*form, to.x(), to.y()));
        QTest::mouseClick(form->btnPhotoOk, Qt::LeftButton);
        QVERIFY(!photoOf(*form).isNull());
        QTest::keyClicks(form->edtName, QStringLiteral("photo"));
        QTest::mouseClick(form->btn1, Qt::LeftButton);
    }

    QImage portrait() const {
        return QImage(QStringLiteral(PORTRAIT_FIXTURE)).convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void init();
    void cleanup();
    void searchFindsTheHighestQualityThatFits_data();
    void searchFindsTheHighestQualityThatFits();
    void choicesAndTheirTexts();
    void photoWithinEachLimit_data();
    void photoWithinEachLimit();
    void impossibleLimitSavesNothing();
    void noLimitSavesAsBefore();
    void bitmapHasNoLimit();
};

void TestFileSizeLimit::init() {
    places = std::make_unique<PhotoTestPlaces>();
    FaceDetector::SetFaceFinderSeam([](const QImage&) { return std::vector<QRect>(); });
    app.clearBoxes();
}

void TestFileSizeLimit::cleanup() {
    form.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    FaceDetector::SetFaceFinderSeam({});
    places.reset();
}

// An encoder whose file is 100 bytes a quality step, plus a jump where given.
void TestFileSizeLimit::searchFindsTheHighestQualityThatFits_data() {
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("jumpAt");  // from this quality on, 5000 bytes more; 0: none
    QTest::addColumn<int>("quality"); // 0: none fits
    QTest::newRow("all fit: the highest") << qint64(9500) << 0 << 95;
    QTest::newRow("exactly the limit") << qint64(5000) << 0 << 50;
    QTest::newRow("one byte short of a step") << qint64(4999) << 0 << 49;
    QTest::newRow("only the lowest") << qint64(1000) << 0 << 10;
    QTest::newRow("not even the lowest") << qint64(999) << 0 << 0;
    QTest::newRow("a jump in size") << qint64(9000) << 71 << 70;
}

void TestFileSizeLimit::searchFindsTheHighestQualityThatFits() {
    QFETCH(qint64, limit);
    QFETCH(int, jumpAt);
    QFETCH(int, quality);
    QList<int> asked;
    const auto encode = [&](int q) {
        asked << q;
        return QByteArray(q * 100 + (jumpAt && q >= jumpAt ? 5000 : 0), 'x');
    };
    const std::optional<TJpegEncoding> found = HighestQualityWithin(limit, encode);
    QCOMPARE(found.has_value(), quality > 0);
    if (found) {
        QCOMPARE(found->Quality, quality);
        QCOMPARE(found->Bytes, encode(quality));
        asked.removeLast();
    }
    // Bisection: a handful of encodings, each quality once, all within 10 to 95.
    QVERIFY2(asked.size() <= 9, qPrintable(QString::number(asked.size())));
    QCOMPARE(QSet<int>(asked.begin(), asked.end()).size(), asked.size());
    QVERIFY(std::all_of(asked.begin(), asked.end(), [](int q) { return q >= 10 && q <= 95; }));
}

void TestFileSizeLimit::choicesAndTheirTexts() {
    QCOMPARE(QList<int>(FileSizeLimits().begin(), FileSizeLimits().end()),
             QList<int>({0, 20, 30, 50, 100, 200}));
    QStringList texts;
    for (const int kb : FileSizeLimits())
        texts << FileSizeLimitText(kb);
    QCOMPARE(texts, QStringList({QStringLiteral("不限"), QStringLiteral("20 KB"),
                                 QStringLiteral("30 KB"), QStringLiteral("50 KB"),
                                 QStringLiteral("100 KB"), QStringLiteral("200 KB")}));
}

void TestFileSizeLimit::photoWithinEachLimit_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("kb");
    QTest::addColumn<bool>("fromConfig"); // MaxFileKB read from config.ini
    for (const int kb : {20, 30, 50, 100, 200})
        QTest::addRow("one inch, %d KB", kb) << "1inch" << kb << false;
    QTest::newRow("two inch, 20 KB") << "2inch" << 20 << false;
    // A free cut at the camera's resolution is limited too.
    QTest::newRow("free cut, 30 KB") << "free" << 30 << false;
    // A limit the menu does not offer, as config.ini holds it.
    QTest::newRow("one inch, 40 KB from config.ini") << "1inch" << 40 << true;
}

// The real portrait: the file is at most the limit, a KB being 1000 bytes, at the highest
// quality that fits (one step higher would not), with the cut's pixels and dpi.
void TestFileSizeLimit::photoWithinEachLimit() {
    QFETCH(QString, size);
    QFETCH(int, kb);
    QFETCH(bool, fromConfig);
    if (fromConfig) {
        writeBytes(places->Program.file(QStringLiteral("config.ini")),
                   "[Config]\nMaxFileKB=" + QByteArray::number(kb) + '\n');
        AppConfig->Load();
        AppConfig->PhotoPath = places->Photos.path();
    } else {
        AppConfig->MaxFileKB = kb;
    }
    AppConfig->PhotoSize = size;
    AppConfig->FullResolution = true;
    cutAndSave(portrait(), QPoint(60, 10), QPoint(240, 215));
    QCOMPARE(app.messages, QStringList(saved));
    QCOMPARE(entries(places->Photos.path()), QStringList(QStringLiteral("photo.JPG")));

    const QImage photo = photoOf(*form);
    const QString file = places->Photos.filePath(QStringLiteral("photo.JPG"));
    const QByteArray bytes = fileBytes(file);
    QVERIFY2(bytes.size() <= kb * 1000, qPrintable(QString::number(bytes.size())));
    int quality = 0;
    for (int q = 95; q >= 10 && !quality; --q)
        if (EncodeJpeg(photo, q) == bytes)
            quality = q;
    QVERIFY2(quality > 0, "not one of the qualities searched");
    if (quality < 95)
        QVERIFY(EncodeJpeg(photo, quality + 1).size() > kb * 1000);
    qInfo() << size << kb << "KB: quality" << quality << bytes.size() << "bytes";

    const QImage read(file);
    QCOMPARE(read.size(), photo.size());
    QCOMPARE(qRound(read.dotsPerMeterX() * 0.0254), qRound(photo.dotsPerMeterX() * 0.0254));
    if (size == QLatin1String("1inch")) {
        QCOMPARE(read.size(), QSize(295, 413));
        QCOMPARE(qRound(read.dotsPerMeterX() * 0.0254), 300);
    }
}

// Noise that no quality brings under 20 KB: nothing written, an older photo of the name
// kept, and a box that names the limit.
void TestFileSizeLimit::impossibleLimitSavesNothing() {
    AppConfig->FullResolution = true;
    AppConfig->MaxFileKB = 20;
    const QString file = places->Photos.filePath(QStringLiteral("photo.JPG"));
    writeBytes(file, "an older photo");
    cutAndSave(noise(1920, 1440), QPoint(0, 0), QPoint(297, 221));
    QCOMPARE(app.messages,
             QStringList(QStringLiteral("照片即使以最低质量保存也超过 20 KB，未保存！")));
    QVERIFY(app.errors.isEmpty());
    QCOMPARE(entries(places->Photos.path()), QStringList(QStringLiteral("photo.JPG")));
    QCOMPARE(fileBytes(file), QByteArray("an older photo"));
    QCOMPARE(form->edtName->text(), QStringLiteral("photo"));
}

// "不限": quality 95, as without the setting.
void TestFileSizeLimit::noLimitSavesAsBefore() {
    AppConfig->PhotoSize = QStringLiteral("1inch");
    AppConfig->FullResolution = true;
    cutAndSave(portrait(), QPoint(60, 10), QPoint(240, 215));
    QCOMPARE(app.messages, QStringList(saved));
    QCOMPARE(fileBytes(places->Photos.filePath(QStringLiteral("photo.JPG"))),
             EncodeJpeg(photoOf(*form), 95));
}

// A bitmap is written as ever, whatever the limit.
void TestFileSizeLimit::bitmapHasNoLimit() {
    AppConfig->PhotoType = QStringLiteral("BMP");
    AppConfig->MaxFileKB = 20;
    AppConfig->FullResolution = true;
    cutAndSave(portrait(), QPoint(60, 10), QPoint(240, 215));
    QCOMPARE(app.messages, QStringList(saved));
    QBuffer bitmap;
    QVERIFY(bitmap.open(QIODevice::WriteOnly));
    QVERIFY(QImageWriter(&bitmap, "bmp").write(photoOf(*form)));
    const QByteArray bytes = fileBytes(places->Photos.filePath(QStringLiteral("photo.BMP")));
    QCOMPARE(bytes, bitmap.data());
    QVERIFY(bytes.size() > 20 * 1000);
}

QTEST_MAIN(TestFileSizeLimit)
#include "tst_file_size_limit.moc"
