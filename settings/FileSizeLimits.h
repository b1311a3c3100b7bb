#pragma once

#include <QString>
#include <span>

// The limits on a JPG photo's file size that the preview's menu offers, in KB of 1024
// bytes, in the menu's order; the first, 0, is none.
std::span<const int> FileSizeLimits();

// As the menu shows it: "不限", or "20 KB" and so on.
QString FileSizeLimitText(int kb);

// The limit that text (as config.ini keeps it) names when it is one of those offered, 0
// (none) otherwise.
int OfferedFileSizeLimit(const QString& text);
