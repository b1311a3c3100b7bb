// Resource icons: each size asked for comes from the right stored file, and reading them
// loads no image or icon engine plugin.
#include "Icons.h"

#include <QFile>
#include <QtTest>

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    // First: the other cases read the stored files with QImage, which loads every plugin.
    void readingLoadsNoPlugin() {
        const QIcon icon = ResourceIcon(QStringLiteral("ABOUTICON"));
        QVERIFY(!icon.pixmap(QSize(32, 32)).isNull());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/imageformats/"), "an image format plugin was loaded");
        QVERIFY2(!mapped.contains("/iconengines/"), "an icon engine plugin was loaded");
    }

    void listsEveryStoredSize() {
        QList<QSize> sizes = ResourceIcon(QStringLiteral("MAINICON")).availableSizes();
        std::sort(sizes.begin(), sizes.end(),
                  [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
        QList<QSize> expected;
        for (const int side : {16, 24, 32, 48, 64, 72, 96, 128})
            expected << QSize(side, side);
        QCOMPARE(sizes, expected);
    }

    void unknownNameIsNull() {
        QVERIFY(ResourceIcon(QStringLiteral("NOSUCHICON")).isNull());
        // A name that only begins like a stored one.
        QVERIFY(ResourceIcon(QStringLiteral("MAIN")).isNull());
    }

    void pixmapComesFromTheClosestStoredSize_data() {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("given");
        QTest::addColumn<int>("stored"); // the file the pixmap comes from
        QTest::newRow("stored size") << QSize(32, 32) << QSize(32, 32) << 32;
        QTest::newRow("between two, shrunk from the larger")
            << QSize(40, 40) << QSize(40, 40) << 48;
        QTest::newRow("below the smallest") << QSize(10, 10) << QSize(10, 10) << 16;
        QTest::newRow("above the largest, never grown")
            << QSize(300, 300) << QSize(128, 128) << 128;
        QTest::newRow("not square") << QSize(64, 20) << QSize(20, 20) << 64;
    }
    void pixmapComesFromTheClosestStoredSize() {
        QFETCH(QSize, asked);
        QFETCH(QSize, given);
        QFETCH(int, stored);
        const QIcon icon = ResourceIcon(QStringLiteral("MAINICON"));
        QCOMPARE(icon.actualSize(asked), given);
        const QImage image = icon.pixmap(asked).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), given);
        const QImage file = QImage(QStringLiteral(":/icons/MAINICON-%1.png").arg(stored))
                                .scaled(given, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
        // Shrinking may round differently from QImage's; the picture is the same.
        const QPoint middle(given.width() / 2, given.height() / 2);
        QVERIFY(qAbs(qGray(image.pixel(middle)) - qGray(file.pixel(middle))) < 16);
        const QPoint corner(0, given.height() - 1);
        QVERIFY(qAbs(image.pixelColor(corner).alpha() - file.pixelColor(corner).alpha()) < 16);
        if (stored == given.width())
            QCOMPARE(image, file);
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
