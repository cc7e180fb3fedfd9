/*
 * Converts stored strings to and from their enciphered forms. Writing uses the current format
 * alone; reading recognises it by its first and last characters and hands everything else to the
 * older decoder, which subtracts a key-derived offset from three-digit groups and then undoes a
 * shuffle. Text that cannot be decoded gives an empty result, not an exception. The RC4 routine
 * stands apart from both formats.
 */
#include "core/cipher/StoredCipher.h"

#include "platform/text/Windows1252.h"

#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace {

const QString kFiller = QStringLiteral(
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

QChar randomFiller(QRandomGenerator &rng)
{
    return kFiller.at(int(rng.bounded(quint32(kFiller.size()))));
}

// (length - 5) / 2 rounded to the nearest whole number, halves to even.
qsizetype halfRoundedToEven(qsizetype length)
{
    const qsizetype x = length - 5;
    if (x % 2 == 0)
        return x / 2;
    const qsizetype below = (x - 1) / 2; // x odd: exact floor
    return below % 2 == 0 ? below : below + 1;
}

QString decodeOlder(const QString &text, const QString &key)
{
    const qsizetype len = text.size();
    if (len == 1 || len == 3 || len == 4)
        return {};

    QString digits;
    digits.reserve(len * 2);
    for (qsizetype i = 0; i < len; ++i) {
        const int v = StoredCipher::ansiCode(text.at(i)) - 100;
        // Each code but the last gives at least two digits, padded with a zero. The last stays
        // unpadded because the digit count may be odd: codes 116 and 105 give "16" and "5", the
        // one group "165".
        if (i + 1 < len) {
            if (v < 0)
                return {};
            if (v < 10)
                digits += QLatin1Char('0');
        }
        digits += QString::number(v);
    }

    QStringList groups;
    for (qsizetype i = 0; i < digits.size(); i += 3)
        groups << digits.mid(i, 3);
    // Here the unpadded last character stood for two digits: codes 112, 131 and 105 give "12315"
    // for "123105", and the zero goes back between the 1 and the 5.
    if (!groups.isEmpty() && groups.last().size() == 2) {
        QString &last = groups.last();
        last.insert(1, QLatin1Char('0'));
    }

    const int offset = StoredCipher::keyOffset(key);
    QString shuffled;
    shuffled.reserve(groups.size());
    for (const QString &group : groups) {
        bool ok = false;
        int value = group.toInt(&ok);
        if (!ok)
            value = 0;
        const int code = value - offset;
        if (code < 0 || code > 255)
            return {};
        shuffled += StoredCipher::fromAnsiCode(code);
    }

    // The first m div 2 characters are those of the even positions, the rest
    // those of the odd positions.
    const qsizetype m = shuffled.size();
    // For "bdace" m is 5 and h is 2: b and d go to indexes 1 and 3, then a, c and e to 0, 2 and 4,
    // giving "abcde".
    const qsizetype h = m / 2;
    QString plain(m, QChar());
    for (qsizetype j = 0; j < h; ++j)
        plain[2 * j + 1] = shuffled.at(j);
    for (qsizetype j = h; j < m; ++j)
        plain[2 * (j - h)] = shuffled.at(j);
    return plain;
}

}

namespace StoredCipher {

int ansiCode(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x80 && u <= 0x9F) {
        // A control character stands for itself only where 1252 has no character.
        return u;
    }
    const int byte = Windows1252::toByte(u);
    return byte >= 0 ? byte : u;
}

QChar fromAnsiCode(int code)
{
    if (code >= 0x80 && code <= 0x9F)
        return QChar(Windows1252::toChar(static_cast<unsigned char>(code)));
    return QChar(char16_t(code));
}

int keyOffset(const QString &key)
{
    if (key.isEmpty())
        return 0;
    // Each of the four tests below works on the offset the previous one left, so their order is
    // part of the format: "ab" goes 97, 195, 293, while "ba" goes 98, 1. The offset never falls
    // below zero, as a code is subtracted only when it is no larger.
    int a = ansiCode(key.at(0));
    for (qsizetype i = 1; i < key.size(); ++i) {
        const int k = ansiCode(key.at(i));
        const int prev = ansiCode(key.at(i - 1));
        if (a >= k && k <= prev)
            a -= k;
        if (a >= k && k <= prev)
            a -= k;
        if (k >= a && k >= prev)
            a += k;
        if (k < a && k >= prev)
            a += k;
    }
    return a;
}

QString encipher(const QString &text)
{
    // The system generator is seeded from the operating system, which serves
    // for filler characters that only have to differ from run to run.
    QRandomGenerator &rng = *QRandomGenerator::system();
    const qsizetype n = text.size();
    QString out;
    out.reserve(2 * n + 5);
    out += QLatin1Char('!');
    for (qsizetype i = 0; i < 2 * n + 3; ++i)
        out += randomFiller(rng);
    out += QLatin1Char('>');
    // The text overwrites filler at every second place: for "abc" positions 2, 4 and 6 become c, b
    // and a.
    for (qsizetype i = 1; i <= n; ++i)
        out[2 * i - 1] = text.at(n - i); // 1-based position 2i
    return out;
}

QString decipher(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1Char('!')) && text.endsWith(QLatin1Char('>'))) {
        const qsizetype n = halfRoundedToEven(text.size());
        QString plain;
        for (qsizetype pos = 2 * n; pos >= 2; pos -= 2)
            plain += text.at(pos - 1);
        // An enciphered empty text yields nothing here; the older decoder then refuses its "!",
        // code 33, and returns an empty text as well.
        if (!plain.isEmpty())
            return plain;
    }
    return decodeOlder(text, key);
}

QString rc4(const QString &text, const QString &key)
{
    std::array<quint8, 256> s{};
    std::array<quint8, 256> k{};
    for (int i = 0; i < 256; ++i) {
        s[i] = quint8(i);
        k[i] = key.isEmpty() ? 0 : quint8(key.at(i % key.size()).unicode() & 0xFF);
    }
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + s[i] + k[i]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    QString out = text;
    int i = 0;
    j = 0;
    for (qsizetype p = 0; p < out.size(); ++p) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        const quint8 streamByte = s[(s[i] + s[j]) & 0xFF];
        // Only the low byte of each UTF-16 unit changes, so the length and the high bytes stay the
        // same.
        out[p] = QChar(char16_t(out.at(p).unicode() ^ streamByte));
    }
    return out;
}

}
