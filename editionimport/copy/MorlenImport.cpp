/*
 * Copies a Morlen database into the destination in seventeen numbered steps, run as one body under
 * inTransaction. Most steps read a source table and hand it to mapTable, which moves the listed
 * columns, lets a callback fill in the derived ones, inserts the row and notes which new key the
 * source key received. Those notes live in the shared RunState, and later steps use them to
 * translate references. The order therefore matters: parties and items come before documents,
 * sales orders before invoices, purchase orders before receipts, and the documents before the
 * payment lines that refer to them.
 */
#include "editionimport/EditionImport.h"
#include "editionimport/copy/RunSupport.h"

#include <algorithm>

namespace EditionImport {

// Decides by whether the trimmed text parses as a C-locale double, so " 12 ", "-4.5" and "1e3"
// count as numeric, while "A-17" and empty text do not.
bool isNumericNumber(const QString &number)
{
    bool ok = false;
    number.trimmed().toDouble(&ok);
    return ok;
}

// Joins number and company name into one text of at most width characters. With width 10, "1024"
// and "Garden Supply", n is 10 - 1 - 4 = 5, which gives "1024 Garde", exactly 10 characters.
QString numericNumber(const QString &number, const QVariant &companyName, int width)
{
    const QString trimmed = number.trimmed();
    // The 1 is the place taken by the space. The result drops to zero or below once the number
    // alone leaves no room for a letter of the name.
    const int n = width - 1 - int(trimmed.size());
    QString out = trimmed + u' ';
    // With a null name or no room the text ends in the bare space, as in "1024 ".
    if (n > 0 && !companyName.isNull())
        out += companyName.toString().left(n);
    // Cuts only when the number itself fills the column: at width 4, "1024 " goes back to "1024".
    // A width of zero or less switches the cut off, and since n is then negative no name is added
    // either.
    if (width > 0 && out.size() > width)
        out.truncate(width);
    return out;
}

namespace {

// Lists columns that carry the same name in source and destination, grouped by the conversion
// mapTable applies. A destination column with another name, or one that needs a translated key,
// belongs in the finish callback instead.
struct Map
{
    QStringList plain;  // as they are in both commands
    QStringList text;   // (server: text)
    QStringList number; // (server: number)
};

// One Morlen step: every source row a new destination row set by the map,
// then `finish`; the new key goes to `pairs` under the source key.
void mapTable(RunState &s, const SourceTable &src, const QString &destTable, const Map &map,
              const std::function<void(const QVariantList &, DestRow &)> &finish, KeyPairs *pairs = nullptr,
              const QString &sourceKey = {})
{
    // The writer and the row buffer serve the whole table; only the buffer's contents change from
    // row to row.
    TableWriter w(s.dest, destTable);
    DestRow r(w);
    // Stays negative when no source key is named or the source lacks that column. The rows are
    // then still copied, but no key pair is recorded for them.
    const int keyColumn = sourceKey.isEmpty() ? -1 : src.column(sourceKey);
    // Turns column names into pairs of source and destination index, so that the row loop needs no
    // lookup by name.
    auto columnsOf = [&](const QStringList &names) {
        std::vector<std::pair<int, int>> out;
        for (const QString &n : names) {
            // A column the source lacks leaves the destination's default.
            const int from = src.column(n);
            if (from < 0)
                continue;
            const int to = w.column(n);
            // Reached only for a column the source does have. It is thrown before the row loop
            // starts, so no row of this table has been inserted yet.
            if (to < 0)
                throw ado::Error(QStringLiteral("The table ") + destTable + QStringLiteral(" has no column ") + n + u'.');
            out.emplace_back(from, to);
        }
        return out;
    };
    const auto plain = columnsOf(map.plain), text = columnsOf(map.text), number = columnsOf(map.number);
    for (const QVariantList &row : src.rows) {
        // The buffer is reused, and some callbacks set a column for certain rows only, such as
        // Warehouse on lines. Without the reset such a value would carry over to the next row.
        r.clear();
        for (auto [from, to] : plain)
            r.set(to, row.at(from));
        for (auto [from, to] : text)
            r.set(to, s.text(row.at(from)));
        for (auto [from, to] : number)
            r.set(to, s.number(row.at(from)));
        // Runs after the mapped columns are in place, so the callback can work on the filled row
        // and its own values win over copied ones.
        if (finish)
            finish(row, r);
        const int key = w.insert(r);
        // The pair can be noted only now, because the new key is what insert returns.
        if (pairs && keyColumn >= 0)
            pairs->add(keyOf(row.at(keyColumn)), key);
        s.row();
    }
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out.append(QString::fromLatin1(n));
    return out;
}

// Shared by the vendor and customer steps. The party's own number is left out because it is built
// in the callback there.
const QStringList kPartyTexts = names({"CompanyName", "ShortName", "BillingAddress1", "BillingAddress2",
                                       "BillingAddress3", "BillingAddress4", "ShippAddress1", "ShippAddress2",
                                       "ShippAddress3", "ShippAddress4", "Phone1", "Phone2", "Email", "Comments",
                                       "Salesperson", "KeyCode"});
// Used as plain columns by sales orders, invoices, purchase orders and receipts, so despite the
// name it also holds dates and flags. A name added here must exist in each of those four
// destination tables whose source has it, or mapTable throws.
const QStringList kHeaderAmounts = names({"Date", "DateRequired", "TaxRate", "TaxRate2", "DiscountProc", "Discount",
                                          "Subtotal", "Shipping", "Tax", "Tax2", "Total", "CalcTax", "CalcTax2",
                                          "TaxShipping", "TaxShipping2", "PaidAmount", "BalanceDue"});

}

void runMorlen(ado::Connection &destination, const SourceDatabase &source, const RunOptions &options)
{
    RunState s(destination, options);
    // Taken once from the options, so every DateEdit written by the run carries the same value.
    const auto now = options.now;
    // The body captures s by reference, which is how key pairs gathered in one step reach the
    // next.
    inTransaction(s, [&] {
        s.beginStep(1, QStringLiteral("Company"));
        {
            QStringList texts = names({"CompanyNomer", "CompanyName", "ShortName", "Type", "PaymentTerm",
                                       "BillingAddress1", "BillingAddress2", "BillingAddress3", "BillingAddress4",
                                       "ShippAddress1", "ShippAddress2", "ShippAddress3", "ShippAddress4", "Phone1",
                                       "Phone2", "Email", "Comments", "Salesperson", "BarCode", "SMTP", "DefaultEmail",
                                       "FileOpen", "ServerName"});
            // The company goes through writeCompany rather than mapTable, and no key pair is noted
            // for it.
            s.writeCompany(source.read(QStringLiteral("Company")), texts,
                           names({"PrintNotesInv", "PrintNotesSt", "TaxRate", "taxInv", "taxPO", "DataProvider"}), true);
        }

        // 2 Locations: the source key kept in ListID, so that the lines'
        // locations land on the rows copied from them.
        s.beginStep(2, QStringLiteral("Locations"));
        // Kept beyond this step, because the line steps join against the same locations.
        const SourceTable locations = source.read(QStringLiteral("Location"));
        // The map is empty since the names differ on the two sides, so the callback supplies every
        // column. The single Location text fills both WarehouseName and FullName, and a
        // LocationKey of 7 is stored as the ListID text "7".
        mapTable(s, locations, QStringLiteral("Warehouse"), {}, [&](const QVariantList &row, DestRow &r) {
            r.set(QStringLiteral("WarehouseName"), locations.value(row, QStringLiteral("Location")));
            r.set(QStringLiteral("FullName"), locations.value(row, QStringLiteral("Location")));
            r.set(QStringLiteral("Address1"), locations.value(row, QStringLiteral("Address")));
            r.set(QStringLiteral("ListID"), QString::number(keyOf(locations.value(row, QStringLiteral("LocationKey")))));
        }, &s.keys.warehouses, QStringLiteral("LocationKey"));

        // 3, 4 Vendors and customers.
        auto partyStep = [&](int number, const QString &text, const QString &table, const QString &nomer,
                             const QString &key, KeyPairs &pairs, bool trimText) {
            s.beginStep(number, text);
            const SourceTable src = source.read(table);
            // Opened only to learn the column width; mapTable creates its own writer for the
            // inserts.
            TableWriter probe(destination, table);
            const int width = probe.width(nomer);
            mapTable(s, src, table, {names({"PrintNotesInv", "PrintNotesSt"}), kPartyTexts, {}},
                     [&](const QVariantList &row, DestRow &r) {
                         const QVariant raw = src.value(row, nomer);
                         QVariant value;
                         // A numeric number is extended with the company name up to the column
                         // width, while "A-17" keeps its own text. A null number reads as empty
                         // text, is not numeric and so takes one of the other two branches.
                         if (isNumericNumber(raw.toString()))
                             value = numericNumber(raw.toString(), src.value(row, QStringLiteral("CompanyName")), width);
                         else if (trimText)
                             value = raw.isNull() ? raw : QVariant(raw.toString().trimmed());
                         else
                             value = s.text(raw);
                         r.set(nomer, value);
                         // Customers store the same value in both columns. For vendors the value
                         // passes through s.text here, including one built by numericNumber.
                         r.set(QStringLiteral("FullName"), trimText ? value : s.text(value));
                         // Keeps the source key on the row itself; the pairs collected by mapTable
                         // hold the same link in memory for the later steps.
                         r.set(QStringLiteral("UserKey"), keyOf(src.value(row, key)));
                         r.set(QStringLiteral("DateEdit"), now);
                     },
                     &pairs, key);
        };
        // Vendors pass false, so a number that is not numeric is converted by s.text. Customers
        // pass true: the text is trimmed and a null stays null.
        partyStep(3, QStringLiteral("Vendors"), QStringLiteral("Vendor"), QStringLiteral("VendorNomer"),
                  QStringLiteral("VendorKey"), s.keys.vendors, false);
        partyStep(4, QStringLiteral("Customers"), QStringLiteral("Customer"), QStringLiteral("CustomNomer"),
                  QStringLiteral("CustomerKey"), s.keys.customers, true);

        // 5 Items: every one an inventory part named by its code.
        s.beginStep(5, QStringLiteral("Items"));
        SourceTable products = source.read(QStringLiteral("Product"));
        {
            const int k = products.column(QStringLiteral("ProductKey"));
            // Rows are inserted in ProductKey order, and rows with equal keys keep their source
            // order. The table must have that column, as k is used here without a check.
            std::stable_sort(products.rows.begin(), products.rows.end(),
                             [k](const QVariantList &a, const QVariantList &b) { return keyOf(a.at(k)) < keyOf(b.at(k)); });
        }
        // The writer inside mapTable is out of the callback's reach, so this one exists to be
        // handed to keepBarCodeOnce.
        const TableWriter productWriter(destination, QStringLiteral("Product"));
        mapTable(s, products, QStringLiteral("Product"),
                 {names({"ListPrice", "SalesPrice", "YourCost", "Weight", "taxInv", "taxPO", "NonStock", "NonDepleting",
                         "MaxQuantity", "MinQuantity", "TargetQuantity", "PercentList", "PercentSales", "HoldSales"}),
                  names({"ProductCode", "InvDescription", "PODescription", "KeyCode", "MethodList", "MethodSales",
                         "Comments", "StorageLoc"}),
                  {}},
                 [&](const QVariantList &row, DestRow &r) {
                     // The code is converted once and stored as both ProductName and FullName, in
                     // addition to the ProductCode column that the map copies.
                     const QVariant code = s.text(products.value(row, QStringLiteral("ProductCode")));
                     r.set(QStringLiteral("ProdType"), 2);
                     r.set(QStringLiteral("ProductName"), code);
                     r.set(QStringLiteral("FullName"), code);
                     s.keepBarCodeOnce(productWriter, r);
                     r.set(QStringLiteral("UserKey"), keyOf(products.value(row, QStringLiteral("ProductKey"))));
                     r.set(QStringLiteral("DateEdit"), now);
                 },
                 &s.keys.products, QStringLiteral("ProductKey"));

        // 6 to 17 Documents.
        const QStringList headerTexts = names({"ShipTo1", "ShipTo2", "ShipTo3", "ShipTo4", "Salesperson", "Comments",
                                               "KeyCode", "Statement", "Notes", "Signature"});
        // Serves sales orders and invoices alike, since both source tables use InvKey as their
        // key. Only the pairs to fill and the link back to an order differ.
        auto salesHeader = [&](int number, const QString &text, const QString &table, KeyPairs &pairs, bool invoice) {
            s.beginStep(number, text);
            const SourceTable src = source.read(table);
            mapTable(s, src, table, {kHeaderAmounts + names({"InvNomer", "Serialized"}), headerTexts + names({"OrdNomer"}), {}},
                     [&](const QVariantList &row, DestRow &r) {
                         // The source's customer key has no meaning among the new rows, so it is
                         // exchanged for the key given in step 4.
                         r.set(QStringLiteral("Customer"), s.keys.FindCustomerKey(keyOf(src.value(row, QStringLiteral("Customer")))));
                         // The source holds the terms as text, the destination as a key into
                         // PaymentTerms; findOrAdd supplies that key.
                         r.set(QStringLiteral("TermPkey"),
                               s.findOrAdd(QStringLiteral("PaymentTerms"), QStringLiteral("PaymentTerm"), src.value(row, QStringLiteral("Terms"))));
                         // Only invoices refer to an order. The lookup relies on the sales orders
                         // of step 6 being copied already.
                         if (invoice)
                             r.set(QStringLiteral("OrdKey"), s.keys.FindSOrderKey(keyOf(src.value(row, QStringLiteral("OrdKey")))));
                         r.set(QStringLiteral("UserKey"), keyOf(src.value(row, QStringLiteral("InvKey"))));
                         r.set(QStringLiteral("DateEdit"), now);
                     },
                     &pairs, QStringLiteral("InvKey"));
        };
        const SourceTable sourceLocations = locations;
        // Read anew, so the join gets the items in source order and not in the sorted order of
        // step 5.
        SourceTable sourceProducts = source.read(QStringLiteral("Product"));
        // Lines: the item translated; with the item's storage location, the
        // Warehouse row copied from that location.
        auto lineStep = [&](int number, const QString &text, const QString &table, const Map &map, bool withLocation) {
            s.beginStep(number, text);
            // The callback below reads StorageLoc and LocationKey only when withLocation is set,
            // so a table without the join never needs them.
            const SourceTable src = withLocation ? joinLinesWithLocation(source.read(table), sourceProducts, sourceLocations)
                                                 : source.read(table);
            mapTable(s, src, table, map, [&](const QVariantList &row, DestRow &r) {
                r.set(QStringLiteral("ProductKey"), s.keys.FindProductKey(keyOf(src.value(row, QStringLiteral("ProductKey")))));
                // A storage location that is null, empty or only spaces leaves Warehouse unset,
                // which keeps the destination's default.
                if (withLocation && !nzText(src.value(row, QStringLiteral("StorageLoc"))).toString().trimmed().isEmpty()) {
                    const int w = s.keys.warehouses.find(keyOf(src.value(row, QStringLiteral("LocationKey"))));
                    // A result of 0 means there is no copied row for that location; Warehouse is
                    // then left unset rather than written as 0.
                    if (w)
                        r.set(QStringLiteral("Warehouse"), w);
                }
            });
        };
        // InvKey is among the plain columns, so a line keeps the source's document key, the same
        // value its header stores in UserKey.
        const Map salesLines{names({"Quantity", "UnitPrice", "Extention", "InvKey", "Taxable", "OrdDetKey"}),
                             names({"ProductCode", "Description", "InvNomer", "Serial"}), {}};
        // Sales orders must run before the invoices of step 8, which look up their OrdKey.
        salesHeader(6, QStringLiteral("Sales orders"), QStringLiteral("SOrder"), s.keys.salesOrders, false);
        lineStep(7, QStringLiteral("Sales order lines"), QStringLiteral("OrderDetail"), salesLines, false);
        salesHeader(8, QStringLiteral("Invoices"), QStringLiteral("Invoice"), s.keys.invoices, true);
        lineStep(9, QStringLiteral("Invoice lines"), QStringLiteral("InvoiceDetail"), salesLines, true);

        s.beginStep(10, QStringLiteral("Purchase orders"));
        {
            const SourceTable src = source.read(QStringLiteral("POrder"));
            mapTable(s, src, QStringLiteral("POrder"),
                     {kHeaderAmounts + names({"POrdNomer", "DateReceived", "ReceivedOn"}), headerTexts + names({"Payment"}), {}},
                     [&](const QVariantList &row, DestRow &r) {
                         // The source column is read as "vendor" and written as "Vendor".
                         r.set(QStringLiteral("Vendor"), s.keys.FindVendorKey(keyOf(src.value(row, QStringLiteral("vendor")))));
                         r.set(QStringLiteral("TermPkey"),
                               s.findOrAdd(QStringLiteral("PaymentTerms"), QStringLiteral("PaymentTerm"), src.value(row, QStringLiteral("Terms"))));
                         r.set(QStringLiteral("UserKey"), keyOf(src.value(row, QStringLiteral("POrdKey"))));
                         r.set(QStringLiteral("DateEdit"), now);
                     },
                     &s.keys.purchaseOrders, QStringLiteral("POrdKey"));
        }
        // The last argument is false, so purchase order lines, like sales order lines, get no
        // Warehouse.
        lineStep(11, QStringLiteral("Purchase order lines"), QStringLiteral("POrderDetail"),
                 {names({"Quantity", "UnitPrice", "Extention", "POrdKey", "Taxable", "Received"}),
                  names({"ProductCode", "Description", "POrdNomer"}), {}},
                 false);

        s.beginStep(12, QStringLiteral("Item receipts"));
        {
            const SourceTable src = source.read(QStringLiteral("Receiver"));
            // Of the four ship-to lines a receipt keeps only the fourth.
            mapTable(s, src, QStringLiteral("Receiver"),
                     {kHeaderAmounts + names({"ReceiverNomer", "DateReceived", "ReceivedOn", "Serialized"}),
                      names({"VendorInv", "POrdNomer", "ShipTo4", "Salesperson", "Comments", "KeyCode", "Statement", "Notes",
                             "Signature", "Payment"}),
                      {}},
                     [&](const QVariantList &row, DestRow &r) {
                         r.set(QStringLiteral("Vendor"), s.keys.FindVendorKey(keyOf(src.value(row, QStringLiteral("vendor")))));
                         // Depends on the pairs filled by step 10, so receipts cannot move ahead
                         // of purchase orders.
                         r.set(QStringLiteral("POrdKey"), s.keys.FindPOrderKey(keyOf(src.value(row, QStringLiteral("POrdKey")))));
                         // Receipts name this column TermsKey, whereas the other three document
                         // headers use TermPkey.
                         r.set(QStringLiteral("TermsKey"),
                               s.findOrAdd(QStringLiteral("PaymentTerms"), QStringLiteral("PaymentTerm"), src.value(row, QStringLiteral("Terms"))));
                         r.set(QStringLiteral("UserKey"), keyOf(src.value(row, QStringLiteral("ReceiverKey"))));
                         r.set(QStringLiteral("DateEdit"), now);
                     },
                     &s.keys.receivers, QStringLiteral("ReceiverKey"));
        }
        // Costs is the only column of this run that is converted by s.number.
        lineStep(13, QStringLiteral("Receipt lines"), QStringLiteral("ReceiverDetail"),
                 {names({"Quantity", "UnitPrice", "ToDayReceiv", "Taxable", "ReceiverNomer", "Received", "POrdKey",
                         "ReceivPrice", "Extention"}),
                  names({"ProductCode", "Description", "Serial"}), names({"Costs"})},
                 true);

        // 14 to 17 Payments: the header's party and method, the lines' documents.
        auto paymentHeader = [&](int number, const QString &text, const QString &table, bool vendor) {
            s.beginStep(number, text);
            const SourceTable src = source.read(table);
            // No pairs are passed, so payment keys are not recorded. The lines carry the
            // PaymentNomer copied from their own source rows.
            mapTable(s, src, table,
                     {names({"PaymentNomer", "DatePaid", "Date", "Deposit", "Total", "PaidAmount"}),
                      names({"Comments", "KeyCode", "cc", "CreditCard"}), {}},
                     [&](const QVariantList &row, DestRow &r) {
                         // Both payment tables keep their party in a column called Customer. The
                         // vendor flag decides where the key is looked up, so a 12 in PaymentVen
                         // means vendor 12 and not customer 12.
                         const qint64 party = keyOf(src.value(row, QStringLiteral("Customer")));
                         r.set(QStringLiteral("Customer"), vendor ? s.keys.FindVendorKey(party) : s.keys.FindCustomerKey(party));
                         r.set(QStringLiteral("PaymentMethod"),
                               s.findOrAdd(QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMethod"),
                                           src.value(row, QStringLiteral("PaymentKind"))));
                         r.set(QStringLiteral("UserKey"), keyOf(src.value(row, QStringLiteral("PaymentKey"))));
                         r.set(QStringLiteral("DateEdit"), now);
                     });
        };
        // The Payment text of a line tells which kind of document its InvKey refers to, and so
        // which set of pairs translates it. The caller supplies the two texts with their pairs.
        auto paymentLines = [&](int number, const QString &text, const QString &table, const QString &first,
                                const KeyPairs &firstPairs, const QString &second, const KeyPairs &secondPairs) {
            s.beginStep(number, text);
            const SourceTable src = source.read(table);
            mapTable(s, src, table,
                     {names({"Date", "BalanceDue", "PaidAmount", "PaymentNomer"}), names({"InvNomer", "Notes", "Payment"}), {}},
                     [&](const QVariantList &row, DestRow &r) {
                         // Compared exactly, case included.
                         const QString kind = nzText(src.value(row, QStringLiteral("Payment"))).toString();
                         // InvKey is not in the map, so a line whose text matches neither kind,
                         // "order" in lower case for instance, leaves it unset.
                         if (kind == first)
                             r.set(QStringLiteral("InvKey"), KeyFinders::find(firstPairs, keyOf(src.value(row, QStringLiteral("InvKey")))));
                         else if (kind == second)
                             r.set(QStringLiteral("InvKey"), KeyFinders::find(secondPairs, keyOf(src.value(row, QStringLiteral("InvKey")))));
                     });
        };
        paymentHeader(14, QStringLiteral("Vendor payments"), QStringLiteral("PaymentVen"), true);
        // A "Receive" line with InvKey 40 gets the key that receipt 40 was given in step 12; a
        // "POrder" line is looked up among the orders of step 10.
        paymentLines(15, QStringLiteral("Vendor payment lines"), QStringLiteral("PaymentDetailVen"), QStringLiteral("POrder"),
                     s.keys.purchaseOrders, QStringLiteral("Receive"), s.keys.receivers);
        paymentHeader(16, QStringLiteral("Customer payments"), QStringLiteral("Payment"), false);
        // Needs the pairs of steps 6 and 8.
        paymentLines(17, QStringLiteral("Customer payment lines"), QStringLiteral("PaymentDetail"), QStringLiteral("Order"),
                     s.keys.salesOrders, QStringLiteral("Invoice"), s.keys.invoices);
    });
}

}
