#include "IniEncoding.h"

namespace {

constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");
constexpr QByteArrayView Gb18030Mark("\x84\x31\x95\x33");

bool isContinuation(uchar byte) {
    return (byte & 0xC0) == 0x80;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF) holding a character of three or four bytes.
bool isUtf8WithLongCharacters(QByteArrayView bytes) {
    bool longCharacter = false;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        qsizetype length = 0;
        uchar low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        const uchar second = uchar(bytes[i + 1]);
        if (second < low || second > high)
            return false;
        for (qsizetype k = 2; k < length; ++k)
            if (!isContinuation(uchar(bytes[i + k])))
                return false;
        longCharacter = longCharacter || length > 2;
        i += length;
    }
    return longCharacter;
}

} // namespace

TIniText DetectIniText(QByteArrayView bytes) {
    if (bytes.startsWith(Utf8Mark))
        return {TIniEncoding::Utf8, Utf8Mark.size()};
    if (bytes.startsWith(Gb18030Mark))
        return {TIniEncoding::Gb18030, Gb18030Mark.size()};
    if (isUtf8WithLongCharacters(bytes))
        return {TIniEncoding::Utf8, 0};
    return {};
}

QByteArray IniEncodingMark(TIniEncoding encoding) {
    return (encoding == TIniEncoding::Utf8 ? Utf8Mark : Gb18030Mark).toByteArray();
}
