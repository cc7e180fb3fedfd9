/*
 * Copies a Pelkin database into the destination in twelve numbered steps, run as one body under
 * inTransaction. Steps 2 to 10 go through copyTable, which lets the writer copy the columns and
 * then has a callback replace the values that need translating; the company goes through
 * writeCompany, and payments and their lines are filled column by column. Each copied table that
 * others refer to leaves pairs of source and new keys in the shared RunState. Locations, terms,
 * parties and items therefore have to precede the documents, and invoices the payment lines.
 */
#include "editionimport/EditionImport.h"
#include "editionimport/copy/RunSupport.h"

#include <algorithm>

namespace EditionImport {

namespace {

// Passed to writeCompany as the text columns. Phones, BarCode and DefaultEmail are missing on
// purpose of the split: runPelkin passes them in the plain list instead.
QStringList companyTextColumns()
{
    return {QStringLiteral("CompanyNomer"), QStringLiteral("CompanyName"), QStringLiteral("ShortName"),
            QStringLiteral("Type"), QStringLiteral("PaymentTerm"), QStringLiteral("BillingAddress1"),
            QStringLiteral("BillingAddress2"), QStringLiteral("BillingAddress3"), QStringLiteral("BillingAddress4"),
            QStringLiteral("ShippAddress1"), QStringLiteral("ShippAddress2"), QStringLiteral("ShippAddress3"),
            QStringLiteral("ShippAddress4"), QStringLiteral("Email"), QStringLiteral("Comments"),
            QStringLiteral("Salesperson"), QStringLiteral("SMTP"), QStringLiteral("FileOpen"), QStringLiteral("ServerName")};
}

QStringList pelkinCompanyPlainColumns()
{
    return {QStringLiteral("Phone1"), QStringLiteral("Phone2"), QStringLiteral("PrintNotesInv"),
            QStringLiteral("PrintNotesSt"), QStringLiteral("TaxRate"), QStringLiteral("taxInv"), QStringLiteral("taxPO"),
            QStringLiteral("BarCode"), QStringLiteral("DefaultEmail"), QStringLiteral("DataProvider")};
}

// A copy step: every source row a new destination row by the column copy,
// then `finish` sets the translated columns; the new key goes to `pairs`
// under the source key `sourceKey` (when given).
void copyTable(RunState &s, const SourceTable &src, const QString &destTable,
               const std::function<bool(const QVariantList &)> &take,
               const std::function<void(const QVariantList &, DestRow &)> &finish, KeyPairs *pairs = nullptr,
               const QString &sourceKey = {})
{
    TableWriter w(s.dest, destTable);
    DestRow r(w);
    // Negative when no key is named or the source lacks the column; the rows are then copied
    // without recording pairs.
    const int keyColumn = sourceKey.isEmpty() ? -1 : src.column(sourceKey);
    for (const QVariantList &row : src.rows) {
        // An empty take accepts every row. A refused row is not inserted and gets no pair, so
        // later references to its key find nothing recorded by this step.
        if (take && !take(row))
            continue;
        // The buffer is shared by all rows, so a column the next row does not set must not keep
        // the previous row's value.
        r.clear();
        // Has to come before finish: it brings in the source's own keys, which finish then
        // overwrites with translated ones.
        w.copyColumns(src, row, r, s.server());
        if (finish)
            finish(row, r);
        const int key = w.insert(r);
        if (pairs && keyColumn >= 0)
            pairs->add(keyOf(row.at(keyColumn)), key);
        s.row();
    }
}

}

void runPelkin(ado::Connection &destination, const SourceDatabase &source, const RunOptions &options)
{
    RunState s(destination, options);
    // One value for the whole run, so all DateEdit columns agree.
    const auto now = options.now;
    inTransaction(s, [&] {
        // 1 Company
        s.beginStep(1, QStringLiteral("Company"));
        s.writeCompany(source.read(QStringLiteral("Company")), companyTextColumns(), pelkinCompanyPlainColumns(), true);

        // 2 Locations: the company's own location first in an empty table.
        s.beginStep(2, QStringLiteral("Locations"));
        {
            TableWriter w(destination, QStringLiteral("Warehouse"));
            // The company's own location is added only when the table has no rows at all. It is
            // inserted directly, so no key pair is recorded for it.
            if (destination.scalar(QStringLiteral("select count(*) from Warehouse")).toLongLong() == 0) {
                DestRow r(w);
                r.set(QStringLiteral("WarehouseName"), QStringLiteral("_Company"));
                r.set(QStringLiteral("FullName"), QStringLiteral("_Company"));
                // ListID is given a value here only when the destination is not a server.
                if (!s.server())
                    r.set(QStringLiteral("ListID"), QStringLiteral("1"));
                w.insert(r);
            }
        }
        const SourceTable locations = source.read(QStringLiteral("Warehouse"));
        copyTable(
            s, locations, QStringLiteral("Warehouse"),
            [&](const QVariantList &row) {
                // The source's own "_Company" row is skipped whether or not one was just inserted,
                // with spaces around the name ignored. Its PKey gets no pair, so FindWarehouseKey
                // has to cope with that key without one.
                return locations.value(row, QStringLiteral("FullName")).toString().trimmed() != QLatin1String("_Company");
            },
            [&](const QVariantList &row, DestRow &r) {
                // Keeps the source key as text, so PKey 12 becomes "12".
                r.set(QStringLiteral("ListID"), QString::number(keyOf(locations.value(row, QStringLiteral("PKey")))));
            },
            &s.keys.warehouses, QStringLiteral("PKey"));

        // 3 Payment terms beyond the six standard ones, in key order.
        s.beginStep(3, QStringLiteral("Payment terms"));
        SourceTable terms = source.read(QStringLiteral("PaymentTerms"));
        {
            const int k = terms.column(QStringLiteral("PKey"));
            // Sorted before copying so that the rows are inserted in source key order. The PKey
            // column must be present, as k is not checked.
            std::stable_sort(terms.rows.begin(), terms.rows.end(),
                             [k](const QVariantList &a, const QVariantList &b) { return keyOf(a.at(k)) < keyOf(b.at(k)); });
        }
        // Only keys above 6 pass: term 6 is skipped and term 7 copied. The skipped ones get no
        // pair, so documents that use them depend on how FindTermsKey treats a key without one.
        copyTable(
            s, terms, QStringLiteral("PaymentTerms"),
            [&](const QVariantList &row) { return keyOf(terms.value(row, QStringLiteral("PKey"))) > 6; },
            [&](const QVariantList &row, DestRow &r) {
                r.set(QStringLiteral("ListID"), QString::number(keyOf(terms.value(row, QStringLiteral("PKey")))));
            },
            &s.keys.terms, QStringLiteral("PKey"));

        // 4, 5 Vendors and customers keep their source key in UserKey.
        s.beginStep(4, QStringLiteral("Vendors"));
        const SourceTable vendors = source.read(QStringLiteral("Vendor"));
        // Takes every vendor. The pairs hold the source key for the receipts of step 9, while
        // UserKey keeps it on the row for good.
        copyTable(
            s, vendors, QStringLiteral("Vendor"), {},
            [&](const QVariantList &row, DestRow &r) {
                r.set(QStringLiteral("UserKey"), keyOf(vendors.value(row, QStringLiteral("VendorKey"))));
                r.set(QStringLiteral("DateEdit"), now);
            },
            &s.keys.vendors, QStringLiteral("VendorKey"));
        s.beginStep(5, QStringLiteral("Customers"));
        const SourceTable customers = source.read(QStringLiteral("Customer"));
        // Must come before invoices and payments, which both translate their Customer through
        // these pairs.
        copyTable(
            s, customers, QStringLiteral("Customer"), {},
            [&](const QVariantList &row, DestRow &r) {
                r.set(QStringLiteral("UserKey"), keyOf(customers.value(row, QStringLiteral("CustomerKey"))));
                r.set(QStringLiteral("DateEdit"), now);
            },
            &s.keys.customers, QStringLiteral("CustomerKey"));

        // 6 Items in key order; an item without a kind becomes an inventory part.
        s.beginStep(6, QStringLiteral("Items"));
        SourceTable products = source.read(QStringLiteral("Product"));
        {
            const int k = products.column(QStringLiteral("ProductKey"));
            // Items are inserted in ProductKey order, and equal keys keep their source order.
            std::stable_sort(products.rows.begin(), products.rows.end(),
                             [k](const QVariantList &a, const QVariantList &b) { return keyOf(a.at(k)) < keyOf(b.at(k)); });
        }
        // Separate from the writer inside copyTable. The index prodType is found here but used on
        // a row belonging to that other writer, which relies on both being opened on the same
        // table.
        TableWriter productWriter(destination, QStringLiteral("Product"));
        const int prodType = productWriter.column(QStringLiteral("ProdType"));
        copyTable(
            s, products, QStringLiteral("Product"), {},
            [&](const QVariantList &row, DestRow &r) {
                // The copied kind is kept when there is one: a 3 stays 3, while an unset or zero
                // value becomes 2.
                if (!r.isSet(prodType) || nzNumber(r.value(prodType)).toDouble() == 0)
                    r.set(prodType, 2);
                // Called after the column copy, because it works on the values already in the row.
                s.keepBarCodeOnce(productWriter, r);
                r.set(QStringLiteral("UserKey"), keyOf(products.value(row, QStringLiteral("ProductKey"))));
                r.set(QStringLiteral("DateEdit"), now);
            },
            &s.keys.products, QStringLiteral("ProductKey"));

        // 7 Invoices of every kind: customer, location and terms translated.
        s.beginStep(7, QStringLiteral("Invoices"));
        const SourceTable invoices = source.read(QStringLiteral("Invoice"));
        copyTable(
            s, invoices, QStringLiteral("Invoice"), {},
            [&](const QVariantList &row, DestRow &r) {
                // Replaces the source's customer key that the column copy has just put there.
                r.set(QStringLiteral("Customer"), s.keys.FindCustomerKey(keyOf(invoices.value(row, QStringLiteral("Customer")))));
                // Without this column in the source nothing is set, and the destination's default
                // stays. The check on TermPkey below does the same for the terms.
                if (invoices.column(QStringLiteral("Warehouse")) >= 0)
                    r.set(QStringLiteral("Warehouse"),
                          s.keys.FindWarehouseKey(keyOf(invoices.value(row, QStringLiteral("Warehouse")))));
                if (invoices.column(QStringLiteral("TermPkey")) >= 0)
                    r.set(QStringLiteral("TermPkey"), s.keys.FindTermsKey(keyOf(invoices.value(row, QStringLiteral("TermPkey")))));
                r.set(QStringLiteral("UserKey"), keyOf(invoices.value(row, QStringLiteral("InvKey"))));
                r.set(QStringLiteral("DateEdit"), now);
            },
            &s.keys.invoices, QStringLiteral("InvKey"));

        // 8, 10 Lines: item and location translated.
        const SourceTable sourceProducts = source.read(QStringLiteral("Product"));
        // The Location table is optional in this source. When it is absent the join receives an
        // empty table, so the line steps need no special case.
        const SourceTable sourceLocations =
            source.hasTable(QStringLiteral("Location")) ? source.read(QStringLiteral("Location")) : SourceTable();
        auto lineStep = [&](int number, const QString &text, const QString &table) {
            s.beginStep(number, text);
            const SourceTable lines = joinLinesWithLocation(source.read(table), sourceProducts, sourceLocations);
            copyTable(s, lines, table, {}, [&](const QVariantList &row, DestRow &r) {
                // Both references are replaced for every line, whatever the lookups return, unlike
                // the invoice header, where Warehouse depends on the source having the column.
                r.set(QStringLiteral("ProductKey"), s.keys.FindProductKey(keyOf(lines.value(row, QStringLiteral("ProductKey")))));
                r.set(QStringLiteral("Warehouse"), s.keys.FindWarehouseKey(keyOf(lines.value(row, QStringLiteral("Warehouse")))));
            });
        };
        // The items of step 6 and the locations of step 2 must be copied by now, as both are
        // looked up for each line.
        lineStep(8, QStringLiteral("Invoice lines"), QStringLiteral("InvoiceDetail"));

        // 9 Item receipts.
        s.beginStep(9, QStringLiteral("Item receipts"));
        const SourceTable receipts = source.read(QStringLiteral("Receiver"));
        copyTable(
            s, receipts, QStringLiteral("Receiver"), {},
            [&](const QVariantList &row, DestRow &r) {
                // Read as "vendor" in the source and written as "Vendor".
                r.set(QStringLiteral("Vendor"), s.keys.FindVendorKey(keyOf(receipts.value(row, QStringLiteral("vendor")))));
                r.set(QStringLiteral("TermsKey"), s.keys.FindTermsKey(keyOf(receipts.value(row, QStringLiteral("TermsKey")))));
                r.set(QStringLiteral("UserKey"), keyOf(receipts.value(row, QStringLiteral("ReceiverKey"))));
                r.set(QStringLiteral("DateEdit"), now);
            },
            &s.keys.receivers, QStringLiteral("ReceiverKey"));
        lineStep(10, QStringLiteral("Receipt lines"), QStringLiteral("ReceiverDetail"));

        // 11 Customer payments: named columns only.
        s.beginStep(11, QStringLiteral("Payments"));
        {
            // Written without copyTable, so a source column not named below does not reach the
            // destination.
            const SourceTable pay = source.read(QStringLiteral("Payment"));
            TableWriter w(destination, QStringLiteral("Payment"));
            DestRow r(w);
            for (const QVariantList &row : pay.rows) {
                r.clear();
                // On a server a null is not set at all, which leaves the column to its default;
                // otherwise the null is written explicitly.
                auto put = [&](const QString &c, const QVariant &v) {
                    if (!(s.server() && v.isNull()))
                        r.set(c, v);
                };
                put(QStringLiteral("PaymentNomer"), pay.value(row, QStringLiteral("PaymentNomer")));
                r.set(QStringLiteral("Customer"), s.keys.FindCustomerKey(keyOf(pay.value(row, QStringLiteral("Customer")))));
                put(QStringLiteral("DatePaid"), pay.value(row, QStringLiteral("DatePaid")));
                put(QStringLiteral("Date"), pay.value(row, QStringLiteral("Date")));
                // Amounts and texts are set in each row even when the source value is null;
                // s.number and s.text decide what is stored then.
                for (const char *c : {"Deposit", "Total", "PaidAmount"})
                    r.set(QString::fromLatin1(c), s.number(pay.value(row, QString::fromLatin1(c))));
                for (const char *c : {"Comments", "KeyCode", "cc", "CreditCard"})
                    r.set(QString::fromLatin1(c), s.text(pay.value(row, QString::fromLatin1(c))));
                r.set(QStringLiteral("UserKey"), keyOf(pay.value(row, QStringLiteral("PaymentKey"))));
                r.set(QStringLiteral("DateEdit"), now);
                // The new key is dropped, since no later step looks up a payment by key.
                w.insert(r);
                s.row();
            }
        }

        // 12 Payment lines: the document they pay translated by its kind.
        s.beginStep(12, QStringLiteral("Payment lines"));
        {
            const SourceTable lines = source.read(QStringLiteral("PaymentDetail"));
            TableWriter w(destination, QStringLiteral("PaymentDetail"));
            DestRow r(w);
            for (const QVariantList &row : lines.rows) {
                r.clear();
                const QString kind = nzText(lines.value(row, QStringLiteral("Payment"))).toString();
                // Only the two known kinds read InvKey; for other kinds doc is 0 and is not used.
                const qint64 doc = kind == QLatin1String("Order") || kind == QLatin1String("Invoice")
                    ? keyOf(lines.value(row, QStringLiteral("InvKey")))
                    : 0;
                // The comparison is exact, case included. An "Invoice" line with InvKey 40 gets
                // the key invoice 40 received in step 7, and a line of another kind leaves InvKey
                // unset.
                if (kind == QLatin1String("Order"))
                    r.set(QStringLiteral("InvKey"), s.keys.FindSOrderKey(doc));
                else if (kind == QLatin1String("Invoice"))
                    r.set(QStringLiteral("InvKey"), s.keys.FindInvoiceKey(doc));
                // Same rule for nulls as in step 11, applied here to Date alone.
                auto put = [&](const QString &c, const QVariant &v) {
                    if (!(s.server() && v.isNull()))
                        r.set(c, v);
                };
                put(QStringLiteral("Date"), lines.value(row, QStringLiteral("Date")));
                // The kind itself is stored too, as converted text, so the copied line still tells
                // what sort of document it pays.
                for (const char *c : {"InvNomer", "Notes", "PaymentNomer", "Payment"})
                    r.set(QString::fromLatin1(c), s.text(lines.value(row, QString::fromLatin1(c))));
                for (const char *c : {"BalanceDue", "PaidAmount"})
                    r.set(QString::fromLatin1(c), s.number(lines.value(row, QString::fromLatin1(c))));
                w.insert(r);
                s.row();
            }
        }
    });
}

}
