#include "encoders/barcode/Code39And93.h"

#include <QVarLengthArray>

namespace BarcodeDetail {

namespace {

constexpr char Code39Set[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Code 39 characters in the order of Code39Set, then the start/stop character:
// five bars and four spaces, "1" wide and "0" narrow (ISO/IEC 16388).
constexpr const char *Code39Elements[44] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000",
    "001110000", "000100101", "100100100", "001100100", "100001001", "001001001",
    "101001000", "000011001", "100011000", "001011000", "000001101", "100001100",
    "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
    "100010010", "001010010", "000000111", "100000110", "001000110", "000010110",
    "110000001", "011000001", "111000000", "010010001", "110010000", "011010000",
    "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010", "010010100",
};
constexpr int Code39StartStop = 43;

// Full-ASCII pairs for the characters 32 to 126 (ISO/IEC 16388, full ASCII table);
// a single character stands for itself. Code 93 uses the same letters after
// its own shift characters, except that "$", "%", "/" and "+" stand for
// themselves there.
constexpr const char *FullAscii[95] = {
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S",
};

int code39Index(char16_t c)
{
    if (c == u'_')
        return 38; // stands for the space
    for (int i = 0; i < 43; ++i) {
        if (Code39Set[i] == c)
            return i;
    }
    return -1;
}

// Code 93 values 0 to 46 (0-9, A-Z, "-", ".", space, "$", "/", "+", "%", then
// the shifts ($), (%), (/), (+)) as nine modules each, and the start/stop
// character (AIM USS Code 93).
constexpr quint16 Code93Patterns[48] = {
    0b100010100, 0b101001000, 0b101000100, 0b101000010, 0b100101000, 0b100100100,
    0b100100010, 0b101010000, 0b100010010, 0b100001010, 0b110101000, 0b110100100,
    0b110100010, 0b110010100, 0b110010010, 0b110001010, 0b101101000, 0b101100100,
    0b101100010, 0b100110100, 0b100011010, 0b101011000, 0b101001100, 0b101000110,
    0b100101100, 0b100010110, 0b110110100, 0b110110010, 0b110101100, 0b110100110,
    0b110010110, 0b110011010, 0b101101100, 0b101100110, 0b100110110, 0b100111010,
    0b100101110, 0b111010100, 0b111010010, 0b111001010, 0b101101110, 0b101110110,
    0b110101110, 0b100100110, 0b111011010, 0b111010110, 0b100110010, 0b101011110,
};
constexpr int Code93StartStop = 47;
constexpr int ShiftDollar = 43, ShiftPercent = 44, ShiftSlash = 45, ShiftPlus = 46;

// Value of a character of the Code 93 set (the Code 39 set, same order).
int code93Value(char16_t c)
{
    for (int i = 0; i < 43; ++i) {
        if (Code39Set[i] == c)
            return i;
    }
    return -1;
}

// Weighted modulo-47 check over the values, weights 1 to maxWeight from the
// right, starting again at 1 after maxWeight.
int code93Check(const QVarLengthArray<quint8, 128> &values, int maxWeight)
{
    int sum = 0;
    int weight = 1;
    for (qsizetype i = values.size() - 1; i >= 0; --i) {
        sum = (sum + values[i] * weight) % 47;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum;
}

} // namespace

bool encodeCode39(const QString &data, bool fullAscii, Encoding &out)
{
    if (data.size() > 32)
        return out.refuse(QStringLiteral("3 of 9 barcodes are limited to 32 characters."));
    out.setDataCode(data);

    QString text;
    if (fullAscii) {
        text.reserve(2 * data.size());
        for (QChar c : data) {
            const char16_t u = c.unicode();
            // Control characters and anything past "~" stay as they are and
            // are refused below.
            if (u >= 32 && u <= 126)
                text.append(QLatin1StringView(FullAscii[u - 32]));
            else
                text.append(c);
        }
    } else {
        text = asciiUpper(data);
    }
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (!fullAscii)
        out.setDataCode(text);

    QVarLengthArray<qint8, 64> indexes;
    for (QChar c : std::as_const(text)) {
        const int index = code39Index(c.unicode());
        if (index < 0)
            return out.refuse(QStringLiteral("Invalid Character Specified"));
        indexes.append(qint8(index));
    }

    // Each character: 5 bars and 4 spaces (3 wide of 3 modules), then a narrow gap.
    beginSymbol(out.symbol, (indexes.size() + 2) * 16);
    appendElements(out.symbol, Code39Elements[Code39StartStop], 3);
    out.symbol.append(QLatin1Char('0'));
    for (qint8 index : indexes) {
        appendElements(out.symbol, Code39Elements[index], 3);
        out.symbol.append(QLatin1Char('0'));
    }
    appendElements(out.symbol, Code39Elements[Code39StartStop], 3);
    out.symbol.append(QLatin1Char('0'));
    endSymbol(out.symbol);
    return true;
}

bool encodeCode93(const QString &data, Encoding &out)
{
    QVarLengthArray<quint8, 128> values;
    for (QChar c : data) {
        const char16_t u = c.unicode();
        if (u < 32 || u > 126)
            return out.refuse(QStringLiteral("Invalid Character Specified"));
        const int direct = code93Value(u);
        if (direct >= 0) {
            values.append(quint8(direct));
            continue;
        }
        // Full-ASCII pair: a shift character, then a capital letter.
        const char *pair = FullAscii[u - 32];
        int shift = ShiftPlus;
        switch (pair[0]) {
        case '/': shift = ShiftSlash; break;
        case '%': shift = ShiftPercent; break;
        case '$': shift = ShiftDollar; break;
        }
        values.append(quint8(shift));
        values.append(quint8(code93Value(char16_t(pair[1]))));
    }
    out.setDataCode(data);

    const int c = code93Check(values, 20);
    values.append(quint8(c));
    const int k = code93Check(values, 15);
    values.append(quint8(k));

    ModuleWriter w(out.symbol, 9 * (values.size() + 2) + 1);
    w.bits(Code93Patterns[Code93StartStop], 9);
    for (quint8 v : values)
        w.bits(Code93Patterns[v], 9);
    w.bits(Code93Patterns[Code93StartStop], 9);
    w.bits(1, 1); // termination bar
    return true;
}

} // namespace BarcodeDetail
