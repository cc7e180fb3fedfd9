#pragma once

#include "encoders/barcode/BarcodeCommon.h"

namespace BarcodeDetail {
// POSTNET: one character per bar, "1" full height and "0" half height, with
// frame bars and the modulo-10 check digit.
bool encodePostnet(const QString &data, bool includeCheckDigit, Encoding &out);
}
