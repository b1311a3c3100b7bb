// Fuzzes the ini file: arbitrary file bytes, then reads and writes of arbitrary names and
// values, one key or two in one write. A value written under a name the format can hold
// must read back unchanged, and must not change what any other name reads; a value with a
// line break is refused and changes nothing. A write keeps the file's encoding (an ASCII
// file may become UTF-8) and its byte-order mark, or is refused where GBK text would read
// as UTF-8 or UTF-16 is not valid; without a mark the encoding is the reading that is the
// more plausible text.
// A file grown past the size limit reads as no file and is never written.
//
// Input: the file's bytes, then the names and values of the steps, each a string ended by
// a backslash and another character ("\\\\" is one backslash); flags are taken from the
// end: the last byte says whether the file exists, the one before it whether it is grown
// past the limit (odd), the bytes before those whether each step writes (odd) or reads
// (even) and, for a write, whether it writes a second key of the same section (odd). See
// corpus/inifile for examples.
#include "Exception.h"
#include "IniEncoding.h"
#include "IniFile.h"
#include "TextPlausibility.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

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

// What a name can be: no line breaks, no blanks the reader trims, and no character that
// ends the name ("]" in a section, "=" in a key, "[" starting a key). Any value without a
// line break can be written.
bool representable(const QString& section, const QString& key) {
    return !hasLineBreak(section) && !hasLineBreak(key) && !hasOuterBlanks(section) &&
           !hasOuterBlanks(key) && !section.contains(u']') && !key.contains(u'=') &&
           !key.startsWith(u'[');
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Reads and writes of a file past the size limit: nothing is read, every write refused.
void checkNeverLoaded(FuzzedDataProvider& input, const QString& path) {
    TIniFile ini(path);
    const QFileInfo before(path);
    const QString absent = QStringLiteral("\x01absent");
    for (int step = 0; step < 4 && input.remaining_bytes() > 0; ++step) {
        const bool write = input.ConsumeBool();
        const QString section = consumeText(input), key = consumeText(input),
                      value = consumeText(input);
        if (!write) {
            check(ini.ReadString(section, key, absent) == absent);
            continue;
        }
        try {
            ini.WriteString(section, key, value);
            std::abort();
        } catch (const EIniFileException&) {
        }
        const QFileInfo after(path);
        check(after.size() == before.size() && after.lastModified() == before.lastModified());
    }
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

constexpr qint64 MaxFileSize = 1024 * 1024; // what the reader loads at most

constexpr QByteArrayView Utf16LeMark("\xFF\xFE");
constexpr QByteArrayView Utf16BeMark("\xFE\xFF");
constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");
constexpr QByteArrayView Gb18030Mark("\x84\x31\x95\x33");

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// The detection: a byte-order mark decides; without one, ASCII is GB18030, and other bytes
// are UTF-8 exactly where Qt's UTF-8 reading of them is the more plausible text, a character
// cut short at the end read as before a line break.
TIniText checkedDetection(QByteArrayView bytes) {
    const TIniText text = DetectIniText(bytes);
    const std::pair<QByteArrayView, TIniEncoding> marks[] = {
        {Utf16LeMark, TIniEncoding::Utf16Le},
        {Utf16BeMark, TIniEncoding::Utf16Be},
        {Utf8Mark, TIniEncoding::Utf8},
        {Gb18030Mark, TIniEncoding::Gb18030},
    };
    for (const auto& [mark, encoding] : marks)
        if (bytes.startsWith(mark)) {
            check(text.encoding == encoding && text.markSize == mark.size());
            return text;
        }
    check(text.markSize == 0);
    if (isAscii(bytes)) {
        check(text.encoding == TIniEncoding::Gb18030);
        return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    const QByteArray withLineBreak = bytes.toByteArray() + '\n';
    const bool utf8Reads = TextPlausibility::Cost(QString(utf8(withLineBreak))) <
                           TextPlausibility::Cost(QString(gb18030(withLineBreak)));
    check(text.encoding == (utf8Reads ? TIniEncoding::Utf8 : TIniEncoding::Gb18030));
    return text;
}

// Whether the bytes after a UTF-16 mark are valid UTF-16, which a write gives back as it was.
bool validUtf16(QByteArrayView bytes, const TIniText& text) {
    QStringDecoder decoder(text.encoding == TIniEncoding::Utf16Le ? QStringDecoder::Utf16LE
                                                                  : QStringDecoder::Utf16BE);
    const QString decoded = decoder(bytes.sliced(text.markSize));
    return bytes.size() % 2 == 0 && decoded.isValidUtf16();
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
        if (input.ConsumeBool()) {
            check(file.resize(MaxFileSize + 1 + input.ConsumeIntegralInRange(0, 4096)));
            file.close();
            checkNeverLoaded(input, path);
            return 0;
        }
    }
    checkedDetection(QByteArrayView(content.data(), qsizetype(content.size())));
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
        const bool twoKeys = write && input.ConsumeBool();
        std::vector<Entry> entries{{consumeText(input), consumeText(input), consumeText(input)}};
        if (twoKeys)
            entries.push_back({entries.front().section, consumeText(input), consumeText(input)});
        const bool namesFit = std::all_of(entries.begin(), entries.end(), [](const Entry& entry) {
            return representable(entry.section, entry.key);
        });
        if (!write || !namesFit) {
            for (Entry& entry : entries) {
                entry.value = ini.ReadString(entry.section, entry.key, absent);
                remember(entry);
            }
            continue;
        }
        TIniValues values;
        for (const Entry& entry : entries)
            values.append({entry.key, entry.value});
        const QByteArray before = contentOf(path);
        if (std::any_of(entries.begin(), entries.end(),
                        [](const Entry& entry) { return hasLineBreak(entry.value); })) {
            try {
                ini.WriteStrings(entries.front().section, values);
                std::abort(); // a line break would add lines of its own
            } catch (const EIniFileException&) {
            }
            check(contentOf(path) == before);
            continue;
        }
        bool refused = false;
        try {
            ini.WriteStrings(entries.front().section, values);
        } catch (const EIniFileException&) {
            refused = true;
        }
        const QByteArray after = contentOf(path);
        const QByteArray old = before == "<none>" ? QByteArray() : before;
        const TIniText was = DetectIniText(old);
        // The folder is writable: only GBK text that the new values would turn into valid
        // UTF-8, and UTF-16 that is not valid, are refused, and left as they were.
        const bool utf16 =
            was.encoding == TIniEncoding::Utf16Le || was.encoding == TIniEncoding::Utf16Be;
        if (refused) {
            check(after == before);
            check(utf16 ? !validUtf16(old, was)
                        : was.encoding == TIniEncoding::Gb18030 && !isAscii(old));
            continue;
        }
        // An ASCII file may take the new values in UTF-8, where GB18030 would read as UTF-8.
        const TIniEncoding now = checkedDetection(after).encoding;
        check(now == was.encoding || (was.encoding == TIniEncoding::Gb18030 && isAscii(old)));
        check(after.startsWith(QByteArrayView(before).first(was.markSize)));
        for (const Entry& entry : entries)
            remember(entry);
        for (const Entry& old : known)
            check(ini.ReadString(old.section, old.key, absent) == old.value);
    }
    return 0;
}
