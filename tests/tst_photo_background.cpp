// Standard photos on a plain background: the person laid over the colour with the old
// background's colour taken out of the edges, in the cut dialog off the GUI thread, and
// exactly today's photo with the original background or the free cut.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "BackgroundCut.h"
#include "ClosedFormMatting.h"
#include "FaceDetector.h"
#include "OnDemandModule.h"
#include "OnPlainBackground.h"
#include "PersonSegmentation.h"
#include "PhotoBackgrounds.h"
#include "PhotoMask.h"
#include "PhotoSizes.h"
#include "PictureRegion.h"
#include "PortraitFrame.h"
#include "StandardPhoto.h"
#include "TButton.h"
#include "TEdit.h"
#include "TPanel.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

namespace {

const QColor wallGreen(30, 220, 30);
const QColor wallMagenta(230, 30, 230);
const QColor wallYellow(240, 230, 20);
const QColor blue(0x43, 0x8e, 0xdb);

// A busy wall: upright stripes of green and magenta, with yellow blocks over them.
QImage busyWall(QSize size) {
    QImage wall(size, QImage::Format_RGB32);
    QPainter painter(&wall);
    for (int x = 0; x < size.width(); x += 24)
        painter.fillRect(x, 0, 12, size.height(), wallGreen);
    for (int x = 12; x < size.width(); x += 24)
        painter.fillRect(x, 0, 12, size.height(), wallMagenta);
    for (int y = 20; y < size.height(); y += 120)
        for (int x = (y / 120 % 2) * 60; x < size.width(); x += 120)
            painter.fillRect(x, y, 40, 40, wallYellow);
    return wall;
}

// The astronaut laid over the busy wall by the mask, edges mixed as a camera sees them.
QImage personOverWall(const QImage& mask) {
    const QImage person =
        QImage(QStringLiteral(PORTRAIT_FIXTURE)).convertToFormat(QImage::Format_RGB32);
    const QImage wall = busyWall(person.size());
    QImage mixed(person.size(), QImage::Format_RGB32);
    for (int y = 0; y < mixed.height(); ++y)
        for (int x = 0; x < mixed.width(); ++x) {
            const double a = qGray(mask.pixel(x, y)) / 255.0;
            const QColor p = person.pixelColor(x, y), w = wall.pixelColor(x, y);
            mixed.setPixelColor(x, y,
                                QColor(qRound(a * p.red() + (1 - a) * w.red()),
                                       qRound(a * p.green() + (1 - a) * w.green()),
                                       qRound(a * p.blue() + (1 - a) * w.blue())));
        }
    return mixed;
}

// Where part was copied from whole, found by its pixels (both RGB32).
QPoint placeOf(const QImage& part, const QImage& whole) {
    const size_t rowBytes = size_t(part.width()) * sizeof(QRgb);
    const auto matches = [&](int x, int y) {
        for (int row = 0; row < part.height(); ++row)
            if (std::memcmp(whole.constScanLine(y + row) + x * sizeof(QRgb),
                            part.constScanLine(row), rowBytes) != 0)
                return false;
        return true;
    };
    for (int y = 0; y + part.height() <= whole.height(); ++y)
        for (int x = 0; x + part.width() <= whole.width(); ++x)
            if (matches(x, y))
                return {x, y};
    return {-1, -1};
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1;
}

// The largest (or smallest) value of a grey picture within radius pixels each way: a
// window sliding along the rows, then the columns, keeping the candidates in a deque.
QImage spread(const QImage& grey, int radius, bool largest) {
    QImage out = grey;
    const auto better = [largest](int a, int b) { return largest ? a >= b : a <= b; };
    for (int pass = 0; pass < 2; ++pass) {
        const QImage in = out;
        const int lines = pass == 0 ? in.height() : in.width();
        const int length = pass == 0 ? in.width() : in.height();
        for (int line = 0; line < lines; ++line) {
            const auto value = [&](int i) {
                return pass == 0 ? in.constScanLine(line)[i] : in.constScanLine(i)[line];
            };
            std::deque<int> candidates;
            for (int i = 0, next = 0; i < length; ++i) {
                for (; next < length && next <= i + radius; ++next) {
                    while (!candidates.empty() && better(value(next), value(candidates.back())))
                        candidates.pop_back();
                    candidates.push_back(next);
                }
                while (candidates.front() < i - radius)
                    candidates.pop_front();
                (pass == 0 ? out.scanLine(line)[i] : out.scanLine(i)[line]) =
                    uchar(value(candidates.front()));
            }
        }
    }
    return out;
}

// A colour of the wall's stripes, mixed into an edge: clearly green or magenta.
bool wallTinted(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return (g > r + 40 && g > b + 40) || (r > g + 60 && b > g + 60);
}

// The picture with each channel as f gives it of the channel's value.
template <typename F> QImage recoloured(const QImage& picture, F f) {
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qRgb(std::clamp(int(f(qRed(line[x]))), 0, 255),
                           std::clamp(int(f(qGreen(line[x]))), 0, 255),
                           std::clamp(int(f(qBlue(line[x]))), 0, 255));
    }
    return out;
}

// One channel (0 red, 1 green, 2 blue) of a picture as a grey picture.
QImage channelOf(const QImage& picture, int channel) {
    QImage grey(picture.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            grey.scanLine(y)[x] = uchar(channel == 0   ? qRed(p)
                                        : channel == 1 ? qGreen(p)
                                                       : qBlue(p));
        }
    return grey;
}

// The pixels of photo whose colour is foreign: a channel more than tolerance outside
// what the original photo's pixels within radius and the colour span. Any mix of the
// pixels near it, of a person's colour solved from them and of the colour lies within.
int foreignPixels(const QImage& photo, const QImage& original, QColor colour, int radius,
                  int tolerance, QPoint* first = nullptr) {
    const int target[3] = {colour.red(), colour.green(), colour.blue()};
    QImage lowest[3], highest[3];
    for (int c = 0; c < 3; ++c) {
        const QImage channel = channelOf(original, c);
        lowest[c] = spread(channel, radius, false);
        highest[c] = spread(channel, radius, true);
    }
    int foreign = 0;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const QRgb p = photo.pixel(x, y);
            const int got[3] = {qRed(p), qGreen(p), qBlue(p)};
            bool outside = false;
            for (int c = 0; c < 3; ++c) {
                const int low = std::min<int>(lowest[c].constScanLine(y)[x], target[c]);
                const int high = std::max<int>(highest[c].constScanLine(y)[x], target[c]);
                outside = outside || got[c] < low - tolerance || got[c] > high + tolerance;
            }
            if (outside && foreign++ == 0 && first)
                *first = {x, y};
        }
    return foreign;
}

// A segmentation that answers the part of the snapshot it is asked about with the same
// part of a mask, and counts its calls; with hold, each call waits for a release: of one of
// the held parts' sizes, its own, of another size, the first.
struct MaskSeam {
    QImage Snapshot;
    QImage Mask;
    bool Hold = false;
    QSemaphore Releases[2];
    std::atomic<int> Calls{0};
    QList<QSize> HeldParts;
    std::mutex Mutex;

    void install() {
        PersonSegmentation::SetSegmentationSeam([this](const QImage& part) {
            ++Calls;
            if (Hold) {
                std::unique_lock lock(Mutex);
                const bool held = HeldParts.contains(part.size());
                lock.unlock();
                Releases[held ? 1 : 0].acquire();
            }
            const QPoint at = placeOf(part.convertToFormat(QImage::Format_RGB32), Snapshot);
            if (at.x() < 0)
                return PersonSegmentation::TMask{QImage(), QStringLiteral("not a snapshot's part")};
            return PersonSegmentation::TMask{Mask.copy(QRect(at, part.size())), QString()};
        });
    }
};

} // namespace

class TestPhotoBackground : public QObject {
    Q_OBJECT
    TestApplication app;
    std::unique_ptr<PhotoTestPlaces> places;
    std::unique_ptr<MaskSeam> seam;
    QImage mask;
    QImage snapshot;

    // The frame over the astronaut's head and shoulders, dragged on the preview.
    void frameThePortrait(TFormPhotoOk& form) {
        dragFrame(form, onPreview(form, 60, 1), onPreview(form, 200, 200));
    }

    // The photo a dialog cuts with the frame over the portrait, once it is shown; the
    // snapshot file is the portrait again afterwards.
    QImage cutPortrait(const QString& background) {
        AppConfig->PhotoBackground = background;
        TFormPhotoOk form;
        if (!showDialog(form))
            return {};
        frameThePortrait(form);
        QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
        const bool cut = QTest::qWaitFor([&] { return !photoOf(form).isNull(); }, 20000);
        writeSnapshot(snapshot);
        return cut ? photoOf(form) : QImage();
    }

    // The snapshot's region that a standard photo of the frame inside is made of.
    QRect regionUnder(TFormPhotoOk& form, const QRect& inside) {
        return WithRatio(PictureRegion(inside, form.img1->geometry(), snapshot.size()),
                         PhotoSizeById(AppConfig->PhotoSize).Ratio());
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void composite_data();
    void composite();
    void photoOnTheColour_data();
    void photoOnTheColour();
    void originalIsTodaysPhoto_data();
    void originalIsTodaysPhoto();
    void noForeignColours_data();
    void noForeignColours();
    void edgesAgainstTheTruth();
    void newerCutWins();
    void missingModelKeepsTheOriginal();
    void unfitNetworkIsTold_data();
    void unfitNetworkIsTold();
    void saveWaitsForThePhoto();
    void saveAskedForAnOlderPhotoIsDropped_data();
    void saveAskedForAnOlderPhotoIsDropped();
};

void TestPhotoBackground::initTestCase() {
    mask = QImage(QStringLiteral(PORTRAIT_MASK)).convertToFormat(QImage::Format_Grayscale8);
    snapshot = personOverWall(mask);
    QCOMPARE(snapshot.size(), QSize(640, 480));
}

void TestPhotoBackground::init() {
    places = std::make_unique<PhotoTestPlaces>();
    AppConfig->PhotoSize = QStringLiteral("1inch");
    AppConfig->PhotoBackground = QStringLiteral("blue");
    // The frame is placed by hand here.
    FaceDetector::SetFaceFinderSeam([](const QImage&) { return std::vector<QRect>(); });
    seam = std::make_unique<MaskSeam>();
    seam->Snapshot = snapshot;
    seam->Mask = mask;
    seam->install();
    writeSnapshot(snapshot);
    app.clearBoxes();
}

void TestPhotoBackground::cleanup() {
    for (QSemaphore& release : seam->Releases)
        release.release(10);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    PersonSegmentation::SetSegmentationSeam({});
    FaceDetector::SetFaceFinderSeam({});
    SetProgramFileFolders({});
    seam.reset();
    places.reset();
}

// One row of pixels: the wall on the left (mask 0), an edge pixel, the person on the right
// (mask 255); the edge pixel's colour as given, a mix of person and wall.
void TestPhotoBackground::composite_data() {
    QTest::addColumn<QColor>("wall");
    QTest::addColumn<QColor>("person");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("orange before green, half over blue")
        << QColor(30, 220, 30) << QColor(230, 110, 60) << 128 << blue;
    QTest::newRow("dark hair before a white wall, a quarter over red")
        << QColor(250, 250, 250) << QColor(60, 40, 30) << 64 << QColor(Qt::red);
    QTest::newRow("skin before magenta, mostly person, over white")
        << QColor(230, 30, 230) << QColor(220, 170, 140) << 230 << QColor(Qt::white);
    QTest::newRow("the same colour as the wall, over blue")
        << QColor(120, 120, 120) << QColor(120, 120, 120) << 100 << blue;
}

void TestPhotoBackground::composite() {
    QFETCH(QColor, wall);
    QFETCH(QColor, person);
    QFETCH(int, alpha);
    QFETCH(QColor, colour);
    const int width = 41, edge = 20;
    QImage picture(width, 9, QImage::Format_RGB32);
    QImage alphas(picture.size(), QImage::Format_Grayscale8);
    const double a = alpha / 255.0;
    const auto mixOf = [a](const QColor& front, const QColor& back) {
        return QColor(qRound(a * front.red() + (1 - a) * back.red()),
                      qRound(a * front.green() + (1 - a) * back.green()),
                      qRound(a * front.blue() + (1 - a) * back.blue()));
    };
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < width; ++x) {
            const int mask = x < edge ? 0 : x == edge ? alpha : 255;
            alphas.scanLine(y)[x] = uchar(mask);
            picture.setPixelColor(x, y, x < edge ? wall : x == edge ? mixOf(person, wall) : person);
        }

    const QImage result = OnPlainBackground(picture, alphas, colour);
    QCOMPARE(result.size(), picture.size());
    QCOMPARE(result.format(), QImage::Format_RGB32);
    // The wall becomes the colour, the person stays as it was, to the bit.
    QCOMPARE(result.pixelColor(0, 4), colour);
    QCOMPARE(result.pixelColor(edge - 1, 4), colour);
    QCOMPARE(result.pixelColor(edge + 1, 4), person);
    QCOMPARE(result.pixelColor(width - 1, 4), person);
    // The edge is the person over the new colour: the wall's share of it is gone.
    const QColor expected = mixOf(person, colour);
    const QColor got = result.pixelColor(edge, 4);
    QVERIFY2(std::abs(got.red() - expected.red()) <= 2 &&
                 std::abs(got.green() - expected.green()) <= 2 &&
                 std::abs(got.blue() - expected.blue()) <= 2,
             qPrintable(QStringLiteral("%1 for %2").arg(got.name(), expected.name())));

    // A mask of another size gives nothing.
    QVERIFY(OnPlainBackground(picture, alphas.copy(0, 0, 40, 9), colour).isNull());
}

void TestPhotoBackground::photoOnTheColour_data() {
    QTest::addColumn<QString>("background");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("network");
    QTest::newRow("blue") << "blue" << blue << false;
    QTest::newRow("white") << "white" << QColor(Qt::white) << false;
    QTest::newRow("red") << "red" << QColor(Qt::red) << false;
    QTest::newRow("blue, the network's own mask") << "blue" << blue << true;
}

// The astronaut before the busy wall, one inch on a colour: the top corners and the band
// beside the head are the colour, the face is as on the original background, and no pixel
// of the edge keeps the wall's green or magenta.
void TestPhotoBackground::photoOnTheColour() {
    QFETCH(QString, background);
    QFETCH(QColor, colour);
    QFETCH(bool, network);
    if (network) {
        PersonSegmentation::SetSegmentationSeam({});
        SetProgramFileFolders({QStringLiteral(SEGMENT_BUILD_DIR)});
    }
    AppConfig->PhotoType = QStringLiteral("BMP");
    const QImage original = cutPortrait(QStringLiteral("original"));
    QCOMPARE(seam->Calls.load(), 0);

    AppConfig->PhotoBackground = background;
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    frameThePortrait(form);
    const QRect frameInside = frameOf(form).adjusted(1, 1, -1, -1);
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!photoOf(form).isNull(), 20000);
    // The whole part, and the closer look at the head.
    QCOMPARE(seam->Calls.load(), network ? 0 : 2);
    QVERIFY(app.messages.isEmpty());
    const QImage photo = rgb(photoOf(form));
    QCOMPARE(photo.size(), QSize(295, 413));
    QCOMPARE(original.size(), photo.size());

    // The mask as the photo has it, scaled alike.
    const QRect region = regionUnder(form, frameInside);
    const QImage photoMask =
        mask.copy(region).scaled(photo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const QPoint corner : {QPoint(0, 0), QPoint(photo.width() - 1, 0)})
        QVERIFY(near(photo.pixelColor(corner), colour));
    // Clear of the person by a few pixels, inside it by as many, and the edge between.
    const QImage outside = spread(photoMask, 4, true);
    const QImage inside = spread(photoMask, 4, false);
    int beside = 0, face = 0, edge = 0, tinted = 0, notColour = 0;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            if (outside.constScanLine(y)[x] == 0) {
                if (y < photo.height() / 3) {
                    ++beside;
                    notColour += !near(photo.pixelColor(x, y), colour);
                }
            } else if (inside.constScanLine(y)[x] == 255) {
                if (QRect(110, 90, 80, 100).contains(x, y)) {
                    ++face;
                    QCOMPARE(photo.pixel(x, y), rgb(original).pixel(x, y));
                }
            } else {
                ++edge;
                tinted += wallTinted(photo.pixel(x, y));
            }
        }
    qInfo() << "beside the head" << beside << "not the colour" << notColour << "face" << face
            << "edge" << edge << "tinted" << tinted;
    QVERIFY(beside > 10000);
    QVERIFY(face > 7000);
    QVERIFY(edge > 10000);
    if (network) {
        // The network leaves a little of a wall this busy beside the head: bits of the
        // stripes and blocks that touch the hair.
        QVERIFY(notColour < beside / 100);
        QVERIFY(tinted < edge / 25);
    } else {
        // No ring: at most a few lone pixels of the edge, where a stripe's own colour
        // differs most from the wall's around it, or where a window of the matting holds
        // hair and both stripes, three colours that no line through colour space joins.
        QCOMPARE(notColour, 0);
        QVERIFY(tinted <= edge / 300);
    }
    // The snapshot file holds it, and it saves at the size's dpi.
    QCOMPARE(rgb(QImage(SnapshotFileName(), "BMP")), photo);
    QTest::keyClicks(form.edtName, QStringLiteral("astronaut"));
    QTest::mouseClick(form.btn1, Qt::LeftButton);
    QCOMPARE(app.messages, QStringList(QStringLiteral("保存照片成功！")));
    const QImage saved(places->Photos.filePath(QStringLiteral("astronaut.BMP")));
    QCOMPARE(rgb(saved), photo);
    QCOMPARE(qRound(saved.dotsPerMeterX() * 0.0254), 300);
}

void TestPhotoBackground::originalIsTodaysPhoto_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("background");
    QTest::newRow("one inch, original") << "1inch"
                                        << "original";
    QTest::newRow("ID card, unknown background") << "idcard"
                                                 << "green";
    QTest::newRow("free cut, blue") << "free"
                                    << "blue";
}

// The original background, or the free cut whatever colour is chosen: the photo is the
// snapshot's pixels as before, and nothing asks the segmentation.
void TestPhotoBackground::originalIsTodaysPhoto() {
    QFETCH(QString, size);
    QFETCH(QString, background);
    AppConfig->PhotoSize = size;
    AppConfig->PhotoBackground = background;
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    frameThePortrait(form);
    const QRect inside = frameOf(form).adjusted(1, 1, -1, -1);
    // What the dialog shows inside the frame, before the cut changes anything.
    const QImage shown = dialogPixels(form).copy(inside);
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    // At once, on the GUI thread.
    const QImage photo = photoOf(form);
    QVERIFY(!photo.isNull());
    QVERIFY(!form.Panel1->testAttribute(Qt::WA_SetCursor));
    QTest::qWait(50);
    QCOMPARE(seam->Calls.load(), 0);
    if (PhotoSizeById(size).Free()) {
        QCOMPARE(rgb(photo).copy(0, 0, inside.width(), inside.height()), shown);
    } else {
        const TPhotoSize& chosen = PhotoSizeById(size);
        const QImage today =
            snapshot.copy(regionUnder(form, inside))
                .scaled(chosen.Pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(rgb(photo), rgb(today));
    }
    QCOMPARE(fileBytes(SnapshotFileName()).left(2), QByteArray("BM"));
    QCOMPARE(rgb(QImage(SnapshotFileName(), "BMP")), rgb(photo));
}

void TestPhotoBackground::noForeignColours_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("network");
    const struct {
        const char* Picture;
        const char* Size;
        QColor Colour;
    } rows[] = {
        {"dark", "1inch", blue},
        {"dark", "2inch", QColor(Qt::red)},
        {"dark", "passport", Qt::white},
        {"over-exposed", "1inch", Qt::white},
        {"over-exposed", "idcard", blue},
        {"over-exposed", "2inch", QColor(Qt::red)},
        {"busy", "1inch", QColor(Qt::red)},
        {"busy", "passport", blue},
        {"busy, three times as large", "1inch", QColor(Qt::red)},
    };
    for (const auto& row : rows)
        for (const bool network : {false, true})
            // The drawn mask's seam finds only parts at the picture's own scale; this large a
            // region is segmented at the photo's.
            if (network || std::strcmp(row.Picture, "busy, three times as large") != 0)
                QTest::addRow("%s, %s, %s, %s", row.Picture, row.Size,
                              qPrintable(row.Colour.name()),
                              network ? "the network" : "the drawn mask")
                    << row.Picture << row.Size << row.Colour << network;
}

// Darkened, over-exposed, before a busy wall (also three times as large, segmented at the
// photo's scale), with the drawn mask and with the network's:
// every pixel of the photo on a colour is a mix of the photo's own pixels near it and the
// colour, never a speck or streak of a colour that is neither.
void TestPhotoBackground::noForeignColours() {
    QFETCH(QString, picture);
    QFETCH(QString, size);
    QFETCH(QColor, colour);
    QFETCH(bool, network);
    const QImage portrait =
        QImage(QStringLiteral(PORTRAIT_FIXTURE)).convertToFormat(QImage::Format_RGB32);
    const QImage pixels =
        picture == QLatin1String("dark") ? recoloured(portrait, [](int v) { return v / 4; })
        : picture == QLatin1String("over-exposed")
            ? recoloured(portrait, [](int v) { return v * 3; })
        : picture == QLatin1String("busy")
            ? snapshot
            : snapshot.scaled(snapshot.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int scale = pixels.width() / snapshot.width();
    if (network) {
        PersonSegmentation::SetSegmentationSeam({});
        SetProgramFileFolders({QStringLiteral(SEGMENT_BUILD_DIR)});
    } else {
        seam->Snapshot = pixels;
    }
    const TPhotoSize& chosen = PhotoSizeById(size);
    const QRect region = WithRatio(QRect(170 * scale, 0, 300 * scale, 480 * scale), chosen.Ratio());
    const TBackgroundCut cut = CutOnBackground(pixels, region, chosen, colour);
    QVERIFY2(cut.Error.isEmpty(), qPrintable(cut.Error));
    const QImage photo = rgb(cut.Photo);
    const QImage original = rgb(StandardPhoto(pixels, region, chosen));
    QCOMPARE(photo.size(), chosen.Pixels);
    QPoint first;
    const int foreign = foreignPixels(photo, original, colour, photo.height() / 15, 6, &first);
    QVERIFY2(foreign == 0, qPrintable(QStringLiteral("%1 foreign pixels, the first at %2, %3: %4")
                                          .arg(foreign)
                                          .arg(first.x())
                                          .arg(first.y())
                                          .arg(photo.pixelColor(first).name())));
}

// The portrait before the busy wall was laid by the drawn mask, so that mask is the truth
// of this picture: within three pixels of the person's outline, the network's two looks,
// matted, put fewer pixels on the wrong side than its one look at the whole part did, and
// on red the three pixels just outside the person are the colour but for a few levels, with
// fewer far from it than the one look leaves.
void TestPhotoBackground::edgesAgainstTheTruth() {
    PersonSegmentation::SetSegmentationSeam({});
    SetProgramFileFolders({QStringLiteral(SEGMENT_BUILD_DIR)});
    const TPhotoSize& chosen = PhotoSizeById(QStringLiteral("1inch"));
    const QRect region = WithRatio(QRect(170, 0, 300, 480), chosen.Ratio());
    const QImage photo = rgb(StandardPhoto(snapshot, region, chosen));
    const auto atPhoto = [&](const QImage& alpha, const QRect& part) {
        return alpha.copy(region.translated(-part.topLeft()))
            .scaled(chosen.Pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    };
    const QImage truth = atPhoto(mask, snapshot.rect());
    const QRect part = SegmentedPart(region, snapshot.size());
    const PersonSegmentation::TMask once = PersonSegmentation::PersonMask(snapshot.copy(part));
    QVERIFY2(once.Error.isEmpty(), qPrintable(once.Error));
    const TPhotoMask matted = PhotoAlpha(snapshot, {}, region, photo);
    QVERIFY2(matted.Error.isEmpty(), qPrintable(matted.Error));
    QCOMPARE(matted.Alpha.size(), chosen.Pixels);

    const QImage outside = spread(truth, 3, true), inside = spread(truth, 3, false);
    const auto wrongSide = [&](const QImage& alpha) {
        int wrong = 0, edge = 0;
        for (int y = 0; y < truth.height(); ++y)
            for (int x = 0; x < truth.width(); ++x)
                if (outside.constScanLine(y)[x] >= 128 && inside.constScanLine(y)[x] < 128) {
                    ++edge;
                    wrong +=
                        (truth.constScanLine(y)[x] >= 128) != (alpha.constScanLine(y)[x] >= 128);
                }
        return double(wrong) / edge;
    };
    const double before = wrongSide(atPhoto(once.Alpha, part));
    const double after = wrongSide(matted.Alpha);
    qInfo() << "on the wrong side within three pixels of the outline: one look" << before
            << "two looks, matted" << after;
    QVERIFY(after < before * 0.95);

    const QImage ring = spread(truth, 3, true);
    const auto offRed = [&](const QImage& cut, int* far) {
        double sum = 0;
        int pixels = 0;
        for (int y = 0; y < truth.height(); ++y)
            for (int x = 0; x < truth.width(); ++x)
                if (truth.constScanLine(y)[x] == 0 && ring.constScanLine(y)[x] > 0) {
                    const QRgb p = cut.pixel(x, y);
                    const int off = 255 - qRed(p) + qGreen(p) + qBlue(p);
                    sum += off;
                    ++pixels;
                    *far += off > 30;
                }
        return sum / pixels;
    };
    int farBefore = 0, farAfter = 0;
    const double meanBefore =
        offRed(OnPlainBackground(photo, atPhoto(once.Alpha, part), Qt::red), &farBefore);
    const double meanAfter =
        offRed(rgb(CutOnBackground(snapshot, region, chosen, Qt::red).Photo), &farAfter);
    qInfo() << "just outside the person on red, levels off: one look" << meanBefore << "mean,"
            << farBefore << "over 30; the cut" << meanAfter << "mean," << farAfter << "over 30";
    QVERIFY(meanAfter < 8);
    QVERIFY(farAfter < farBefore * 0.75);
}

// Two cuts in a row: the dialog stays usable while they run, a busy cursor over the panel,
// and the newer one's photo is shown even when the older one ends last.
void TestPhotoBackground::newerCutWins() {
    seam->Hold = true;
    seam->Mask = QImage(mask.size(), QImage::Format_Grayscale8);
    seam->Mask.fill(255); // the photos are then the snapshot's own pixels
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    frameThePortrait(form);
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    QVERIFY(photoOf(form).isNull());
    QCOMPARE(form.Panel1->cursor().shape(), Qt::BusyCursor);
    QVERIFY(!form.shp1->isVisible());

    // Another frame, lower and to the right, cut while the first still runs.
    dragFrame(form, onPreview(form, 120, 40), onPreview(form, 200, 150));
    const QRect second = frameOf(form).adjusted(1, 1, -1, -1);
    QVERIFY(form.shp1->isVisible());
    {
        std::lock_guard lock(seam->Mutex);
        const QRect region = regionUnder(form, second);
        seam->HeldParts = {SegmentedPart(region, snapshot.size()).size(),
                           CloserPart(region, snapshot.size()).size()};
    }
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    QTRY_COMPARE(seam->Calls.load(), 2);
    const QImage expected =
        snapshot.copy(regionUnder(form, second))
            .scaled(QSize(295, 413), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    seam->Releases[1].release(2); // both looks of the newer cut
    QTRY_VERIFY_WITH_TIMEOUT(!photoOf(form).isNull(), 20000);
    QCOMPARE(rgb(photoOf(form)), rgb(expected));
    QVERIFY(!form.Panel1->testAttribute(Qt::WA_SetCursor));
    seam->Releases[0].release(2);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rgb(photoOf(form)), rgb(expected));
    QCOMPARE(rgb(QImage(SnapshotFileName(), "BMP")), rgb(expected));
    QVERIFY(app.messages.isEmpty());
}

// No module and no model where the program looks, a colour chosen before: the photo on its
// original background, as the menu shows then, and no box at each cut; the colour stays in
// the settings.
void TestPhotoBackground::missingModelKeepsTheOriginal() {
    PersonSegmentation::SetSegmentationSeam({});
    QTemporaryDir empty;
    SetProgramFileFolders({empty.path()});
    QVERIFY(!PersonSegmentation::Available());
    const QImage original = cutPortrait(QStringLiteral("original"));
    QVERIFY(!original.isNull());
    AppConfig->PhotoBackground = QStringLiteral("blue");

    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    for (int cut = 0; cut < 2; ++cut) {
        frameThePortrait(form);
        QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
        // At once, on the GUI thread, as with the original background chosen.
        QCOMPARE(rgb(photoOf(form)), rgb(original));
        QVERIFY(!form.Panel1->testAttribute(Qt::WA_SetCursor));
    }
    QTest::qWait(50);
    QVERIFY(app.messages.isEmpty());
    QCOMPARE(AppConfig->PhotoBackground, QStringLiteral("blue"));
}

void TestPhotoBackground::unfitNetworkIsTold_data() {
    QTest::addColumn<QString>("network");
    for (const char* network :
         {"output-2d", "output-3d", "output-nhwc", "identity", "input-256x256", "other-names"})
        QTest::newRow(network) << QString::fromLatin1(network);
}

// A network of another shape where the program looks for its own (tests/data/unfit-networks)
// is refused: the photo keeps its original background, and the box says so, as it does when
// the segmentation fails.
void TestPhotoBackground::unfitNetworkIsTold() {
    QFETCH(QString, network);
    PersonSegmentation::SetSegmentationSeam({});
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("models")));
    QVERIFY(QFile::copy(QStringLiteral(UNFIT_NETWORKS "/%1.onnx").arg(network),
                        folder.filePath(QStringLiteral("models/person-segmentation.onnx"))));
    SetProgramFileFolders({folder.path(), QStringLiteral(SEGMENT_BUILD_DIR)});
    const QImage original = cutPortrait(QStringLiteral("original"));
    QVERIFY(!original.isNull());
    AppConfig->PhotoBackground = QStringLiteral("blue");

    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    frameThePortrait(form);
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!photoOf(form).isNull(), 20000);
    QCOMPARE(app.messages, QStringList(QStringLiteral("无法替换照片背景，照片保留原背景。")));
    QCOMPARE(rgb(photoOf(form)), rgb(original));
    QVERIFY(!form.Panel1->testAttribute(Qt::WA_SetCursor));
}

// "确定保存" while the photo on the colour is still being made: the button waits, disabled
// under a busy cursor, a second click does nothing, and the photo is saved once, on the
// colour, as soon as it is made.
void TestPhotoBackground::saveWaitsForThePhoto() {
    AppConfig->PhotoType = QStringLiteral("BMP");
    seam->Hold = true;
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    frameThePortrait(form);
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
    QTRY_COMPARE(seam->Calls.load(), 1);
    QTest::keyClicks(form.edtName, QStringLiteral("astronaut"));
    QTest::mouseClick(form.btn1, Qt::LeftButton);
    QVERIFY(app.messages.isEmpty());
    QVERIFY(!form.btn1->isEnabled());
    QCOMPARE(form.btn1->cursor().shape(), Qt::BusyCursor);
    QTest::mouseClick(form.btn1, Qt::LeftButton);
    form.btn1->setFocus();
    QTest::keyClick(form.btn1, Qt::Key_Space);
    QVERIFY(app.messages.isEmpty());
    QVERIFY(photoOf(form).isNull());

    seam->Releases[0].release(2); // both looks of the cut
    QTRY_VERIFY_WITH_TIMEOUT(!app.messages.isEmpty(), 20000);
    QCOMPARE(app.messages, QStringList(QStringLiteral("保存照片成功！")));
    const QImage photo = rgb(photoOf(form));
    QVERIFY(near(photo.pixelColor(0, 0), blue));
    QCOMPARE(rgb(QImage(places->Photos.filePath(QStringLiteral("astronaut.BMP")))), photo);
    QCOMPARE(QDir(places->Photos.path()).entryList(QDir::Files),
             QStringList(QStringLiteral("astronaut.BMP")));
    QVERIFY(form.btn1->isEnabled());
    QVERIFY(!form.btn1->testAttribute(Qt::WA_SetCursor));
    QVERIFY(form.edtName->text().isEmpty());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(app.messages.size(), 1);
}

void TestPhotoBackground::saveAskedForAnOlderPhotoIsDropped_data() {
    QTest::addColumn<bool>("closed");
    QTest::newRow("another cut meanwhile") << false;
    QTest::newRow("the dialog closed meanwhile") << true;
}

// A save asked for while a photo is made, and then another cut or "取消退出" before it is
// made: nothing is saved, neither the older photo nor the newer.
void TestPhotoBackground::saveAskedForAnOlderPhotoIsDropped() {
    QFETCH(bool, closed);
    AppConfig->PhotoType = QStringLiteral("BMP");
    seam->Hold = true;
    TFormPhotoOk form;
    showModalAndDrive(form, [&] {
        frameThePortrait(form);
        QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
        QTest::keyClicks(form.edtName, QStringLiteral("astronaut"));
        QTest::mouseClick(form.btn1, Qt::LeftButton);
        QVERIFY(!form.btn1->isEnabled());
        if (closed) {
            QTest::mouseClick(form.B4, Qt::LeftButton);
            return;
        }
        frameThePortrait(form);
        QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
        QVERIFY(form.btn1->isEnabled());
        seam->Releases[0].release(4); // both looks of both cuts
        QTRY_VERIFY_WITH_TIMEOUT(!photoOf(form).isNull(), 20000);
        QTest::qWait(50);
        QTest::mouseClick(form.B4, Qt::LeftButton);
    });
    QVERIFY(!form.isVisible());
    seam->Releases[0].release(2); // both looks of a cut still held
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QVERIFY(app.messages.isEmpty());
    QVERIFY(QDir(places->Photos.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(form.edtName->text(), QStringLiteral("astronaut"));
}

QTEST_MAIN(TestPhotoBackground)
#include "tst_photo_background.moc"
