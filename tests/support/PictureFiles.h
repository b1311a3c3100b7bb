#pragma once

#include <QByteArray>
#include <QtGlobal>

// Picture files written byte by byte, for what an encoder would not write.

// A JPEG's bytes with an Exif segment after the start-of-image marker whose one tag is the
// orientation: 6 shows the stored picture turned a quarter clockwise.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation);

// A PNG picture of width x height without its pixels: its size reads, its pixels do not.
QByteArray pngHeader(quint32 width, quint32 height);
