// Fuzzes the ini file: arbitrary file bytes, then reads and writes of arbitrary names and
// values. A value written under a name the format can hold must read back unchanged.
#include "platform/Exception.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString consumeText(FuzzedDataProvider& input) {
    return QString::fromUtf8(input.ConsumeRandomLengthString(48));
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

bool hasOuterBlanks(const QString& text) {
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    return !text.isEmpty() && (blank(text.front()) || blank(text.back()));
}

// What a line of the file can carry: no line breaks, no blanks the reader trims, and no
// character that ends the name ("]" in a section, "=" in a key, "[" starting a key).
bool representable(const QString& section, const QString& key, const QString& value) {
    return !hasLineBreak(section) && !hasLineBreak(key) && !hasLineBreak(value) &&
           !hasOuterBlanks(section) && !hasOuterBlanks(key) && !hasOuterBlanks(value) &&
           !section.contains(u']') && !key.contains(u'=') && !key.startsWith(u'[');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    FuzzedDataProvider input(data, size);

    QFile::remove(path);
    if (input.ConsumeBool()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(QByteArray::fromStdString(input.ConsumeRandomLengthString(4096)));
    }
    TIniFile ini(path);
    const QString absent = QStringLiteral("\x01absent");
    for (int step = 0; step < 8 && input.remaining_bytes() > 0; ++step) {
        const bool write = input.ConsumeBool();
        const QString section = consumeText(input);
        const QString key = consumeText(input);
        const QString value = consumeText(input);
        if (!write || !representable(section, key, value)) {
            ini.ReadString(section, key, absent);
            continue;
        }
        try {
            ini.WriteString(section, key, value);
        } catch (const EIniFileException&) {
            std::abort(); // the folder is writable: a write must succeed
        }
        if (ini.ReadString(section, key, absent) != value)
            std::abort();
    }
    return 0;
}
