#include "Roster.h"

#include "IniEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

namespace {

QStringDecoder DecoderFor(TIniEncoding encoding) {
    switch (encoding) {
    case TIniEncoding::Utf8:
        return QStringDecoder(QStringDecoder::Utf8);
    case TIniEncoding::Utf16Le:
        return QStringDecoder(QStringDecoder::Utf16LE);
    case TIniEncoding::Utf16Be:
        return QStringDecoder(QStringDecoder::Utf16BE);
    case TIniEncoding::Gb18030:
        break;
    }
    return QStringDecoder("GB18030");
}

// The fields of one CSV line: separated by commas, a field in double quotes may hold commas
// and doubled quotes.
QStringList CsvFields(QStringView line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            field += u'"';
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field.trimmed();
    return fields;
}

bool IsHeader(const QStringList& fields) {
    return fields.size() >= 2 && fields[0].compare(u"file", Qt::CaseInsensitive) == 0 &&
           fields[1].compare(u"name", Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<std::vector<TRosterRow>> ReadRoster(const QString& fileName, QString& error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the roster %1: %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const TIniText judged = DetectIniText(bytes);
    QStringDecoder decode = DecoderFor(judged.encoding);
    const QString text = decode(QByteArrayView(bytes).sliced(judged.markSize));
    std::vector<TRosterRow> rows;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = CsvFields(line);
        if (rows.empty() && IsHeader(fields))
            continue;
        if (fields.size() < 2 || fields[0].isEmpty() || fields[1].isEmpty()) {
            error = QStringLiteral("roster %1, line %2: no file and name").arg(fileName).arg(i + 1);
            return std::nullopt;
        }
        rows.push_back({fields[0], fields[1], int(i + 1)});
    }
    return rows;
}

bool RosterNames(const TRosterRow& row, const QString& input) {
    if (row.File == input || QDir::cleanPath(row.File) == QDir::cleanPath(input))
        return true;
    return !row.File.contains(u'/') && row.File == QFileInfo(input).fileName();
}
