// The cut dialog's frame at the scale factors of today's desktops: every side is drawn and
// stands out from the picture below it, dark or light.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "support/TestSupport.h"

#include <QtMath>

namespace {

// The dialog as a screen of that scale factor shows it, in device pixels.
QImage renderedAt(QWidget& form, qreal factor) {
    QImage image((QSizeF(form.size()) * factor).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(factor);
    image.fill(Qt::magenta);
    form.render(&image);
    return image;
}

// Device pixels covering layout pixels [from, to).
std::pair<int, int> deviceSpan(int from, int to, qreal factor) {
    return {qFloor(from * factor), qCeil(to * factor)};
}

// How much of one side of the frame can be seen: the share of device pixels along the
// side (corners left out) where the side's one-pixel band differs clearly in brightness
// from the dialog without the frame.
double visibleShare(const QImage& framed, const QImage& bare, const QRect& outline, qreal factor,
                    bool horizontal, int at) {
    const auto [across0, across1] = deviceSpan(at, at + 1, factor);
    const auto [along0, along1] = horizontal
                                      ? deviceSpan(outline.left() + 1, outline.right(), factor)
                                      : deviceSpan(outline.top() + 1, outline.bottom(), factor);
    int visible = 0;
    for (int along = along0; along < along1; ++along) {
        bool differs = false;
        for (int across = across0; across < across1 && !differs; ++across) {
            const int x = horizontal ? along : across;
            const int y = horizontal ? across : along;
            differs = std::abs(qGray(framed.pixel(x, y)) - qGray(bare.pixel(x, y))) > 100;
        }
        visible += differs;
    }
    return double(visible) / (along1 - along0);
}

} // namespace

class TestPhotoFrameScales : public QObject {
    Q_OBJECT
    TestApplication app;

private slots:
    void everySideShowsOverAnyPicture_data();
    void everySideShowsOverAnyPicture();
};

void TestPhotoFrameScales::everySideShowsOverAnyPicture_data() {
    QTest::addColumn<qreal>("factor");
    QTest::addColumn<QColor>("picture");
    for (const qreal factor : {1.0, 1.25, 1.5, 2.0})
        for (const QColor& picture : {QColor(Qt::black), QColor(Qt::white)})
            QTest::addRow("%g over %s", factor, qPrintable(picture.name())) << factor << picture;
}

void TestPhotoFrameScales::everySideShowsOverAnyPicture() {
    QFETCH(qreal, factor);
    QFETCH(QColor, picture);
    const SnapshotCache cache;
    QImage snapshot(640, 480, QImage::Format_RGB32);
    snapshot.fill(picture);
    writeSnapshot(snapshot);
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    dragFrame(form, onPreview(form, 40, 30), onPreview(form, 140, 110));
    const QRect outline = form.shp1->Outline();
    QCOMPARE(outline, QRect(onPreview(form, 40, 30), QSize(100, 80)));

    const QImage framed = renderedAt(form, factor);
    form.shp1->hide();
    const QImage bare = renderedAt(form, factor);
    form.shp1->show();

    // Alternating dark and light dashes: over a dark or a light picture, about half of
    // each side still shows.
    const double top = visibleShare(framed, bare, outline, factor, true, outline.top());
    const double bottom = visibleShare(framed, bare, outline, factor, true, outline.bottom());
    const double left = visibleShare(framed, bare, outline, factor, false, outline.left());
    const double right = visibleShare(framed, bare, outline, factor, false, outline.right());
    for (const double share : {top, bottom, left, right})
        QVERIFY2(share > 0.35, qPrintable(QStringLiteral("top %1, bottom %2, left %3, right %4")
                                              .arg(top)
                                              .arg(bottom)
                                              .arg(left)
                                              .arg(right)));
}

QTEST_MAIN(TestPhotoFrameScales)
#include "tst_photo_frame_scales.moc"
