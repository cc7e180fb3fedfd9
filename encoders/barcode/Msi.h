#pragma once

#include "encoders/barcode/BarcodeCommon.h"

namespace BarcodeDetail {
// MSI (modified Plessey) of 3 to 14 digits with two modulo-10 check digits.
bool encodeMsi(const QString &data, Encoding &out);
// The MSI modulo-10 check digit of a digit text.
int msiCheckDigit(QStringView digits);
}
