#pragma once

#include "encoders/barcode/BarcodeCommon.h"

namespace BarcodeDetail {

enum class EanUpcKind { Ean13, Ean8, UpcA, UpcE };

// EAN-13, EAN-8, UPC-A and UPC-E from the digits of the data, with or without
// the check digit, optionally followed by a two- or five-digit add-on.
bool encodeEanUpc(EanUpcKind kind, const QString &data, Encoding &out);

// Modulo-10 check digit of a digit text whose last digit has weight 3 and the
// others alternately 1 and 3 leftwards (the GS1 modulo-10 check digit).
int gs1CheckDigit(QStringView digits);
int gs1CheckDigit(const int *digits, int count);

// The eleven digits of the UPC-A number (without check digit) that a UPC-E
// number system digit and six digits stand for: the zero-suppression rule of
// the UPC-E symbol (ISO/IEC 15420).
void upcEExpand(const int *numberSystemAndSixDigits, int *elevenDigits);

}
