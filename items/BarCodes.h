#pragma once

#include "platform/ado/AdoTypes.h"

#include <QString>

#include <exception>

// An item's bar code (Product.ProductCode) belongs to one item only when it is
// not blank, letter case ignored as in every comparison of texts. Every writer
// checks before it writes and refuses in its own words; the database holds a
// unique index on the codes as well (Schema::barCodeIndex), so that a code
// another workstation gave away between the check and the write is refused
// too. These tell that refusal from other errors.
namespace ItemBarCodes {

// True when the error is the database refusing a bar code that another item
// holds.
bool isTaken(const ado::Error &e);
bool isTaken(const std::exception &e);

// An import refused because of a bar code: the file gives `code` (on its row
// `row`, counted from 1; 0 when not known) to an item while another item
// holds it or an earlier row gives it to another item. Nothing was imported.
QString importRefusedText(const QString &code, int row);

}
