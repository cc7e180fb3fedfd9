#pragma once

#include "encoders/barcode/BarcodeCommon.h"

namespace BarcodeDetail {
// Interleaved 2 of 5 of the digits of the data, a "0" put in front of an odd count.
bool encodeInterleaved25(const QString &data, Encoding &out);
// Code 2 of 5 (industrial): the bars carry the data, every space is narrow.
bool encodeCode25(const QString &data, bool includeCheckDigit, Encoding &out);
}
