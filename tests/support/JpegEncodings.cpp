/*
 * Turns a picture into JPEG bytes in memory through libjpeg. EncodeJpeg converts the picture to
 * 32-bit pixels, sets the compressor up for the kind asked for, then has FillRow produce each
 * scanline in the matching input colours. A libjpeg error jumps back to EncodeJpeg, which then
 * returns an empty array.
 */
#include "JpegEncodings.h"

#include <cstdio> // jpeglib.h needs FILE declared
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <vector>

namespace {

// libjpeg only knows the Manager part; it must stay the first member, since ErrorExit casts its
// address back to the whole struct.
struct TErrorExit {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

// libjpeg requires that its error_exit never returns, so this jumps to the setjmp in EncodeJpeg.
[[noreturn]] void ErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TErrorExit*>(info->err)->Jump, 1);
}

// One row of the picture in the encoder's input colour space.
void FillRow(const QImage& picture, int y, TJpegKind kind, std::vector<JSAMPLE>& row) {
    const auto* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    size_t at = 0;
    for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = pixels[x];
        if (kind == TJpegKind::Grey) {
            row[at++] = JSAMPLE(qGray(pixel));
        } else if (kind == TJpegKind::Cmyk || kind == TJpegKind::Ycck) {
            // Plain CMYK, no ink limits: black only where all three colours are full.
            const int k = 255 - std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            // Example: RGB 200, 100, 50 gives k = 55 and the inks 0, 100, 150.
            const auto ink = [k](int value) { return JSAMPLE(k == 255 ? 0 : 255 - value - k); };
            row[at++] = ink(qRed(pixel));
            row[at++] = ink(qGreen(pixel));
            row[at++] = ink(qBlue(pixel));
            row[at++] = JSAMPLE(k);
        } else {
            row[at++] = JSAMPLE(qRed(pixel));
            row[at++] = JSAMPLE(qGreen(pixel));
            row[at++] = JSAMPLE(qBlue(pixel));
        }
    }
}

} // namespace

QByteArray EncodeJpeg(const QImage& source, TJpegKind kind) {
    const QImage picture = source.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct info{};
    TErrorExit error{};
    info.err = jpeg_std_error(&error.Manager);
    // Must follow jpeg_std_error, which fills in every handler; the standard one would end the
    // process.
    error.Manager.error_exit = ErrorExit;
    unsigned char* output = nullptr;
    unsigned long size = 0;
    QByteArray encoded;
    if (setjmp(error.Jump) == 0) {
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &output, &size);
        info.image_width = JDIMENSION(picture.width());
        info.image_height = JDIMENSION(picture.height());
        const bool grey = kind == TJpegKind::Grey;
        const bool cmyk = kind == TJpegKind::Cmyk || kind == TJpegKind::Ycck;
        info.input_components = grey ? 1 : cmyk ? 4 : 3;
        info.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
        // Reads in_color_space, so that is set before; the calls below change these defaults and
        // must come after.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        if (kind == TJpegKind::Cmyk)
            jpeg_set_colorspace(&info, JCS_CMYK);
        if (kind == TJpegKind::Ycck)
            jpeg_set_colorspace(&info, JCS_YCCK);
        if (kind == TJpegKind::Progressive)
            jpeg_simple_progression(&info);
        info.arith_code = kind == TJpegKind::Arithmetic;
        jpeg_start_compress(&info, TRUE);
        std::vector<JSAMPLE> row(size_t(picture.width()) * size_t(info.input_components));
        while (info.next_scanline < info.image_height) {
            FillRow(picture, int(info.next_scanline), kind, row);
            JSAMPROW rows[] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        // Flushes the last bytes and only then sets output and size to their final values, so the
        // copy comes after.
        jpeg_finish_compress(&info);
        encoded = QByteArray(reinterpret_cast<const char*>(output), qsizetype(size));
    }
    jpeg_destroy_compress(&info);
    free(output);
    return encoded;
}
