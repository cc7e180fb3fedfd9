#pragma once

#include "lists/SelectedRows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Documents made from the rows picked in a document list: invoices from
// sales orders (several orders of one customer and day combined into one
// invoice when the user wants), and payments in full of invoices and
// purchase orders.
namespace FromSelectedRows {

// One invoice per picked order, or one for several orders of the same
// customer and day when the user answers the combine question Yes (asked
// once for each earlier picked order of that customer and day). An order
// that joins another's invoice gets today's ship date once that invoice is
// made. The conversion's batch questions are reset first.
InvoiceBatch invoicesFromOrders(const QList<OrderRow> &rows, const CombineQuestion &combine, const QDate &today);

// Marks the invoices to be printed (keys of 0 or less are left out).
void markToBePrinted(const QList<qint32> &invoiceKeys);

// A payment in full for each document with a balance due above 0, invoices
// ("Invoice") or purchase orders ("POrder"): the number of payments written.
int payInFull(const QString &regim, const QList<PayRow> &rows);

}
