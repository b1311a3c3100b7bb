#pragma once

#include "Exception.h"

#include <QString>

// Raised when a folder cannot be entered; the message is the system's error text.
class EInOutError : public Exception {
    using Exception::Exception;
};

// Makes folder the process's current directory, or raises EInOutError.
void ChDir(const QString& folder);

// The process's current directory: an absolute path with no trailing separator,
// except for "/".
QString GetCurrentDir();
