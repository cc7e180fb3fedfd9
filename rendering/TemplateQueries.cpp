/*
 * Builds the SQL text and the bound values for everything a printed document reads, and runs none
 * of it. A kind name is resolved through LayoutKind, then chains of tests pick the table, joins
 * and key column; where the two engines differ, a server flag picks the dialect. RecordQuery gives
 * the main row, PartyColumn names the column of that row whose value PartyQuery expects, and
 * LineQuery goes by the document number instead of the key. Column aliases are the names later
 * readers look up, so renaming one changes what a layout can find. Keys, numbers and dates are
 * bound as parameters in the order of their question marks.
 */
#include "rendering/TemplateQueries.h"

#include "core/DocumentKind.h"
#include "platform/ado/TextChecks.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace Rendering::TemplateQueries {

namespace {

// Reads the literal as Latin-1, one character per byte, so SQL pieces passed here must not hold
// UTF-8 text beyond ASCII.
QString S(const char *text) { return QString::fromLatin1(text); }

// A layout kind is a document kind's name, a manufacture invoice ("Invoicem",
// read as an invoice except for its payments), or a kind of its own (labels,
// the customer statement).
struct LayoutKind
{
    // Empty when the name is no document kind; is() is then false for every kind, and the queries
    // fall back to comparing the kind text itself. Test it before dereferencing.
    std::optional<DocumentKind> document;
    bool manufacture = false;

    // The override runs after the name look-up, so "Invoicem" ends as Invoice whatever the look-up
    // returned.
    explicit LayoutKind(const QString &kind)
        : document(documentKindFromName(kind)), manufacture(kind == QLatin1String("Invoicem"))
    {
        if (manufacture)
            document = DocumentKind::Invoice;
    }
    bool is(DocumentKind k) const { return document == k; }
};

// The documents that share the invoice's layout.
bool sharesInvoiceLayout(const LayoutKind &k)
{
    // A true result also guarantees that the optional holds a kind, which RecordQuery relies on
    // when it dereferences it without a test. A kind added here must have a table with the term,
    // shipping, warehouse, tax and currency columns joined there.
    return k.is(DocumentKind::Invoice) || k.is(DocumentKind::SaleReceipt) || k.is(DocumentKind::Order)
        || k.is(DocumentKind::Estimate) || k.is(DocumentKind::POrder);
}

// The total with its currency symbol: after the amount when SymbolPos is 1,
// before it otherwise. The amount has the amount decimals, right-aligned in
// ten characters (a longer one whole), on both engines alike; no symbol (no
// currency row) gives the amount alone, and no total no text. A total that
// rounds to zero reads "0.00", without a sign: printf keeps the sign of a
// small negative total (and of a negative zero), the server's rounded number
// has none.
QString fileTotalCurr(const QString &table, int decimals)
{
    // Expects a bare table name, which must appear under that name in the FROM clause of the query
    // that uses the column, together with a join to Currencies.
    const QString total = table + S(".Total");
    const QString places = QString::number(decimals);
    // Joined with + because QString::arg would take the "%10" of the printf format for a place
    // marker. For the same reason, arg must not be called later on a string that already holds
    // this text. With two decimals, -0.004 rounds to 0, so 0.0 is printed in its place; 1234.5
    // gives "1234.50" with three blanks before it.
    const QString amount = S("iif(") + total + S(" IS NULL,NULL,printf('%10.") + places + S("f',iif(round(") + total
        + S(",") + places + S(")=0,0.0,") + total + S(")))");
    // The amount goes in as the only argument and is not scanned again, so its "%10" survives. A
    // missing symbol becomes empty text because joining with Null would lose the whole total. In
    // front position ltrim removes the padding, so "$" and a padded 1234.50 give "$1234.50"; in
    // the other position the padding stays and keeps the amounts aligned.
    return S("iif(Currencies.SymbolPos=1,%1 || ' ' || ifnull(Currencies.CurrSymbol,''),"
             "ifnull(Currencies.CurrSymbol,'') || ltrim(%1)) As TotalCurr").arg(amount);
}

QString serverTotalCurr(const QString &table, int decimals)
{
    // The cast is needed because the server's two-argument round takes numeric only. Rounding as
    // numeric keeps the trailing zeros, so 1234.5 with two decimals becomes "1234.50".
    const QString number = S("round(%1.Total::numeric,%2)::text").arg(table).arg(decimals);
    // lpad cuts a text longer than the width it is given, so the width grows with the number: 7
    // characters are padded to 10, while 12 characters keep a width of 12. A Null total stays Null
    // through lpad and the joins that follow.
    const QString amount = S("lpad(%1,greatest(10,length(%1)))").arg(number);
    return S("(case Currencies.SymbolPos when 1 then %1 || ' ' || coalesce(Currencies.CurrSymbol,'') "
             "else coalesce(Currencies.CurrSymbol,'') || ltrim(%1) end) As TotalCurr").arg(amount);
}

// Callers add the result between pieces on which arg has already been called, never before calling
// arg on the whole text.
QString totalCurr(const QString &table, bool server, int decimals)
{
    return server ? serverTotalCurr(table, decimals) : fileTotalCurr(table, decimals);
}

// The SQL must end right after the comparison sign, since the question mark is appended to it. The
// key itself never becomes part of the text.
Query keyed(const QString &sql, qint64 key) { return Query{sql + S("?"), {key}}; }

// The description with the serial number after it when there is one.
QString descriptionS(const QString &table, const char *separator, bool server)
{
    // Missing parts count as empty text, so one Null does not blank the whole column. "Drill" with
    // serial "A17" and separator "; Serial #" gives "Drill; Serial #A17"; without a serial it
    // stays "Drill". The separator goes inside a quoted SQL literal and so must not contain a
    // single quote.
    if (server)
        return S("(coalesce(%1.Description,'') || (case coalesce(%1.Serial,'') when '' then '' else '%2' end) "
                 "|| coalesce(%1.Serial,'')) as DescriptionS").arg(table, QLatin1String(separator));
    return S("(ifnull(%1.Description,'') || iif(ifnull(%1.Serial,'')<>'','%2','') || ifnull(%1.Serial,'')) "
             "as DescriptionS").arg(table, QLatin1String(separator));
}

// Nested tests "key > 0" in order, the first that holds giving its value.
QString firstOf(const std::vector<std::pair<QString, QString>> &tests, const QString &otherwise, bool server)
{
    // Built from the inside out: the last test wraps the fallback and the first test ends up
    // outermost, which gives it precedence. Tests a→1 and b→2 with fallback 0 become iif(b,2,0)
    // and then iif(a,1,iif(b,2,0)). All three arguments are filled in one pass, so markers inside
    // an inserted text are left alone.
    QString out = otherwise;
    for (auto it = tests.rbegin(); it != tests.rend(); ++it) {
        if (server)
            out = S("case when %1 then %2 else %3 end").arg(it->first, it->second, out);
        else
            out = S("iif(%1,%2,%3)").arg(it->first, it->second, out);
    }
    // The outer parentheses let the expression stand before an alias or inside a larger
    // expression.
    return S("(") + out + S(")");
}

}

// Tests run from document kinds to plain kind names. Each branch leaves its text ending at the key
// comparison for keyed to complete, and its outer joins keep the record when a looked-up row is
// missing.
Query RecordQuery(const QString &kind, qint64 key, bool server, int amountDecimals)
{
    const LayoutKind layout(kind);
    if (sharesInvoiceLayout(layout)) {
        // The kind's own table name replaces every %1, so one text serves all the kinds of this
        // layout.
        const QString t = S(documentKindFacts(*layout.document).table);
        QString sql = S("SELECT %1.*, PaymentTerms.PaymentTerm, ShipMethod.ShippingMethod As ShipVia,"
                        " Product.FullName As TaxAgency, Product_1.FullName As TaxAgency2,"
                        " Warehouse.FullName As LocationName,Currencies.CurrSymbol,Currencies.CurrCode,")
                          .arg(t);
        sql += totalCurr(t, server, amountDecimals);
        // arg applies to this literal alone, not to the text collected so far, which already holds
        // the amount format. Product is joined twice because the two tax codes point to separate
        // rows of it; the alias Product_1 keeps their names apart.
        sql += S(" FROM (((((%1 LEFT JOIN PaymentTerms ON %1.TermPkey = PaymentTerms.PKey)"
                 " LEFT JOIN ShipMethod ON %1.ShipMethod = ShipMethod.PKey)"
                 " LEFT JOIN Warehouse ON %1.Warehouse = Warehouse.PKey)"
                 " LEFT JOIN Product ON %1.TaxCode = Product.ProductKey)"
                 " LEFT JOIN Product AS Product_1 ON %1.TaxCode2 = Product_1.ProductKey) "
                 " LEFT JOIN Currencies ON %1.CurrKey = Currencies.PKey")
                   .arg(t);
        // Purchase orders have a key column of their own; the other tables of this group are all
        // keyed by InvKey.
        sql += layout.is(DocumentKind::POrder) ? S(" where POrdKey = ") : S(" where InvKey = ");
        return keyed(sql, key);
    }
    // Adjustments are rows of the Receiver table, so both kinds share the query and the key
    // column.
    if (layout.is(DocumentKind::Receiver) || layout.is(DocumentKind::Adjustment))
        return keyed(S("select Receiver.*,PaymentTerms.PaymentTerm,Currencies.CurrSymbol,Currencies.CurrCode,")
                         + totalCurr(S("Receiver"), server, amountDecimals)
                         + S(" from (Receiver  LEFT JOIN PaymentTerms ON Receiver.Termskey = PaymentTerms.PKey)"
                             " LEFT JOIN Currencies ON Receiver.CurrKey = Currencies.PKey where ReceiverKey = "),
                     key);
    // The kind name doubles as the table name here and goes into the SQL as text, which is why
    // this happens only after it has resolved to one of the two payment kinds. The method's name
    // gets the alias PaymentMethodName because the payment row already has a PaymentMethod column,
    // holding the key.
    if (layout.is(DocumentKind::Payment) || layout.is(DocumentKind::PaymentVen))
        return keyed(S("select %1.*,PaymentMethod.PaymentMethod as PaymentMethodName,Currencies.CurrSymbol,"
                       "Currencies.CurrCode,").arg(kind)
                         + totalCurr(kind, server, amountDecimals)
                         + S("  from (%1 LEFT JOIN PaymentMethod ON %1.PaymentMethod = PaymentMethod.PKey)"
                             " LEFT JOIN Currencies ON %1.CurrKey = Currencies.PKey  where PaymentKey = ").arg(kind),
                     key);
    // The server needs a true or false condition, hence the comparison with 1, while the database
    // file's iif takes the number itself. A Null flag reads "no" on both.
    if (layout.is(DocumentKind::CustomerRMA))
        return keyed(S("SELECT CustomerRMA.*, Warehouse.FullName as WarehouseN, ")
                         + (server ? S("(case when CustomerRMA.UnderWarranty = 1 then 'yes' else 'no' end)")
                                   : S("iif(CustomerRMA.UnderWarranty,'yes','no')"))
                         + S(" as Warranty FROM CustomerRMA LEFT JOIN Warehouse ON CustomerRMA.Warehouse = "
                             "Warehouse.PKey where InvKey="),
                     key);
    // A work order is an Invoice row whose OrdKey points to a received line (RecDetKey). Product,
    // price and customer come from that line, and Extention is its quantity times its price.
    // Warehouse is joined twice: LocationName is the invoice's warehouse, WarehouseNameD the one
    // of the received line.
    if (layout.is(DocumentKind::WorkOrder))
        return keyed(S("SELECT Invoice.*, ReceiverDetail.ProductCode, ReceiverDetail.Description, "
                       "ReceiverDetail.ToDayReceiv , ReceiverDetail.UnitPrice,"
                       "(ReceiverDetail.ToDayReceiv*ReceiverDetail.UnitPrice) As Extention, ReceiverDetail.Serial, "
                       "ReceiverDetail.Customer, ReceiverDetail.Warehouse, Warehouse.FullName As LocationName, "
                       "Customer.FullName As CustomerName, Warehouse_1.FullName As WarehouseNameD"
                       " FROM (((Invoice LEFT JOIN ReceiverDetail ON Invoice.OrdKey = ReceiverDetail.RecDetKey) "
                       "LEFT JOIN Warehouse ON Invoice.Warehouse = Warehouse.PKey) LEFT JOIN Customer ON "
                       "ReceiverDetail.Customer = Customer.CustomerKey) LEFT JOIN Warehouse AS Warehouse_1 ON "
                       "ReceiverDetail.Warehouse = Warehouse_1.PKey  where InvKey = "),
                     key);
    // In a transfer, TermPKey holds the key of a second warehouse, not of a payment term as in the
    // invoice layout, so it is joined to Warehouse and read as WarehouseNameD.
    if (layout.is(DocumentKind::Transfer))
        return keyed(S("SELECT Invoice.*, Warehouse.FullName As LocationName, Warehouse_1.FullName As WarehouseNameD"
                       " FROM (Invoice LEFT JOIN Warehouse ON Invoice.Warehouse = Warehouse.PKey) LEFT JOIN "
                       "Warehouse AS Warehouse_1 ON Invoice.TermPKey = Warehouse_1.PKey  where InvKey = "),
                     key);
    // A statement's and an address label's row is the customer or vendor
    // itself; it also holds PartyName, the name those pages print.
    if (kind == QLatin1String("Customer") || kind == QLatin1String("Customer statement"))
        return keyed(S("select *,") + PartyNameColumn() + S(" from CustomerBalance where CustomerKey = "), key);
    // VendorBalance is filtered on a column called CustomerKey, while Vendor itself is keyed by
    // VendorKey.
    if (kind == QLatin1String("Vendor"))
        return keyed(S("select *,") + PartyNameColumn() + S(" from VendorBalance where CustomerKey = "), key);
    if (kind == QLatin1String("Product"))
        return keyed(S("select * from Product where ProductKey= "), key);
    if (kind == QLatin1String("CustomerLabel"))
        return keyed(S("select *,") + PartyNameColumn() + S(" from Customer where CustomerKey = "), key);
    if (kind == QLatin1String("VendorLabel"))
        return keyed(S("select *,") + PartyNameColumn() + S(" from Vendor where VendorKey = "), key);
    // A kind that no test matched gets a default-constructed Query, with no SQL and no bound key.
    return {};
}

// Gives the name of the column with the document's printed number, or an empty string for a kind
// without one. The optional is tested before the facts are read, and the column name is tested by
// its first character, so the facts table must hold an empty string there and not a null pointer.
// "Invoicem" gets the invoice's column.
QString NumberColumn(const QString &kind)
{
    const LayoutKind layout(kind);
    if (!layout.document || !*documentKindFacts(*layout.document).numberColumn)
        return {};
    return S(documentKindFacts(*layout.document).numberColumn);
}

Query PaymentsQuery(const QString &kind, qint64 key)
{
    // A manufacture invoice has no payments of its own.
    const std::optional<DocumentKind> documentKind = documentKindFromName(kind);
    // Stays null for kinds without a payments view, which then get an empty Query. The kind was
    // looked up directly, without LayoutKind, so "Invoicem" is not turned into an invoice here.
    const char *view = nullptr;
    if (documentKind == DocumentKind::Order)
        view = "OrderSale";
    else if (documentKind == DocumentKind::Invoice || documentKind == DocumentKind::SaleReceipt
             || documentKind == DocumentKind::WorkOrder || documentKind == DocumentKind::Transfer)
        view = "InvPay";
    else if (documentKind == DocumentKind::POrder)
        view = "POrderPay";
    else if (documentKind == DocumentKind::Receiver || documentKind == DocumentKind::Adjustment)
        view = "ReceivPay";
    if (!view)
        return {};
    // Each view exposes its document's key as InvKey, also for purchase orders and receivings.
    // Paid is selected under two names so that a field can ask for either.
    return keyed(S("select Paid,Paid as PaidAmount from %1 Where InvKey =").arg(QLatin1String(view)), key);
}

// Must stay in step with PartyQuery: the column named here has to hold the kind of key that
// PartyQuery compares with for the same document kind.
QString PartyColumn(const QString &kind)
{
    // A manufacture invoice ("Invoicem") reads its customer as an invoice does.
    const LayoutKind layout(kind);
    if (layout.is(DocumentKind::POrder) || layout.is(DocumentKind::Receiver) || layout.is(DocumentKind::Adjustment))
        return S("Vendor");
    // A vendor payment is in this group because the PaymentVen table keeps the vendor's key in its
    // Customer column; PartyQuery then looks that value up in Vendor.
    if (layout.is(DocumentKind::Order) || layout.is(DocumentKind::Invoice) || layout.is(DocumentKind::Estimate)
        || layout.is(DocumentKind::SaleReceipt) || layout.is(DocumentKind::CustomerRMA)
        || layout.is(DocumentKind::Payment) || layout.is(DocumentKind::PaymentVen))
        return S("Customer");
    if (kind == QLatin1String("Customer statement"))
        return S("CustomerKey");
    // Matches the received line that RecordQuery joins for a work order; PartyQuery compares the
    // value with RecDetKey.
    if (layout.is(DocumentKind::WorkOrder))
        return S("OrdKey");
    // The transfer's own key, since PartyQuery finds the received lines whose Transfer column
    // points back to it.
    if (layout.is(DocumentKind::Transfer))
        return S("InvKey");
    return {};
}

// Takes the value of the column named by PartyColumn and reads the customer, vendor or received
// line it points to. Kinds without a party return an empty Query before anything is bound.
Query PartyQuery(const QString &kind, const QVariant &partyValue)
{
    const LayoutKind layout(kind);
    QString sql;
    // The branches differ in the table and in the key column that the value is compared with, and
    // each text must end at the equals sign. For a customer statement, CityState joins the address
    // parts, as in "Austin, TX 78701", with coalesce keeping one missing part from making the
    // whole line Null.
    if (layout.is(DocumentKind::POrder) || layout.is(DocumentKind::Receiver) || layout.is(DocumentKind::Adjustment))
        sql = S("select *,") + PartyNameColumn() + S(" from Vendor where VendorKey=");
    else if (layout.is(DocumentKind::Order) || layout.is(DocumentKind::Invoice) || layout.is(DocumentKind::Estimate)
             || layout.is(DocumentKind::SaleReceipt) || layout.is(DocumentKind::CustomerRMA))
        sql = S("select *,") + PartyNameColumn() + S(" from Customer where CustomerKey=");
    else if (kind == QLatin1String("Customer statement"))
        sql = S("select * ,(coalesce(BillingCity,'') || ', ' || coalesce(BillingState,'') || ' ' || "
                "coalesce(BillingPostalCode,'')) As CityState from Customer where CustomerKey=");
    else if (layout.is(DocumentKind::WorkOrder))
        sql = S("select * from ReceiverDetail where RecDetKey=");
    else if (layout.is(DocumentKind::Transfer))
        sql = S("select * from ReceiverDetail where Transfer=");
    // A payment's party row holds every party field the payment layouts
    // offer: the full name ("Customer", "Vendor") with the number, company
    // and address.
    else if (layout.is(DocumentKind::Payment))
        sql = S("select CustomNomer,FullName,CompanyName,BillingAddress1,BillingAddress2, BillingAddress3, "
                "BillingAddress4,Phone1,") + PartyNameColumn() + S(" from Customer where CustomerKey=");
    else if (layout.is(DocumentKind::PaymentVen))
        sql = S("select VendorNomer as CustomNomer,FullName,CompanyName,BillingAddress1,BillingAddress2, "
                "BillingAddress3, BillingAddress4,Phone1,") + PartyNameColumn() + S(" from Vendor where VendorKey=");
    else
        return {};
    // A Null party is bound as 0, so the query still runs and returns its columns, with no rows
    // unless some row has the key 0.
    return Query{sql + S("?"), {partyValue.isNull() ? QVariant(0) : partyValue}};
}

// A company name that is Null, empty or only blanks falls back to FullName. The fragment has no
// comma in front, so callers supply one. Its column names carry no table name, so it suits queries
// on a single table that has both columns. coalesce and trim exist on both engines, hence no
// server flag.
QString PartyNameColumn()
{
    return S("case when trim(coalesce(CompanyName,'')) = '' then FullName else CompanyName end As PartyName");
}

// Has no parameters and no filter, so it returns each row of Company.
QString CompanyQuery()
{
    return S("select CompanyName,BillingAddress1,BillingAddress2, BillingAddress3, BillingAddress4,Phone1,Phone2,"
             "Email,BillingAddress5 from Company");
}

// The first six columns are those of CompanyQuery in the same order; Phone2, Email and
// BillingAddress5 are left out.
QString CompanyLabelQuery()
{
    return S("select CompanyName,BillingAddress1,BillingAddress2, BillingAddress3, BillingAddress4,Phone1 "
             "from Company");
}

// Selects the item lines of a document by its number, passed as text. Kinds whose lines are laid
// out alike only set the table, number column and order here and share the query at the end;
// receivings and payments return a query of their own.
Query LineQuery(const QString &kind, const QString &number, bool server)
{
    // These defaults suit the invoice, order and estimate lines; the purchase order branch
    // replaces the number column and the order.
    QString table, party, partyAlias, numberColumn = S("InvNomer"), order = S(" ORDER BY  InvDetKey");
    const char *separator = "; Serial #";
    const LayoutKind layout(kind);
    if (layout.document && isInvoiceTableKind(*layout.document)) {
        table = S("InvoiceDetail");
        // Only invoice lines on the server drop the semicolon, giving "Drill Serial #A17" where
        // the other cases give "Drill; Serial #A17".
        if (server)
            separator = " Serial #";
    } else if (layout.is(DocumentKind::Order)) {
        table = S("OrderDetail");
    } else if (layout.is(DocumentKind::Estimate)) {
        table = S("EstimateDetail");
    } else if (layout.is(DocumentKind::POrder)) {
        table = S("POrderDetail");
        numberColumn = S("POrdNomer");
        order = S(" ORDER BY  POrdDetKey");
    } else if (layout.is(DocumentKind::Receiver) || layout.is(DocumentKind::Adjustment)) {
        // Received lines name their amounts differently, so ToDayReceiv and Costs are aliased to
        // Quantity and UnitPrice, the names a layout uses for other documents too. TotalWeight is
        // worked out from ToDayReceiv for the same reason.
        return Query{S("SELECT ReceiverDetail.RecDetKey, ReceiverDetail.ProductCode, ReceiverDetail.Description, "
                       "ReceiverDetail.Taxable,ReceiverDetail.ToDayReceiv as Quantity, ReceiverDetail.Costs as "
                       "UnitPrice,ReceivPrice, ReceiverDetail.Extention, ")
                         + descriptionS(S("ReceiverDetail"), "; Serial #", server)
                         + S(", Product.Comments,Product.Weight,(Product.Weight*ReceiverDetail.ToDayReceiv) As "
                             "TotalWeight,Warehouse.FullName As StorageLoc, Product.KeyCode,Customer.FullName As "
                             "CustomerName,Product.ProductCode As BarCode, ReceiverDetail.Serial, "
                             "ReceiverDetail.Received "
                             " FROM  ((ReceiverDetail Left Join Product On ReceiverDetail.ProductKey="
                             "Product.ProductKey)  LEFT JOIN Warehouse ON ReceiverDetail.Warehouse = Warehouse.PKey) "
                             "LEFT JOIN Customer ON ReceiverDetail.Customer = Customer.CustomerKey  where "
                             "ReceiverNomer = ?"),
                     {number}};
    } else if (layout.is(DocumentKind::Payment)) {
        // The lines of a payment are the documents it pays. PaidAmount is selected a second time
        // as OldPaid, so both names hold the same value.
        return Query{S("SELECT   PayDetKey,PaymentNomer,InvKey,Payment, InvNomer, Date,  BalanceDue, PaidAmount,"
                       "Notes, PaidAmount as OldPaid FROM  PaymentDetail where PaymentNomer = ? ORDER BY  PayDetKey"),
                     {number}};
    } else {
        // This last branch has no test of its own: a kind not matched above reads
        // PaymentDetailVen. A new kind with other lines needs its branch before this one.
        return Query{S("SELECT   PayDetKey,PaymentNomer,InvKey,Payment, InvNomer, Date,  BalanceDue, PaidAmount,"
                       "Notes, PaidAmount as OldPaid FROM  PaymentDetailVen where PaymentNomer = ? ORDER BY  "
                       "PayDetKey"),
                     {number}};
    }
    // From here on the table name is set, since the branches that leave it empty have returned.
    // Purchase order lines show the customer they are meant for, through the Customer column; the
    // other lines show a vendor, through VendorK.
    const bool purchase = table == QLatin1String("POrderDetail");
    party = purchase ? S("Customer") : S("Vendor");
    partyAlias = purchase ? S("CustomerName") : S("VendorName");
    const QString partyJoin = purchase ? S("LEFT JOIN Customer ON %1.Customer = Customer.CustomerKey").arg(table)
                                       : S("LEFT JOIN Vendor ON %1.VendorK = Vendor.VendorKey").arg(table);
    // The last arg call fills its five markers in one pass and touches only its own literal, so
    // the join text and the description go in unchanged. Two aliases cross over: BarCode is the
    // product's code, while the product's BarCode column is read as Model.
    QString sql = S("SELECT %1.*,").arg(table) + descriptionS(table, separator, server)
        + S(",Product.Comments,Product.Weight,(Product.Weight*%1.Quantity) As TotalWeight,Warehouse.FullName As "
            "StorageLoc, Product.KeyCode,%2.FullName As %3,Product.ProductCode As BarCode, Product.BarCode As Model "
            " FROM  ((%1 Left Join Product On %1.ProductKey=Product.ProductKey) LEFT JOIN Warehouse ON %1.Warehouse "
            "= Warehouse.PKey) %4   where %5 = ?")
              .arg(table, party, partyAlias, partyJoin, numberColumn)
        + order;
    return Query{sql, {number}};
}

// A return ticket's linked document has its date chosen among the document
// tables by an expression, which a database file returns as text where the
// server returns a timestamp: the column's name is one of the date names, so
// that it reads as a date on both engines.
[[maybe_unused]] const bool s_docDateIsDate = (ado::TextChecks::registerDateName(QStringLiteral("DocDate")), true);

// Lists the documents linked to one return ticket. A link row has one key column per document
// kind, and each displayed column is a chain of tests that takes its value from the table of the
// first key above zero.
Query RmaDocumentsQuery(qint64 rmaKey, bool server)
{
    // A key that is Null or 0 fails the test, so the chain moves on to the next kind.
    const auto k = [](const char *c) { return S("CustomerRMAdocs.%1 > 0").arg(QLatin1String(c)); };
    // The order matters when a row has more than one key. Invoice is joined on InvKey alone, so a
    // work order or transfer finds its number, date and total there when InvKey is set as well.
    // With WorKey 7 and InvKey 7, testing WorKey first and InvKey last names the row "Work Order"
    // and not "Invoice".
    const QString docN = firstOf({{k("WorKey"), S("'Work Order'")}, {k("SOrdKey"), S("'Sales order'")},
                                  {k("RecKey"), S("'Receiving'")}, {k("POrdKey"), S("'POrder'")},
                                  {k("PayKey"), S("'Customer Payment'")}, {k("PayVKey"), S("'Payment to Vendor'")},
                                  {k("EstKey"), S("'Estimate'")}, {k("TraKey"), S("'Transfer'")},
                                  {k("InvKey"), S("'Invoice'")}},
                                 S("''"), server);
    const QString docNumber = firstOf({{k("InvKey"), S("Invoice.InvNomer")}, {k("SOrdKey"), S("SOrder.InvNomer")},
                                       {k("RecKey"), S("Receiver.ReceiverNomer")}, {k("POrdKey"), S("POrder.POrdNomer")},
                                       {k("PayKey"), S("Payment.PaymentNomer")},
                                       {k("PayVKey"), S("PaymentVen.PaymentNomer")},
                                       {k("EstKey"), S("Estimate.InvNomer")}, {k("TraKey"), S("Invoice.InvNomer")},
                                       {k("WorKey"), S("Invoice.InvNomer")}},
                                      S("''"), server);
    // Work orders and transfers are Invoice rows, so the three tests share one branch for the date
    // and the total. The parentheses keep the "or" together inside the condition.
    const QString invoiceLike = S("(%1 or %2 or %3)").arg(k("InvKey"), k("TraKey"), k("WorKey"));
    // The fallback is Null and not empty text because the server needs one type for all branches,
    // and an empty text is no date.
    const QString docDate = firstOf({{invoiceLike, S("Invoice.Date")}, {k("SOrdKey"), S("SOrder.Date")},
                                     {k("RecKey"), S("Receiver.Date")}, {k("POrdKey"), S("POrder.Date")},
                                     {k("PayKey"), S("Payment.Date")}, {k("PayVKey"), S("PaymentVen.Date")},
                                     {k("EstKey"), S("Estimate.Date")}},
                                    S("Null"), server);
    // Work orders and transfers show no company, so both are tested before InvKey, which would
    // otherwise supply the invoice's customer.
    const QString company = firstOf({{k("WorKey"), S("''")}, {k("SOrdKey"), S("CustomerSO.FullName")},
                                     {k("RecKey"), S("Vendor.FullName")}, {k("POrdKey"), S("VendorPO.FullName")},
                                     {k("PayKey"), S("CustomerPay.FullName")}, {k("PayVKey"), S("VendorPay.FullName")},
                                     {k("EstKey"), S("CustomerEs.FullName")}, {k("TraKey"), S("''")},
                                     {k("InvKey"), S("Customer.FullName")}},
                                    S("''"), server);
    const QString docTotal = firstOf({{invoiceLike, S("Invoice.Total")}, {k("SOrdKey"), S("SOrder.Total")},
                                      {k("RecKey"), S("Receiver.Total")}, {k("POrdKey"), S("POrder.Total")},
                                      {k("PayKey"), S("Payment.Total")}, {k("PayVKey"), S("PaymentVen.Total")},
                                      {k("EstKey"), S("Estimate.Total")}},
                                     S("0"), server);
    // Customer and Vendor are joined once per document table under separate aliases, since each
    // document has its own party. A party's join must come after the join of the document it
    // refers to, and a join added inside the nesting needs one more opening parenthesis at the
    // start. PaymentVen.Customer is matched with VendorKey because it holds a vendor.
    const QString sql =
        S("SELECT CustomerRMAdocs.PKey, CustomerRMAdocs.RMAkey, CustomerRMAdocs.DocName, ")
        + docN + S(" AS DocN, ") + docNumber + S(" AS DocNumber, ") + docDate + S(" AS DocDate, ") + company
        + S(" AS Company, ") + docTotal
        + S(" AS DocTotal, CustomerRMAdocs.Comments, CustomerRMAdocs.InvKey, CustomerRMAdocs.SOrdKey, "
            "CustomerRMAdocs.RecKey, CustomerRMAdocs.POrdKey, CustomerRMAdocs.EstKey, CustomerRMAdocs.PayKey, "
            "CustomerRMAdocs.PayVKey, CustomerRMAdocs.TraKey, CustomerRMAdocs.WorKey"
            " FROM ((((((((((((CustomerRMAdocs"
            " LEFT JOIN Invoice ON CustomerRMAdocs.InvKey = Invoice.InvKey)"
            " LEFT JOIN SOrder ON CustomerRMAdocs.SOrdKey = SOrder.InvKey)"
            " LEFT JOIN Receiver ON CustomerRMAdocs.RecKey = Receiver.ReceiverKey)"
            " LEFT JOIN POrder ON CustomerRMAdocs.POrdKey = POrder.POrdKey)"
            " LEFT JOIN Estimate ON CustomerRMAdocs.EstKey = Estimate.InvKey)"
            " LEFT JOIN Payment ON CustomerRMAdocs.PayKey = Payment.PaymentKey)"
            " LEFT JOIN PaymentVen ON CustomerRMAdocs.PayVKey = PaymentVen.PaymentKey)"
            " LEFT JOIN Customer ON Invoice.Customer = Customer.CustomerKey)"
            " LEFT JOIN Vendor ON Receiver.Vendor = Vendor.VendorKey)"
            " LEFT JOIN Vendor AS VendorPO ON POrder.Vendor = VendorPO.VendorKey)"
            " LEFT JOIN Vendor AS VendorPay ON PaymentVen.Customer = VendorPay.VendorKey)"
            " LEFT JOIN Customer AS CustomerSO ON SOrder.Customer = CustomerSO.CustomerKey)"
            " LEFT JOIN Customer AS CustomerEs ON Estimate.Customer = CustomerEs.CustomerKey"
            " LEFT JOIN Customer AS CustomerPay ON Payment.Customer = CustomerPay.CustomerKey"
            " Where RMAkey=?");
    return Query{sql, {rmaKey}};
}

// Selects a customer's invoices in a period with the balance due on each. Both ends are included,
// so with an end value at midnight an invoice dated later that same day is left out.
Query StatementInvoicesQuery(qint64 customerKey, const QDateTime &from, const QDateTime &to, bool server)
{
    const QString head = S("SELECT Invoice.InvKey,Invoice.Signature, Invoice.Date, Invoice.InvNomer,Invoice.Total,"
                           " Invoice.Comments,PaymentI.Paid,");
    // Payments are summed per invoice before the join, so an invoice paid in three parts still
    // gives one row. The right join keeps invoices without payments; their Paid is Null, which
    // BalanceDue counts as 0: a total of 100 leaves 100 due.
    const QString paid = S("(Select InvKey,sum(PaidAmount) AS Paid from PaymentDetaili Group by InvKey) As PaymentI "
                           "RIGHT JOIN Invoice ON PaymentI.InvKey = Invoice.InvKey");
    // The server text also accepts a Null Status. Both texts bind the customer first and then the
    // two dates, so one list of values fits either.
    if (server)
        return Query{head + S("(coalesce(Invoice.Total, 0)- coalesce(PaymentI.Paid,0)) As BalanceDue from (") + paid
                         + S(") Where Invoice.Customer=? And Invoice.Date>= ? AND Invoice.Date<= ?"
                             " AND (Invoice.Status=0 Or (Invoice.Status Is Null)) AND Invoice.TxnType=0"),
                     {customerKey, from, to}};
    return Query{head + S("(IIf(Invoice.Total IS NULL,0,Invoice.Total)-IIf(PaymentI.Paid IS NULL,0,PaymentI.Paid)) "
                          "AS BalanceDue from (") + paid
                     + S(") Where Invoice.Customer=? And Invoice.Date>=? AND Invoice.Date<=? AND Invoice.Status=0 "
                         " AND Invoice.TxnType=0 Order by Invoice.Date"),
                 {customerKey, from, to}};
}

// The period is compared with DatePaid, both ends included. The dates are bound before the
// customer, the reverse of StatementInvoicesQuery, because values follow the question marks by
// position.
Query StatementPaymentsQuery(qint64 customerKey, const QDateTime &from, const QDateTime &to)
{
    return Query{S("SELECT PaymentKey, PaymentNomer, DatePaid,  Total, PaidAmount, Deposit from Payment WHERE "
                   "DatePaid>= ? AND DatePaid<= ? AND Customer=? AND Status=0 Order by DatePaid"),
                 {from, to, customerKey}};
}

// Subtracts the customer's payments from the invoice totals up to a date. Invoices of 500 and 300
// with 200 paid give 600, and a side without rows counts as 0 instead of making the result Null.
// Without inclusive, records dated exactly at the given moment are left out.
Query CustomerBalanceQuery(qint64 customerKey, const QDateTime &date, bool inclusive)
{
    const QString op = inclusive ? S("<=") : S("<");
    // The operator fills both %1 markers, so the two sums always use the same cut-off. Each sum
    // has its own customer and date markers, which is why the pair of values is bound twice.
    return Query{S("SELECT (SELECT coalesce(sum(Total),0) FROM Invoice WHERE Customer=? AND Status=0 AND TxnType=0 "
                   "AND Date%1?) - (SELECT coalesce(sum(PaidAmount),0) FROM Payment WHERE Customer=? AND Status=0 "
                   "AND Date%1?) AS Balance").arg(op),
                 {customerKey, date, customerKey, date}};
}

Query TemplateByKeyQuery(qint64 key)
{
    return Query{S("SELECT TemplatePrint FROM Template WHERE PKey = ?"), {key}};
}

// May return several templates; ordering by PKey puts the one with the lowest key first, so the
// first row is the same on each run.
Query TemplateByFormQuery(const QString &formName)
{
    return Query{S("SELECT TemplatePrint FROM Template WHERE FormName = ? ORDER BY PKey"), {formName}};
}

// The key is compared with ProductKey, so it must be that value and not a key of the ImageP row
// itself.
Query ImageQuery(qint64 key)
{
    return Query{S("Select * from ImageP WHERE ProductKey=?"), {key}};
}

}
