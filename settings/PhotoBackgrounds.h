#pragma once

#include <QColor>
#include <QString>
#include <span>

// A background a standard photo can be given: the person is laid over a plain colour. The
// original keeps whatever stood behind the person.
struct TPhotoBackground {
    // Kept in config.ini; never changes once released.
    const char* Id;
    // As the menu shows it (UTF-8).
    const char* Name;
    QRgb Colour;
    bool Original;

    QString Text() const { return QString::fromUtf8(Name); }
};

// Every background in the menu's order; the first is the original.
std::span<const TPhotoBackground> PhotoBackgrounds();

// The background kept under id; the original for an empty or unknown id.
const TPhotoBackground& PhotoBackgroundById(const QString& id);
