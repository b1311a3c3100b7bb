// The Chinese texts of every window come from the program's embedded glyphs; a character
// a user types that is not among them still shows, from the system's CJK font.
#include "About.h"
#include "BaseDlg.h"
#include "Config.h"
#include "Love.h"
#include "Photo.h"
#include "ProgramGlyphs.h"
#include "SavePath.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The two ranges add CJK punctuation such as 。 (U+3002) and full-width forms such as ： (U+FF1A),
// which don't have the Han script. It sees one UTF-16 unit at a time, so half of a surrogate pair
// counts as not Chinese.
bool isChinese(QChar c) {
    return c.script() == QChar::Script_Han || (c.unicode() >= 0x3000 && c.unicode() <= 0x303f) ||
           (c.unicode() >= 0xff00 && c.unicode() <= 0xffef);
}

// The font that draws a single character in a widget's font, and its glyph there.
QGlyphRun shownGlyph(const QFont& font, QChar c) {
    // Laying the text out goes through Qt's font matching and fallback, so the run holds the font
    // that was really picked, not the one asked for.
    QTextLayout layout(QString(c), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Without exactly one run the result is empty: its family name is empty and its glyph index
    // reads as 0, so the callers' checks fail instead of crashing.
    return runs.size() == 1 ? runs.first() : QGlyphRun();
}

// Collects the window title and the texts of labels and buttons at any depth, since findChildren
// searches recursively. Texts in other kinds of widget are not collected.
QStringList shownTexts(const QWidget& form) {
    QStringList texts{form.windowTitle()};
    for (const QLabel* label : form.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>())
        texts << button->text();
    return texts;
}

// The names match the rows of the embedded glyph test. "folder" has no branch of its own: it, like
// any unknown name, reaches the last return.
std::unique_ptr<TForm> makeForm(const QString& window) {
    if (window == u"about"_s)
        return std::make_unique<TFormAbout>();
    if (window == u"base dialog"_s)
        return std::make_unique<TFormBaseDlg>();
    if (window == u"settings"_s)
        return std::make_unique<TFormConfig>();
    if (window == u"donation"_s)
        return std::make_unique<TFormLove>();
    if (window == u"cut"_s)
        return std::make_unique<TFormPhotoOk>();
    return std::make_unique<TFormSavePath>();
}

} // namespace

class TestProgramFont : public QObject {
    Q_OBJECT
    TestApplication app;
    // Qt Test runs init and cleanup around each data row, so every row gets a new object. The
    // forms are locals of the test functions and are gone before cleanup resets it.
    std::optional<ScopedAppConfig> config;

private slots:
    void init() { config.emplace(); }
    void cleanup() { config.reset(); }

    void ownTextsComeFromTheEmbeddedGlyphs_data() {
        QTest::addColumn<QString>("window");
        for (const char* window : {"about", "base dialog", "settings", "donation", "cut", "folder"})
            QTest::newRow(window) << QString::fromLatin1(window);
    }
    void ownTextsComeFromTheEmbeddedGlyphs() {
        QFETCH(QString, window);
        const std::unique_ptr<TForm> form = makeForm(window);
        const QString embedded = ProgramGlyphsFamily();
        QVERIFY(!embedded.isEmpty());
        int chinese = 0;
        for (const QString& text : shownTexts(*form)) {
            for (const QChar c : text) {
                if (!isChinese(c))
                    continue;
                // Counted so that a window whose texts were empty or all Latin can't pass with
                // nothing checked.
                ++chinese;
                const QGlyphRun run = shownGlyph(form->font(), c);
                QVERIFY2(run.rawFont().familyName() == embedded,
                         qPrintable(u"%1 from %2"_s.arg(c).arg(run.rawFont().familyName())));
                // Glyph 0 is the font's missing-character box, so the right family alone would not
                // prove that the character is drawn.
                QVERIFY(run.glyphIndexes().value(0) != 0);
            }
        }
        QVERIFY(chinese > 0);
    }

    void typedCharacterOutsideTheGlyphsStillShows_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("rare character") << u"龘"_s;
        // The rare character has to come last, because the test looks up only the last one typed.
        QTest::newRow("among own characters") << u"照片龘"_s;
    }
    void typedCharacterOutsideTheGlyphsStillShows() {
        QFETCH(QString, typed);
        TFormPhotoOk photo;
        auto* name = photo.findChild<QLineEdit*>(u"edtName"_s);
        QVERIFY(name);
        name->clear();
        // Chinese is typed through an input method, which commits the composed text.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        // sendEvent delivers at once, so the text can be compared on the next line without running
        // the event loop.
        QApplication::sendEvent(name, &commit);
        QCOMPARE(name->text(), typed);
        const QChar rare = name->text().back();
        const QGlyphRun run = shownGlyph(name->font(), rare);
        QVERIFY(run.rawFont().familyName() != ProgramGlyphsFamily());
        QVERIFY(run.rawFont().supportsCharacter(rare));
        QVERIFY(run.glyphIndexes().value(0) != 0);
    }
};

QTEST_MAIN(TestProgramFont)
#include "tst_program_font.moc"
