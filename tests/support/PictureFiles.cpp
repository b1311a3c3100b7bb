/*
 * Builds picture bytes by hand: an Exif segment spliced into a given JPEG, and a PNG whose pixel
 * data is empty. Both formats store numbers big-endian, hence the qToBigEndian calls.
 */
#include "PictureFiles.h"

#include <QtEndian>
#include <cstring>
#include <zlib.h>

QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation) {
    // The explicit lengths keep the zero bytes, at which a plain C string would end.
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);          // big-endian, the first directory at 8
    tiff += QByteArray("\0\x01", 2);                   // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, one value
    char value[2];
    qToBigEndian(orientation, value);
    tiff += QByteArray(value, 2) + QByteArray(2, '\0'); // the value, padded
    tiff += QByteArray(4, '\0');                        // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    char length[2];
    // The segment length counts its own two bytes but not the marker: 6 + 26 bytes of payload give
    // 34.
    qToBigEndian(quint16(payload.size() + 2), length);
    return jpeg.left(2) + QByteArray("\xff\xe1", 2) + QByteArray(length, 2) + payload + jpeg.mid(2);
}

namespace {

// The length covers the data alone, while the checksum covers the type and the data.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type) + data;
    char length[4], crc[4];
    qToBigEndian(quint32(data.size()), length);
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))),
        crc);
    return QByteArray(length, 4) + typed + QByteArray(crc, 4);
}

} // namespace

QByteArray pngHeader(quint32 width, quint32 height) {
    char header[13];
    qToBigEndian(width, header);
    qToBigEndian(height, header + 4);
    std::memcpy(header + 8, "\x08\x02\0\0\0", 5); // 8 bits a channel, RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", QByteArray(header, 13)) +
           pngChunk("IDAT", {}) + pngChunk("IEND", {});
}
