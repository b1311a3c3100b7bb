#pragma once

#include <QStringView>

// How plausible characters are as text people write, in bits: about how many a character
// costs to name among all that people write, so that a rare one costs more. Chinese
// characters are rated by how commonly they are written, simplified and traditional alike
// (CommonCharacters.h). A letter of any script that living languages write (Latin, Greek,
// Cyrillic, Arabic, Hebrew, Thai, Devanagari, hangul, kana …) costs like a common Chinese
// character, and a combining mark on it little; letters its words seldom hold cost more.
// Historic scripts, phonetic notation, characters beyond the Basic Multilingual Plane and
// a mark on nothing cost a lot, characters no text holds (controls, unassigned code points,
// private use, a decoder's replacement character) the most; and a letter right after one of
// another script, inside a word, costs extra. Two readings of the same bytes compare by
// their costs: the lower is the more plausible.
namespace TextPlausibility {

int Cost(char32_t c);

// The sum of the characters' costs and of their changes of script.
qint64 Cost(QStringView text);

} // namespace TextPlausibility
