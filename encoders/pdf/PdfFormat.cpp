#include "encoders/pdf/PdfFormat.h"

#include <charconv>
#include <cmath>

namespace PdfFormat {

void appendFixed(QByteArray &out, double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) {
        out.append('0');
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
    out.append(begin, res.ptr - begin);
}

QByteArray fixed(double value, int decimals)
{
    QByteArray out;
    appendFixed(out, value, decimals);
    return out;
}

void appendShortest(QByteArray &out, double value)
{
    if (!std::isfinite(value))
        value = 0;
    if (value == 0)
        value = 0;  // no "-0"
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) {
        out.append('0');
        return;
    }
    out.append(buf, res.ptr - buf);
}

QByteArray shortest(double value)
{
    QByteArray out;
    appendShortest(out, value);
    return out;
}

unsigned char winAnsiCode(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    switch (c) {
    case 0x20AC: return 0x80;
    case 0x201A: return 0x82;
    case 0x0192: return 0x83;
    case 0x201E: return 0x84;
    case 0x2026: return 0x85;
    case 0x2020: return 0x86;
    case 0x2021: return 0x87;
    case 0x02C6: return 0x88;
    case 0x2030: return 0x89;
    case 0x0160: return 0x8A;
    case 0x2039: return 0x8B;
    case 0x0152: return 0x8C;
    case 0x017D: return 0x8E;
    case 0x2018: return 0x91;
    case 0x2019: return 0x92;
    case 0x201C: return 0x93;
    case 0x201D: return 0x94;
    case 0x2022: return 0x95;
    case 0x2013: return 0x96;
    case 0x2014: return 0x97;
    case 0x02DC: return 0x98;
    case 0x2122: return 0x99;
    case 0x0161: return 0x9A;
    case 0x203A: return 0x9B;
    case 0x0153: return 0x9C;
    case 0x017E: return 0x9E;
    case 0x0178: return 0x9F;
    default: return 0;
    }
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

void appendEscaped(QByteArray &out, QByteArrayView bytes)
{
    for (char ch : bytes) {
        if (ch == '\\' || ch == '(' || ch == ')')
            out.append('\\');
        out.append(ch);
    }
}

QByteArray escaped(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 8);
    appendEscaped(out, bytes);
    return out;
}

QByteArray textString(QStringView text)
{
    bool plain = true;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            plain = false;
            break;
        }
    if (plain) {
        QByteArray out("(");
        appendEscaped(out, text.toLatin1());
        out.append(')');
        return out;
    }
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out("<FEFF");
    out.reserve(6 + text.size() * 4);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        out.append(hex[(u >> 12) & 15]).append(hex[(u >> 8) & 15]).append(hex[(u >> 4) & 15]).append(hex[u & 15]);
    }
    out.append('>');
    return out;
}

}  // namespace PdfFormat
