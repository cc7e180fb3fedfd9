/*
 * Turns numbers and text into the byte forms PDF syntax accepts. The std::string versions of the
 * real-number and escaping functions do the work, and their QByteArray counterparts wrap them
 * through a temporary string. Text takes one of two routes: toWinAnsi maps it to single bytes
 * through winAnsiCode, while textString picks a literal or hexadecimal string. Nothing here keeps
 * state between calls.
 */
#include "encoders/pdf/PdfFormat.h"

#include "platform/text/Windows1252.h"

#include <charconv>
#include <cmath>

namespace PdfFormat {

void appendInt(std::string &out, long long value)
{
    // The longest value, the most negative 64-bit integer, takes 20 characters, so the conversion
    // cannot run out of room.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(res.ptr - buf));
}

void appendFixed(std::string &out, double value, int decimals)
{
    static const double scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // PDF has no notation for infinity or NaN, so both are written as zero.
    if (!std::isfinite(value))
        value = 0;
    // The common case, a few decimals of a moderate number: scaled to a whole
    // number and written with integer arithmetic.
    if (decimals >= 0 && decimals <= 6 && std::fabs(value) < 1e12) {
        // With the limits above, the product stays within about 1e18 and fits a long long. For
        // -3.14159 with 2 decimals, scaled is -314, which is then written as "-", "3", "." and
        // "14".
        const long long scaled = std::llround(value * scale[decimals]);
        // Testing after rounding drops the sign of tiny negatives: -0.004 with 2 decimals gives
        // "0.00".
        if (scaled == 0) {
            out.append("0");
        } else {
            if (scaled < 0)
                out.push_back('-');
            const unsigned long long magnitude = scaled < 0 ? 0ULL - (unsigned long long)scaled : (unsigned long long)scaled;
            const unsigned long long unit = (unsigned long long)scale[decimals];
            char buf[24];
            auto res = std::to_chars(buf, buf + sizeof buf, magnitude / unit);
            out.append(buf, size_t(res.ptr - buf));
            if (decimals == 0)
                return;
            out.push_back('.');
            unsigned long long fraction = magnitude % unit;
            char digits[8];
            // Filled from the right so that leading zeros survive: 5.07 leaves a fraction of 7,
            // which becomes "07".
            for (int i = decimals - 1; i >= 0; --i) {
                digits[i] = char('0' + fraction % 10);
                fraction /= 10;
            }
            out.append(digits, size_t(decimals));
            return;
        }
        if (decimals > 0) {
            out.push_back('.');
            out.append(size_t(decimals), '0');
        }
        return;
    }
    // Reached for magnitudes from 1e12 up or more than six decimals. The largest double has 309
    // integer digits, so the buffer also leaves room for dozens of decimals; if it still
    // overflows, "0" is written.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) {
        out.append("0");
        return;
    }
    const char *begin = buf;
    if (buf[0] == '-') {
        // "-0.00" reads as zero: write it without the sign.
        bool allZero = true;
        for (const char *p = buf + 1; p < res.ptr; ++p)
            if (*p != '0' && *p != '.') {
                allZero = false;
                break;
            }
        if (allZero)
            ++begin;
    }
    out.append(begin, size_t(res.ptr - begin));
}

void appendInt(QByteArray &out, long long value)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, qsizetype(res.ptr - buf));
}

QByteArray fixed(double value, int decimals)
{
    std::string out;
    appendFixed(out, value, decimals);
    return QByteArray(out.data(), qsizetype(out.size()));
}

void appendShortest(std::string &out, double value)
{
    if (!std::isfinite(value))
        value = 0;
    if (value == 0)
        value = 0;  // no "-0"
    char buf[400];
    // Fixed format is required because PDF numbers cannot have an exponent: 1e-7 must be written
    // as "0.0000001".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) {
        out.append("0");
        return;
    }
    out.append(buf, size_t(res.ptr - buf));
}

void appendShortest(QByteArray &out, double value)
{
    std::string text;
    appendShortest(text, value);
    out.append(text.data(), qsizetype(text.size()));
}

QByteArray shortest(double value)
{
    std::string out;
    appendShortest(out, value);
    return QByteArray(out.data(), qsizetype(out.size()));
}

unsigned char winAnsiCode(char16_t c)
{
    // The unassigned bytes of the code page have no glyph in WinAnsiEncoding.
    const int byte = Windows1252::toByte(c);
    // A result of 0 is ambiguous, as U+0000 can also yield it; toWinAnsi therefore checks the
    // character itself before substituting "?".
    return byte < 0 || !Windows1252::isAssigned(static_cast<unsigned char>(byte)) ? 0 : static_cast<unsigned char>(byte);
}

QByteArray toWinAnsi(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;  // one character outside the basic plane: one "?"
        const unsigned char code = winAnsiCode(c);
        out.append(code != 0 || c == 0 ? char(code) : '?');
    }
    return out;
}

void appendEscaped(std::string &out, QByteArrayView bytes)
{
    for (char ch : bytes) {
        // Escaping byte by byte suits single-byte text: a(b) becomes a\(b\).
        if (ch == '\\' || ch == '(' || ch == ')')
            out.push_back('\\');
        out.push_back(ch);
    }
}

void appendEscaped(QByteArray &out, QByteArrayView bytes)
{
    std::string text;
    appendEscaped(text, bytes);
    out.append(text.data(), qsizetype(text.size()));
}

QByteArray escaped(QByteArrayView bytes)
{
    std::string out;
    appendEscaped(out, bytes);
    return QByteArray(out.data(), qsizetype(out.size()));
}

QByteArray textString(QStringView text)
{
    bool plain = true;
    // One character outside this range, even a tab or an accented letter, sends the whole text to
    // the hexadecimal form. Empty text stays plain and gives "()".
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            plain = false;
            break;
        }
    if (plain) {
        std::string out("(");
        appendEscaped(out, text.toLatin1());
        out.push_back(')');
        return QByteArray(out.data(), qsizetype(out.size()));
    }
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out("<FEFF");
    // Six covers "<FEFF" and the closing ">"; each UTF-16 unit adds four digits.
    out.reserve(6 + text.size() * 4);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The high digit goes first, as big-endian order demands: U+00E9 is written as 00E9.
        // Surrogate pairs need no special handling, since UTF-16BE stores both halves in sequence.
        out.append(hex[(u >> 12) & 15]).append(hex[(u >> 8) & 15]).append(hex[(u >> 4) & 15]).append(hex[u & 15]);
    }
    out.append('>');
    return out;
}

}  // namespace PdfFormat
