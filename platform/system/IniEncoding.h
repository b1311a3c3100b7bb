#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The encodings an ini file is read and written in. GB18030 (a superset of GBK) is the
// settings file's own; UTF-8 is what Linux editors write.
enum class TIniEncoding { Gb18030, Utf8 };

// How the bytes of a file are text: their encoding, and the size of the byte-order mark
// they start with (0 without one).
struct TIniText {
    TIniEncoding encoding = TIniEncoding::Gb18030;
    qsizetype markSize = 0;
};

// A UTF-8 byte-order mark, or bytes that are valid UTF-8 holding a character of three or
// four bytes (every Chinese character is one), are UTF-8. Everything else is GB18030: no
// file, ASCII, and also valid UTF-8 whose characters all have two bytes, which is what
// Chinese in GBK often looks like ("图片" in GBK is the UTF-8 of "ͼƬ"). A file may also
// start with the GB18030 mark, U+FEFF in GB18030, which the writer adds where nothing else
// would keep its encoding (IniEncodingMark).
TIniText DetectIniText(QByteArrayView bytes);

// The byte-order mark of an encoding.
QByteArray IniEncodingMark(TIniEncoding encoding);
