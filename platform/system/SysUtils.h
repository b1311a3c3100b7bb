#pragma once

#include <QChar>
#include <QString>

// The path separator of the platform: "/" here, "\" on Windows.
inline constexpr QChar PathDelim = QChar(u'/');

// The full path of the running executable, symbolic links resolved.
QString ExecutableFileName();

// The folder part of a file name, up to and including its last separator.
QString ExtractFilePath(const QString& fileName);

// Replaces the extension after the last "." of the name part, or appends one.
QString ChangeFileExt(const QString& fileName, const QString& extension);

// Removes the characters with codes 0 to 32 at both ends, nothing else.
QString Trim(const QString& text);

// The system's text for an error number, as the error boxes show it.
QString SystemReason(int error);
