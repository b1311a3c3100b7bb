#pragma once

#include <QList>
#include <QString>
#include <utility>

// Names and values to write, in the order new keys are added.
using TIniValues = QList<std::pair<QString, QString>>;

// An ini file read and written on every call: no copy of the file is kept. Section
// and key names match regardless of letter case. The text is GB18030, a superset of GBK,
// or UTF-8 or UTF-16 where the file is (IniEncoding.h); a write keeps the file's encoding
// and its byte-order mark, and a UTF-16 file that is not valid UTF-16 is not written. A write
// replaces the file atomically and leaves every line it does not change byte for byte as it was,
// whatever it holds: a key that already reads as the value written is not changed, and only a
// changed or added line is encoded. A write that changes nothing leaves the file alone. A symbolic
// link at the name is written through. Only a regular file of at most 1 MiB is ever read: anything
// else reads as no file and is never written, and no write makes a file larger. A value with blanks
// at either end, or in double quotes itself, is written in double quotes, which a read strips, so
// every value that holds no line break reads back as it was written.
class TIniFile {
public:
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return FFileName; }

    // The value of the key, or defaultValue when the file, the section or the key is
    // missing. A key with an empty value gives "".
    QString ReadString(const QString& section, const QString& ident,
                       const QString& defaultValue) const;

    // Creates the file, the section and the key as needed; raises EIniFileException
    // "Unable to write to <file>", and writes nothing, when the file cannot be written
    // or a name or the value holds a line break.
    void WriteString(const QString& section, const QString& ident, const QString& value);

    // Writes several keys of a section in one replacement of the file: all of them or, with
    // the same error as WriteString, none. Of names given twice the last value counts.
    void WriteStrings(const QString& section, const TIniValues& values);

private:
    QString FFileName;
};
