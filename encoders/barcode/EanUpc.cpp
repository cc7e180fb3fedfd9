#include "encoders/barcode/EanUpc.h"

namespace BarcodeDetail {

namespace {

// Light modules between the main symbol and its add-on: 7 to 12 for EAN and 9
// to 12 for UPC (GS1 add-on symbols), so 9 suits all four.
// Further apart, scanners take the add-on for a separate symbol or miss it.
constexpr int AddOnGap = 9;

// Digit patterns of number set A (L, odd parity); set C (R) is their
// complement and set B (G) the mirror image of set C (ISO/IEC 15420).
constexpr quint8 SetL[10] = {0b0001101, 0b0011001, 0b0010011, 0b0111101, 0b0100011,
                             0b0110001, 0b0101111, 0b0111011, 0b0110111, 0b0001011};

constexpr unsigned patternL(int d) { return SetL[d]; }
constexpr unsigned patternR(int d) { return ~unsigned(SetL[d]) & 0x7Fu; }
constexpr unsigned patternG(int d)
{
    unsigned r = patternR(d), g = 0;
    for (int i = 0; i < 7; ++i)
        g |= ((r >> i) & 1u) << (6 - i);
    return g;
}

// Parity of digits 2 to 7 of an EAN-13 chosen by its first digit, bit set for
// set B (G), most significant for digit 2.
constexpr quint8 Ean13Parity[10] = {0b000000, 0b001011, 0b001101, 0b001110, 0b010011,
                                    0b011001, 0b011100, 0b010101, 0b010110, 0b011010};
// Parity of the six UPC-E digits for number system 0 by check digit, bit set
// for set B (G). Number system 1 uses the complement.
constexpr quint8 UpcEParity[10] = {0b111000, 0b110100, 0b110010, 0b110001, 0b101100,
                                   0b100110, 0b100011, 0b101010, 0b101001, 0b100101};
// Parity of a five-digit add-on by its checksum, bit set for set B (G).
constexpr quint8 AddOn5Parity[10] = {0b11000, 0b10100, 0b10010, 0b10001, 0b01100,
                                     0b00110, 0b00011, 0b01010, 0b01001, 0b00101};

inline int digitAt(QStringView s, qsizetype i) { return s[i].unicode() - '0'; }

struct Layout
{
    int mainDigits;   // main number without check digit
    QString lengthMessage;
};

Layout layoutOf(EanUpcKind kind)
{
    switch (kind) {
    case EanUpcKind::Ean13:
        return {12, QStringLiteral("The string to encode is incorrect length.")};
    case EanUpcKind::Ean8:
        return {7,
                QStringLiteral("The EAN 8 string to encode is limited to: \r"
                               "7- no check-digit supplied\r"
                               "9- no check-digit with 2 digit supplemental\r"
                               "12- no check-digit with 5 digit supplemental\r"
                               " The check digit is added automatically.\r"
                               "8- check-digit supplied \r"
                               "10- check-digit with 2 digit supplemental\r"
                               "13- check-digit with 5 digit supplemental.")};
    case EanUpcKind::UpcA:
        return {11,
                QStringLiteral("UPC A encoding is limited to: \r"
                               "11-no check-digit supplied, \r"
                               "13- no check-digit with 2 digit supplemental,\r"
                               "16- no check-digit with 5 digit supplemental,\r"
                               "12- check-digit supplied, \r"
                               "14- check-digit with 2 digit supplemental, \r"
                               "17-  check-digit with 5 digit supplemental.")};
    case EanUpcKind::UpcE:
        break;
    }
    return {7,
            QStringLiteral("UPC E encoding is limited to "
                           "1 number system character (either 0 or 1) and "
                           "6 numeric characters for the manufacturer and product.")};
}

// The add-on symbol: the gap after the main symbol, the add-on start, then the
// digits in set A or B by the add-on parity, with a separator between digits
// (ISO/IEC 15420).
void writeAddOn(const int *addOn, int n, ModuleWriter &w)
{
    unsigned parity = 0; // bit set for set B, most significant for the first digit
    if (n == 2) {
        parity = unsigned((addOn[0] * 10 + addOn[1]) % 4);
    } else {
        const int sum = 3 * (addOn[0] + addOn[2] + addOn[4]) + 9 * (addOn[1] + addOn[3]);
        parity = AddOn5Parity[sum % 10];
    }
    w.run(u'0', AddOnGap);
    w.bits(0b1011, 4);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            w.bits(0b01, 2);
        const int d = addOn[i];
        w.bits((parity >> (n - 1 - i)) & 1u ? patternG(d) : patternL(d), 7);
    }
}

} // namespace

int gs1CheckDigit(QStringView digits)
{
    int values[32];
    const int n = int(std::min<qsizetype>(digits.size(), 32));
    for (int i = 0; i < n; ++i)
        values[i] = digitAt(digits, digits.size() - n + i);
    return gs1CheckDigit(values, n);
}

int gs1CheckDigit(const int *digits, int count)
{
    int sum = 0;
    int weight = 3;
    for (int i = count - 1; i >= 0; --i) {
        sum += weight * digits[i];
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

void upcEExpand(const int *s, int *e)
{
    // s: number system, X1 .. X6; e: the eleven digits of the UPC-A number
    const int *x = s + 1;
    const int zeros[] = {0, 0, 0, 0, 0};
    auto put = [&e](const int *from, int count) {
        std::copy(from, from + count, e);
        e += count;
    };
    put(s, 1);
    switch (x[5]) {
    case 0: case 1: case 2:
        put(x, 2), put(x + 5, 1), put(zeros, 4), put(x + 2, 3);
        break;
    case 3:
        put(x, 3), put(zeros, 5), put(x + 3, 2);
        break;
    case 4:
        put(x, 4), put(zeros, 5), put(x + 4, 1);
        break;
    default:
        put(x, 5), put(zeros, 4), put(x + 5, 1);
        break;
    }
}

bool encodeEanUpc(EanUpcKind kind, const QString &data, Encoding &out)
{
    // The digits of the data; more than the longest form are only counted.
    constexpr int MaxDigits = 18;
    int digits[MaxDigits];
    int n = 0;
    for (QChar c : data) {
        if (isDigit(c)) {
            if (n < MaxDigits)
                digits[n] = c.unicode() - '0';
            ++n;
        }
    }
    const Layout layout = layoutOf(kind);

    // UPC-E holds number systems 0 and 1 only: the parity of its digits tells
    // them apart and no other number system has one.
    if (kind == EanUpcKind::UpcE && n > 0 && digits[0] > 1)
        return out.refuse(QStringLiteral("UPC E may only encode number system zero (0) data."));

    // The count decides the split: main number with or without its check
    // digit, then no add-on, two or five add-on digits.
    const int m = layout.mainDigits;
    int addOnLength = -1;
    bool hasCheck = false;
    for (int addOn : {0, 2, 5}) {
        if (n == m + addOn) {
            addOnLength = addOn;
        } else if (n == m + 1 + addOn) {
            addOnLength = addOn;
            hasCheck = true;
        }
    }
    if (addOnLength < 0)
        return out.refuse(layout.lengthMessage);
    const int mainLength = n - addOnLength;
    int addOn[5];
    std::copy(digits + mainLength, digits + n, addOn);

    int check = 0;
    if (kind == EanUpcKind::UpcE) {
        // UPC-E is checked as the UPC-A number it stands for.
        int expanded[11];
        upcEExpand(digits, expanded);
        check = gs1CheckDigit(expanded, 11);
    } else {
        check = gs1CheckDigit(digits, m);
    }
    if (hasCheck && digits[m] != check) {
        // A wrong check digit makes a symbol that scanners refuse to read.
        QString given;
        for (int i = 0; i < mainLength; ++i)
            given.append(QChar(u'0' + digits[i]));
        return out.refuse(
            QStringLiteral("The check digit of %1 is wrong: it should be %2.").arg(given).arg(check));
    }
    digits[m] = check;

    // Human-readable text: the main number, its check digit, the add-on.
    QString dataCode(m + 1 + addOnLength, Qt::Uninitialized);
    char16_t *t = reinterpret_cast<char16_t *>(dataCode.data());
    for (int i = 0; i < m + 1; ++i)
        *t++ = char16_t(u'0' + digits[i]);
    QString supplement(addOnLength, Qt::Uninitialized);
    char16_t *a = reinterpret_cast<char16_t *>(supplement.data());
    for (int i = 0; i < addOnLength; ++i)
        *t++ = *a++ = char16_t(u'0' + addOn[i]);
    out.setDataCode(dataCode);
    out.supplement = supplement;
    out.supplementSet = true;

    const int *d = digits;
    int mainModules = 0;
    switch (kind) {
    case EanUpcKind::Ean13: case EanUpcKind::UpcA: mainModules = 95; break;
    case EanUpcKind::Ean8: mainModules = 67; break;
    case EanUpcKind::UpcE: mainModules = 51; break;
    }
    const int addOnModules = addOnLength == 0 ? 0 : AddOnGap + 4 + 7 * addOnLength + 2 * (addOnLength - 1);
    ModuleWriter w(out.symbol, mainModules + addOnModules);

    switch (kind) {
    case EanUpcKind::Ean13: {
        // The first digit is carried by the parity of digits 2 to 7.
        const unsigned parity = Ean13Parity[d[0]];
        w.bits(0b101, 3);
        for (int i = 1; i <= 6; ++i)
            w.bits((parity >> (6 - i)) & 1u ? patternG(d[i]) : patternL(d[i]), 7);
        w.bits(0b01010, 5);
        for (int i = 7; i <= 12; ++i)
            w.bits(patternR(d[i]), 7);
        w.bits(0b101, 3);
        break;
    }
    case EanUpcKind::Ean8:
    case EanUpcKind::UpcA: {
        const int half = (m + 1) / 2;
        w.bits(0b101, 3);
        for (int i = 0; i < half; ++i)
            w.bits(patternL(d[i]), 7);
        w.bits(0b01010, 5);
        for (int i = half; i < 2 * half; ++i)
            w.bits(patternR(d[i]), 7);
        w.bits(0b101, 3);
        break;
    }
    case EanUpcKind::UpcE: {
        // Number system and check digit are carried by the parity of the six digits.
        unsigned parity = UpcEParity[check];
        if (d[0] == 1)
            parity = ~parity & 0x3Fu;
        w.bits(0b101, 3);
        for (int i = 1; i <= 6; ++i)
            w.bits((parity >> (6 - i)) & 1u ? patternG(d[i]) : patternL(d[i]), 7);
        w.bits(0b010101, 6);
        break;
    }
    }
    if (addOnLength > 0)
        writeAddOn(addOn, addOnLength, w);
    Q_ASSERT(w.full());
    return true;
}

} // namespace BarcodeDetail
