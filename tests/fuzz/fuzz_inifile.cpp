// Fuzzes the ini file: arbitrary file bytes, then reads and writes of arbitrary names and
// values. A value written under a name the format can hold must read back unchanged, and
// must not change what any other name reads.
//
// Input: the file's bytes, then the names and values of the steps, each a string ended by
// a backslash and another character ("\\\\" is one backslash); flags are taken from the
// end: the last byte says whether the file exists, the bytes before it whether each step
// writes (odd) or reads (even). See corpus/inifile for examples.
#include "Exception.h"
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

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

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Entry {
    QString section;
    QString key;
    QString value;

    bool sameNames(const Entry& other) const {
        return sameName(section, other.section) && sameName(key, other.key);
    }
};

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    FuzzedDataProvider input(data, size);

    QFile::remove(path);
    const std::string content = input.ConsumeRandomLengthString(4096);
    if (input.ConsumeBool()) {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly));
        check(file.write(content.data(), qint64(content.size())) == qint64(content.size()));
    }
    TIniFile ini(path);
    const QString absent = QStringLiteral("\x01absent");
    // What each name read or was last given; a write must leave every other name as it was.
    std::vector<Entry> known;
    auto remember = [&known](const Entry& entry) {
        for (Entry& old : known)
            if (old.sameNames(entry)) {
                old.value = entry.value;
                return;
            }
        known.push_back(entry);
    };
    for (int step = 0; step < 8 && input.remaining_bytes() > 0; ++step) {
        const bool write = input.ConsumeBool();
        Entry entry{consumeText(input), consumeText(input), consumeText(input)};
        if (!write || !representable(entry.section, entry.key, entry.value)) {
            entry.value = ini.ReadString(entry.section, entry.key, absent);
            remember(entry);
            continue;
        }
        try {
            ini.WriteString(entry.section, entry.key, entry.value);
        } catch (const EIniFileException&) {
            std::abort(); // the folder is writable: a write must succeed
        }
        remember(entry);
        for (const Entry& old : known)
            check(ini.ReadString(old.section, old.key, absent) == old.value);
    }
    return 0;
}
