// Fuzz target of the barcode encoder: any data, any type number, both flags.
// Besides crashes and sanitizer reports it checks what every caller relies on:
// a pattern of "0" and "1" only, quiet zones (none for POSTNET), and a refusal
// that gives an error text and no symbol.

#include "encoders/barcode/clsBarCode.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        abort();
}

void checkPattern(const clsBarCode &bc, const QString &pattern, qint32 type)
{
    for (QChar c : pattern)
        require(c == QLatin1Char('0') || c == QLatin1Char('1'));
    if (bc.failed()) {
        require(!bc.errorText().isEmpty());
        require(pattern == (type == clsBarCode::PostNet ? QString() : clsBarCode::emptyPattern()));
        return;
    }
    require(pattern.contains(QLatin1Char('1')));
    if (type == clsBarCode::PostNet) {
        require(pattern.startsWith(QLatin1Char('1')) && pattern.endsWith(QLatin1Char('1')));
    } else {
        require(pattern.startsWith(QLatin1String("00000")) && pattern.endsWith(QLatin1String("00000")));
        require(pattern.at(5) == QLatin1Char('1'));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: type number, a few beyond the known ones; second: flags and
    // how the rest is read (Latin-1 reaches every code unit below 256, UTF-16
    // the rest).
    const qint32 type = qint32(data[0] % 16) - 1;
    const bool includeCheckDigit = data[1] & 1;
    const bool compress = data[1] & 2;
    const bool utf16 = data[1] & 4;
    const char *rest = reinterpret_cast<const char *>(data + 2);
    const qsizetype restSize = qsizetype(size - 2);
    const QString text = utf16 ? QString(reinterpret_cast<const QChar *>(rest), restSize / 2)
                               : QString::fromLatin1(rest, restSize);

    clsBarCode bc;
    const QString pattern = bc.BarEncode(text, type, includeCheckDigit, compress);
    checkPattern(bc, pattern, type);
    if (!bc.failed())
        require(!bc.pbDataCode.isEmpty());

    // The same encoder again, by name: the text's first word names the symbology.
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QString name = space < 0 ? text : text.left(space);
    qint32 namedType = -1;
    bool namedCheck = false;
    const bool known = clsBarCode::typeForName(name, &namedType, &namedCheck);
    const QString named = bc.encodeNamed(text.mid(space + 1), name);
    if (known)
        checkPattern(bc, named, namedType);
    else
        require(bc.failed() && named == clsBarCode::emptyPattern());
    return 0;
}
