#include "encoders/barcode/Postnet.h"

namespace BarcodeDetail {

namespace {

// Five bars per digit with the weights 7, 4, 2, 1, 0; "1" full height
// (USPS Publication 25, POSTNET code).
constexpr quint8 PostnetBars[10] = {0b11000, 0b00011, 0b00101, 0b00110, 0b01001,
                                    0b01010, 0b01100, 0b10001, 0b10010, 0b10100};

} // namespace

bool encodePostnet(const QString &data, bool includeCheckDigit, Encoding &out)
{
    const QString digits = digitsOnly(data);
    if (digits.isEmpty())
        return out.refuse(QStringLiteral("The data holds no digits to encode."));
    out.setDataCode(digits);

    // POSTNET has no quiet zone.
    ModuleWriter w(out.symbol, 2 + 5 * (digits.size() + (includeCheckDigit ? 1 : 0)), 0);
    w.bits(1, 1);
    int sum = 0;
    for (QChar c : digits) {
        const int d = c.unicode() - '0';
        sum += d;
        w.bits(PostnetBars[d], 5);
    }
    if (includeCheckDigit)
        w.bits(PostnetBars[(10 - sum % 10) % 10], 5);
    w.bits(1, 1);
    return true;
}

} // namespace BarcodeDetail
