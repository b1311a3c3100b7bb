// The windows under a light and a dark desktop palette, and under a theme that imposes its
// own fonts: coloured texts stay readable, captions keep the font and size of the layouts
// and are not cut off.
#include "About.h"
#include "Config.h"
#include "LinkBox.h"
#include "Love.h"
#include "Photo.h"
#include "ProgramFont.h"
#include "TLabel.h"
#include "TMemo.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QFontInfo>
#include <QPainter>
#include <QStyle>
#include <QtMath>
#include <QtTest>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Without a colour group, setColor() covers active, inactive and disabled alike. The bevel shades
// keep their usual order around the face 3d: Light 5a, Midlight 4a, Mid 30, Dark 20.
QPalette darkPalette() {
    QPalette palette;
    const QColor face(0x3d, 0x3d, 0x3d);
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::AlternateBase, face);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Light, QColor(0x5a, 0x5a, 0x5a));
    palette.setColor(QPalette::Midlight, QColor(0x4a, 0x4a, 0x4a));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double luminance(QRgb colour) {
    // Turns a channel of 0 to 255 into linear light between 0 and 1. The three weights add up to
    // 1, so white gives 1 and black 0.
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : qPow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

// The order of the arguments doesn't matter. Equal colours give 1, black on white gives 1.05 /
// 0.05 = 21.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a control's text as shown: its commonest colour is the background, and
// the text's colour is the one that stands out most from it.
double shownContrast(QWidget& form, const QWidget* control) {
    // Renders the whole form rather than the control, so that a control without a background of
    // its own is measured against what the form paints behind it.
    QImage pixels(form.size(), QImage::Format_RGB32);
    form.render(&pixels);
    const QRect area = QRect(control->mapTo(&form, QPoint(0, 0)), control->size())
                           .adjusted(2, 2, -2, -2); // inside any frame
    // RGB32 pixels are opaque, so equal colours always fall under the same key.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[pixels.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    // 1 is the lowest possible ratio, so a control that shows no text at all fails the check too.
    // Smoothed edge pixels are blends of text and background and stand out less than the text's
    // full colour.
    double best = 1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        best = std::max(best, contrast(it.key(), background));
    return best;
}

// The lowest row and rightmost column with ink when text is drawn unclipped at the top
// left, as a label draws it.
QPoint inkExtent(const QFont& font, const QString& text) {
    // Larger than the labels under test, so that text too long for its label is measured and not
    // clipped.
    QImage image(600, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop, text);
    }
    // Stays at -1, -1 if nothing is drawn.
    QPoint extent(-1, -1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                extent = {std::max(extent.x(), x), std::max(extent.y(), y)};
    return extent;
}

} // namespace

class TestDesktopThemes : public QObject {
    Q_OBJECT
    TestApplication app;
    std::optional<ScopedAppConfig> config;

private slots:
    void init() { config.emplace(); }
    void cleanup() {
        config.reset();
        // Palette and fonts belong to the whole application and would leak into the next row.
        // Setting a font without a class name also drops the fonts set for single classes.
        QApplication::setPalette(QApplication::style()->standardPalette());
        QApplication::setFont(ProgramFont());
    }

    void colouredTextsStayReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("control");
        // Two palettes times five controls, ten rows. Both are needed: pure blue has a ratio of
        // about 8.6 on white but only about 1.3 on the dark face 3d3d3d.
        for (const bool dark : {false, true})
            for (const char* control : {"mmo1", "Label6", "edtLove1", "edtLove2", "edtLove3"})
                QTest::addRow("%s, %s palette", control, dark ? "dark" : "light")
                    << dark << QString::fromLatin1(control);
    }
    void colouredTextsStayReadable() {
        QFETCH(bool, dark);
        QFETCH(QString, control);
        // Set before the form is built, so that colours chosen during construction see this
        // palette.
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        std::unique_ptr<TForm> form;
        if (control == u"mmo1"_s)
            form = std::make_unique<TFormAbout>();
        else
            form = std::make_unique<TFormLove>();
        // Looked up by object name: mmo1 is in the About form, the other four are in TFormLove.
        auto* shown = form->findChild<QWidget*>(control);
        QVERIFY(shown);
        showModalAndDrive(*form, [&] {
            const double ratio = shownContrast(*form, shown);
            QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
        });
    }

    void captionsKeepTheLayoutsFont_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("photo type") << u"照片格式："_s;
        QTest::newRow("photo folder") << u"照片保存路径："_s;
        QTest::newRow("cut hint") << u"点形象造型后，按住鼠标不放并拖动获取剪切区域"_s;
    }
    void captionsKeepTheLayoutsFont() {
        QFETCH(QString, text);
        // A theme's fonts, for the whole program and for some kinds of control.
        const QFont themeFont(u"DejaVu Serif"_s, 16);
        // The general font comes first, because setting it clears the fonts per class that the
        // loop then adds.
        QApplication::setFont(themeFont);
        for (const char* kind : {"QLabel", "QLineEdit", "QPushButton", "QComboBox"})
            QApplication::setFont(themeFont, kind);

        TFormConfig settings;
        TFormPhotoOk photo;
        TLabel* label = nullptr;
        // The casts give the list one element type. The captions are spread over two forms, so
        // both are searched.
        for (TForm* form : {static_cast<TForm*>(&settings), static_cast<TForm*>(&photo)})
            for (TLabel* candidate : form->findChildren<TLabel*>())
                if (candidate->text() == text)
                    label = candidate;
        QVERIFY(label);
        // The forms are never shown here, and a widget otherwise gets its final font only when it
        // is polished for showing.
        label->ensurePolished();
        QCOMPARE(label->font().pixelSize(), 11);
        // QFontInfo names the font really used, so the check holds even if the requested family is
        // replaced by another on this machine.
        QCOMPARE(QFontInfo(label->font()).family(), QFontInfo(ProgramFont()).family());
        const QPoint ink = inkExtent(label->font(), text);
        // Strictly less, as pixels count from 0: in a label 98 wide the last visible column is 97.
        QVERIFY2(ink.x() < label->width() && ink.y() < label->height(),
                 qPrintable(u"ink to %1, %2 in a label of %3 x %4"_s.arg(ink.x())
                                .arg(ink.y())
                                .arg(label->width())
                                .arg(label->height())));
    }
};

QTEST_MAIN(TestDesktopThemes)
#include "tst_desktop_themes.moc"
