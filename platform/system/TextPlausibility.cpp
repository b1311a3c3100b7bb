#include "TextPlausibility.h"

#include "CommonCharacters.h"

#include <QChar>
#include <QList>
#include <QString>

namespace TextPlausibility {

namespace {

// Bits for a Chinese character of each class of CommonCharacters::HanClasses, '1' to '4'.
constexpr int HanCost[] = {23, 19, 15, 10};

constexpr int Ascii = 5;
constexpr int Replacement = 28; // a byte that is no character of the reading
constexpr int NoText = 40;      // unassigned code points, controls, surrogates
constexpr int Other = 24;

// Text mixes scripts at spaces and punctuation; a letter right after one of another script
// (a hangul syllable beside a Chinese character, "caf茅") is rare.
constexpr int ScriptChange = 6;

struct Range {
    char32_t first, last;
    int cost;
};

// Blocks by how often a Chinese user's text holds them; the first range holding a character
// counts.
constexpr Range Ranges[] = {
    {0x00A0, 0x00BF, 16},        // Latin-1 signs
    {0x00C0, 0x00FF, 14},        // Latin-1 letters
    {0x0100, 0x017F, 17},        // Latin extended A
    {0x01CD, 0x01DC, 17},        // pinyin's ǎ ǐ ǒ ǔ ǖ ǘ ǚ ǜ
    {0x0180, 0x024F, 21},        // Latin extended B
    {0x0391, 0x03A9, 16},        // Greek capitals
    {0x03B1, 0x03C9, 16},        // Greek small letters
    {0x0401, 0x0401, 16},        // Cyrillic Ё
    {0x0410, 0x044F, 16},        // Cyrillic
    {0x0451, 0x0451, 16},        // Cyrillic ё
    {0x1E00, 0x1EFF, 19},        // Latin extended additional (Vietnamese)
    {0x2010, 0x2027, 12},        // dashes, quotation marks, ellipsis
    {0x2030, 0x205E, 16},        // per mille, primes
    {0x2000, 0x206F, Other},     // spaces and format characters
    {0x2100, 0x21FF, 17},        // letterlike symbols, number forms, arrows
    {0x2200, 0x22FF, 17},        // mathematical operators
    {0x2460, 0x24FF, 16},        // enclosed numbers
    {0x2500, 0x25FF, 16},        // box drawing, geometric shapes
    {0x2600, 0x26FF, 17},        // miscellaneous symbols
    {0x2E80, 0x2FDF, 26},        // CJK radicals
    {0x3001, 0x3002, 10},        // 、。
    {0x3008, 0x3011, 10},        // 《》「」【】
    {0x3000, 0x303F, 14},        // other CJK punctuation
    {0x3040, 0x30FF, 14},        // kana
    {0x3100, 0x312F, 18},        // bopomofo
    {0x3200, 0x33FF, 18},        // enclosed and compatibility CJK
    {0x3400, 0x4DBF, 26},        // CJK ideographs, extension A
    {0xE000, 0xF8FF, 32},        // private use
    {0xF900, 0xFAFF, 24},        // CJK compatibility ideographs
    {0xFF01, 0xFF5E, 12},        // fullwidth ASCII
    {0xFF61, 0xFF9F, 18},        // halfwidth katakana
    {0xFFE0, 0xFFEE, 16},        // fullwidth signs
    {0x20000, 0x3134F, 26},      // CJK ideographs, extensions B to G
    {0xF0000, 0x10FFFF, NoText}, // supplementary private use
};

enum class Script { None, Han, Hangul, Latin, GreekCyrillic };

Script ScriptOf(char32_t c) {
    // Kana goes with Chinese characters, as Japanese writes them.
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
        (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0x20000 && c <= 0x3134F))
        return Script::Han;
    if (c >= CommonCharacters::FirstHangul && c <= CommonCharacters::LastHangul)
        return Script::Hangul;
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
        (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) || (c >= 0x1E00 && c <= 0x1EFF))
        return Script::Latin;
    if (c >= 0x0370 && c <= 0x04FF)
        return Script::GreekCyrillic;
    return Script::None;
}

int HanCostOf(char32_t c) {
    return HanCost[CommonCharacters::HanClasses[c - CommonCharacters::FirstHan] - '1'];
}

bool IsCommonHangul(char32_t c) {
    const char32_t index = c - CommonCharacters::FirstHangul;
    return (CommonCharacters::CommonHangul[index / 8] >> (index % 8)) & 1;
}

} // namespace

int Cost(char32_t c) {
    if (c < 0x80)
        return Ascii;
    if (c == QChar::ReplacementCharacter)
        return Replacement;
    if (c >= CommonCharacters::FirstHan && c <= CommonCharacters::LastHan)
        return HanCostOf(c);
    if (c >= CommonCharacters::FirstHangul && c <= CommonCharacters::LastHangul)
        return IsCommonHangul(c) ? 18 : 32;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_NotAssigned || category == QChar::Other_Surrogate ||
        category == QChar::Other_Control)
        return NoText;
    for (const Range& range : Ranges)
        if (c >= range.first && c <= range.last)
            return range.cost;
    return Other;
}

qint64 Cost(QStringView text) {
    qint64 sum = 0;
    Script previous = Script::None;
    for (const char32_t c : text.toUcs4()) {
        sum += Cost(c);
        const Script script = ScriptOf(c);
        if (script != Script::None && previous != Script::None && script != previous)
            sum += ScriptChange;
        previous = script;
    }
    return sum;
}

} // namespace TextPlausibility
