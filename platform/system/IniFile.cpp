#include "IniFile.h"

#include "Exception.h"
#include "FileWrite.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

const char* const codec = "GB18030";

// Far above any real settings file; a larger one is not ours and is never loaded.
constexpr qint64 MaxFileSize = 1024 * 1024;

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
    // A character cut short at the end of the piece decodes as a replacement character,
    // as it does when a line break follows: the decoder would otherwise hold its bytes
    // back and drop them, and a line would read differently once a write puts a line
    // break after it.
    QString operator()(QByteArrayView bytes) {
        if (isAscii(bytes))
            return QString::fromLatin1(bytes);
        if (FDecoder)
            FDecoder->resetState();
        else
            FDecoder.emplace(codec);
        QString text = (*FDecoder)(bytes);
        text += (*FDecoder)(QByteArrayView("\n", 1));
        text.chop(1);
        return text;
    }

private:
    std::optional<QStringDecoder> FDecoder;
};

QByteArray encode(const QString& text) {
    QStringEncoder encoder(codec);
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

// Where a key lives, found in one pass over the file.
struct Place {
    bool section = false;
    std::optional<Line> key;
    Line sectionLast; // the section's last non-blank line (or its header)
};

Place find(QByteArrayView bytes, const QString& section, const QString& ident) {
    Decoder decode;
    Place place;
    Line line;
    while (line.next < bytes.size()) {
        line.start = line.next;
        const auto* found = static_cast<const char*>(
            std::memchr(bytes.data() + line.start, '\n', size_t(bytes.size() - line.start)));
        const qsizetype newline = found ? found - bytes.data() : -1;
        line.next = newline < 0 ? bytes.size() : newline + 1;
        line.end = newline < 0 ? bytes.size() : newline;
        if (newline >= 0 && line.end > line.start && bytes[line.end - 1] == '\r')
            --line.end;
        const QByteArrayView text = bytes.sliced(line.start, line.end - line.start);

        qsizetype first = 0;
        while (first < text.size() && isBlankByte(text[first]))
            ++first;
        if (first == text.size())
            continue; // blank
        if (text[first] == '[') {
            if (place.section)
                break;
            const QString rest = decode(text.sliced(first + 1));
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
        const qsizetype equals = text.indexOf('=');
        if (!place.key && equals >= 0 && isName(text.first(equals), ident, decode))
            place.key = line;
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
QByteArray quoted(const QString& value) {
    const bool needsQuotes =
        !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()) ||
                             (value.size() >= 2 && value.front() == u'"' && value.back() == u'"'));
    return needsQuotes ? '"' + encode(value) + '"' : encode(value);
}

QString unquoted(const QString& value) {
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        return value.mid(1, value.size() - 2);
    return value;
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

QString TIniFile::ReadString(const QString& section, const QString& ident,
                             const QString& defaultValue) const {
    const TFileContent content = ReadRegularFile(FFileName, MaxFileSize);
    if (!content.bytes)
        return defaultValue;
    const QByteArrayView bytes(*content.bytes);
    const Place place = find(bytes, section, ident);
    if (!place.key)
        return defaultValue;
    const QByteArrayView text = bytes.sliced(place.key->start, place.key->end - place.key->start);
    return unquoted(trimBlanks(Decoder()(text.sliced(text.indexOf('=') + 1))));
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    const auto fail = [this] {
        throw EIniFileException(
            QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(FFileName)));
    };
    // A line break would end the line early and add lines of its own.
    if (hasLineBreak(section) || hasLineBreak(ident) || hasLineBreak(value))
        fail();
    const TFileContent content = ReadRegularFile(FFileName, MaxFileSize);
    if (!content.bytes && !content.missing)
        fail();
    // A file without write permission is read-only for everybody, root included.
    if (content.bytes && !(QFileInfo(FFileName).permissions() & QFileDevice::WriteOwner))
        fail();
    const QByteArray bytes = content.bytes.value_or(QByteArray());
    const QByteArray lineBreak = lineBreakOf(bytes);
    const Place place = find(bytes, section, ident);

    QByteArray output;
    output.reserve(bytes.size() + section.size() * 3 + ident.size() * 3 + value.size() * 3 + 16);
    if (place.key) {
        const qsizetype valueStart = bytes.indexOf('=', place.key->start) + 1;
        output += QByteArrayView(bytes).first(valueStart);
        output += quoted(value);
        output += QByteArrayView(bytes).sliced(place.key->end);
    } else {
        // The line the new ones follow must end in a line break.
        const qsizetype insertAt = place.section ? place.sectionLast.next : bytes.size();
        output += QByteArrayView(bytes).first(insertAt);
        if (insertAt > 0 && bytes[insertAt - 1] != '\n')
            output += lineBreak;
        if (!place.section)
            output += '[' + encode(section) + ']' + lineBreak;
        output += encode(ident) + '=' + quoted(value) + lineBreak;
        output += QByteArrayView(bytes).sliced(insertAt);
    }
    if (!WriteWholeFile(FFileName, output, {.sync = true, .followLink = true}))
        fail();
}
