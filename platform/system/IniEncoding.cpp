#include "IniEncoding.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace {

constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");
constexpr QByteArrayView Gb18030Mark("\x84\x31\x95\x33");

bool isWritten(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range written[] = {
        {0x00A0, 0x024F},   // Latin-1 supplement, Latin extended A and B
        {0x0370, 0x04FF},   // Greek, Cyrillic
        {0x1100, 0x11FF},   // hangul jamo
        {0x1E00, 0x1EFF},   // Latin extended additional
        {0x2000, 0x206F},   // general punctuation
        {0x3000, 0x30FF},   // CJK punctuation, kana
        {0x3130, 0x318F},   // hangul compatibility jamo
        {0x3400, 0x4DBF},   // CJK ideographs, extension A
        {0x4E00, 0x9FFF},   // CJK ideographs
        {0xAC00, 0xD7AF},   // hangul syllables
        {0xF900, 0xFAFF},   // CJK compatibility ideographs
        {0xFF00, 0xFFEF},   // fullwidth and halfwidth forms
        {0x20000, 0x3134F}, // CJK ideographs, extensions B to G
    };
    return std::any_of(std::begin(written), std::end(written),
                       [c](const Range& range) { return c >= range.first && c <= range.last; });
}

bool isAscii(char c) {
    return uchar(c) < 0x80;
}

// Whether the GB18030 bytes hold nothing but ASCII and pairs of GB2312's area, where the
// everyday Chinese characters are (both bytes 0xA1 and up, the first at most 0xF7).
bool isEverydayGb(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (isAscii(bytes[i]))
            continue;
        if (i + 1 == bytes.size() || uchar(bytes[i]) < 0xA1 || uchar(bytes[i]) > 0xF7 ||
            uchar(bytes[i + 1]) < 0xA1 || uchar(bytes[i + 1]) == 0xFF)
            return false;
        ++i;
    }
    return true;
}

bool isUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Qt decodes each stray byte as a replacement character; the file's own are not stray.
    const qsizetype stray = text.count(QChar::ReplacementCharacter) -
                            QByteArrayView(bytes).count(QByteArrayView("\xEF\xBF\xBD"));
    qsizetype written = 0;
    bool longCharacter = false;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80 || c == QChar::ReplacementCharacter)
            continue;
        if (!isWritten(c))
            return false;
        ++written;
        longCharacter = longCharacter || c >= 0x800;
    }
    if (!longCharacter || stray >= written)
        return false;
    QStringEncoder gb18030("GB18030");
    return !isEverydayGb(bytes) || isEverydayGb(QByteArray(gb18030(text)));
}

} // namespace

TIniText DetectIniText(QByteArrayView bytes) {
    if (bytes.startsWith(Utf8Mark))
        return {TIniEncoding::Utf8, Utf8Mark.size()};
    if (bytes.startsWith(Gb18030Mark))
        return {TIniEncoding::Gb18030, Gb18030Mark.size()};
    if (isUtf8(bytes))
        return {TIniEncoding::Utf8, 0};
    return {};
}
