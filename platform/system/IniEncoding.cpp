#include "IniEncoding.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");
constexpr QByteArrayView Gb18030Mark("\x84\x31\x95\x33");

// Whether the bytes are well-formed UTF-8 holding a character of three or four bytes.
bool isUtf8WithLongCharacters(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x800; // surrogates, the halves of four-byte characters, too
    });
}

} // namespace

TIniText DetectIniText(QByteArrayView bytes) {
    if (bytes.startsWith(Utf8Mark))
        return {TIniEncoding::Utf8, Utf8Mark.size()};
    if (bytes.startsWith(Gb18030Mark))
        return {TIniEncoding::Gb18030, Gb18030Mark.size()};
    if (isUtf8WithLongCharacters(bytes))
        return {TIniEncoding::Utf8, 0};
    return {};
}

QByteArray IniEncodingMark(TIniEncoding encoding) {
    return (encoding == TIniEncoding::Utf8 ? Utf8Mark : Gb18030Mark).toByteArray();
}
