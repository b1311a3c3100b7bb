#pragma once

#include <QStringView>

// How plausible characters are as text people write, in bits: about how many a character
// costs to name among all that people write, so that a rare one costs more. Chinese
// characters are rated by how commonly they are written, simplified and traditional alike
// (CommonCharacters.h); letters, kana, hangul and punctuation by their script; characters
// no text holds (controls, unassigned code points, a decoder's replacement character) cost
// the most, and a letter right after one of another script costs extra. Two readings of
// the same bytes compare by their costs: the lower is the more plausible.
namespace TextPlausibility {

int Cost(char32_t c);

// The sum of the characters' costs and of their changes of script.
qint64 Cost(QStringView text);

} // namespace TextPlausibility
