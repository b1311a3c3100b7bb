// Standard photos framed with the real networks: two real portraits (tests/data/README.md),
// as they are and scaled into a 1920 x 1080 picture, run through the detector, the face mesh
// and the person mask to each size's frame and photo; the photo is measured again with the
// same networks and every band of its document checked. Turned portraits come out level, and
// the cut dialog frames and cuts the same way.
#include "tst_photo_support.h"

#include "FaceDetector.h"
#include "FaceLandmarks.h"
#include "HeadMeasure.h"
#include "OnDemandModule.h"
#include "PersonSegmentation.h"
#include "PhotoSizes.h"
#include "PortraitFrame.h"
#include "StandardFraming.h"
#include "StandardPhoto.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

const QString BuildFolder = QStringLiteral(SEGMENT_BUILD_DIR);

// The most the photo's eye line may tilt, in degrees, as the mesh reads it again. Behind
// the beach portrait's sunglasses the mesh guesses the eyes' corners: photos of the same
// levelled face read 0.4 to 1.0 degrees apart.
double largestRoll(const QString& portrait) {
    return portrait.startsWith(u"beach") ? 1.5 : 1.0;
}

QImage fixture(const QString& name) {
    return QImage(QStringLiteral(TEST_DATA_DIR "/") + name).convertToFormat(QImage::Format_RGB32);
}

// The portrait scaled to the full height of a 1920 x 1080 picture, grey at its sides.
QImage inWidePicture(const QImage& portrait) {
    QImage wide(1920, 1080, QImage::Format_RGB32);
    wide.fill(QColor(128, 128, 128));
    QPainter painter(&wide);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target(240, 0, 1440, 1080);
    painter.drawImage(target, portrait);
    return wide;
}

// The portrait turned by degrees clockwise on screen about centre, on grey.
QImage turned(const QImage& portrait, double degrees, QPointF centre) {
    QImage canvas(portrait.size(), QImage::Format_RGB32);
    canvas.fill(QColor(128, 128, 128));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(centre);
    painter.rotate(degrees);
    painter.translate(-centre);
    painter.drawImage(0, 0, portrait);
    return canvas;
}

// The head as the networks measure it in a photo, and the eye line's tilt in degrees.
struct TMeasured {
    THead Head;
    double Roll = 0;
};

std::optional<TMeasured> measureAgain(const QImage& photo) {
    const std::vector<QRect> faces = FaceDetector::FindFaces(photo);
    if (faces.empty())
        return std::nullopt;
    const FaceLandmarks::TLandmarks landmarks = FaceLandmarks::Find(photo, faces.front());
    if (!landmarks.Valid() || landmarks.Presence < 0.5)
        return std::nullopt;
    const PersonSegmentation::TMask mask = PersonSegmentation::PersonMask(photo);
    const auto [left, right] = EyeCentres(landmarks);
    return TMeasured{MeasureHead(landmarks, {}, mask.Alpha, QPoint()),
                     std::atan2(right.y() - left.y(), right.x() - left.x()) * 180 /
                         std::numbers::pi};
}

// Every band of size's rule that the head in its photo misses, by more than tolerance pixels.
QStringList missedBands(const THead& head, const TPhotoSize& size, double tolerance) {
    const TPhotoRule& rule = size.Rule;
    const double height = size.Pixels.height();
    QStringList missed;
    const auto check = [&](const char* what, const TBand& band, double value) {
        if (band.Set() && !band.Holds(value, tolerance))
            missed << QStringLiteral("%1 %2 outside %3-%4")
                          .arg(QLatin1String(what))
                          .arg(value, 0, 'f', 1)
                          .arg(band.Min, 0, 'f', 1)
                          .arg(band.Max, 0, 'f', 1);
    };
    check("head", rule.Head, head.Height());
    check("crown gap", rule.CrownGap, head.Crown);
    check("face width", rule.FaceWidth, head.FaceWidth);
    check("eye line", rule.EyeLine, height - head.EyeLine);
    if (height - head.Chin < rule.ChinAbove - tolerance)
        missed << QStringLiteral("chin %1 above the bottom, less than %2")
                      .arg(height - head.Chin, 0, 'f', 1)
                      .arg(rule.ChinAbove);
    return missed;
}

QString described(const THead& head, const TPhotoSize& size) {
    return QStringLiteral("crown %1 eyes %2 above the bottom chin %3 head %4 face %5 midline %6")
        .arg(head.Crown, 0, 'f', 1)
        .arg(size.Pixels.height() - head.EyeLine, 0, 'f', 1)
        .arg(head.Chin, 0, 'f', 1)
        .arg(head.Height(), 0, 'f', 1)
        .arg(head.FaceWidth, 0, 'f', 1)
        .arg(head.Midline - size.Pixels.width() / 2.0, 0, 'f', 1);
}

// The photo the dialog's steps make of picture: the first face, framed, cut where the dialog
// cuts it.
struct TMade {
    TStandardFrame Framed;
    QImage Photo;
};

TMade makePhoto(const QImage& picture, const TPhotoSize& size) {
    const std::vector<QRect> faces = FaceDetector::FindFaces(picture);
    if (faces.empty())
        return {};
    const TStandardFrame framed = FrameStandardPhoto(picture, faces.front(), size);
    const QRect region = WithRatio(framed.Frame.toRect(), size.Ratio());
    return {framed, StandardPhoto(picture, region, size, framed.Levelling)};
}

// Where the photos are written to look at, when LANYE_FRAMING_PHOTOS names a folder.
void keep(const QImage& photo, const QString& name) {
    const QString folder = qEnvironmentVariable("LANYE_FRAMING_PHOTOS");
    if (!folder.isEmpty())
        photo.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

class TestFramingReal : public QObject {
    Q_OBJECT
    TestApplication app;

private slots:
    void init() {
        FaceDetector::SetFaceFinderSeam({});
        FaceLandmarks::SetLandmarkSeam({});
        PersonSegmentation::SetSegmentationSeam({});
        SetProgramFileFolders({BuildFolder});
    }
    void cleanup() {
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        SetProgramFileFolders({});
    }

    void everySizeMeetsItsBands_data() {
        QTest::addColumn<QString>("portrait");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("meets"); // the rule, as the framing finds
        // The astronaut's hair is 21 pixels under the picture's top: only the ID card's crown
        // gap fits, once her head is large enough. At 640 x 480 most rules would enlarge
        // either head more than LargestUpscale. GA 482 wants wider faces than either.
        const QStringList met{QStringLiteral("astronaut 1920x1080 idcard"),
                              QStringLiteral("beach 640x480 1inch")};
        for (const char* portrait : {"astronaut-640x480.jpg", "beach-portrait-640x480.jpg"})
            for (const bool wide : {false, true})
                for (const TPhotoSize& size : PhotoSizes())
                    if (!size.Free()) {
                        const QString name =
                            QStringLiteral("%1 %2 %3")
                                .arg(QString::fromLatin1(portrait).section(u'-', 0, 0),
                                     wide ? QStringLiteral("1920x1080") : QStringLiteral("640x480"),
                                     QString::fromLatin1(size.Id));
                        const bool meets =
                            met.contains(name) || (name.startsWith(u"beach 1920x1080") &&
                                                   QByteArray(size.Id) != "small1inch");
                        QTest::newRow(qPrintable(name)) << QString::fromLatin1(portrait) << wide
                                                        << QString::fromLatin1(size.Id) << meets;
                    }
    }

    // The photo of each size, measured again with the networks, meets every band of its
    // document, its face on the middle column and its eyes level; where the framing says the
    // rule cannot be met only because the head is small, the head is still placed by it.
    void everySizeMeetsItsBands() {
        QFETCH(QString, portrait);
        QFETCH(bool, wide);
        QFETCH(QString, size);
        QFETCH(bool, meets);
        const TPhotoSize& photoSize = PhotoSizeById(size);
        const QImage picture = wide ? inWidePicture(fixture(portrait)) : fixture(portrait);
        const TMade made = makePhoto(picture, photoSize);
        QVERIFY2(made.Framed.Departures.isEmpty() == meets,
                 qPrintable(made.Framed.Departures.join(u';')));
        QVERIFY(made.Framed.ByRule);
        QCOMPARE(made.Photo.size(), photoSize.Pixels);
        keep(made.Photo, QStringLiteral("%1-%2-%3")
                             .arg(portrait.section(u'-', 0, 0),
                                  wide ? QStringLiteral("wide") : QStringLiteral("small"), size));

        const std::optional<TMeasured> measured = measureAgain(made.Photo);
        QVERIFY(measured);
        const THead& head = measured->Head;
        QVERIFY2(head.CrownMeasured, qPrintable(described(head, photoSize)));
        const QStringList missed = missedBands(head, photoSize, 0);
        qInfo().noquote() << described(head, photoSize) << "roll" << measured->Roll
                          << made.Framed.Departures;
        // A head only too small for the rule is still placed by it.
        const bool placed = std::all_of(
            made.Framed.Departures.cbegin(), made.Framed.Departures.cend(),
            [](const QString& why) { return why.startsWith(u"the head is too small"); });
        for (const QString& band : missed)
            QVERIFY2(!meets &&
                         (!placed || band.startsWith(u"head") || band.startsWith(u"face width")),
                     qPrintable(missed.join(u';')));
        QVERIFY2(head.Crown > 0, "the crown cut off");
        QVERIFY2(std::abs(head.Midline - photoSize.Pixels.width() / 2.0) <
                     0.02 * photoSize.Pixels.width(),
                 qPrintable(described(head, photoSize)));
        QVERIFY2(std::abs(measured->Roll) < largestRoll(portrait),
                 qPrintable(QString::number(measured->Roll)));
    }

    void crownEstimateOnRealFaces_data() {
        QTest::addColumn<QString>("portrait");
        QTest::addColumn<bool>("wide");
        for (const char* portrait : {"astronaut-640x480.jpg", "beach-portrait-640x480.jpg"})
            for (const bool wide : {false, true})
                QTest::addRow("%s %s", portrait, wide ? "1920x1080" : "640x480")
                    << QString::fromLatin1(portrait) << wide;
    }

    // Without a person mask the crown is estimated from the mesh's eyes and chin: within 4 %
    // of the head's height of the crown the mask shows, on both faces.
    void crownEstimateOnRealFaces() {
        QFETCH(QString, portrait);
        QFETCH(bool, wide);
        const QImage picture = wide ? inWidePicture(fixture(portrait)) : fixture(portrait);
        const std::vector<QRect> faces = FaceDetector::FindFaces(picture);
        QVERIFY(!faces.empty());
        const FaceLandmarks::TLandmarks landmarks = FaceLandmarks::Find(picture, faces.front());
        QVERIFY(landmarks.Valid());
        const THead measured =
            MeasureHead(landmarks, {}, PersonSegmentation::PersonMask(picture).Alpha, QPoint());
        QVERIFY(measured.CrownMeasured);
        const THead estimated = MeasureHead(landmarks, {}, QImage(), QPoint());
        qInfo() << "crown over the eyes / chin under them"
                << (measured.EyeLine - measured.Crown) / (measured.Chin - measured.EyeLine);
        QVERIFY2(std::abs(estimated.Crown - measured.Crown) < 0.04 * measured.Height(),
                 qPrintable(QStringLiteral("%1 / %2").arg(estimated.Crown).arg(measured.Crown)));
    }

    void turnedPortraitComesOutLevel_data() {
        QTest::addColumn<QString>("portrait");
        QTest::addColumn<double>("degrees");
        for (const char* portrait : {"astronaut-640x480.jpg", "beach-portrait-640x480.jpg"})
            for (const double degrees : {7.0, -7.0, 12.0})
                QTest::addRow("%s %g degrees", portrait, degrees)
                    << QString::fromLatin1(portrait) << degrees;
    }

    // The portrait turned about its eyes so that they tilt by degrees (its own tilt taken
    // back) is turned back: the photo's eye line is level.
    void turnedPortraitComesOutLevel() {
        QFETCH(QString, portrait);
        QFETCH(double, degrees);
        const TPhotoSize& size = PhotoSizeById(QStringLiteral("1inch"));
        const QImage original = fixture(portrait);
        const std::vector<QRect> faces = FaceDetector::FindFaces(original);
        QVERIFY(!faces.empty());
        const auto [left, right] = EyeCentres(FaceLandmarks::Find(original, faces.front()));
        const double own =
            std::atan2(right.y() - left.y(), right.x() - left.x()) * 180 / std::numbers::pi;
        const TMade made = makePhoto(turned(original, degrees - own, (left + right) / 2), size);
        QVERIFY(made.Framed.ByRule);
        QVERIFY2(std::abs(made.Framed.Levelling.Angle - degrees) < 1,
                 qPrintable(QString::number(made.Framed.Levelling.Angle)));
        keep(made.Photo,
             QStringLiteral("%1-turned%2").arg(portrait.section(u'-', 0, 0)).arg(degrees));
        const std::optional<TMeasured> measured = measureAgain(made.Photo);
        QVERIFY(measured);
        qInfo() << "turned back by" << made.Framed.Levelling.Angle << "the photo's roll"
                << measured->Roll;
        QVERIFY2(std::abs(measured->Roll) < largestRoll(portrait),
                 qPrintable(QString::number(measured->Roll)));
        // Turned by 12 degrees, the astronaut's hair reaches the top of the levelled picture.
        QVERIFY2(measured->Head.CrownMeasured &&
                     (measured->Head.Crown > 0 || !made.Framed.Departures.isEmpty()),
                 qPrintable(described(measured->Head, size)));
    }

    void dialogCutsByTheRule_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("background");
        QTest::newRow("passport, original background") << "passport"
                                                       << "original";
        QTest::newRow("one inch, original background") << "1inch"
                                                       << "original";
        QTest::newRow("ID card, on blue") << "idcard"
                                          << "blue";
    }

    // The cut dialog with the real networks: the frame it places around the snapshot's face
    // cuts a photo that meets every band of its size; the head's crown is measured from the
    // person mask also when the background is kept.
    void dialogCutsByTheRule() {
        QFETCH(QString, size);
        QFETCH(QString, background);
        PhotoTestPlaces places;
        SetProgramFileFolders({BuildFolder});
        AppConfig->PhotoSize = size;
        AppConfig->PhotoBackground = background;
        writeSnapshot(inWidePicture(fixture(QStringLiteral("beach-portrait-640x480.jpg"))));
        static QStringList framingLog;
        framingLog.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("lanye.framing.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& message) {
                if (QByteArray(context.category) == "lanye.framing")
                    framingLog << message;
            });

        TFormPhotoOk form;
        QVERIFY(showDialog(form));
        QTRY_VERIFY_WITH_TIMEOUT(form.shp1->isVisible(), 30000);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!photoOf(form).isNull(), 30000);
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());

        const TPhotoSize& photoSize = PhotoSizeById(size);
        const QImage photo = rgb(photoOf(form));
        QCOMPARE(photo.size(), photoSize.Pixels);
        keep(photo, QStringLiteral("dialog-%1-%2").arg(size, background));
        QVERIFY2(framingLog.filter(QStringLiteral("(mask)")).size() == 1,
                 qPrintable(framingLog.join(u'\n')));
        const std::optional<TMeasured> measured = measureAgain(photo);
        QVERIFY(measured);
        const QStringList missed = missedBands(measured->Head, photoSize, 0);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u';')));
        QVERIFY2(std::abs(measured->Roll) < largestRoll(QStringLiteral("beach")),
                 qPrintable(QString::number(measured->Roll)));
    }
};

QTEST_MAIN(TestFramingReal)
#include "tst_framing_real.moc"
