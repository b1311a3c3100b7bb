// The live head guide's geometry and the hint it gives for a face box.
#include "GuideHint.h"
#include "HeadGuide.h"
#include "PhotoSizes.h"
#include "PortraitFrame.h"

#include <QtTest>
#include <cmath>

Q_DECLARE_METATYPE(TGuideHint)

namespace {

bool near(const QRectF& a, const QRectF& b) {
    const auto close = [](double x, double y) { return std::abs(x - y) < 1e-6; };
    return close(a.x(), b.x()) && close(a.y(), b.y()) && close(a.width(), b.width()) &&
           close(a.height(), b.height());
}

QString text(const QRectF& r) {
    return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A guide of round numbers: the frame 400 x 500, the oval 200 x 300 about (200, 190). The
// face box whose head fills the oval is (100, 140, 200, 200); the head is too small below
// 255 (a box under 170 high), too large above 345 (a box over 230 high); its centre may be
// 32 off sideways and 40 up or down.
const THeadGuide roundGuide{QRectF(0, 0, 400, 500), QRectF(100, 40, 200, 300)};

// A face box of the given height whose head is centred on the oval, moved by (dx, dy).
QRect faceOfHeight(int height, int dx = 0, int dy = 0) {
    return QRect(200 - height / 2 + dx, 190 - height / 4 + dy, height, height);
}

} // namespace

class TestHeadGuide : public QObject {
    Q_OBJECT
private slots:
    void guideOfEachSize_data();
    void guideOfEachSize();
    void hint_data();
    void hint();
    void hintTexts_data();
    void hintTexts();
};

void TestHeadGuide::guideOfEachSize_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QSizeF>("picture");
    for (const TPhotoSize& size : PhotoSizes()) {
        if (size.Free())
            continue;
        QTest::addRow("%s 640 x 480", size.Id) << QString::fromLatin1(size.Id) << QSizeF(640, 480);
        QTest::addRow("%s 446 x 334", size.Id) << QString::fromLatin1(size.Id) << QSizeF(446, 334);
    }
}

// The frame is 80 % of the picture's height in the size's proportions, centred, the oval where
// the size's rule puts a head; a face whose head fills the oval is framed by the cut dialog's
// face box rule exactly there.
void TestHeadGuide::guideOfEachSize() {
    QFETCH(QString, size);
    QFETCH(QSizeF, picture);
    const TPhotoSize& photo = PhotoSizeById(size);
    const THeadGuide guide = HeadGuide(photo, picture);
    const double height = 0.8 * picture.height();
    const double width = height * photo.Pixels.width() / photo.Pixels.height();
    QVERIFY2(near(guide.Frame,
                  QRectF((picture.width() - width) / 2, 0.1 * picture.height(), width, height)),
             qPrintable(text(guide.Frame)));
    QVERIFY(std::abs(guide.Oval.center().x() - picture.width() / 2) < 1e-6);
    // In the photo's pixels, the oval's head keeps the size's rule: its height at the head
    // band's middle when the face's width does not share the scale, within 5 % of the band
    // when it does (an ordinary face may be too narrow for its height's band), its crown at
    // the middle of the crown gap's band.
    const TPhotoRule& rule = photo.Rule;
    const double toPhoto = photo.Pixels.height() / height;
    const double head = guide.Oval.height() * toPhoto;
    const double crown = (guide.Oval.top() - guide.Frame.top()) * toPhoto;
    if (rule.Head.Set() && !rule.FaceWidth.Set())
        QVERIFY(std::abs(head - rule.Head.Middle()) < 1e-6);
    if (rule.Head.Set())
        QVERIFY2(rule.Head.Holds(head, 0.05 * rule.Head.Max), qPrintable(QString::number(head)));
    if (rule.CrownGap.Set())
        QVERIFY(std::abs(crown - rule.CrownGap.Middle()) < 1e-6);
    QVERIFY(photo.Pixels.height() - (crown + head) >= rule.ChinAbove);

    // The face box of the oval's head is as wide as the oval and two thirds of its height;
    // scaled up a thousandfold, whole pixels come within a thousandth of the guide's.
    const double box = guide.Oval.height() / 1.5;
    QVERIFY(std::abs(guide.Oval.width() - box) < 1e-6);
    const auto thousandfold = [](const QRectF& r) {
        return QRectF(r.x() * 1000, r.y() * 1000, r.width() * 1000, r.height() * 1000);
    };
    const auto within2 = [](const QRectF& a, const QRectF& b) {
        return std::abs(a.x() - b.x()) < 2 && std::abs(a.y() - b.y()) < 2 &&
               std::abs(a.width() - b.width()) < 2 && std::abs(a.height() - b.height()) < 2;
    };
    const QRect face(qRound(guide.Oval.left() * 1000), qRound((guide.Oval.top() + box / 2) * 1000),
                     qRound(box * 1000), qRound(box * 1000));
    QVERIFY2(within2(HeadOfFace(face), thousandfold(guide.Oval)),
             qPrintable(text(HeadOfFace(face))));
    const QRectF framed = PortraitFrame(face, photo, QRect(QPoint(), (picture * 1000).toSize()));
    QVERIFY2(within2(framed, thousandfold(guide.Frame)),
             qPrintable(text(framed) + QStringLiteral(" / ") + text(thousandfold(guide.Frame))));
}

void TestHeadGuide::hint_data() {
    QTest::addColumn<bool>("found");
    QTest::addColumn<QRect>("face");
    QTest::addColumn<TGuideHint>("hint");
    QTest::newRow("no face") << false << QRect() << TGuideHint::NoFace;
    QTest::newRow("head fills the oval") << true << QRect(100, 140, 200, 200) << TGuideHint::Good;
    QTest::newRow("head 85 %: small enough") << true << faceOfHeight(170) << TGuideHint::Good;
    QTest::newRow("head under 85 %") << true << faceOfHeight(169) << TGuideHint::Closer;
    QTest::newRow("head 115 %: large enough") << true << faceOfHeight(230) << TGuideHint::Good;
    QTest::newRow("head over 115 %") << true << faceOfHeight(231) << TGuideHint::Farther;
    // Sideways: 8 % of the frame's width is 32.
    QTest::newRow("32 to the picture's right") << true << faceOfHeight(200, 32) << TGuideHint::Good;
    QTest::newRow("33 to the picture's right: the person's right")
        << true << faceOfHeight(200, 33) << TGuideHint::Right;
    QTest::newRow("32 to the picture's left") << true << faceOfHeight(200, -32) << TGuideHint::Good;
    QTest::newRow("33 to the picture's left: the person's left")
        << true << faceOfHeight(200, -33) << TGuideHint::Left;
    // Up and down: 8 % of the frame's height is 40.
    QTest::newRow("40 low") << true << faceOfHeight(200, 0, 40) << TGuideHint::Good;
    QTest::newRow("41 low: up") << true << faceOfHeight(200, 0, 41) << TGuideHint::Up;
    QTest::newRow("40 high") << true << faceOfHeight(200, 0, -40) << TGuideHint::Good;
    QTest::newRow("41 high: down") << true << faceOfHeight(200, 0, -41) << TGuideHint::Down;
    // One hint at a time: the distance first, then sideways, then up or down.
    QTest::newRow("small and off to the side")
        << true << faceOfHeight(100, 100, 100) << TGuideHint::Closer;
    QTest::newRow("large and low") << true << faceOfHeight(300, 0, 100) << TGuideHint::Farther;
    QTest::newRow("right and low") << true << faceOfHeight(200, 50, 50) << TGuideHint::Right;
    QTest::newRow("left and high") << true << faceOfHeight(200, -50, -50) << TGuideHint::Left;
}

void TestHeadGuide::hint() {
    QFETCH(bool, found);
    QFETCH(QRect, face);
    QFETCH(TGuideHint, hint);
    const std::optional<QRect> box = found ? std::optional<QRect>(face) : std::nullopt;
    QCOMPARE(GuideHint(box, roundGuide), hint);
}

void TestHeadGuide::hintTexts_data() {
    QTest::addColumn<TGuideHint>("hint");
    QTest::addColumn<QString>("text");
    QTest::newRow("no face") << TGuideHint::NoFace << u"请正对镜头"_qs;
    QTest::newRow("closer") << TGuideHint::Closer << u"请靠近一点"_qs;
    QTest::newRow("farther") << TGuideHint::Farther << u"请离远一点"_qs;
    QTest::newRow("left") << TGuideHint::Left << u"请向左移一点"_qs;
    QTest::newRow("right") << TGuideHint::Right << u"请向右移一点"_qs;
    QTest::newRow("up") << TGuideHint::Up << u"请向上一点"_qs;
    QTest::newRow("down") << TGuideHint::Down << u"请向下一点"_qs;
    QTest::newRow("good") << TGuideHint::Good << u"位置合适"_qs;
}

void TestHeadGuide::hintTexts() {
    QFETCH(TGuideHint, hint);
    QFETCH(QString, text);
    QCOMPARE(GuideHintText(hint), text);
}

QTEST_GUILESS_MAIN(TestHeadGuide)
#include "tst_head_guide.moc"
