#pragma once

#include "platform/ado/Recordset.h"

#include <QString>

#include <vector>

namespace Exchange {
struct DocumentFile;
}

// What the transfer loader takes from an exchange file before it looks
// anything up. No database is used.
namespace WorkOrders {

struct TransferFileParts
{
    bool accepted = false; // a file with Time whose Document is "Transfer"
    ado::RecordsetPtr header, lines;
    QString fileNumber;    // the header's InvNomer (set when it has a row)
};

TransferFileParts transferFileParts(const Exchange::DocumentFile &file);

// The item names of the file's lines, for finding their items in one
// statement: the distinct names that are not blank, as a JSON array of
// texts in the order of their first line, and for each line of the rowset
// the position of its name in the array (-1 for a blank one).
struct LineItemNames
{
    QString json;
    int count = 0;
    std::vector<int> nameOfLine;
};

LineItemNames lineItemNames(const ado::RecordsetPtr &lines);

}
