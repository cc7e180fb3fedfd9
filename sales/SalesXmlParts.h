#pragma once

#include "platform/ado/Recordset.h"

#include <QString>

namespace Exchange {
struct DocumentFile;
}

// What the sales-document loader takes from an exchange file before it
// looks anything up: the file's parts and its document number. No database
// is used.
namespace Sales {

struct SalesFileParts
{
    bool accepted = false;    // the file's Document is one the editor takes
    bool salesSource = false; // an invoice, sales order or estimate (else a purchase document)
    ado::RecordsetPtr header, lines, vendor, customerData;
    // Set only for an accepted file with a header row (the header then
    // stands on its first row).
    QString numberColumn;     // InvNomer, POrdNomer or ReceiverNomer by the Document
    bool hasNumber = false;   // the header has that column
    QString sourceNumber;     // its text ("" for Null or blanks)
};

SalesFileParts salesFileParts(const Exchange::DocumentFile &file);

}
