#include "FileSizeLimits.h"

#include <algorithm>

namespace {

// Those asked for by registration and exam sites.
constexpr int Limits[] = {0, 20, 30, 50, 100, 200};

} // namespace

std::span<const int> FileSizeLimits() {
    return Limits;
}

QString FileSizeLimitText(int kb) {
    return kb == 0 ? QStringLiteral("不限") : QStringLiteral("%1 KB").arg(kb);
}

int OfferedFileSizeLimit(const QString& text) {
    bool number = false;
    const int kb = text.toInt(&number);
    return number && std::find(std::begin(Limits), std::end(Limits), kb) != std::end(Limits) ? kb
                                                                                             : 0;
}
