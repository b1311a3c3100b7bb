// The cut on a screen with a scale factor of 2: the photo is still taken in layout pixels.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "TButton.h"
#include "support/TestSupport.h"

#include <QApplication>

class TestPhotoScaled : public QObject {
    Q_OBJECT
    TestApplication app;

private slots:
    void cutIsInLayoutPixels();
};

void TestPhotoScaled::cutIsInLayoutPixels() {
    const SnapshotCache cache;
    writeSnapshot(quarters(640, 480));
    TFormPhotoOk form;
    QVERIFY(showDialog(form));
    QCOMPARE(form.devicePixelRatio(), 2.0);

    dragFrame(form, onPreview(form, 100, 60), onPreview(form, 200, 140));
    const QRect inside = form.shp1->Outline().adjusted(1, 1, -1, -1);
    const QImage expected = dialogPixels(form).copy(inside);
    QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);

    const QImage photo = rgb(photoOf(form));
    QCOMPARE(photo.size(), QSize(98, 78));
    QCOMPARE(photo, expected);
    // The frame lies across the middle of the preview: all four quarters are in the photo.
    QCOMPARE(photo.pixelColor(0, 0), topLeftColour);
    QCOMPARE(photo.pixelColor(97, 0), topRightColour);
    QCOMPARE(photo.pixelColor(0, 77), bottomLeftColour);
    QCOMPARE(photo.pixelColor(97, 77), bottomRightColour);
    QCOMPARE(QImage(SnapshotFileName(), "BMP").size(), QSize(98, 78));
}

int main(int argc, char* argv[]) {
    qputenv("QT_SCALE_FACTOR", "2"); // before the toolkit starts
    QApplication toolkit(argc, argv);
    TestPhotoScaled test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_photo_scaled.moc"
