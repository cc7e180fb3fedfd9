#pragma once

#include "platform/ado/Recordset.h"

#include <QString>

namespace Exchange {
struct DocumentFile;
}

// What the purchase-order and item-receipt loaders take from an exchange
// file before they look anything up: the file's parts and the texts made of
// them. No database is used.
namespace Purchasing {

struct PurchaseFileParts
{
    bool accepted = false; // the file's Document is one the editor takes
    ado::RecordsetPtr header, lines, vendorData;
    // The rest is set only for an accepted file with a header row (the
    // header then stands on its first row).
    bool ownKind = false;  // the header has the editor's own number column
    QString fileNumber;
    QString vendorSide, buyerSide; // the companies the file names for the two roles
    QString memo;                  // "Created from <Document> #<number>"
};

// receipt: the item-receipt editor's view of the file, else the purchase
// order's.
PurchaseFileParts purchaseFileParts(const Exchange::DocumentFile &file, bool receipt);

}
