// The person in a real portrait, told from the background by the on-demand segmentation
// module: the mask agrees with the one drawn when the network was converted, at the camera's
// sizes; a missing module or model is told with the files looked for, a network of another
// shape refused; OpenCV is loaded only by the first mask.
#include "OnDemandModule.h"
#include "PersonSegmentation.h"
#include "SegmentModule.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <thread>
#include <vector>

namespace {

const QString BuildFolder = QStringLiteral(SEGMENT_BUILD_DIR);
const QString ModuleFile = QStringLiteral("liblanye-segment.so");

bool OpenCvLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains("libopencv_");
}

QImage Portrait(const QSize& size) {
    const QImage picture(QStringLiteral(PORTRAIT_FIXTURE));
    return size == picture.size()
               ? picture
               : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Intersection over union of the parts at or above half.
double Agreement(const QImage& a, const QImage& b) {
    qint64 both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* lineA = a.constScanLine(y);
        const uchar* lineB = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            both += lineA[x] >= 128 && lineB[x] >= 128;
            either += lineA[x] >= 128 || lineB[x] >= 128;
        }
    }
    return either ? double(both) / double(either) : 1.0;
}

double PersonShare(const QImage& mask) {
    qint64 person = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            person += line[x] >= 128;
    }
    return double(person) / double(mask.width() * mask.height());
}

int Grey(const QImage& mask, double x, double y) {
    return qGray(mask.pixel(int(x * mask.width()), int(y * mask.height())));
}

} // namespace

class TestPersonSegmentation : public QObject {
    Q_OBJECT

private slots:
    void init() { SetProgramFileFolders({BuildFolder}); }
    void cleanupTestCase() { SetProgramFileFolders({}); }

    // First: once a mask is made, OpenCV stays loaded. This program links all that the
    // program does.
    void nothingOfOpenCvBeforeAMask() {
        QVERIFY(!OpenCvLoaded());
        QString why;
        QVERIFY2(PersonSegmentation::Available(&why), qPrintable(why));
        QVERIFY(!OpenCvLoaded());
    }

    void missingFileIsTold_data() {
        QTest::addColumn<bool>("withModule");
        QTest::addColumn<QString>("missing");
        QTest::newRow("no module") << false << ModuleFile;
        QTest::newRow("no model") << true << QString::fromLatin1(SegmentModelFile);
    }

    void missingFileIsTold() {
        QFETCH(bool, withModule);
        QFETCH(QString, missing);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("models")));
        if (withModule)
            QVERIFY(QFile::copy(BuildFolder + u'/' + ModuleFile, folder.filePath(ModuleFile)));
        else
            QVERIFY(QFile::copy(BuildFolder + u'/' + SegmentModelFile,
                                folder.filePath(SegmentModelFile)));
        SetProgramFileFolders({folder.path()});
        const QString lookedAt = folder.filePath(missing);

        QString why;
        QVERIFY(!PersonSegmentation::Available(&why));
        QVERIFY2(why.contains(lookedAt), qPrintable(why));

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QRegularExpression::escape(lookedAt)));
        const PersonSegmentation::TMask mask = PersonSegmentation::PersonMask(Portrait({640, 480}));
        QVERIFY(mask.Alpha.isNull());
        QVERIFY2(mask.Error.contains(lookedAt), qPrintable(mask.Error));
        QVERIFY(!OpenCvLoaded());
    }

    void unfitNetworkIsRefused_data() {
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("why");
        const QString notOurs = QStringLiteral("its output is %1, not 1 x 1 x 144 x 256 floats");
        QTest::newRow("2-D output") << "output-2d" << notOurs.arg(QStringLiteral("144 x 256"));
        QTest::newRow("3-D output") << "output-3d" << notOurs.arg(QStringLiteral("1 x 144 x 256"));
        QTest::newRow("channels last")
            << "output-nhwc" << notOurs.arg(QStringLiteral("1 x 144 x 256 x 1"));
        QTest::newRow("identity") << "identity" << notOurs.arg(QStringLiteral("1 x 3 x 144 x 256"));
        QTest::newRow("another input size")
            << "input-256x256"
            << QStringLiteral("it is made for another input than 1 x 3 x 144 x 256");
        QTest::newRow("other names")
            << "other-names" << QStringLiteral("it has no input named input_1");
    }

    // A network the module can run but was not made for (tests/data/unfit-networks) is
    // refused when it is read, and says why; the program's own still serves afterwards.
    void unfitNetworkIsRefused() {
        QFETCH(QString, network);
        QFETCH(QString, why);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("models")));
        const QString model = folder.filePath(QString::fromLatin1(SegmentModelFile));
        QVERIFY(QFile::copy(QStringLiteral(UNFIT_NETWORKS "/%1.onnx").arg(network), model));
        SetProgramFileFolders({folder.path(), BuildFolder});
        QVERIFY(PersonSegmentation::Available());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(why)));
        const PersonSegmentation::TMask refused =
            PersonSegmentation::PersonMask(Portrait({640, 480}));
        QVERIFY(refused.Alpha.isNull());
        QVERIFY2(refused.Error.contains(model) && refused.Error.contains(why),
                 qPrintable(refused.Error));

        SetProgramFileFolders({BuildFolder});
        const PersonSegmentation::TMask mask = PersonSegmentation::PersonMask(Portrait({640, 480}));
        QVERIFY2(mask.Error.isEmpty(), qPrintable(mask.Error));
        QCOMPARE(mask.Alpha.size(), QSize(640, 480));
    }

    void maskOfPortrait_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("camera") << QSize(640, 480);
        QTest::newRow("small") << QSize(320, 240);
        QTest::newRow("full resolution") << QSize(1440, 1080);
    }

    void maskOfPortrait() {
        QFETCH(QSize, size);
        const PersonSegmentation::TMask mask = PersonSegmentation::PersonMask(Portrait(size));
        QVERIFY2(mask.Error.isEmpty(), qPrintable(mask.Error));
        QCOMPARE(mask.Alpha.size(), size);
        QCOMPARE(mask.Alpha.format(), QImage::Format_Grayscale8);

        const QImage reference = QImage(QStringLiteral(PORTRAIT_MASK))
                                     .convertToFormat(QImage::Format_Grayscale8)
                                     .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double agreement = Agreement(mask.Alpha, reference);
        QVERIFY2(agreement >= 0.97, qPrintable(QString::number(agreement)));
        // The face and the suit are the person, the wall above and beside the head is not.
        QCOMPARE(Grey(mask.Alpha, 0.45, 0.33), 255);
        QCOMPARE(Grey(mask.Alpha, 0.35, 0.8), 255);
        QCOMPARE(Grey(mask.Alpha, 0.05, 0.05), 0);
        QCOMPARE(Grey(mask.Alpha, 0.8, 0.2), 0);
    }

    void edgesAreSoft() {
        const QImage mask = PersonSegmentation::PersonMask(Portrait({640, 480})).Alpha;
        QVERIFY(!mask.isNull());
        // Along a row through the hair, from the wall into the head, the mask rises through
        // values between, never falling back.
        const int y = 60;
        int softPixels = 0;
        int previous = 0;
        for (int x = 150; x <= 280; ++x) {
            const int alpha = qGray(mask.pixel(x, y));
            QVERIFY2(alpha + 8 >= previous, qPrintable(QString::number(x)));
            softPixels += alpha > 8 && alpha < 247;
            previous = std::max(previous, alpha);
        }
        QCOMPARE(previous, 255);
        QVERIFY2(softPixels >= 2, qPrintable(QString::number(softPixels)));
    }

    // One network serves every thread, one at a time: each gets the mask it would get alone.
    void fromManyThreads() {
        const QImage picture = Portrait({640, 480});
        const QImage alone = PersonSegmentation::PersonMask(picture).Alpha;
        QVERIFY(!alone.isNull());
        std::vector<QImage> masks(4);
        std::vector<std::thread> threads;
        for (QImage& mask : masks)
            threads.emplace_back(
                [&mask, &picture] { mask = PersonSegmentation::PersonMask(picture).Alpha; });
        for (std::thread& thread : threads)
            thread.join();
        for (const QImage& mask : masks)
            QCOMPARE(mask, alone);
    }

    void pictureWithoutPerson() {
        // Colour bars over a grey ramp: nothing like a person.
        QImage picture(640, 480, QImage::Format_RGB32);
        QPainter painter(&picture);
        const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                               Qt::magenta, Qt::red,    Qt::blue, Qt::black};
        for (int i = 0; i < 8; ++i)
            painter.fillRect(QRect(i * 80, 0, 80, 480), bars[i]);
        painter.end();
        const QImage mask = PersonSegmentation::PersonMask(picture).Alpha;
        QVERIFY(!mask.isNull());
        const double share = PersonShare(mask);
        QVERIFY2(share < 0.02, qPrintable(QString::number(share)));
    }

    // Last: the check at the start would have seen OpenCV.
    void openCvLoadedByTheFirstMask() { QVERIFY(OpenCvLoaded()); }
};

QTEST_MAIN(TestPersonSegmentation)
#include "tst_person_segmentation.moc"
