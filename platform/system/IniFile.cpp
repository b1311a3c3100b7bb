#include "IniFile.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>
#include <vector>

namespace {

const char* const codec = "GB18030";

// One line of the file: its bytes without the line break, and the break itself.
struct Line {
    QByteArray text;
    QByteArray ending;
};

std::vector<Line> splitLines(const QByteArray& bytes) {
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines.push_back({bytes.mid(start), {}});
            break;
        }
        qsizetype end = newline;
        if (end > start && bytes[end - 1] == '\r')
            --end;
        lines.push_back({bytes.mid(start, end - start), bytes.mid(end, newline + 1 - end)});
        start = newline + 1;
    }
    return lines;
}

// A character cut short at the end of the bytes decodes as a replacement character, as it
// does when a line break follows: the decoder would otherwise hold its bytes back and drop
// them, and a line would read differently once a write puts a line break after it.
QString decode(const QByteArray& bytes) {
    QStringDecoder decoder(codec);
    QString text = decoder(bytes + '\n');
    text.chop(1);
    return text;
}

QByteArray encode(const QString& text) {
    QStringEncoder encoder(codec);
    return encoder(text);
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

std::optional<QString> sectionName(const Line& line) {
    const QString text = trimBlanks(decode(line.text));
    if (!text.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = text.indexOf(u']');
    return trimBlanks(text.mid(1, close < 0 ? -1 : close - 1));
}

std::optional<QString> keyName(const Line& line) {
    const qsizetype equals = line.text.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return trimBlanks(decode(line.text.left(equals)));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key lives: the section's header line and the key's line, if any.
struct Place {
    std::optional<size_t> section;
    std::optional<size_t> key;
    size_t sectionEnd = 0; // one past the section's last non-blank line
};

Place find(const std::vector<Line>& lines, const QString& section, const QString& ident) {
    Place place;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            if (place.section)
                break;
            if (sameName(*name, section)) {
                place.section = i;
                place.sectionEnd = i + 1;
            }
            continue;
        }
        if (!place.section)
            continue;
        if (!trimBlanks(decode(lines[i].text)).isEmpty())
            place.sectionEnd = i + 1;
        if (!place.key) {
            const auto key = keyName(lines[i]);
            if (key && sameName(*key, ident))
                place.key = i;
        }
    }
    return place;
}

QByteArray lineBreakOf(const std::vector<Line>& lines) {
    for (const Line& line : lines)
        if (!line.ending.isEmpty())
            return line.ending;
#if defined(Q_OS_WIN)
    return "\r\n";
#else
    return "\n";
#endif
}

} // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

QString TIniFile::ReadString(const QString& section, const QString& ident,
                             const QString& defaultValue) const {
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const auto lines = splitLines(file.readAll());
    const Place place = find(lines, section, ident);
    if (!place.key)
        return defaultValue;
    const QByteArray& text = lines[*place.key].text;
    return trimBlanks(decode(text.mid(text.indexOf('=') + 1)));
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    const auto fail = [this] {
        throw EIniFileException(
            QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(FFileName)));
    };
    QByteArray bytes;
    QFile existing(FFileName);
    if (existing.exists()) {
        // A file without write permission is read-only for everybody, root included.
        if (!(existing.permissions() & QFileDevice::WriteOwner) ||
            !existing.open(QIODevice::ReadOnly))
            fail();
        bytes = existing.readAll();
        existing.close();
    }
    auto lines = splitLines(bytes);
    const QByteArray lineBreak = lineBreakOf(lines);
    const Place place = find(lines, section, ident);
    const QByteArray entry = encode(ident) + '=' + encode(value);
    if (place.key) {
        Line& line = lines[*place.key];
        line.text = line.text.left(line.text.indexOf('=') + 1) + encode(value);
    } else {
        // The line the new ones follow must end in a line break.
        const size_t after = place.section ? place.sectionEnd : lines.size();
        if (after > 0 && lines[after - 1].ending.isEmpty())
            lines[after - 1].ending = lineBreak;
        if (place.section) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.sectionEnd),
                         Line{entry, lineBreak});
        } else {
            lines.push_back({'[' + encode(section) + ']', lineBreak});
            lines.push_back({entry, lineBreak});
        }
    }
    QByteArray output;
    for (const Line& line : lines)
        output += line.text + line.ending;

    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(output) != output.size() || !file.commit())
        fail();
}
