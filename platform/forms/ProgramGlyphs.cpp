/*
 * Loads the embedded font on the first call and answers later calls from the remembered family
 * name.
 */
#include "ProgramGlyphs.h"

#include <QFontDatabase>
#include <QStringList>

QString ProgramGlyphsFamily() {
    // A failed load gives the id -1, for which Qt lists no families; that empty result is
    // remembered too, so loading is not tried again.
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/lanye-micro-hei.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}
