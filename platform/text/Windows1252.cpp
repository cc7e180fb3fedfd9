/*
 * Decodes bytes through the code page's table, one character per byte, and falls back to that for
 * the whole input when UTF-8 decoding reports an error.
 */
#include "platform/text/Windows1252.h"

#include <QStringDecoder>

namespace Windows1252 {

QString decode(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (const char b : bytes)
        *d++ = QChar(toChar(static_cast<unsigned char>(b)));
    return out;
}

QString decodeUtf8OrWindows1252(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? decode(bytes) : text;
}

}
