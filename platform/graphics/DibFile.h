#pragma once

class QImage;
class QString;

// Writes the image as a Windows bitmap file: to a temporary file beside fileName that then
// replaces it, so that a failed write leaves the old file whole. False when it failed.
bool WriteDibFile(const QImage& image, const QString& fileName);
