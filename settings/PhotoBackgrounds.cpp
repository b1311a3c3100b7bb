#include "PhotoBackgrounds.h"

#include <algorithm>

namespace {

// The colours ID photos are asked for: white for ID cards and passports, blue and red for
// many one- and two-inch photos.
constexpr TPhotoBackground Backgrounds[] = {
    {"original", "原背景", 0, true},
    {"white", "白色", 0xffffffff, false},
    {"blue", "蓝色", 0xff438edb, false},
    {"red", "红色", 0xffff0000, false},
};

} // namespace

std::span<const TPhotoBackground> PhotoBackgrounds() {
    return Backgrounds;
}

const TPhotoBackground& PhotoBackgroundById(const QString& id) {
    const auto* found = std::find_if(
        std::begin(Backgrounds), std::end(Backgrounds),
        [&](const TPhotoBackground& background) { return id == QLatin1StringView(background.Id); });
    return found == std::end(Backgrounds) ? Backgrounds[0] : *found;
}
