/*
 * Turns a text into Codabar modules. The data is capitalised and checked in full before anything
 * is drawn, so a refusal leaves neither symbol nor readable text from this call.
 */
#include "encoders/barcode/Codabar.h"

namespace BarcodeDetail {

namespace {

constexpr char CodabarSet[] = "0123456789-$:/.+ABCD";

// Four bars and three spaces per character, "1" wide and "0" narrow, in the
// order of CodabarSet (AIM USS Codabar).
constexpr const char *CodabarElements[20] = {
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001",
    "0100100", "0110000", "1001000", "0001100", "0011000", "1000101", "1010001",
    "1010100", "0010101", "0011010", "0101001", "0001011", "0001110",
};

int codabarIndex(char16_t c)
{
    // Stops at 20 so that the string's closing NUL is not matched as a character.
    for (int i = 0; i < 20; ++i) {
        if (CodabarSet[i] == c)
            return i;
    }
    return -1;
}

bool isStartStop(QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'D'; }

} // namespace

bool encodeCodabar(const QString &data, Encoding &out)
{
    const QString text = asciiUpper(data);
    // The test for empty must come first, as front() and back() need at least one character.
    if (text.isEmpty() || !isStartStop(text.front()) || !isStartStop(text.back())) {
        return out.refuse(QStringLiteral("Start/Stop Characters Not Found.Any one of A,B,C or D "
                                         "is attached to the start and end of the bar code"));
    }
    for (QChar c : text) {
        if (codabarIndex(c.unicode()) < 0)
            return out.refuse(QStringLiteral("Invalid Character Specified"));
    }
    out.setDataCode(text);

    // Room for the widest case: three wide elements of 2 and four narrow ones make 10 modules,
    // plus the gap.
    beginSymbol(out.symbol, text.size() * 11);
    bool first = true;
    for (QChar c : text) {
        // A character begins and ends with a bar, so without this narrow space two neighbours
        // would merge.
        if (!first)
            out.symbol.append(QLatin1Char('0'));
        first = false;
        // For "0", "0000011" becomes 101010011.
        appendElements(out.symbol, CodabarElements[codabarIndex(c.unicode())], 2);
    }
    endSymbol(out.symbol);
    return true;
}

} // namespace BarcodeDetail
