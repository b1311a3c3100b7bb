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

// Judges the bytes by what people write. A UTF-8 byte-order mark makes them UTF-8 (and the
// GB18030 mark, U+FEFF in GB18030, GB18030: earlier versions wrote it). Without a mark they
// are UTF-8 when Qt's UTF-8 decoder reads them as
// - holding a character of three or four bytes (every Chinese character is one),
// - whose characters beyond ASCII are all ones people write: CJK ideographs and
//   punctuation, kana, hangul, fullwidth forms, Latin, Greek, Cyrillic and general
//   punctuation,
// - with fewer stray bytes (a Latin-1 "é" in a comment) than such characters,
// - and the same bytes do not read as GBK of nothing but everyday Chinese (the characters
//   of GB2312) while the UTF-8 reading holds others.
// Everything else is GB18030: no file, ASCII, GBK, and GBK that happens to be valid UTF-8:
// "岑光华" in GBK is the UTF-8 of "᯹⻪" (not written), "臧鸿波" that of "갺貨" (no
// everyday Chinese, while the GBK reading is), "图片" that of "ͼƬ" (two-byte characters only).
TIniText DetectIniText(QByteArrayView bytes);
