#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The encodings an ini file is read and written in. GB18030 (a superset of GBK) is the
// settings file's own; UTF-8 is what Linux editors write; UTF-16 with its byte-order mark
// is what Windows editors save as "Unicode".
enum class TIniEncoding { Gb18030, Utf8, Utf16Le, Utf16Be };

// How the bytes of a file are text: their encoding, and the size of the byte-order mark
// they start with (0 without one).
struct TIniText {
    TIniEncoding encoding = TIniEncoding::Gb18030;
    qsizetype markSize = 0;
};

// Judges the bytes by their byte-order mark, else by what people write. A UTF-16 mark
// (little- or big-endian) makes them UTF-16, a UTF-8 mark UTF-8, and the GB18030 mark
// (U+FEFF in GB18030, which earlier versions wrote) GB18030. Without a mark they are read
// both as UTF-8 and as GB18030, and are UTF-8 when that reading is the more plausible
// text (TextPlausibility.h): "張強" in UTF-8 reads as GB18030 "寮靛挤", three less common
// characters where UTF-8 has two common ones, while "岑光华" in GBK, also valid UTF-8,
// reads there as "᯹⻪", an unassigned code point and a radical. A character cut short by the
// end of the bytes counts as a byte that is no character, as it does before a line break.
// ASCII, and bytes that read equally well both ways, are GB18030.
TIniText DetectIniText(QByteArrayView bytes);
