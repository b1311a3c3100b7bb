// The side-button glyphs: the five bitmap resources as stored, names found regardless of
// case, each read once per process and shared, and a missing one raising once only.
// The cache lives for the whole process, so the order of these tests matters.
#include "BitmapResource.h"
#include "CardEdtBut.h"
#include "TSpeedButton.h"
#include "support/TestSupport.h"

#include <QImageReader>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

TSpeedButton* sideButton(const TCardEdtBut& edit) {
    return edit.findChild<TSpeedButton*>();
}

} // namespace

// Takes the glyph resources away from the program while it lives. (Outside the anonymous
// namespace: the macros declare the resource functions where they are used.)
struct ResourcesRemoved {
    ResourcesRemoved() { Q_CLEANUP_RESOURCE(glyphs); }
    ~ResourcesRemoved() { Q_INIT_RESOURCE(glyphs); }
};

class TestCardGlyphs : public QObject {
    Q_OBJECT

    TestApplication app;

private slots:
    void resourcesAreTwoGlyphBitmaps_data() {
        QTest::addColumn<QString>("file");
        for (const char* name : CardResNames)
            QTest::newRow(name) << u":/bitmaps/"_s + QString::fromLatin1(name).toUpper() +
                                       u".bmp"_s;
    }
    void resourcesAreTwoGlyphBitmaps() {
        QFETCH(QString, file);
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("bmp"));
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(20, 10));
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.colorCount(), 256);
        const QRgb cyan = qRgb(0, 255, 255);
        QCOMPARE(image.pixel(0, 9), cyan);
        // Both halves hold a picture.
        for (int half : {0, 10}) {
            int drawn = 0;
            for (int y = 0; y < 10; ++y)
                for (int x = half; x < half + 10; ++x)
                    drawn += image.pixel(x, y) != cyan;
            QVERIFY2(drawn >= 4, qPrintable(u"half at %1"_s.arg(half)));
        }
    }

    void namesIgnoreCase() {
        const QImage stored = LoadBitmapResource(u"CARDFOLDER"_s);
        QCOMPARE(LoadBitmapResource(u"CardFolder"_s), stored);
        QCOMPARE(LoadBitmapResource(u"cardfolder"_s), stored);
        QVERIFY_THROWS_EXCEPTION(EResNotFound, LoadBitmapResource(u"CardFold"_s));
    }

    void eachGlyphIsReadOnceForAllComponents() {
        auto first = std::make_unique<TCardEdtBut>();
        first->SetButtonBmp(CardLookup);
        const QImage glyph = GetCardGlyph(CardLookup);
        QVERIFY(!glyph.isNull());
        {
            // With the resources gone, a second read would fail.
            ResourcesRemoved removed;
            TCardEdtBut second;
            second.SetButtonBmp(CardLookup);
            QCOMPARE(sideButton(second)->Glyph(), glyph);
            QCOMPARE(sideButton(second)->Glyph(), sideButton(*first)->Glyph());
            first.reset();
            QCOMPARE(&GetCardGlyph(CardLookup), CardGlyphs[CardLookup].get());
            QCOMPARE(GetCardGlyph(CardLookup), glyph);
            QCOMPARE(sideButton(second)->Glyph(), glyph);
        }
    }

    void missingGlyphRaisesOnceAndStaysEmpty() {
        QVERIFY(!CardGlyphs[CardFind]); // never requested in this process
        {
            ResourcesRemoved removed;
            try {
                GetCardGlyph(CardFind);
                QFAIL("no error for a missing resource");
            } catch (const EResNotFound& error) {
                QCOMPARE(error.Message(), u"Resource CardFind not found"_s);
            }
            QVERIFY(CardGlyphs[CardFind]);
            QVERIFY(CardGlyphs[CardFind]->isNull());
        }
        // The resource is back, but the cache does not try again.
        QVERIFY(!LoadBitmapResource(u"CardFind"_s).isNull());
        QVERIFY(GetCardGlyph(CardFind).isNull());
        TCardEdtBut edit;
        edit.SetButtonBmp(CardFind);
        QVERIFY(sideButton(edit)->Glyph().isNull());
    }
};

QTEST_MAIN(TestCardGlyphs)
#include "tst_cardedtbut_glyphs.moc"
