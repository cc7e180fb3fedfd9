#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// What a document list hands over to make documents from its picked rows,
// and the routines that make them. The sales folder makes the documents
// (sales/FromSelectedRows.h) and registers the routines at start-up
// (CommandRegistry::registerRoutines), so the lists never include it.
namespace FromSelectedRows {

// A picked sales order: its key (0 or less: the entry is skipped) and date.
struct OrderRow
{
    int key = 0;
    QVariant date;
};

struct InvoiceBatch
{
    // Per picked entry, in pick order: the invoice made for it (0 when none)
    // and its number.
    QList<qint32> printKeys;
    QStringList printNumbers;
    int made = 0;
    // The error that stopped the batch; what was made before it stays.
    QString error;
};

// The combine question: true to add the order to the earlier one's invoice.
using CombineQuestion = std::function<bool()>;

// A document to pay in full: its key and balance due.
struct PayRow
{
    int key = 0;
    double balanceDue = 0;
};

struct Routines
{
    // Invoices from the picked sales orders, dated today.
    std::function<InvoiceBatch(const QList<OrderRow> &rows, const CombineQuestion &combine)> invoicesFromOrders;
    // Marks the invoices to be printed.
    std::function<void(const QList<qint32> &invoiceKeys)> markToBePrinted;
    // Payments in full of the picked invoices or purchase orders; the number written.
    std::function<int(const QString &regim, const QList<PayRow> &rows)> payInFull;
};

}
