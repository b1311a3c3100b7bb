#pragma once

#include <QString>
#include <optional>
#include <span>
#include <vector>

// The limits on a JPG photo's file size that the preview's menu offers, in KB of 1000
// bytes, in the menu's order; the first, 0, is none.
std::span<const int> FileSizeLimits();

// The menu's items: those offered and, when it is none of them, the limit chosen, among them
// by size.
std::vector<int> FileSizeLimitsWith(int chosenKB);

// As the menu shows it: "不限", or "20 KB" and so on.
QString FileSizeLimitText(int kb);

// The limit that text (as config.ini keeps it) names: any whole number of KB from 1 to
// 10,000, or 0 for none; nothing for any other text.
std::optional<int> FileSizeLimitOf(const QString& text);
