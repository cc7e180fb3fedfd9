#pragma once

#include "encoders/barcode/BarcodeCommon.h"

namespace BarcodeDetail {
// Code 39 without check character, plain (data in capitals) or full ASCII.
bool encodeCode39(const QString &data, bool fullAscii, Encoding &out);
// Code 93 full ASCII with its check characters C and K.
bool encodeCode93(const QString &data, Encoding &out);
}
