/*
 * Turns rows picked in a document list into documents by calling the Module1 routines.
 * invoicesFromOrders works in two passes: the first settles which orders share an invoice, the
 * second makes the invoices and dates the joined orders, so the user's combine answers are
 * complete before anything is written. markToBePrinted sets the print flag on given invoices in
 * one transaction, and payInFull counts the payments it got written.
 */
#include "sales/FromSelectedRows.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "platform/ado/Transaction.h"
#include "sales/OneStepInvoice.h"
#include "sales/PayInFull.h"

namespace FromSelectedRows {

InvoiceBatch invoicesFromOrders(const QList<OrderRow> &rows, const CombineQuestion &combine, const QDate &today)
{
    Module1::ResetBatchQuestions();
    const int n = int(rows.size());
    InvoiceBatch batch;
    // Both lists keep one entry per picked row; a row that yields no invoice of its own stays at 0
    // and empty.
    batch.printKeys = QList<qint32>(n, 0);
    batch.printNumbers = QStringList(n, QString());

    // First pass: which orders join which earlier order's invoice. An order
    // that joins one that itself joined another goes to the invoice that is
    // finally made.
    QList<int> customers(n, 0);
    QList<int> joins(n, -1);       // the entry whose invoice this order joins
    QList<QStringList> mergeKeys(n);
    for (int j = 0; j < n; ++j) {
        const OrderRow &row = rows.at(j);
        if (row.key <= 0)
            continue;
        const int customer = Module1::SalesOrderCustomer(row.key);
        if (customer <= 0)
            continue;
        for (int k = 0; k < j; ++k) {
            if (customers.at(k) != customer || rows.at(k).date != row.date)
                continue;
            // The question comes before the test for an earlier join, so the number of questions
            // does not depend on the answers.
            if (!combine())
                continue;
            if (joins.at(j) >= 0)
                continue; // already joined an invoice of this customer and day
            // With three matching orders, if entry 1 joined 0 and entry 2 says No to 0 but Yes to
            // 1, this walk leads from 1 to 0. Entry 2 then joins 0.
            int target = k;
            while (joins.at(target) >= 0)
                target = joins.at(target);
            joins[j] = target;
            mergeKeys[target] << QString::number(row.key);
        }
        // Skipped rows keep customer 0, which never equals the positive customer compared above.
        customers[j] = customer;
    }

    // Second pass: the invoices, then the ship date of the orders they took in.
    for (int k = 0; k < n; ++k) {
        const int key = rows.at(k).key;
        if (key <= 0 || joins.at(k) >= 0)
            continue;
        QString number;
        QString combined = mergeKeys.at(k).join(QLatin1Char(','));
        int invoice = 0;
        try {
            invoice = Module1::CreateInvoiceFromSOrder(key, number, combined);
        } catch (const std::exception &e) {
            // Invoices made before the failure stay in the batch and in its count.
            batch.error = QString::fromUtf8(e.what());
            break;
        }
        if (invoice <= 0)
            continue;
        batch.printKeys[k] = invoice;
        batch.printNumbers[k] = number;
        ++batch.made;
        for (int j = k + 1; j < n; ++j) {
            if (joins.at(j) != k)
                continue;
            try {
                Module1::RequireConnection()->Execute(QStringLiteral("update SOrder set DateShip=? where InvKey=?"),
                                                      {QDateTime(today, QTime(0, 0)), rows.at(j).key});
            } catch (const std::exception &e) {
                batch.error = QString::fromUtf8(e.what());
                return batch;
            }
        }
    }
    return batch;
}

void markToBePrinted(const QList<qint32> &invoiceKeys)
{
    ado::ConnectionPtr c = Module1::RequireConnection();
    ado::Transaction t(*c);
    for (const qint32 key : invoiceKeys)
        if (key > 0)
            c->Execute(QStringLiteral("Update Invoice Set Tobeprinted=1 where InvKey=?"), {key});
    t.commit();
}

int payInFull(const QString &regim, const QList<PayRow> &rows)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    // A name with no matching kind compares unequal, so those rows take the invoice route.
    const bool orders = documentKind == DocumentKind::POrder;
    int created = 0;
    for (const PayRow &row : rows) {
        if (row.key <= 0 || !(row.balanceDue > 0))
            continue;
        const int payment = orders ? Module1::PayPOrderInFull(row.key, QString()) : Module1::PayInvoiceInFull(row.key, QString());
        if (payment > 0)
            ++created;
    }
    return created;
}

}
