#pragma once

#include <QSize>
#include <QString>
#include <span>

// A span of the photo's pixels that a measure of the head must fall in, as a checker of the
// document measures it. Unset (both 0) when the document says nothing of that measure.
struct TBand {
    double Min = 0;
    double Max = 0;

    constexpr bool Set() const { return Max > 0; }
    constexpr double Middle() const { return (Min + Max) / 2; }
    constexpr bool Holds(double value, double tolerance = 0) const {
        return value >= Min - tolerance && value <= Max + tolerance;
    }
};

// Where a document wants the head in its photo, in the photo's own pixels. Heights run down
// from the photo's top edge except the eye line's, which runs up from its bottom edge, as the
// documents give it.
struct TPhotoRule {
    // Chin to crown.
    TBand Head;
    // The photo's top edge to the crown.
    TBand CrownGap;
    // Cheek to cheek, at the ears.
    TBand FaceWidth;
    // The eye line's height above the photo's bottom edge.
    TBand EyeLine;
    // The least height of the chin above the photo's bottom edge; 0 when not set.
    double ChinAbove = 0;
};

// A standard photo size: the photo's pixels and print resolution, and its document's rule.
// The free cut has no pixels: the photo is whatever the user frames.
struct TPhotoSize {
    // Kept in config.ini; never changes once released.
    const char* Id;
    // As the menu shows it (UTF-8).
    const char* Name;
    QSize Pixels;
    int Dpi;
    TPhotoRule Rule;

    bool Free() const { return Pixels.isEmpty(); }
    QString Text() const { return QString::fromUtf8(Name); }
    // Width over height.
    double Ratio() const { return double(Pixels.width()) / Pixels.height(); }
};

// Every size in the menu's order; the first is the free cut.
std::span<const TPhotoSize> PhotoSizes();

// The size kept under id; the free cut for an empty or unknown id.
const TPhotoSize& PhotoSizeById(const QString& id);
