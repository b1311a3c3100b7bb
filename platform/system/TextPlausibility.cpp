#include "TextPlausibility.h"

#include "CommonCharacters.h"

#include <QChar>
#include <QList>
#include <QString>

namespace TextPlausibility {

namespace {

// Bits for a Chinese character of each class of CommonCharacters::HanClasses, '1' to '5'.
constexpr int HanCost[] = {30, 25, 19, 15, 10};

constexpr int Ascii = 5;
// A letter of a script people write in, whichever: about what a common Chinese character
// costs, so that a word of Greek, Arabic or Thai weighs like the Chinese characters its bytes
// make in the other reading.
constexpr int Letter = 15;
// A combining mark on a letter of its script (a Thai vowel, a Devanagari virama, an accent):
// part of the character it sits on.
constexpr int Mark = 3;
// A letter that the script's everyday words seldom hold, like a Chinese character of few
// tables.
constexpr int Uncommon = 21;
// Letters of historic scripts and phonetic notation, a mark on nothing.
constexpr int Rare = 36;
// Above the costliest character: a byte that is no character of the reading.
constexpr int Replacement = 38;
constexpr int NoText = 40; // unassigned code points, controls, surrogates, private use
// A character outside the Basic Multilingual Plane (rare Chinese characters, historic
// scripts, emoji) costs as much as the two characters of the Plane that its four UTF-8
// bytes may be in GB18030.
constexpr int BeyondBmp = 48;
constexpr int Other = 24; // symbols and punctuation not listed

// Text mixes scripts at spaces and punctuation; a letter right after one of another script
// inside a word is rare: a hangul syllable beside a Chinese character, "caf茅", a Greek
// letter after a Hebrew one.
constexpr int ScriptChange = 24;

enum class Script {
    None, // digits, punctuation, symbols: they go with any script
    Any,  // combining accents: on a letter of any script
    Latin,
    Greek,
    Cyrillic,
    Armenian,
    Hebrew,
    Arabic,
    Thaana,
    Indic, // the scripts of India and of Sri Lanka, each in its block
    Thai,
    Lao,
    Tibetan,
    Myanmar,
    Georgian,
    Ethiopic,
    Khmer,
    Mongolian,
    Hangul,
    Chinese, // Chinese characters with kana, as Japanese writes them
    Bopomofo,
};

struct Range {
    char32_t first, last;
    int cost;
    Script script = Script::None;
};

// The first range holding a character counts. A range with a script holds the letters of
// that script that living languages write (each costs Letter, its marks Mark); the others
// give the cost of every character in them.
constexpr Range Ranges[] = {
    {0x00A0, 0x00BF, 16},                      // Latin-1 signs
    {0x00D7, 0x00D7, 16},                      // ×
    {0x00F7, 0x00F7, 16},                      // ÷
    {0x00C0, 0x017F, Letter, Script::Latin},   // Latin-1 letters, Latin extended A
    {0x01A0, 0x01A1, Letter, Script::Latin},   // Vietnamese ơ
    {0x01AF, 0x01B0, Letter, Script::Latin},   // Vietnamese ư
    {0x01CD, 0x01DC, Letter, Script::Latin},   // pinyin's ǎ ǐ ǒ ǔ ǖ ǘ ǚ ǜ
    {0x0218, 0x021B, Letter, Script::Latin},   // Romanian ș ț
    {0x0180, 0x024F, Uncommon, Script::Latin}, // Latin extended B
    {0x0250, 0x02AF, Rare},                    // phonetic letters
    {0x02B0, 0x02FF, 20},                      // modifier letters, tone marks
    {0x0300, 0x033F, Mark, Script::Any},       // combining accents of any script
    {0x0386, 0x03CE, Letter, Script::Greek},
    {0x0370, 0x03FF, Uncommon, Script::Greek},
    {0x0400, 0x045F, Letter, Script::Cyrillic},
    {0x0490, 0x0491, Letter, Script::Cyrillic}, // Ukrainian ґ
    {0x048A, 0x04FF, Uncommon, Script::Cyrillic},
    {0x0531, 0x0587, Letter, Script::Armenian},
    {0x05B0, 0x05EA, Letter, Script::Hebrew}, // points and letters
    {0x0610, 0x065F, Letter, Script::Arabic}, // letters and vowel marks
    {0x067E, 0x067E, Letter, Script::Arabic}, // پ
    {0x0686, 0x0686, Letter, Script::Arabic}, // چ
    {0x0698, 0x0698, Letter, Script::Arabic}, // ژ
    {0x06A9, 0x06A9, Letter, Script::Arabic}, // ک
    {0x06AF, 0x06AF, Letter, Script::Arabic}, // گ
    {0x06CC, 0x06CC, Letter, Script::Arabic}, // ی
    {0x0600, 0x06FF, Uncommon, Script::Arabic},
    {0x0780, 0x07B1, Letter, Script::Thaana},
    {0x0900, 0x0DFF, Letter, Script::Indic},
    {0x0E01, 0x0E4E, Letter, Script::Thai},
    {0x0E81, 0x0EDF, Letter, Script::Lao},
    {0x0F00, 0x0FFF, Letter, Script::Tibetan},
    {0x1000, 0x109F, Letter, Script::Myanmar},
    {0x10D0, 0x10FF, Letter, Script::Georgian},
    {0x1100, 0x11FF, Uncommon, Script::Hangul}, // jamo
    {0x1200, 0x139F, Letter, Script::Ethiopic},
    {0x1780, 0x17FF, Letter, Script::Khmer},
    {0x1800, 0x18AF, Letter, Script::Mongolian},
    {0x1EA0, 0x1EF9, Letter, Script::Latin},   // Vietnamese
    {0x1E00, 0x1EFF, Uncommon, Script::Latin}, // Latin extended additional
    {0x1F00, 0x1FFF, Uncommon, Script::Greek}, // polytonic Greek
    {0x2010, 0x2027, 12},                      // dashes, quotation marks, ellipsis
    {0x2030, 0x205E, 16},                      // per mille, primes
    {0x2000, 0x206F, Other},                   // spaces and format characters
    {0x2100, 0x21FF, 17},                      // letterlike symbols, number forms, arrows
    {0x2200, 0x22FF, 17},                      // mathematical operators
    {0x2460, 0x24FF, 16},                      // enclosed numbers
    {0x2500, 0x25FF, 16},                      // box drawing, geometric shapes
    {0x2600, 0x26FF, 17},                      // miscellaneous symbols
    {0x2E80, 0x2FDF, 26},                      // CJK radicals
    {0x3001, 0x3002, 10},                      // 、。
    {0x3008, 0x3011, 10},                      // 《》「」【】
    {0x3000, 0x303F, 14},                      // other CJK punctuation
    {0x3040, 0x30FF, Letter, Script::Chinese}, // kana
    {0x3100, 0x312F, 18, Script::Bopomofo},
    {0x3131, 0x318E, Uncommon, Script::Hangul}, // compatibility jamo
    {0x3200, 0x33FF, 18},                       // enclosed and compatibility CJK
    {0x3400, 0x4DBF, 26, Script::Chinese},      // CJK ideographs, extension A
    {0xF900, 0xFAFF, 24, Script::Chinese},      // CJK compatibility ideographs
    {0xFF01, 0xFF5E, 12},                       // fullwidth ASCII
    {0xFF61, 0xFF9F, 18, Script::Chinese},      // halfwidth katakana
    {0xFFE0, 0xFFEE, 16},                       // fullwidth signs
};

const Range* RangeOf(char32_t c) {
    for (const Range& range : Ranges)
        if (c >= range.first && c <= range.last)
            return &range;
    return nullptr;
}

bool IsMark(QChar::Category category) {
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

Script ScriptOf(char32_t c) {
    if (c < 0x80)
        return QChar::isLetter(c) ? Script::Latin : Script::None;
    if (c >= CommonCharacters::FirstHan && c <= CommonCharacters::LastHan)
        return Script::Chinese;
    if (c >= CommonCharacters::FirstHangul && c <= CommonCharacters::LastHangul)
        return Script::Hangul;
    const Range* range = RangeOf(c);
    if (!range || !(QChar::isLetter(c) || IsMark(QChar::category(c))))
        return Script::None;
    return range->script;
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
        return IsCommonHangul(c) ? Letter : Rare;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_NotAssigned || category == QChar::Other_Surrogate ||
        category == QChar::Other_Control || category == QChar::Other_PrivateUse)
        return NoText;
    if (c > 0xFFFF)
        return BeyondBmp;
    const Range* range = RangeOf(c);
    // Scripts not listed are historic scripts or notations.
    if (!range) {
        const QChar::Script script = QChar::script(c);
        return script == QChar::Script_Common || script == QChar::Script_Inherited ? Other : Rare;
    }
    if (range->script == Script::None)
        return range->cost;
    if (IsMark(category))
        return Mark;
    return QChar::isLetter(c) ? range->cost : Other;
}

qint64 Cost(QStringView text) {
    qint64 sum = 0;
    Script previous = Script::None;
    for (const char32_t c : text.toUcs4()) {
        sum += Cost(c);
        Script script = ScriptOf(c);
        if (IsMark(QChar::category(c))) {
            // A mark sits on the letter before it, of its own script unless it is one of
            // every script's.
            if (previous == Script::None || (script != Script::Any && script != previous))
                sum += Rare;
            script = previous;
        } else if (script != Script::None && previous != Script::None && script != previous) {
            sum += ScriptChange;
        }
        previous = script;
    }
    return sum;
}

} // namespace TextPlausibility
