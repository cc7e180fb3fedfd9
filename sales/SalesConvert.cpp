/*
 * Copies a stored order, estimate or item receipt into the sales document being edited, and lists
 * the documents that can be chosen for it. takeInDocument reads the source header first, merges it
 * where the kind has one to merge, then copies the lines found under the source's number and
 * finally recalculates. The merge has to come before the lines, because several of its decisions
 * depend on whether the document already held lines of its own. Values the document already has
 * mostly win over the source's, while shipping and discount are added up.
 */
#include "sales/SalesConvert.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Recordset.h"
#include "sales/SalesDocument.h"
#include "sales/SalesTotals.h"
#include "sales/SalesValues.h"

namespace Sales {

// Receipt leaves the switch and shares the final return, so a function with no default case still
// returns a value on every path. The two functions below are built the same way.
QString sourceRegim(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Order: return QStringLiteral("Order");
    case SourceKind::Estimate: return QStringLiteral("Estimate");
    case SourceKind::Receipt: break;
    }
    return QStringLiteral("Receiver");
}

QString sourceQuestion(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Order: return QStringLiteral("Are you sure you want to add records from Sale Order?");
    case SourceKind::Estimate: return QStringLiteral("Are you sure you want to add records from Estimate?");
    case SourceKind::Receipt: break;
    }
    return QStringLiteral("Are you sure you want to add records from Item Receipt?");
}

QString sourceErrorTitle(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Order: return QStringLiteral("Invoice Sorder");
    case SourceKind::Estimate: return QStringLiteral("Invoice cmdEstimate");
    case SourceKind::Receipt: break;
    }
    return QStringLiteral("Invoice Receiving");
}

// Receipts come from Receiver and Vendor, orders and estimates from their own table and Customer;
// the aliases give both queries the same column names, so one picker can show either.
ado::RecordsetPtr pickableDocuments(SourceKind kind, int customerKey, int limit)
{
    QString sql;
    QVariantList params;
    if (kind == SourceKind::Receipt) {
        sql = QStringLiteral("select Receiver.ReceiverKey AS DocKey, Receiver.ReceiverNomer AS Number, Receiver.Date, "
                             "Vendor.FullName AS Party, Receiver.Total from Receiver LEFT JOIN Vendor ON "
                             "Receiver.Vendor = Vendor.VendorKey where (Receiver.TxnType=0 OR Receiver.TxnType IS NULL) "
                             "order by Receiver.ReceiverKey desc LIMIT ?");
    } else {
        const QString t = kind == SourceKind::Order ? QStringLiteral("SOrder") : QStringLiteral("Estimate");
        sql = QStringLiteral("select %1.InvKey AS DocKey, %1.InvNomer AS Number, %1.Date, Customer.FullName AS Party, "
                             "%1.Total from %1 LEFT JOIN Customer ON %1.Customer = Customer.CustomerKey ")
                  .arg(t);
        // With a customer key below 1 the whole where clause is left out, so the status test goes
        // with it and documents of every customer and status are listed.
        if (customerKey >= 1) {
            sql += QStringLiteral("where %1.Customer=? AND (%1.Status=0 OR %1.Status IS NULL) ").arg(t);
            params << customerKey;
        }
        sql += QStringLiteral("order by %1.InvKey desc LIMIT ?").arg(t);
    }
    // The limit is added last because its ? is the last one in both queries; the customer key,
    // when used, must come before it.
    params << limit;
    ado::RecordsetPtr rs = ado::Recordset::create();
    rs->Open(sql, Module1::RequireConnection(), ado::adOpenStatic, ado::adLockReadOnly, params);
    return rs;
}

// Quantity is not looked at: a line with quantity 5 but no code, description or price is still
// blank and may be overwritten by a source line.
bool isBlankLine(const SalesDocument &doc, int row)
{
    return text(doc.lineValue(row, QStringLiteral("ProductCode"))).trimmed().isEmpty()
        && text(doc.lineValue(row, QStringLiteral("Description"))).trimmed().isEmpty()
        && number(doc.lineValue(row, QStringLiteral("UnitPrice"))) == 0;
}

namespace {

// A number is never blank here, not even 0, so a field holding 0 keeps it. Callers that treat 0 as
// "none" test for that themselves.
bool blankValue(const QVariant &v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Whether the document holds lines of its own (other than blank ones).
bool holdsPricedLines(const SalesDocument &doc)
{
    // A line with just a description counts as well, even at price 0, because isBlankLine needs
    // all three values to be empty.
    for (int row = 0; row < doc.lineCount(); ++row)
        if (!isBlankLine(doc, row))
            return true;
    return false;
}

// The location travels with the lines: the save gives every stocked line the
// header's location, so a document that holds nothing of its own takes the
// source's, and sells from where the source's lines stand. A document with
// lines of its own keeps its location, as it keeps its tax; so does one whose
// location the user chose in the editor.
void takeLocation(SalesDocument &doc, const QVariant &sourceLocation, bool priced)
{
    // priced must be worked out before any source line is copied; afterwards the document would
    // seem to have lines of its own and would keep its old location.
    if (!priced && !doc.locationChosen && number(sourceLocation) > 0)
        doc.setHeader(QStringLiteral("Warehouse"), sourceLocation);
}

// The header merge of an order or estimate into the document.
void mergeHeader(SalesDocument &doc, ado::Recordset &src, SourceKind kind, int key)
{
    // Merges the source header by several rules: some fields are replaced, some filled only when
    // empty, and some added up. The order of the steps matters, because choosing the customer
    // overwrites addresses and the tax code that later steps correct.
    const bool order = kind == SourceKind::Order;
    const double customer = number(src.value(u"Customer"));
    // The customer from before the merge is kept, so that the step further down can tell whether
    // the document really changed hands.
    const int customerBefore = int(doc.headerNumber(QStringLiteral("Customer")));
    // An order always brings its customer along; an estimate gives its customer only to a document
    // that has none.
    if (order || customerBefore == 0)
        doc.setHeader(QStringLiteral("Customer"), customer);
    if (order) {
        const QString number = text(src.value(u"InvNomer")).trimmed();
        const QString own = text(Module1::NzText(doc.header(QStringLiteral("OrdNomer"))));
        // Order numbers collect in one text: taking in 12 and then 15 gives "12,15". OrdKey has
        // room for one key and ends up with that of the order taken in last.
        doc.setHeader(QStringLiteral("OrdNomer"), own.trimmed().isEmpty() ? number : own + QLatin1Char(',') + number);
        doc.setHeader(QStringLiteral("OrdKey"), key);
    }
    // Address lines the document has none of come from the source.
    static const QStringList addressColumns = {
        QStringLiteral("BillAddress1"), QStringLiteral("BillAddress2"), QStringLiteral("BillAddress3"),
        QStringLiteral("BillAddress4"), QStringLiteral("BillAddress5"), QStringLiteral("ShipTo1"),
        QStringLiteral("ShipTo2"),      QStringLiteral("ShipTo3"),      QStringLiteral("ShipTo4"),
        QStringLiteral("ShipTo5")};
    for (const QString &column : addressColumns)
        if (blankValue(doc.header(column)))
            doc.setHeader(column, src.value(column));
    // A document taken in for another customer fills what choosing that
    // customer fills: an address block still wholly blank, and the customer
    // tax code (the source's own when it has one). The document's discount,
    // currency, exchange rate and prices stay (customerTakenIn leaves them).
    const int customerNow = int(doc.headerNumber(QStringLiteral("Customer")));
    if (customerNow > 0 && customerNow != customerBefore) {
        // customerTakenIn writes all ten address lines, so what the document holds at this point,
        // its own lines and those filled from the source, is saved first.
        QVariantList kept;
        for (const QString &column : addressColumns)
            kept << doc.header(column);
        doc.customerTakenIn(customerNow);
        // Block 0 is the billing address (entries 0 to 4), block 1 the shipping address (5 to 9).
        // One filled line is enough to restore all five, blanks included, so an address is never
        // mixed from two origins.
        for (int block = 0; block < 2; ++block) {
            bool blank = true;
            for (int i = 0; i < 5; ++i)
                blank = blank && blankValue(kept[block * 5 + i]);
            if (!blank)
                for (int i = 0; i < 5; ++i)
                    doc.setHeader(addressColumns[block * 5 + i], kept[block * 5 + i]);
        }
        // Runs after customerTakenIn, which has just set the customer's own tax code; the source's
        // code, when it has one, takes its place.
        if (number(src.value(u"TaxCodeCust")) > 0)
            doc.setHeader(QStringLiteral("TaxCodeCust"), src.value(u"TaxCodeCust"));
    }
    // Texts (and the shipping method, which only Null leaves open) taken when
    // the document has none.
    for (const char *c : {"ShipMethod", "FOB", "Comments",
                          "Salesperson", "Notes", "KeyCode", "Statement"}) {
        const QString column = QLatin1String(c);
        if (blankValue(doc.header(column)))
            doc.setHeader(column, src.value(column));
    }
    // The term key counts as missing when it is 0 as well as Null, unlike the fields in the loop
    // above.
    const QVariant terms = doc.header(QStringLiteral("TermPkey"));
    if (terms.isNull() || doc.headerNumber(QStringLiteral("TermPkey")) == 0)
        doc.setHeader(QStringLiteral("TermPkey"), src.value(u"TermPkey"));
    // Lines are copied only after this function returns, so this still describes the document as
    // the user left it.
    const bool priced = holdsPricedLines(doc);
    takeLocation(doc, src.value(u"Warehouse"), priced);
    // Each tax travels whole: its item with the rate and the switches the
    // source was calculated with, so that the recalculation gives the
    // source's tax. A tax item alone, without its rate, would tax at 0 %.
    // The document's own tax stays when it has one and already holds lines.
    struct TaxColumns
    {
        const char *code, *rate, *calc, *shipping;
    };
    for (const TaxColumns &t : {TaxColumns{"TaxCode", "TaxRate", "CalcTax", "TaxShipping"},
                                TaxColumns{"TaxCode2", "TaxRate2", "CalcTax2", "TaxShipping2"}}) {
        const QString code = QLatin1String(t.code);
        // Example: a document with tax item 3 and lines of its own keeps its tax. With tax item 3
        // but only blank lines, it takes the tax of a taxed source.
        const bool ownNone = doc.header(code).isNull() || doc.headerNumber(code) == 0;
        if (!ownNone && priced)
            continue;
        // A source without a tax item still counts as taxed when its switch is on and its rate is
        // not 0, so a rate stored alone is carried over too.
        const bool sourceTaxed = number(src.value(code)) > 0
            || (Module1::NzBool(src.value(QString(QLatin1String(t.calc)))) && number(src.value(QString(QLatin1String(t.rate)))) != 0);
        if (ownNone)
            doc.setHeader(code, src.value(code));
        // From an untaxed source at most the item column is taken; the document's rate and
        // switches stay as they are.
        if (!sourceTaxed)
            continue;
        doc.setHeader(code, src.value(code));
        for (const char *c : {t.rate, t.calc, t.shipping})
            doc.setHeader(QLatin1String(c), Module1::NzNumber(src.value(QString(QLatin1String(c)))));
    }
    // These amounts are summed, so several sources can be combined: shipping of 5 in the document
    // and 7 in the source gives 12.
    for (const char *c : {"Shipping", "Discount"}) {
        const QString column = QLatin1String(c);
        doc.setHeader(column, doc.headerNumber(column) + number(src.value(column)));
    }
    doc.customerNumber = Module1::GetCustomerName(int(doc.headerNumber(QStringLiteral("Customer"))));
}

// The row the next source line goes to.
int targetRow(SalesDocument &doc, int &currentRow)
{
    // At most one source line fills an existing row. currentRow is passed by reference and set to
    // -1 on the first call, whichever way that call goes, so the following lines are appended in
    // source order.
    if (doc.lineCount() > 0 && currentRow >= 0 && currentRow < doc.lineCount() && isBlankLine(doc, currentRow)) {
        const int row = currentRow;
        currentRow = -1; // later lines are appended
        return row;
    }
    currentRow = -1;
    return doc.addLine();
}

}

// Works in three steps: header, lines, recalculation. The line query uses the document number
// found in the first step, so a source whose header is gone adds no lines but still reaches the
// last step.
void takeInDocument(SalesDocument &doc, SourceKind kind, int key, int currentRow)
{
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    QString number;
    // A receipt gives just its number and location; customer, addresses, terms and taxes of the
    // document are not touched.
    if (kind == SourceKind::Receipt) {
        const ado::QueryResult r =
            conn->query(QStringLiteral("select ReceiverNomer, Warehouse from Receiver where ReceiverKey=?"), {key});
        if (r.rows > 0) {
            number = text(r.value(0, 0));
            takeLocation(doc, r.value(0, 1), holdsPricedLines(doc));
        }
    } else {
        const QString table = kind == SourceKind::Order ? QStringLiteral("SOrder") : QStringLiteral("Estimate");
        ado::Recordset src;
        src.Open(QStringLiteral("select %1.*, Customer.CompanyName, Customer.CustomNomer from %1 "
                                "LEFT JOIN Customer ON %1.Customer = Customer.CustomerKey WHERE %1.InvKey = ?")
                     .arg(table),
                 conn, ado::adOpenForwardOnly, ado::adLockReadOnly, {key});
        if (!src.EOF_()) {
            number = text(src.value(u"InvNomer")).trimmed();
            mergeHeader(doc, src, kind, key);
        }
    }
    // Set before the lines are read, so that if a query fails halfway the document is already
    // marked as changed.
    doc.SetChanged(true);

    // Lines are tied to their header by number, not by key. Sorting by detail key keeps their
    // stored order, which matters for item groups: a group's members must stay between its head
    // line and its closing line.
    if (!number.isEmpty()) {
        QString sql;
        switch (kind) {
        case SourceKind::Order: sql = QStringLiteral("SELECT * FROM OrderDetail WHERE InvNomer=? ORDER BY InvDetKey"); break;
        case SourceKind::Estimate: sql = QStringLiteral("SELECT * FROM EstimateDetail WHERE InvNomer=? ORDER BY InvDetKey"); break;
        case SourceKind::Receipt: sql = QStringLiteral("SELECT * FROM ReceiverDetail WHERE ReceiverNomer=? ORDER BY RecDetKey"); break;
        }
        ado::Recordset lines;
        lines.Open(sql, conn, ado::adOpenForwardOnly, ado::adLockReadOnly, {number});
        // The copied lines must carry the number of the document they now belong to, not that of
        // the source.
        const QVariant ownNumber = doc.header(QStringLiteral("InvNomer"));
        for (; !lines.EOF_(); lines.MoveNext()) {
            const int row = targetRow(doc, currentRow);
            auto set = [&](const char *column, const QVariant &value) {
                doc.setLineValue(row, QLatin1String(column), value);
            };
            auto asNumber = [&](const char *column) { return Module1::NzNumber(lines.value(QString(QLatin1String(column)))); };
            auto stored = [&](const char *column) { return lines.value(QString(QLatin1String(column))); };
            // The link back to the order line exists for orders only, because an estimate's or
            // receipt's detail key would point into a different table.
            if (kind == SourceKind::Order)
                set("OrdDetKey", stored("InvDetKey"));
            set("InvNomer", ownNumber);
            set("ProductCode", Module1::NzText(stored("ProductCode")));
            set("Description", Module1::NzText(stored("Description")));
            set("Taxable", stored("Taxable"));
            // Copied as stored, Null included, while the texts and amounts around them pass
            // through NzText and NzNumber.
            for (const char *c : {"ProductKey", "Serial", "Warehouse", "PrintItemsGroup", "ItemType", "Warranty"})
                set(c, stored(c));
            // A receipt line gives the quantity received, and its price is looked up as the item's
            // sales price instead of being taken from the receipt.
            if (kind == SourceKind::Receipt) {
                set("Quantity", asNumber("ToDayReceiv"));
                set("UnitPrice", Module1::GetProductSalesPrice(int(Sales::number(stored("ProductKey")))));
                continue; // the recalculation sets the extension
            }
            set("Quantity", asNumber("Quantity"));
            set("UnitPrice", asNumber("UnitPrice"));
            set("PriceWithTax", asNumber("PriceWithTax"));
            set("AmountWithTax", asNumber("AmountWithTax"));
            set("Tax", Module1::NzNumber(doc.lineValue(row, QStringLiteral("Tax"))));
            set("VendorK", stored("VendorK"));
            set("Extention", Sales::number(doc.lineValue(row, QStringLiteral("Quantity")))
                                 * Sales::number(doc.lineValue(row, QStringLiteral("UnitPrice"))));
        }
    }
    // The recalculate hook, when set, takes over completely; otherwise the totals are worked out
    // directly on the document.
    if (doc.recalculate)
        doc.recalculate();
    else
        recalculateDocument(doc, doc.totals);
}

}
