// Draws the five side-button glyphs of the edit box with side button as Windows bitmap
// files: 20 x 10 pixels, 8 bits with a 256-colour palette, cyan background; the left
// 10 x 10 image is shown while the button is enabled, the right one while it is disabled
// (the same picture in greys with a white highlight).
// Usage: make_card_glyphs <output folder>
#include <QGuiApplication>
#include <QImage>
#include <map>

namespace {

const QRgb cyan = qRgb(0, 255, 255);

// One row of characters per pixel row; '.' is background, other characters name colours.
struct Glyph {
    const char* file;
    const char* rows[10];
};

const std::map<char, QRgb> colours = {
    {'#', qRgb(0, 0, 0)},       // black
    {'g', qRgb(128, 128, 128)}, // grey shading
    {'y', qRgb(255, 255, 0)},   // folder
    {'o', qRgb(255, 204, 0)},   // folder front
    {'b', qRgb(128, 64, 0)},    // folder outline, brown
    {'l', qRgb(166, 216, 255)}, // lens, pale blue
    {'w', qRgb(255, 255, 255)}, // glint on the lens
    {'d', qRgb(0, 0, 128)},     // rim and handle, dark blue
};

const Glyph glyphs[] = {
    {"CARDDOWN",
     {"..........", "..........", "..........", ".#######..", "..#####...", "...###....",
      "....#.....", "..........", "..........", ".........."}},
    {"CARDOK",
     {"..........", "..........", "........#.", ".......##.", ".#....##..", ".##..##...",
      "..####....", "...##.....", "..........", ".........."}},
    {"CARDLOOKUP",
     {"..........", "..........", "..........", "..........", "..........", "..........",
      ".##.##.##.", ".#g.#g.#g.", "..........", ".........."}},
    {"CARDFOLDER",
     {"..........", ".bbbb.....", "byyyybbbb.", "byyyyyyyb.", "boooooooob", "boooooooob",
      "boooooooob", "boooooooob", "bbbbbbbbbb", ".........."}},
    {"CARDFIND",
     {"..ddd.....", ".dlllld...", "dlwllld...", "dlllllld..", "dlllllld..", ".dlllld...",
      "..dddddd..", "......ddd.", ".......ddd", "........d."}},
};

QRgb disabledGrey(QRgb colour) {
    return qGray(colour) < 160 ? qRgb(128, 128, 128) : qRgb(192, 192, 192);
}

QImage drawGlyph(const Glyph& glyph) {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(cyan);
    // Enabled picture on the left; its greyed copy on the right, a white highlight first
    // one pixel down and right, then the grey picture over it.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const auto colour = colours.find(glyph.rows[y][x]);
            if (colour == colours.end())
                continue;
            image.setPixel(x, y, colour->second);
            if (x < 9 && y < 9)
                image.setPixel(10 + x + 1, y + 1, qRgb(255, 255, 255));
        }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const auto colour = colours.find(glyph.rows[y][x]);
            if (colour != colours.end())
                image.setPixel(10 + x, y, disabledGrey(colour->second));
        }
    // 8 bits per pixel with a full 256-colour palette: the colours used, then black.
    QList<QRgb> palette;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            if (!palette.contains(image.pixel(x, y)))
                palette.append(image.pixel(x, y));
    while (palette.size() < 256)
        palette.append(qRgb(0, 0, 0));
    QImage indexed(20, 10, QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            indexed.setPixel(x, y, uint(palette.indexOf(image.pixel(x, y))));
    return indexed;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (const Glyph& glyph : glyphs)
        if (!drawGlyph(glyph).save(QStringLiteral("%1/%2.bmp").arg(folder, glyph.file), "BMP"))
            return 1;
    return 0;
}
