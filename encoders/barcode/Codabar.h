#pragma once

#include "encoders/barcode/BarcodeCommon.h"

namespace BarcodeDetail {
// Codabar: the data in capitals, its first and last character the start and
// stop letters A to D; no check character.
bool encodeCodabar(const QString &data, Encoding &out);
}
