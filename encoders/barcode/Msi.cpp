#include "encoders/barcode/Msi.h"

namespace BarcodeDetail {

int msiCheckDigit(QStringView digits)
{
    // Modulo 10 of MSI: the digits at odd positions counted from the right
    // (the rightmost is position 1) form a number that is doubled; the digit
    // sum of that product plus the digits at even positions gives the check.
    // Doubling each of those digits and adding the digit sums is the same.
    int sum = 0;
    bool doubled = true;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const int d = digits[i].unicode() - '0';
        if (doubled) {
            const int twice = 2 * d;
            sum += twice / 10 + twice % 10;
        } else {
            sum += d;
        }
        doubled = !doubled;
    }
    return (10 - sum % 10) % 10;
}

bool encodeMsi(const QString &data, Encoding &out)
{
    // Spaces around the number are allowed; inside it only digits.
    const QString number = data.trimmed();
    for (QChar c : number) {
        if (!isDigit(c))
            return out.refuse(QStringLiteral("MSI data limited to numeric data only"));
    }
    if (number.size() < 3 || number.size() > 14) {
        return out.refuse(QStringLiteral(
            "MSI data must be at least 3 characters long and no more than 14 characters total"));
    }

    QString digits = number;
    digits.append(QChar(u'0' + msiCheckDigit(digits)));
    digits.append(QChar(u'0' + msiCheckDigit(digits)));
    out.setDataCode(digits);

    // Start bit 1, four bits per digit, stop bits 0 0; a 1 bit is a wide bar
    // and a narrow space, a 0 bit a narrow bar and a wide space.
    ModuleWriter w(out.symbol, 3 * (1 + 4 * digits.size() + 2));
    auto bit = [&w](bool one) { w.bits(one ? 0b110 : 0b100, 3); };
    bit(true);
    for (QChar c : std::as_const(digits)) {
        const int d = c.unicode() - '0';
        for (int i = 3; i >= 0; --i)
            bit((d >> i) & 1);
    }
    bit(false);
    bit(false);
    return true;
}

} // namespace BarcodeDetail
