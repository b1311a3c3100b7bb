#pragma once

#include <QString>

// An ini file read and written on every call: no copy of the file is kept. Section
// and key names match regardless of letter case. The text is GB18030, a superset of
// GBK. A write replaces the file atomically and leaves every line it does not change
// byte for byte as it was.
class TIniFile {
public:
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return FFileName; }

    // The value of the key, or defaultValue when the file, the section or the key is
    // missing. A key with an empty value gives "".
    QString ReadString(const QString& section, const QString& ident,
                       const QString& defaultValue) const;

    // Creates the file, the section and the key as needed; raises EIniFileException
    // "Unable to write to <file>" when the file cannot be written.
    void WriteString(const QString& section, const QString& ident, const QString& value);

private:
    QString FFileName;
};
