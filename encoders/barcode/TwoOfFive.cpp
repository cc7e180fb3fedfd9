#include "encoders/barcode/TwoOfFive.h"

#include "encoders/barcode/EanUpc.h"

namespace BarcodeDetail {

namespace {

// Five elements per digit, two of them wide ("1"), weights 1, 2, 4, 7 and parity.
constexpr const char *TwoOfFiveElements[10] = {"00110", "10001", "01001", "11000", "00101",
                                               "10100", "01100", "00011", "10010", "01010"};

inline const char *elementsOf(QChar digit) { return TwoOfFiveElements[digit.unicode() - '0']; }

void appendRun(QString &out, QChar module, int count)
{
    for (int i = 0; i < count; ++i)
        out.append(module);
}

} // namespace

bool encodeInterleaved25(const QString &data, Encoding &out)
{
    QString digits = digitsOnly(data);
    if (digits.isEmpty())
        return out.refuse(QStringLiteral("The data holds no digits to encode."));
    if (digits.size() % 2 != 0)
        digits.prepend(QLatin1Char('0'));
    out.setDataCode(digits);

    // Start, then pairs: the first digit in the bars, the second in the spaces
    // between them, a wide element two modules; then the stop.
    beginSymbol(out.symbol, 8 + digits.size() * 7);
    out.symbol.append(QLatin1StringView("1010"));
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        const char *bars = elementsOf(digits[i]);
        const char *spaces = elementsOf(digits[i + 1]);
        for (int e = 0; e < 5; ++e) {
            appendRun(out.symbol, QLatin1Char('1'), bars[e] == '1' ? 2 : 1);
            appendRun(out.symbol, QLatin1Char('0'), spaces[e] == '1' ? 2 : 1);
        }
    }
    out.symbol.append(QLatin1StringView("1101"));
    endSymbol(out.symbol);
    return true;
}

bool encodeCode25(const QString &data, bool includeCheckDigit, Encoding &out)
{
    const QString digits = digitsOnly(data);
    if (digits.isEmpty())
        return out.refuse(QStringLiteral("The data holds no digits to encode."));
    out.setDataCode(digits);

    QString symbolDigits = digits;
    if (includeCheckDigit) {
        // The modulo-10 check digit with weights 3 and 1 from the right, as
        // readers verify it for the 2 of 5 family.
        symbolDigits.append(QChar(u'0' + gs1CheckDigit(digits)));
    }

    // Wide bar three modules, narrow bar one, every bar followed by a narrow space.
    beginSymbol(out.symbol, 19 + symbolDigits.size() * 14);
    out.symbol.append(QLatin1StringView("1110111010"));
    for (QChar d : std::as_const(symbolDigits)) {
        for (const char *e = elementsOf(d); *e; ++e) {
            appendRun(out.symbol, QLatin1Char('1'), *e == '1' ? 3 : 1);
            out.symbol.append(QLatin1Char('0'));
        }
    }
    out.symbol.append(QLatin1StringView("111010111"));
    endSymbol(out.symbol);
    return true;
}

} // namespace BarcodeDetail
