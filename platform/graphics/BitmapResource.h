#pragma once

#include "Exception.h"

#include <QImage>

// Raised when the program's resources hold no bitmap of the requested name.
class EResNotFound : public Exception {
    using Exception::Exception;
};

// The bitmap resource of that name (":/bitmaps/<NAME>.bmp"), found regardless of letter
// case; raises EResNotFound "Resource <name> not found" when there is none.
QImage LoadBitmapResource(const QString& name);
