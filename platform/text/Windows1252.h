#pragma once
// The Windows-1252 code page: settings files, branding files and texts
// written by older workstations use it, and the PDF and JPEG writers store
// single-byte text in it.

#include <QByteArrayView>
#include <QChar>
#include <QString>

#include <array>

namespace Windows1252 {

// Characters of the bytes 0x80 to 0x9F. The five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control character
// of the same value, as the system's own conversion does.
inline constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Whether the code page gives the byte a printable character of its own.
constexpr bool isAssigned(unsigned char byte)
{
    return byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D;
}

// The character of a byte.
constexpr char16_t toChar(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : char16_t(byte);
}

// The byte of a character, or -1 when the code page has none.
constexpr int toByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < int(kHigh.size()); ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

// The bytes read as Windows-1252.
QString decode(QByteArrayView bytes);

// The bytes read as UTF-8 when they are valid UTF-8, otherwise as
// Windows-1252 (a file written by an older workstation). A leading UTF-8
// byte-order mark is dropped.
QString decodeUtf8OrWindows1252(QByteArrayView bytes);

}
