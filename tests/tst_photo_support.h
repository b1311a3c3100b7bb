#pragma once
// Shared by the cut-photo dialog's tests: the snapshot file in a cache folder of the test's
// own, a fixture picture, real mouse events on the dialog and reading what it shows.

#include "Photo.h"
#include "SnapshotFile.h"
#include "TBitmap.h"
#include "TImage.h"
#include "TShape.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// The snapshot file lives in this folder while the object exists.
class SnapshotCache {
public:
    SnapshotCache() : FOld(qgetenv("XDG_CACHE_HOME")) {
        qputenv("XDG_CACHE_HOME", FDir.path().toUtf8());
    }
    ~SnapshotCache() { qputenv("XDG_CACHE_HOME", FOld); }
    SnapshotCache(const SnapshotCache&) = delete;
    SnapshotCache& operator=(const SnapshotCache&) = delete;

private:
    QTemporaryDir FDir;
    QByteArray FOld;
};

// What a test of the cut dialog starts from: a program folder of its own, fresh settings
// whose photo folder is an empty temporary one, and the snapshot in a cache folder of its
// own; all gone, in the reverse order, with the object.
struct PhotoTestPlaces {
    PhotoTestPlaces() { AppConfig->PhotoPath = Photos.path(); }

    TemporaryProgramFolder Program;
    ScopedAppConfig Config;
    SnapshotCache Cache;
    QTemporaryDir Photos;
};

inline const QColor topLeftColour(200, 30, 30);
inline const QColor topRightColour(30, 160, 40);
inline const QColor bottomLeftColour(40, 50, 210);
inline const QColor bottomRightColour(230, 210, 20);

// A picture of four coloured quarters, so that position, orientation and scaling show.
inline QImage quarters(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = width / 2, h = height / 2;
    painter.fillRect(0, 0, w, h, topLeftColour);
    painter.fillRect(w, 0, width - w, h, topRightColour);
    painter.fillRect(0, h, w, height - h, bottomLeftColour);
    painter.fillRect(w, h, width - w, height - h, bottomRightColour);
    return image;
}

inline void writeSnapshot(const QImage& image) {
    QVERIFY(image.save(SnapshotFileName(), "BMP"));
}

inline QByteArray fileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QImage rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// What the dialog shows, one pixel per layout pixel.
inline QImage dialogPixels(QWidget& form) {
    QImage image(form.size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    form.render(&image);
    return image;
}

// The cut photo, or a null image before the first cut.
inline QImage photoOf(TFormPhotoOk& form) {
    const TBitmap* bitmap = form.img2->Picture()->Graphic();
    return bitmap ? bitmap->Image() : QImage();
}

// A point of the preview, in the dialog's coordinates.
inline QPoint onPreview(const TFormPhotoOk& form, int x, int y) {
    return form.img1->pos() + QPoint(x, y);
}

inline QRect frameOf(const TFormPhotoOk& form) {
    return {form.shp1->Left(), form.shp1->Top(), form.shp1->Width(), form.shp1->Height()};
}

// Left press at from, a move to to, release there; both in the dialog's coordinates.
inline void dragFrame(TFormPhotoOk& form, QPoint from, QPoint to) {
    QTest::mousePress(&form, Qt::LeftButton, {}, from);
    QTest::mouseMove(&form, to);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, to);
}

// Shows the dialog (not modally) and waits until it is on the screen.
inline bool showDialog(TFormPhotoOk& form) {
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}
