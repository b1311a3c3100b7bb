#include "IniFile.h"

#include "Exception.h"
#include "FileWrite.h"
#include "IniEncoding.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Far above any real settings file; a larger one is not ours and is never loaded.
constexpr qint64 MaxFileSize = 1024 * 1024;

const QByteArray Utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

bool isBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// One decoder for the whole file, reset for every piece; pure ASCII needs none.
class Decoder {
public:
    explicit Decoder(TIniEncoding encoding) : FEncoding(encoding) {}

    // A character cut short at the end of the piece decodes as a replacement character,
    // as it does when a line break follows: the decoder would otherwise hold its bytes
    // back and drop them, and a line would read differently once a write puts a line
    // break after it.
    QString operator()(QByteArrayView bytes) {
        if (isAscii(bytes))
            return QString::fromLatin1(bytes);
        if (FDecoder)
            FDecoder->resetState();
        else if (FEncoding == TIniEncoding::Utf8)
            // A U+FEFF that starts a value is part of it; the file's own mark is never decoded.
            FDecoder.emplace(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        else
            FDecoder.emplace("GB18030");
        QString text = (*FDecoder)(bytes);
        // Both decoders may take the line break into the broken character they end.
        const QString tail = (*FDecoder)(QByteArrayView("\n", 1));
        text += tail.endsWith(u'\n') ? tail.chopped(1) : tail;
        return text;
    }

private:
    TIniEncoding FEncoding;
    std::optional<QStringDecoder> FDecoder;
};

QByteArray encode(const QString& text, TIniEncoding encoding) {
    QStringEncoder encoder = encoding == TIniEncoding::Utf8 ? QStringEncoder(QStringEncoder::Utf8)
                                                            : QStringEncoder("GB18030");
    return encoder(text);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether the bytes, blanks at either end aside, are the name; ASCII needs no decoding.
bool isName(QByteArrayView bytes, const QString& name, Decoder& decode) {
    while (!bytes.isEmpty() && isBlankByte(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isBlankByte(bytes.back()))
        bytes.chop(1);
    if (isAscii(bytes))
        return QLatin1StringView(bytes).compare(name, Qt::CaseInsensitive) == 0;
    return sameName(trimBlanks(decode(bytes)), name);
}

// One line of the file as byte offsets: its text [start, end), then its line break up to
// next.
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// Where the keys live, found in one pass over the file.
struct Place {
    bool section = false;
    std::vector<std::optional<Line>> keys; // one for each name asked for
    Line sectionLast;                      // the section's last non-blank line (or its header)
};

Place find(QByteArrayView bytes, const TIniText& text, const QString& section,
           const QStringList& idents) {
    Decoder decode(text.encoding);
    Place place;
    place.keys.resize(size_t(idents.size()));
    Line line;
    line.next = text.markSize;
    while (line.next < bytes.size()) {
        line.start = line.next;
        const auto* found = static_cast<const char*>(
            std::memchr(bytes.data() + line.start, '\n', size_t(bytes.size() - line.start)));
        const qsizetype newline = found ? found - bytes.data() : -1;
        line.next = newline < 0 ? bytes.size() : newline + 1;
        line.end = newline < 0 ? bytes.size() : newline;
        if (newline >= 0 && line.end > line.start && bytes[line.end - 1] == '\r')
            --line.end;
        const QByteArrayView content = bytes.sliced(line.start, line.end - line.start);

        qsizetype first = 0;
        while (first < content.size() && isBlankByte(content[first]))
            ++first;
        if (first == content.size())
            continue; // blank
        if (content[first] == '[') {
            if (place.section)
                break;
            const QString rest = decode(content.sliced(first + 1));
            const qsizetype close = rest.indexOf(u']');
            if (sameName(trimBlanks(close < 0 ? rest : rest.left(close)), section)) {
                place.section = true;
                place.sectionLast = line;
            }
            continue;
        }
        if (!place.section)
            continue;
        place.sectionLast = line;
        const qsizetype equals = content.indexOf('=');
        if (equals < 0)
            continue;
        for (qsizetype k = 0; k < idents.size(); ++k)
            if (!place.keys[size_t(k)] && isName(content.first(equals), idents[k], decode)) {
                place.keys[size_t(k)] = line;
                break;
            }
    }
    return place;
}

QByteArray lineBreakOf(QByteArrayView bytes) {
    const qsizetype newline = bytes.indexOf('\n');
    if (newline > 0 && bytes[newline - 1] == '\r')
        return "\r\n";
    if (newline >= 0)
        return "\n";
#if defined(Q_OS_WIN)
    return "\r\n";
#else
    return "\n";
#endif
}

// A value with blanks at either end, or one that is quoted itself, is written in double
// quotes, which the reader strips, so that it reads back as it was.
QByteArray quoted(const QString& value, TIniEncoding encoding) {
    const bool needsQuotes =
        !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()) ||
                             (value.size() >= 2 && value.front() == u'"' && value.back() == u'"'));
    return needsQuotes ? '"' + encode(value, encoding) + '"' : encode(value, encoding);
}

QString unquoted(const QString& value) {
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        return value.mid(1, value.size() - 2);
    return value;
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

// The values to write, each name once, the last value given for it counting.
TIniValues distinct(const TIniValues& values) {
    TIniValues result;
    for (const auto& entry : values) {
        const auto same = std::find_if(result.begin(), result.end(), [&](const auto& earlier) {
            return sameName(earlier.first, entry.first);
        });
        if (same != result.end())
            same->second = entry.second;
        else
            result.append(entry);
    }
    return result;
}

// The value a key's line holds, as a read gives it.
QString valueOf(QByteArrayView line, Decoder& decode) {
    return unquoted(trimBlanks(decode(line.sliced(line.indexOf('=') + 1))));
}

// The file with the values written: found keys get their new value in place, the others
// are added at the end of the section, the section at the end of the file when missing.
// A key that already reads as its value keeps its line byte for byte. What is written is
// encoded in encoding; every other byte stays as it was.
QByteArray written(const QByteArray& bytes, const TIniText& text, const QString& section,
                   const TIniValues& values, TIniEncoding encoding) {
    QStringList idents;
    for (const auto& entry : values)
        idents << entry.first;
    const Place place = find(bytes, text, section, idents);
    const QByteArray lineBreak = lineBreakOf(bytes);

    struct Replacement {
        qsizetype valueStart;
        qsizetype lineEnd;
        QByteArray value;
    };
    std::vector<Replacement> replacements;
    QByteArray added;
    Decoder decode(text.encoding);
    for (qsizetype k = 0; k < values.size(); ++k) {
        const QByteArray value = quoted(values[k].second, encoding);
        if (const std::optional<Line>& key = place.keys[size_t(k)]) {
            const QByteArrayView line =
                QByteArrayView(bytes).sliced(key->start, key->end - key->start);
            if (valueOf(line, decode) != values[k].second)
                replacements.push_back({bytes.indexOf('=', key->start) + 1, key->end, value});
        } else {
            added += encode(values[k].first, encoding) + '=' + value + lineBreak;
        }
    }
    std::sort(
        replacements.begin(), replacements.end(),
        [](const Replacement& a, const Replacement& b) { return a.valueStart < b.valueStart; });

    QByteArray output;
    output.reserve(bytes.size() + added.size() + section.size() * 4 + 16);
    qsizetype done = 0;
    for (const Replacement& replacement : replacements) {
        output += QByteArrayView(bytes).sliced(done, replacement.valueStart - done);
        output += replacement.value;
        done = replacement.lineEnd;
    }
    if (!added.isEmpty()) {
        const qsizetype insertAt = place.section ? place.sectionLast.next : bytes.size();
        output += QByteArrayView(bytes).sliced(done, insertAt - done);
        // The line the new ones follow must end in a line break.
        if (insertAt > text.markSize && bytes[insertAt - 1] != '\n')
            output += lineBreak;
        if (!place.section)
            output += '[' + encode(section, encoding) + ']' + lineBreak;
        output += added;
        done = insertAt;
    }
    output += QByteArrayView(bytes).sliced(done);
    return output;
}

// A write never changes how the rest of the file reads. Where the new bytes alone would be
// taken for another encoding: a UTF-8 file gets the UTF-8 mark; a GB18030 file that holds
// nothing but ASCII besides takes what is written in UTF-8, which reads back right. A
// GB18030 file is never marked: its mark hides the first line from every GBK reader. What
// is left, GBK text that the new bytes turn into valid UTF-8 of written characters, has no
// way to read back right and is not written.
std::optional<QByteArray> keepingHowItReads(const QByteArray& bytes, const QByteArray& output,
                                            const TIniText& text, const QString& section,
                                            const TIniValues& values) {
    if (text.encoding == TIniEncoding::Utf8)
        return Utf8Mark + output;
    if (!isAscii(bytes))
        return std::nullopt;
    QByteArray utf8 = written(bytes, text, section, values, TIniEncoding::Utf8);
    if (DetectIniText(utf8).encoding != TIniEncoding::Utf8)
        return std::nullopt;
    return utf8;
}

bool isUtf16(TIniEncoding encoding) {
    return encoding == TIniEncoding::Utf16Le || encoding == TIniEncoding::Utf16Be;
}

// A UTF-16 file is worked on as UTF-8, without its mark, and written back as UTF-16 with it.
// A second mark is the character U+FEFF, kept as the UTF-8 mark of the text worked on.
QByteArray utf16AsUtf8(QByteArrayView bytes, const TIniText& text) {
    QStringDecoder decoder(
        text.encoding == TIniEncoding::Utf16Le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return QString(decoder.decode(bytes.sliced(text.markSize))).toUtf8();
}

QByteArray utf8AsUtf16(const QByteArray& utf8, TIniEncoding encoding) {
    QStringEncoder encoder(encoding == TIniEncoding::Utf16Le ? QStringEncoder::Utf16LE
                                                             : QStringEncoder::Utf16BE,
                           QStringEncoder::Flag::WriteBom);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return QByteArray(encoder.encode(QString(decoder.decode(utf8))));
}

// The bytes the lines are found in, and how they are text: a UTF-16 file as UTF-8.
std::pair<QByteArray, TIniText> workingText(const QByteArray& bytes) {
    const TIniText text = DetectIniText(bytes);
    if (isUtf16(text.encoding)) {
        QByteArray utf8 = utf16AsUtf8(bytes, text);
        const qsizetype markSize = utf8.startsWith(Utf8Mark) ? Utf8Mark.size() : 0;
        return {std::move(utf8), TIniText{TIniEncoding::Utf8, markSize}};
    }
    return {bytes, text};
}

} // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

QString TIniFile::ReadString(const QString& section, const QString& ident,
                             const QString& defaultValue) const {
    const TFileContent content = ReadRegularFile(FFileName, MaxFileSize);
    if (!content.bytes)
        return defaultValue;
    const auto [bytes, text] = workingText(*content.bytes);
    const std::optional<Line> key = find(bytes, text, section, {ident}).keys.front();
    if (!key)
        return defaultValue;
    Decoder decode(text.encoding);
    return valueOf(QByteArrayView(bytes).sliced(key->start, key->end - key->start), decode);
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    WriteStrings(section, {{ident, value}});
}

void TIniFile::WriteStrings(const QString& section, const TIniValues& values) {
    const auto fail = [this] {
        throw EIniFileException(
            QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(FFileName)));
    };
    // A line break would end the line early and add lines of its own.
    const bool lineBreaks =
        hasLineBreak(section) || std::any_of(values.begin(), values.end(), [](const auto& entry) {
            return hasLineBreak(entry.first) || hasLineBreak(entry.second);
        });
    if (lineBreaks)
        fail();
    const TFileContent content = ReadRegularFile(FFileName, MaxFileSize);
    if (!content.bytes && !content.missing)
        fail();
    // A file without write permission is read-only for everybody, root included.
    if (content.bytes && !(QFileInfo(FFileName).permissions() & QFileDevice::WriteOwner))
        fail();
    const QByteArray original = content.bytes.value_or(QByteArray());
    const TIniEncoding fileEncoding = DetectIniText(original).encoding;
    const auto [bytes, text] = workingText(original);
    // UTF-16 that is not valid (a lone surrogate, an odd byte) would not be written back
    // as it was.
    if (isUtf16(fileEncoding) && utf8AsUtf16(bytes, fileEncoding) != original)
        fail();
    const TIniValues distinctValues = distinct(values);
    QByteArray output = written(bytes, text, section, distinctValues, text.encoding);
    if (output == bytes && content.bytes)
        return; // every value reads as it is already
    if (isUtf16(fileEncoding)) {
        output = utf8AsUtf16(output, fileEncoding);
    } else if (DetectIniText(output).encoding != text.encoding) {
        const std::optional<QByteArray> kept =
            keepingHowItReads(bytes, output, text, section, distinctValues);
        if (!kept)
            fail();
        output = *kept;
    }
    // A file the reader would not load is no settings file.
    if (output.size() > MaxFileSize)
        fail();
    const TFileWriteResult result =
        WriteWholeFile(FFileName, output, {.sync = true, .followLink = true});
    if (result.stage == TFileWriteResult::Mixed)
        throw EIniFileException(
            QStringLiteral("Unable to write to %1. The file may now hold part of the new content")
                .arg(QDir::toNativeSeparators(FFileName)));
    if (!result)
        fail();
}
