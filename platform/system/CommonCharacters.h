#pragma once

// How commonly characters are written, from the Unihan database (generated into
// CommonCharacters.cpp by scripts/make-common-characters.sh).
namespace CommonCharacters {

constexpr char32_t FirstHan = 0x4E00;
constexpr char32_t LastHan = 0x9FFF;
// For each CJK unified ideograph from FirstHan to LastHan, a digit: '5' for the most
// frequent characters of Chinese text, '4' for those of GB 2312 level 1, Big5 level 1 and
// the 3500 general standard characters of 2013, '3' for the rest of GB 2312 and of the
// 6500 general standard characters, '2' for the traditional characters of Big5 level 2
// that none of those hold, '1' for characters few people ever write.
extern const char HanClasses[];

constexpr char32_t FirstHangul = 0xAC00;
constexpr char32_t LastHangul = 0xD7A3;
// A bit for each hangul syllable from FirstHangul, lowest bit first: set for the 2350 of
// KS X 1001, which Korean text is written with.
extern const unsigned char CommonHangul[];

} // namespace CommonCharacters
