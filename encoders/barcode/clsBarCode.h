#pragma once

#include <QString>
#include <QStringView>

// The barcode encoder: turns a data text into the bar pattern of one barcode
// and the human-readable text to print with it.
//
// The bar pattern is a text of "0" (light module) and "1" (dark module), one
// character per module, framed by quiet zones of five light modules. POSTNET is
// the exception: each character is one bar ("1" full height, "0" half height),
// without spaces and without quiet zones.
//
// The encoder only computes. When it cannot encode the data it makes no symbol
// (the result is the quiet zones alone) and keeps the reason in errorText();
// it never shows anything itself, so a caller rendering many documents decides
// how and how often to tell the user.
//
// Usage: create, BarEncode, read pbDataCode (and errorText), discard. An
// encoder may be called again; each call replaces the result of the last.
class clsBarCode
{
public:
    // Symbology type numbers of BarEncode.
    enum BarCodeType : qint32 {
        Codabar = 0,
        Code128 = 1,
        Code25 = 2,     // industrial 2 of 5
        Code39 = 3,     // plain with IncludeCheckDigit true, full ASCII with false
        Ean8 = 4,
        Ean13 = 5,
        Itf = 6,        // interleaved 2 of 5
        Msi = 7,
        PostNet = 8,
        UpcA = 9,
        UpcE = 10,
        Code93 = 11,
    };
    static constexpr qint32 TypeCount = 12;

    // Type number of the last call.
    qint32 mbtBarCodeType = 0;
    // Human-readable text of the last successful encoding; a refused encoding
    // leaves it as it was (plain Code 39 excepted, which sets it first).
    QString pbDataCode;
    // Add-on digits of the last EAN or UPC encoding (two, five or none).
    QString pbSupplement;

    // Bar pattern of DataToEncode in the symbology TypeOfBarCode. Compress is
    // accepted for the callers' sake and changes nothing: UPC-A is always
    // written in full.
    QString BarEncode(const QString &DataToEncode, qint32 TypeOfBarCode, bool IncludeCheckDigit,
                      bool Compress);

    // Encodes by the symbology name of the print layout text ("EAN13",
    // "Code39s" ...; case is ignored). An unknown name is refused like bad data.
    QString encodeNamed(const QString &dataToEncode, QStringView symbologyName);

    // The type number and check-digit flag that a symbology name of the print
    // layout text stands for; false for a name the encoder does not know.
    static bool typeForName(QStringView symbologyName, qint32 *type, bool *includeCheckDigit);

    // Why the last call made no symbol; empty when it made one.
    QString errorText() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }

    // The pattern a refused encoding returns: the two quiet zones (POSTNET, which
    // has none, returns the empty text).
    static QString emptyPattern() { return QStringLiteral("0000000000"); }

private:
    QString m_data;
    QString m_pattern;
    bool m_includeCheckDigit = false;
    QString m_error;
};
