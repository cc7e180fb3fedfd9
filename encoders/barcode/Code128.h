#pragma once

#include "encoders/barcode/BarcodeCommon.h"

namespace BarcodeDetail {
// Code 128 in code set B: one symbol character per data character (32 to 127),
// the modulo-103 check character and the stop pattern.
bool encodeCode128(const QString &data, Encoding &out);
}
