#pragma once

#include "support/FakeCameras.h"

#include <QImage>
#include <QString>

// The cameras of a laptop with a USB webcam, a document camera and an infrared camera, as
// the main window's tests plug them in, and what each shows.
namespace PluggedCameras {

extern const TFakeCamera webcam;         // colour bars
extern const TFakeCamera documentCamera; // plain red
extern const TFakeCamera infrared;       // plain grey, no colour

extern const QString bars;
extern const QString red;
extern const QString green;
extern const QString grey;

// Which test pattern a picture shows: the colour bars (white at the left, blue at the
// right), plain red, green or grey; empty for anything else.
QString Pattern(const QImage& picture);

} // namespace PluggedCameras
