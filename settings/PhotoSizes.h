#pragma once

#include <QSize>
#include <QString>
#include <span>

// A standard photo size: the photo's pixels and print resolution, and where the head sits
// in it. The free cut has no pixels: the photo is whatever the user frames.
struct TPhotoSize {
    // Kept in config.ini; never changes once released.
    const char* Id;
    // As the menu shows it (UTF-8).
    const char* Name;
    QSize Pixels;
    int Dpi;
    // The head, crown to chin, as a share of the photo's height.
    double HeadShare;
    // The gap between the photo's top edge and the crown, as a share of its height.
    double CrownGap;

    bool Free() const { return Pixels.isEmpty(); }
    QString Text() const { return QString::fromUtf8(Name); }
    // Width over height.
    double Ratio() const { return double(Pixels.width()) / Pixels.height(); }
};

// Every size in the menu's order; the first is the free cut.
std::span<const TPhotoSize> PhotoSizes();

// The size kept under id; the free cut for an empty or unknown id.
const TPhotoSize& PhotoSizeById(const QString& id);
