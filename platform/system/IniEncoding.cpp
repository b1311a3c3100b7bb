/*
 * Picks the encoding of an ini file's bytes: a leading mark settles it; otherwise non-ASCII bytes
 * are decoded as UTF-8 and as GB18030 and the costs compared.
 */
#include "IniEncoding.h"

#include "TextPlausibility.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

constexpr QByteArrayView Utf16LeMark("\xFF\xFE");
constexpr QByteArrayView Utf16BeMark("\xFE\xFF");
constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");
constexpr QByteArrayView Gb18030Mark("\x84\x31\x95\x33");

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// A character cut short at the end decodes as a replacement character, as it does before a
// line break: a decoder on its own drops it.
bool readsBetterAsUtf8(QByteArrayView bytes) {
    // ASCII reads alike both ways, so neither decoding is needed.
    if (isAscii(bytes))
        return false;
    const QByteArray withLineBreak = bytes.toByteArray() + '\n';
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    // Strictly less: equal costs leave the bytes GB18030.
    return TextPlausibility::Cost(QString(utf8.decode(withLineBreak))) <
           TextPlausibility::Cost(QString(gb18030.decode(withLineBreak)));
}

} // namespace

TIniText DetectIniText(QByteArrayView bytes) {
    // The four marks start with different bytes, so the order of these tests does not matter.
    if (bytes.startsWith(Utf16LeMark))
        return {TIniEncoding::Utf16Le, Utf16LeMark.size()};
    if (bytes.startsWith(Utf16BeMark))
        return {TIniEncoding::Utf16Be, Utf16BeMark.size()};
    if (bytes.startsWith(Utf8Mark))
        return {TIniEncoding::Utf8, Utf8Mark.size()};
    if (bytes.startsWith(Gb18030Mark))
        return {TIniEncoding::Gb18030, Gb18030Mark.size()};
    if (readsBetterAsUtf8(bytes))
        return {TIniEncoding::Utf8, 0};
    // The defaults of TIniText, GB18030 with no mark to skip; empty input ends here too.
    return {};
}
