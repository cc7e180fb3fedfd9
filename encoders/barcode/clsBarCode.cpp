/*
 * Turns a symbology number or name into one encoder call and keeps its outcome in the object. A
 * name is first looked up in a table that yields a type number and a check-digit flag, then
 * follows the same path as a direct call. Each call fills a fresh Encoding, from which the
 * readable text, add-on, error and pattern are copied. The text helpers at the end serve the
 * symbology encoders.
 */
#include "encoders/barcode/clsBarCode.h"

#include "encoders/barcode/BarcodeCommon.h"
#include "encoders/barcode/Codabar.h"
#include "encoders/barcode/Code128.h"
#include "encoders/barcode/Code39And93.h"
#include "encoders/barcode/EanUpc.h"
#include "encoders/barcode/Msi.h"
#include "encoders/barcode/Postnet.h"
#include "encoders/barcode/TwoOfFive.h"

using namespace BarcodeDetail;

namespace {

// One row of the name table; two names may share a type and differ only in the flag, as CODE39 and
// CODE39S do.
struct NamedSymbology
{
    const char *name;
    qint32 type;
    bool includeCheckDigit;
};

// The symbology names of the print layout text. Every name asks for the check
// digit except "Code39s", the full-ASCII form of Code 39.
constexpr NamedSymbology Names[] = {
    {"CODABAR", clsBarCode::Codabar, true}, {"CODE128", clsBarCode::Code128, true},
    {"CODE25", clsBarCode::Code25, true},   {"CODE39", clsBarCode::Code39, true},
    {"CODE39S", clsBarCode::Code39, false}, {"EAN8", clsBarCode::Ean8, true},
    {"EAN13", clsBarCode::Ean13, true},     {"ITF", clsBarCode::Itf, true},
    {"MSI", clsBarCode::Msi, true},         {"POSTNET", clsBarCode::PostNet, true},
    {"UPCA", clsBarCode::UpcA, true},       {"UPCE", clsBarCode::UpcE, true},
    {"CODE93", clsBarCode::Code93, true},
};

} // namespace

QString clsBarCode::BarEncode(const QString &DataToEncode, qint32 TypeOfBarCode,
                              bool IncludeCheckDigit, bool Compress)
{
    Q_UNUSED(Compress);
    m_data = DataToEncode;
    mbtBarCodeType = TypeOfBarCode;
    m_includeCheckDigit = IncludeCheckDigit;
    m_error.clear();

    Encoding enc;
    // The type is tested before the data, so an unknown type with empty data reports the type.
    // Past this chain the switch sees only 0 to 11 and needs no default.
    if (TypeOfBarCode < 0 || TypeOfBarCode >= TypeCount) {
        enc.refuse(QStringLiteral("Unknown barcode type %1.").arg(TypeOfBarCode));
    } else if (DataToEncode.isEmpty()) {
        enc.refuse(QStringLiteral("There is no data to encode."));
    } else {
        // The encoders' return values are not used; success is read from enc.error below. Only
        // Code25, Code39 and PostNet receive the flag.
        switch (TypeOfBarCode) {
        case Codabar: encodeCodabar(DataToEncode, enc); break;
        case Code128: encodeCode128(DataToEncode, enc); break;
        case Code25: encodeCode25(DataToEncode, IncludeCheckDigit, enc); break;
        // The flag is inverted because here it selects the variant: false, as CODE39S gives,
        // passes true and asks for full ASCII.
        case Code39: encodeCode39(DataToEncode, !IncludeCheckDigit, enc); break;
        case Ean8: encodeEanUpc(EanUpcKind::Ean8, DataToEncode, enc); break;
        case Ean13: encodeEanUpc(EanUpcKind::Ean13, DataToEncode, enc); break;
        case Itf: encodeInterleaved25(DataToEncode, enc); break;
        case Msi: encodeMsi(DataToEncode, enc); break;
        case PostNet: encodePostnet(DataToEncode, IncludeCheckDigit, enc); break;
        case UpcA: encodeEanUpc(EanUpcKind::UpcA, DataToEncode, enc); break;
        case UpcE: encodeEanUpc(EanUpcKind::UpcE, DataToEncode, enc); break;
        case Code93: encodeCode93(DataToEncode, enc); break;
        }
    }

    // Copied only when the encoder set it, independent of the error; otherwise the value from an
    // earlier call stays.
    if (enc.dataCodeSet)
        pbDataCode = enc.dataCode;
    if (enc.supplementSet)
        pbSupplement = enc.supplement;
    m_error = enc.error;
    if (m_error.isEmpty())
        m_pattern = enc.symbol;
    else // no symbol: the quiet zones alone (POSTNET has none)
        m_pattern = TypeOfBarCode == PostNet ? QString() : emptyPattern();
    return m_pattern;
}

QString clsBarCode::encodeNamed(const QString &dataToEncode, QStringView symbologyName)
{
    qint32 type = 0;
    bool includeCheckDigit = true;
    // BarEncode is not reached for an unknown name, so the data, pattern and error are set here.
    if (!typeForName(symbologyName, &type, &includeCheckDigit)) {
        m_data = dataToEncode;
        m_pattern = emptyPattern();
        m_error = QStringLiteral("Unknown barcode symbology \"%1\".").arg(symbologyName);
        return m_pattern;
    }
    return BarEncode(dataToEncode, type, includeCheckDigit, false);
}

// Compares whole names in table order. Either pointer may be null, and on false neither target is
// written, so callers keep their initial values.
bool clsBarCode::typeForName(QStringView symbologyName, qint32 *type, bool *includeCheckDigit)
{
    for (const NamedSymbology &n : Names) {
        if (symbologyName.compare(QLatin1StringView(n.name), Qt::CaseInsensitive) == 0) {
            if (type)
                *type = n.type;
            if (includeCheckDigit)
                *includeCheckDigit = n.includeCheckDigit;
            return true;
        }
    }
    return false;
}

namespace BarcodeDetail {

// Drops everything else and keeps the order: "12-34" gives "1234". The result can be empty, which
// callers must check.
QString digitsOnly(QStringView text)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (isDigit(c))
            digits.append(c);
    }
    return digits;
}

// Changes only a to z, so the length stays the same and letters outside ASCII are left alone.
QString asciiUpper(QStringView text)
{
    QString upper = text.toString();
    for (QChar &c : upper) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

// Elements alternate bar and space, starting with a bar; '1' means wide, any other character one
// module. "0100" with wide 3 appends "100010".
void appendElements(QString &out, const char *elements, int wide)
{
    bool bar = true;
    for (const char *e = elements; *e; ++e) {
        const int width = *e == '1' ? wide : 1;
        const QChar module = bar ? QLatin1Char('1') : QLatin1Char('0');
        for (int i = 0; i < width; ++i)
            out.append(module);
        bar = !bar;
    }
}

} // namespace BarcodeDetail
