/*
 * Supplies the file size choices, their menu texts and the parsing of a stored limit.
 */
#include "FileSizeLimits.h"

#include <algorithm>

namespace {

// Those asked for by registration and exam sites.
constexpr int Limits[] = {0, 20, 30, 50, 100, 200};

constexpr int LargestLimit = 10000;

} // namespace

std::span<const int> FileSizeLimits() {
    return Limits;
}

std::vector<int> FileSizeLimitsWith(int chosenKB) {
    std::vector<int> limits(std::begin(Limits), std::end(Limits));
    // Limits must stay in ascending order for upper_bound: 75 goes between 50 and 100, while 50
    // adds nothing.
    if (std::find(limits.begin(), limits.end(), chosenKB) == limits.end())
        limits.insert(std::upper_bound(limits.begin(), limits.end(), chosenKB), chosenKB);
    return limits;
}

QString FileSizeLimitText(int kb) {
    return kb == 0 ? QStringLiteral("不限") : QStringLiteral("%1 KB").arg(kb);
}

std::optional<int> FileSizeLimitOf(const QString& text) {
    bool number = false;
    const int kb = text.toInt(&number);
    // toInt also gives 0 on failure, so the flag separates bad text from a real "0".
    if (!number || kb < 0 || kb > LargestLimit)
        return std::nullopt;
    return kb;
}
