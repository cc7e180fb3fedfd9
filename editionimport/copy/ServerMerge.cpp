/*
 * Merges the rows of a source database into a PostgreSQL database already in use, inside one
 * transaction. Two static lists describe the tables and the columns that refer to other rows;
 * mergeIntoServer walks the steps and matches rows by name, number or a set of columns. Each step
 * records which destination key a source key became, and later steps translate their references
 * through those pairs, so the order of the steps is what lets links resolve. Lists and masters
 * come first, then estimates and orders, invoices and transfers, receipts, payments, return
 * tickets and the log. The result lists the documents that had to take a new number.
 */
#include "editionimport/EditionImport.h"
#include "editionimport/copy/RunSupport.h"

#include "core/Numbering.h"
#include "core/modFunctions.h"

#include <QSet>
#include <algorithm>
#include <string_view>

namespace EditionImport {

// Every table of the schema, with what the merge does with it. A table added
// to the schema must be added here (a test compares the two lists).
const QList<MergeTable> &mergeTables()
{
    // The middle entry is the natural key. The list step and the log step read it from here; the
    // other steps spell out their own key columns, so a change here alone does not alter how
    // customers, items or documents are matched. The list step also walks the tables in this
    // order.
    static const QList<MergeTable> tables = {
        {"Company", {}, "the company's name, addresses and options onto the server's company row; the server's "
                        "administrator and schema version stay"},
        {"Users", {"UserName"}, "found by name; a user the server lacks is added with his rights and password"},
        {"Customer", {"CustomNomer"}, "found by number and relinked; a new one added"},
        {"Vendor", {"VendorNomer"}, "found by number and relinked; a new one added"},
        {"Product", {"FullName"}, "found by full name and relinked; a new one added"},
        {"ProductSet", {"ProductGroup", "Component"}, "an assembly or group whose composition the server lacks gets "
                                                       "the file's"},
        {"Warehouse", {"FullName"}, "found by full name, written over; the company's own location takes the file's "
                                    "name and address"},
        {"Location", {"Location"}, "found by name; a new one added"},
        {"PaymentTerms", {"PaymentTerm"}, "found by name, written over; a new one added"},
        {"PaymentMethod", {"PaymentMethod"}, "found by name; a new one added"},
        {"ShipMethod", {"ShippingMethod"}, "found by name; a new one added"},
        {"SalesTaxCode", {"TaxCode"}, "found by code; a new one added"},
        {"CustomerType", {"CustomerType"}, "found by name; a new one added"},
        {"VendorType", {"VendorType"}, "found by name; a new one added"},
        {"JobType", {"JobType"}, "found by name; a new one added"},
        {"JobStatus", {"JobStatus"}, "found by name; a new one added"},
        {"Status", {"StatusCode"}, "found by code; a new one added"},
        {"StatusRMA", {"StatusCode"}, "found by code; a new one added"},
        {"Comments", {"Comments"}, "found by text; a new one added"},
        {"ItemType", {"iType"}, "found by name; a new one added"},
        {"Currencies", {"CurrCode"}, "found by code; a new one added"},
        {"Account", {"FullName"}, "found by full name; a new one added"},
        {"Template", {"FormName", "TemplateName"}, "found by form and name; a new one added"},
        {"ImageP", {"ProductKey"}, "an item's picture the server's item lacks is added"},
        {"LastNum", {}, "taken when the server has none (numbers follow the newest documents)"},
        {"LogEvent", {"DocType", "DocNumber", "UserAction", "UserName", "DateEdit"}, "an entry the server lacks is added"},
        {"Invoice", {"InvNomer"}, "invoices, sales receipts, work orders and transfers found by number and written "
                                  "over; a new one added (under the next free number when another kind holds its "
                                  "number)"},
        {"InvoiceDetail", {"InvNomer"}, "with their document, paired off in order"},
        {"SOrder", {"InvNomer"}, "found by number and written over; a new one added"},
        {"OrderDetail", {"InvNomer"}, "with their order, paired off in order"},
        {"Estimate", {"InvNomer"}, "found by number and written over; a new one added"},
        {"EstimateDetail", {"InvNomer"}, "with their estimate, paired off in order"},
        {"POrder", {"POrdNomer"}, "found by number and written over; a new one added"},
        {"POrderDetail", {"POrdNomer"}, "with their order, paired off in order"},
        {"Receiver", {"ReceiverNomer"}, "found by number and written over; a new one added"},
        {"ReceiverDetail", {"ReceiverNomer"}, "with their receipt, transfer or work order, paired off in order"},
        {"Payment", {"PaymentNomer"}, "found by number and written over; a new one added"},
        {"PaymentDetail", {"PaymentNomer"}, "with their payment, paired off in order"},
        {"PaymentVen", {"PaymentNomer"}, "found by number and written over; a new one added"},
        {"PaymentDetailVen", {"PaymentNomer"}, "with their payment, paired off in order"},
        {"CustomerRMA", {"InvNomer"}, "found by number and written over; a new one added"},
        {"CustomerRMAdocs", {"RMAkey"}, "with their ticket, paired off in order"},
    };
    return tables;
}

// The columns that hold another row's key, and that row's table. Keys of
// locations go through the location rule (1 and below, and keys no location
// carries, are the company's own location). The link columns whose table
// depends on the row (an invoice's OrdKey, a payment line's InvKey) are
// translated where the row is written.
const QList<MergeReference> &mergeReferences()
{
    // Built once, at the first call. mergeIntoServer groups the entries by table, and relink then
    // translates each named column of a row through the key pairs of its target table.
    static const QList<MergeReference> refs = [] {
        QList<MergeReference> r;
        // May be called more than once for a table, as the entries add up: OrderDetail gets three
        // from the shared loop over line tables and two from its own call, five in all.
        auto add = [&](const char *table, std::initializer_list<std::pair<const char *, const char *>> columns) {
            for (const auto &c : columns)
                r.append({QString::fromLatin1(table), QString::fromLatin1(c.first), QString::fromLatin1(c.second)});
        };
        // Both tables use the same column names, but two targets differ: the CustomerType column
        // of a vendor points at VendorType, and Parent points at the row's own table. The
        // string_view makes the comparison one of text and not of pointers.
        for (const char *party : {"Customer", "Vendor"})
            add(party, {{"CurrKey", "Currencies"},
                        {"CustomerType", std::string_view(party) == "Customer" ? "CustomerType" : "VendorType"},
                        {"Terms", "PaymentTerms"},
                        {"SalesTaxCode", "SalesTaxCode"},
                        {"ItemSalesTax", "Product"},
                        {"Parent", party},
                        {"JobStatus", "JobStatus"},
                        {"JobType", "JobType"},
                        {"TemplateKey", "Template"}});
        // Item kinds (ProdType, ItemType) are codes, the same in every
        // database: they are not translated.
        add("Product", {{"Parent", "Product"},
                        {"PrefVendorKey", "Vendor"},
                        {"TaxCode", "SalesTaxCode"},
                        {"PaymentMethod", "PaymentMethod"},
                        {"TaxAgency", "Vendor"},
                        {"TemplateKey", "Template"},
                        {"COGSAccount", "Account"},
                        {"IncomeAccount", "Account"},
                        {"AssetAccount", "Account"}});
        add("ProductSet", {{"ProductGroup", "Product"}, {"Component", "Product"}});
        add("Warehouse", {{"Parent", "Warehouse"}});
        add("CustomerType", {{"Parent", "CustomerType"}});
        add("VendorType", {{"Parent", "VendorType"}});
        add("JobType", {{"Parent", "JobType"}});
        add("ShipMethod", {{"TemplateKey", "Template"}});
        add("ImageP", {{"ProductKey", "Product"}});
        add("LogEvent", {{"UserKey", "Users"}});
        for (const char *header : {"Invoice", "SOrder", "Estimate"})
            add(header, {{"Customer", "Customer"},
                         {"ShipMethod", "ShipMethod"},
                         {"TermPkey", "PaymentTerms"},
                         {"TaxCode", "Product"},
                         {"TaxCode2", "Product"},
                         {"TaxCodeCust", "SalesTaxCode"},
                         {"Warehouse", "Warehouse"},
                         {"TemplateKey", "Template"},
                         {"CurrKey", "Currencies"}});
        for (const char *lines : {"InvoiceDetail", "OrderDetail", "EstimateDetail"})
            add(lines, {{"ProductKey", "Product"}, {"Warehouse", "Warehouse"}, {"VendorK", "Vendor"}});
        // An order line's OrdDetKey names an estimate line, so the estimate lines must have their
        // pairs before the sales orders are written.
        add("OrderDetail", {{"InvKey", "SOrder"}, {"OrdDetKey", "EstimateDetail"}});
        add("EstimateDetail", {{"InvKey", "Estimate"}});
        // The OrdDetKey of an invoice line is left out on purpose of this list: it may name an
        // order line or an estimate line, and orderLine decides which when the line is written.
        add("InvoiceDetail", {{"InvKey", "Invoice"}});
        add("POrder", {{"Vendor", "Vendor"},
                       {"ShipMethod", "ShipMethod"},
                       {"TermPkey", "PaymentTerms"},
                       {"TaxCode", "Product"},
                       {"TaxCode2", "Product"},
                       {"Warehouse", "Warehouse"},
                       {"TemplateKey", "Template"},
                       {"CurrKey", "Currencies"}});
        add("POrderDetail", {{"POrdKey", "POrder"},
                             {"ProductKey", "Product"},
                             {"Warehouse", "Warehouse"},
                             {"Customer", "Customer"}});
        add("Receiver", {{"Vendor", "Vendor"},
                         {"POrdKey", "POrder"},
                         {"TermsKey", "PaymentTerms"},
                         {"Warehouse", "Warehouse"},
                         {"TemplateKey", "Template"},
                         {"CurrKey", "Currencies"}});
        // Transfer points at Invoice because transfers are stored there, as documents of type 3.
        // POrdDetKey needs the pairs of the purchase order lines, which are recorded while step 16
        // runs.
        add("ReceiverDetail", {{"ProductKey", "Product"},
                               {"Warehouse", "Warehouse"},
                               {"POrdDetKey", "POrderDetail"},
                               {"Transfer", "Invoice"},
                               {"Customer", "Customer"},
                               {"POrdKey", "POrder"}});
        add("Payment", {{"Customer", "Customer"}, {"PaymentMethod", "PaymentMethod"}, {"TemplateKey", "Template"},
                        {"CurrKey", "Currencies"}});
        // The column is called Customer here too, but it holds a vendor's key and must go through
        // the vendor pairs.
        add("PaymentVen", {{"Customer", "Vendor"}, {"PaymentMethod", "PaymentMethod"}, {"TemplateKey", "Template"},
                           {"CurrKey", "Currencies"}});
        add("CustomerRMA", {{"Customer", "Customer"}, {"Warehouse", "Warehouse"}});
        // InvKey, TraKey and WorKey all lead to Invoice: invoices, transfers and work orders share
        // that table and therefore one set of key pairs.
        add("CustomerRMAdocs", {{"RMAkey", "CustomerRMA"},
                                {"InvKey", "Invoice"},
                                {"SOrdKey", "SOrder"},
                                {"RecKey", "Receiver"},
                                {"POrdKey", "POrder"},
                                {"EstKey", "Estimate"},
                                {"TraKey", "Invoice"},
                                {"WorKey", "Invoice"},
                                {"PayKey", "Payment"},
                                {"PayVKey", "PaymentVen"}});
        return r;
    }();
    return refs;
}

namespace {

// Both sides of a lookup have to pass through this, since the hashes compare exact text: "INV-7"
// and "inv-7" meet as "inv-7". Unlike naturalKey it does no trimming of its own.
QString lower(const QVariant &v)
{
    return nzText(v).toString().toLower();
}

// The destination rows of a table by a natural key (lower case), first wins.
QHash<QString, int> indexBy(ado::Connection &c, const QString &table, const QString &key, const QString &column,
                            const QString &where = {})
{
    QHash<QString, int> out;
    // Ordered by key, so of several rows with one name the lowest key is kept: keys 4 and 9 both
    // called "Main" give "main" with 4. Callers look up with a default of 0 and take that as a row
    // to be added.
    const ado::QueryResult r = c.query(QStringLiteral("select %1, %2 from %3%4 order by %1")
                                           .arg(key, column, table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
    for (qsizetype i = 0; i < r.rows; ++i) {
        const QString k = lower(r.value(i, 1));
        if (!out.contains(k))
            out.insert(k, r.value(i, 0).toInt());
    }
    return out;
}

// Source rows grouped by a column's value (lower-case text), in source order.
QHash<QString, std::vector<const QVariantList *>> groupBy(const SourceTable &t, const QString &column)
{
    // The result holds pointers into t.rows, so the table must outlive it and its rows must not be
    // changed or sorted afterwards. A column the table lacks gives an empty result.
    QHash<QString, std::vector<const QVariantList *>> out;
    const int c = t.column(column);
    if (c < 0)
        return out;
    for (const QVariantList &row : t.rows)
        out[lower(row.at(c))].push_back(&row);
    return out;
}

// A natural key of several columns as one text: each value trimmed and in
// lower case (text comparisons ignore case in both databases).
QString naturalKey(const QStringList &values)
{
    // The line break keeps the parts apart: "a" with "bc" and "ab" with "c" would both read "abc"
    // if simply joined.
    QStringList parts;
    for (const QString &v : values)
        parts << v.trimmed().toLower();
    return parts.join(u'\n');
}

QString textOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    // One database may give a number as a double where the other gives an integer. A whole one is
    // written without a fraction or exponent, so 12.0 becomes "12" and matches; 2.5 takes the
    // ordinary conversion below.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return v.toString();
}

// A value of a date column as text, alike whether the database gave a date
// or its text.
QString dateText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    QDateTime d = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
    if (!d.isValid()) {
        const QString t = v.toString().trimmed();
        // Cutting to 19 characters drops fractions of a second: "2024-03-05 14:07:09.250" becomes
        // "2024-03-05 14:07:09", and the form with a T between date and time ends as the same
        // text. Text that fits neither form, such as a date without a time, is returned trimmed
        // but otherwise as it is.
        d = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!d.isValid())
            d = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (!d.isValid())
            return t;
    }
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}

// Needs a PostgreSQL destination and refuses another one with step 0, before a row is touched. The
// lambdas below share the run state, the key pairs and the source tables by reference, so a later
// step sees what the earlier ones recorded. Returns one text for each document that was added
// under another number.
QStringList mergeIntoServer(ado::Connection &destination, const SourceDatabase &source, const RunOptions &options)
{
    if (destination.engine() != ado::Engine::PostgreSQL)
        throw RunError(QStringLiteral("The database in use is a database file. Open the MS SQL database to import into."), 0);
    // A changed copy is used because the target and the progress callback differ from the
    // caller's. RunState keeps only a reference to it, so it must stay alive as long as s does.
    RunOptions serverOptions = options;
    serverOptions.target = Target::ServerDatabase;
    // The steps do not run in the order of their markers, so the caller is given the position
    // instead: marker 13 runs fourth and is reported as 4, marker 4 as 5, marker 7 as 11. A marker
    // that is not in the list is passed on unchanged. The step in a RunError is still the marker,
    // since RunState stores that.
    if (options.progress)
        serverOptions.progress = [report = options.progress](int marker, const QString &text) {
            // The markers in the order the steps run.
            static constexpr int order[kMergeSteps] = {1, 2, 3, 13, 4, 5, 6, 14, 15, 16, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20};
            const int *at = std::find(std::begin(order), std::end(order), marker);
            report(at == std::end(order) ? marker : int(at - std::begin(order)) + 1, text);
        };
    RunState s(destination, serverOptions);
    const auto now = options.now;
    KeyPairs locationPairs, itemPairs;
    // Does not give 0: keys of 0 and 1 give 1, and so does a key such as 57 that has no pair. A
    // row that goes through here therefore ends up at some location.
    auto location = [&](const QVariant &v) {
        const qint64 k = keyOf(v);
        if (k <= 1)
            return 1; // the company's own location in both databases
        const int found = locationPairs.find(k);
        return found ? found : 1;
    };
    // An item of the file: the one this run found or added for it, else
    // the server's item that carries its key.
    auto item = [&](const QVariant &v) {
        // The run's own pairs come first; itemPairs, taken from the UserKey of the server's items,
        // helps when the file still mentions an item whose row it no longer holds. It is filled
        // only after the item step, and 0 means that neither knows the key.
        const int found = KeyFinders::find(s.keys.products, keyOf(v));
        return found ? found : KeyFinders::find(itemPairs, keyOf(v));
    };
    // Names the documents written under a new number. Parts that could not be copied are told
    // through options.notBroughtOver instead, when the caller supplied that list.
    QStringList skipped;
    auto notBrought = [&](const QString &what) {
        if (options.notBroughtOver)
            options.notBroughtOver->append(what);
    };

    // The key pairs of every table by lower-case name: the masters' are the
    // run's finders, the others this run's own.
    QHash<QString, KeyPairs> ownPairs;
    // The finders in s.keys and the pairs used by translate have to be the same objects, or a key
    // recorded by one step would be missing in another. A table asked for the first time starts
    // with no pairs, so its keys translate to 0.
    auto pairsOf = [&](const QString &table) -> KeyPairs & {
        const QString t = table.toLower();
        if (t == QLatin1String("customer"))
            return s.keys.customers;
        if (t == QLatin1String("vendor"))
            return s.keys.vendors;
        if (t == QLatin1String("product"))
            return s.keys.products;
        if (t == QLatin1String("paymentterms"))
            return s.keys.terms;
        if (t == QLatin1String("invoice"))
            return s.keys.invoices;
        if (t == QLatin1String("sorder"))
            return s.keys.salesOrders;
        if (t == QLatin1String("porder"))
            return s.keys.purchaseOrders;
        if (t == QLatin1String("receiver"))
            return s.keys.receivers;
        return ownPairs[t];
    };
    // A source key of a reference → the destination's key (0 for none).
    auto translate = [&](const QString &target, const QVariant &v) -> int {
        // Locations have their own rule for unknown keys: they fall back on location 1, where a
        // reference to another table becomes 0.
        if (target.compare(QLatin1String("Warehouse"), Qt::CaseInsensitive) == 0)
            return location(v);
        return KeyFinders::find(pairsOf(target), keyOf(v));
    };
    // Grouped under the lower-case table name, which is also how relink and the list step ask for
    // them.
    QHash<QString, QList<MergeReference>> referencesOf;
    for (const MergeReference &r : mergeReferences())
        referencesOf[r.table.toLower()].append(r);
    // Writes the references of a source row, translated, onto the
    // destination row; `except` names columns the caller sets itself.
    auto relink = [&](const QString &table, const SourceTable &src, const QVariantList &row, DestRow &r,
                      const QStringList &except = {}) {
        // To be called after copyColumns, because it replaces the file's keys that the copy put
        // into the row. A TemplateKey of 7 that became 31 is set to 31; a 7 without a pair is set
        // to 0, so that it cannot point at an unrelated row of the destination. The value is read
        // from the source row, not from the destination row.
        for (const MergeReference &ref : referencesOf.value(table.toLower())) {
            if (except.contains(ref.column, Qt::CaseInsensitive) || src.column(ref.column) < 0)
                continue;
            // A reference to nothing (0 or Null) stays as the column copy
            // left it; a location of 0 is the company's own.
            const QVariant v = src.value(row, ref.column);
            if (keyOf(v) <= 0 && ref.target.compare(QLatin1String("Warehouse"), Qt::CaseInsensitive) != 0)
                continue;
            r.set(ref.column, translate(ref.target, v));
        }
    };
    auto sourceTable = [&](const QString &table) {
        // A file of an older version may lack a table the schema upgrade
        // adds later: it has none of those rows.
        if (!source.hasTable(table))
            return SourceTable{};
        return source.read(table);
    };

    // Everything that writes to the destination happens inside this body, so an exception from a
    // step undoes the steps before it as well.
    inTransaction(s, [&] {
        // 1, 2 Company row 1, without the administrator.
        s.beginStep(1, QStringLiteral("Import Company info"));
        {
            SourceTable company = source.read(QStringLiteral("Company"));
            // Only the row with key 1 counts. Without such a row, or without the column, the list
            // ends empty and the destination's company row is left alone.
            const int k = company.column(QStringLiteral("CompanyKey"));
            std::vector<QVariantList> first;
            for (const QVariantList &row : company.rows)
                if (k >= 0 && keyOf(row.at(k)) == 1)
                    first.push_back(row);
            company.rows = first;
            // Set directly and not through beginStep: it only changes the number an error would
            // carry and reports no progress. Later steps do the same.
            s.step = 2;
            if (!company.rows.empty()) {
                TableWriter w(destination, QStringLiteral("Company"));
                DestRow r(w);
                const QVariantList &src = company.rows.front();
                // A text column is copied where both databases have it, and it is written even
                // when the source holds Null.
                for (const char *c : {"CompanyNomer", "CompanyName", "ShortName", "Type", "PaymentTerm", "BillingAddress1",
                                      "BillingAddress2", "BillingAddress3", "BillingAddress4", "BillingAddress5",
                                      "ShippAddress1", "ShippAddress2", "ShippAddress3", "ShippAddress4", "ShippAddress5",
                                      "Phone1", "Phone2", "Email", "Comments", "Salesperson", "SMTP", "FileOpen",
                                      "ServerName", "AutoNote", "Keywords", "ListID"})
                    if (company.column(QString::fromLatin1(c)) >= 0 && w.column(QString::fromLatin1(c)) >= 0)
                        r.set(QString::fromLatin1(c), nzText(company.value(src, QString::fromLatin1(c))));
                // Unlike the texts above, a Null here is skipped, so the option the destination
                // already has stays in force.
                for (const char *c : {"PrintNotesInv", "PrintNotesSt", "TaxRate", "taxInv", "taxPO", "BarCode",
                                      "DefaultEmail", "DataProvider", "DecimalQty"})
                    if (company.column(QString::fromLatin1(c)) >= 0 && w.column(QString::fromLatin1(c)) >= 0
                        && !company.value(src, QString::fromLatin1(c)).isNull())
                        r.set(QString::fromLatin1(c), company.value(src, QString::fromLatin1(c)));
                r.set(QStringLiteral("DateEdit"), now);
                // A missing row is first inserted with nothing but its key, so that the one update
                // below serves both cases and the row is sure to have key 1.
                if (destination.scalar(QStringLiteral("select count(*) from Company where CompanyKey=1")).toInt() == 0) {
                    r.set(QStringLiteral("CompanyKey"), 1);
                    destination.Execute(QStringLiteral("insert into Company (CompanyKey) values (1)"));
                }
                w.update(1, r);
            }
        }

        // 2 Locations by full name; their source keys in ListID. The
        // company's own location (key 1, "_Company") stays the server's
        // location 1 and takes the file's name, address and notes.
        std::vector<std::pair<int, const QVariantList *>> newLocations; // written: key here, source row
        // Read out here because newLocations keeps pointers to its rows; the rows must stay where
        // they are until the parents have been written.
        const SourceTable locations = source.read(QStringLiteral("Warehouse"));
        {
            TableWriter w(destination, QStringLiteral("Warehouse"));
            DestRow r(w);
            // Done before the index is read, so that the index already knows the company's own
            // location when the file's "_Company" row looks for it.
            if (destination.scalar(QStringLiteral("select count(*) from Warehouse")).toLongLong() == 0) {
                r.set(QStringLiteral("WarehouseName"), QStringLiteral("_Company"));
                r.set(QStringLiteral("FullName"), QStringLiteral("_Company"));
                w.insert(r);
            }
            auto index = indexBy(destination, QStringLiteral("Warehouse"), QStringLiteral("PKey"), QStringLiteral("FullName"));
            const SourceTable &src = locations;
            for (const QVariantList &row : src.rows) {
                const QVariant full = src.value(row, QStringLiteral("FullName"));
                r.clear();
                w.copyColumns(src, row, r, true);
                if (full.toString().trimmed() == QLatin1String("_Company")) {
                    // The program knows its own location by this name.
                    r.set(QStringLiteral("FullName"), QStringLiteral("_Company"));
                    r.set(QStringLiteral("Parent"), 0);
                    // Key 1 is preferred, whatever that location is called; only without it is the
                    // location looked up by name. If neither exists nothing is written for this
                    // row. The row is not put into newLocations, so its Parent of 0 is final.
                    const int own = destination.scalar(QStringLiteral("select count(*) from Warehouse where PKey=1")).toInt() > 0
                                        ? 1
                                        : index.value(QStringLiteral("_company"), 0);
                    if (own)
                        w.update(own, r);
                    s.row();
                    continue;
                }
                // The file's key is kept in the row itself, and the pairs are read back from this
                // column below.
                r.set(QStringLiteral("ListID"), QString::number(keyOf(src.value(row, QStringLiteral("PKey")))));
                // A location found by name is written over. A new one enters the index at once, so
                // a second file row with the same name updates it and does not add another.
                int key = index.value(lower(full), 0);
                if (key)
                    w.update(key, r);
                else
                    index.insert(lower(full), key = w.insert(r));
                newLocations.push_back({key, &row});
                s.row();
            }
            // The pairs come from the table and not from the rows just written, so locations that
            // carry a ListID from before take part too. A file location 5 stored under key 12 has
            // ListID "5" and gives the pair 5 to 12. A blank ListID counts as 0, a key that is not
            // looked up, since keys of 1 and below are settled beforehand.
            const ado::QueryResult pairs = destination.query(QStringLiteral("select PKey, ListID from Warehouse order by PKey"));
            for (qsizetype i = 0; i < pairs.rows; ++i)
                locationPairs.add(modFunctions::ToLongOrZero(pairs.value(i, 1)), pairs.value(i, 0).toInt());
            // A location within another: its parent's key here (0 for none).
            for (const auto &[key, row] : newLocations) {
                if (src.column(QStringLiteral("Parent")) < 0)
                    break;
                r.clear();
                // A second pass, since a parent may stand after its child in the file and have had
                // no key here yet. Unlike location(), an unknown parent does not fall back on the
                // company's own location: 0 stays 0, 1 stays 1, and another key takes its pair or
                // nothing.
                const qint64 parent = keyOf(src.value(*row, QStringLiteral("Parent")));
                r.set(QStringLiteral("Parent"), parent <= 0 ? 0 : parent == 1 ? 1 : locationPairs.find(parent));
                w.update(key, r);
            }
        }

        // 3 Payment terms by name.
        s.beginStep(3, QStringLiteral("Import payment terms"));
        {
            TableWriter w(destination, QStringLiteral("PaymentTerms"));
            DestRow r(w);
            auto index = indexBy(destination, QStringLiteral("PaymentTerms"), QStringLiteral("PKey"), QStringLiteral("PaymentTerm"));
            SourceTable src = source.read(QStringLiteral("PaymentTerms"));
            const int k = src.column(QStringLiteral("PKey"));
            // New terms are added in the order of their file keys. Of two terms with the same
            // name, the one with the higher key is written over the other, and both file keys are
            // paired with the one row.
            std::stable_sort(src.rows.begin(), src.rows.end(),
                             [k](const QVariantList &a, const QVariantList &b) { return keyOf(a.at(k)) < keyOf(b.at(k)); });
            for (const QVariantList &row : src.rows) {
                r.clear();
                w.copyColumns(src, row, r, true);
                const qint64 old = keyOf(row.at(k));
                r.set(QStringLiteral("ListID"), QString::number(old));
                const QString name = lower(src.value(row, QStringLiteral("PaymentTerm")));
                int key = index.value(name, 0);
                if (key)
                    w.update(key, r);
                else
                    index.insert(name, key = w.insert(r));
                s.keys.terms.add(old, key);
                s.row();
            }
        }

        // 13 The lists a shop keeps (currencies, ship methods, customer types,
        // comments …) and its users: a row is found by its natural key and
        // keeps its columns; a new one is added. Their references to one
        // another are written once all are in.
        s.beginStep(13, QStringLiteral("Import lists"));
        std::vector<std::tuple<QString, int, const SourceTable *, const QVariantList *>> newRows; // table, key, source
        // Later steps keep pointers to these tables and to their rows. Holding each table by
        // unique_ptr lets the vector grow without moving the tables themselves.
        std::vector<std::unique_ptr<SourceTable>> keptSources;
        auto lookup = [&](const QString &table, const QStringList &natural) {
            // A file without the table, or with an empty one, has nothing to match, and the
            // destination is then not queried at all.
            const SourceTable *src = keptSources.emplace_back(std::make_unique<SourceTable>(sourceTable(table))).get();
            if (src->rows.empty())
                return;
            TableWriter w(destination, table);
            DestRow r(w);
            QHash<QString, int> index;
            {
                const ado::QueryResult existing = destination.query(
                    QStringLiteral("select %1, %2 from %3 order by %1").arg(w.keyColumn(), natural.join(u','), table));
                for (qsizetype i = 0; i < existing.rows; ++i) {
                    QStringList values;
                    // Column 0 of the result is the key, so the natural columns start at 1. They
                    // must come in the same order here as in the source loop below, or the joined
                    // texts would not meet.
                    for (qsizetype c = 0; c < natural.size(); ++c)
                        values << textOf(existing.value(i, int(c) + 1));
                    const QString k = naturalKey(values);
                    if (!index.contains(k))
                        index.insert(k, existing.value(i, 0).toInt());
                }
            }
            // Without the key column in the source there is nothing to pair. The rows are still
            // added, but references to them cannot be translated.
            const int keyColumn = src->column(w.keyColumn());
            KeyPairs &pairs = pairsOf(table);
            for (const QVariantList &row : src->rows) {
                QStringList values;
                for (const QString &c : natural)
                    values << textOf(src->value(row, c));
                const QString k = naturalKey(values);
                int key = index.value(k, 0);
                // A row found in the destination is left untouched and only its key is recorded. A
                // new one is copied, still with the file's keys in its reference columns, and
                // joins the index so that a repeated row finds it.
                if (!key) {
                    r.clear();
                    w.copyColumns(*src, row, r, true);
                    key = w.insert(r);
                    index.insert(k, key);
                    // Only tables with reference columns need the later pass that puts in the
                    // destination's keys.
                    if (referencesOf.contains(table.toLower()))
                        newRows.emplace_back(table, key, src, &row);
                }
                if (keyColumn >= 0)
                    pairs.add(keyOf(row.at(keyColumn)), key);
                s.row();
            }
        };
        // Picks the tables handled by natural key alone. Payment terms, locations, vendors,
        // customers and items have steps of their own. Users belong here because the log entries
        // at the end translate their UserKey through the pairs recorded now.
        static const QStringList lists = {"Currencies", "PaymentMethod", "ShipMethod",  "SalesTaxCode", "CustomerType",
                                          "VendorType", "JobType",       "JobStatus",   "Status",       "StatusRMA",
                                          "Comments",   "ItemType",      "Account",     "Template",     "Location",
                                          "Users"};
        for (const MergeTable &t : mergeTables())
            if (lists.contains(t.table))
                lookup(t.table, t.natural);

        // 4 to 6 Vendors, customers and items: a new row is copied, a found
        // one only relinked to its source key.
        auto masters = [&](int marker, const QString &text, const QString &table, const QString &natural,
                           const QString &keyColumn, KeyPairs &pairs, bool items) {
            s.beginStep(marker, text);
            TableWriter w(destination, table);
            DestRow r(w);
            // The stored UserKey is kept beside the key, to tell whether a found row needs
            // relinking at all.
            QHash<QString, std::pair<int, qint64>> index; // natural key → dest key, UserKey
            const ado::QueryResult existing = destination.query(
                QStringLiteral("select %1, %2, UserKey from %3 order by %1").arg(w.keyColumn(), natural, table));
            for (qsizetype i = 0; i < existing.rows; ++i) {
                const QString k = lower(existing.value(i, 1));
                if (!index.contains(k))
                    index.insert(k, {existing.value(i, 0).toInt(), modFunctions::ToLongOrZero(existing.value(i, 2))});
            }
            SourceTable &src = *keptSources.emplace_back(std::make_unique<SourceTable>(source.read(table)));
            const int kc = src.column(keyColumn);
            // Only items are put in key order, which settles the order in which new ones are added
            // and which of two equal bar codes comes first and is kept. Sorting has to happen
            // before pointers to the rows are taken below.
            if (items)
                std::stable_sort(src.rows.begin(), src.rows.end(),
                                 [kc](const QVariantList &a, const QVariantList &b) { return keyOf(a.at(kc)) < keyOf(b.at(kc)); });
            const int prodType = w.column(QStringLiteral("ProdType"));
            for (const QVariantList &row : src.rows) {
                const qint64 old = keyOf(row.at(kc));
                const QString name = lower(src.value(row, natural));
                r.clear();
                auto it = index.find(name);
                int key;
                if (it == index.end()) {
                    w.copyColumns(src, row, r, true);
                    // An item whose kind is missing or 0 is stored with kind 2.
                    if (items && (!r.isSet(prodType) || nzNumber(r.value(prodType)).toDouble() == 0))
                        r.set(prodType, 2);
                    // Must follow the column copy, as it reads the bar code from the filled row,
                    // and come before the insert, as it may empty the code.
                    if (items)
                        s.keepBarCodeOnce(w, r);
                    r.set(QStringLiteral("UserKey"), old);
                    r.set(QStringLiteral("DateEdit"), now);
                    key = w.insert(r);
                    // A second file row with the same name now finds this one. If the two have
                    // keys 8 and 11, both are paired with the one destination row, whose UserKey
                    // ends as 11.
                    index.insert(name, {key, old});
                    newRows.emplace_back(table, key, &src, &row);
                } else {
                    key = it->first;
                    // Only the link to the file and the edit date are written, and only when the
                    // link changes. A found row that already carries the key is not written, so a
                    // repeated run leaves its DateEdit alone.
                    if (it->second != old) {
                        r.set(QStringLiteral("UserKey"), old);
                        r.set(QStringLiteral("DateEdit"), now);
                        w.update(key, r);
                        it->second = old;
                    }
                }
                pairs.add(old, key);
                s.row();
            }
        };
        masters(4, QStringLiteral("Import vendors"), QStringLiteral("Vendor"), QStringLiteral("VendorNomer"),
                QStringLiteral("VendorKey"), s.keys.vendors, false);
        masters(5, QStringLiteral("Import customers"), QStringLiteral("Customer"), QStringLiteral("CustomNomer"),
                QStringLiteral("CustomerKey"), s.keys.customers, false);
        masters(6, QStringLiteral("Import products"), QStringLiteral("Product"), QStringLiteral("FullName"),
                QStringLiteral("ProductKey"), s.keys.products, true);
        {
            // Has to run after the item step, which may have given items a new UserKey. Items the
            // file no longer lists are included, and item() falls back on these pairs.
            const ado::QueryResult pairs = destination.query(QStringLiteral("select ProductKey, UserKey from Product order by ProductKey"));
            for (qsizetype i = 0; i < pairs.rows; ++i)
                itemPairs.add(modFunctions::ToLongOrZero(pairs.value(i, 1)), pairs.value(i, 0).toInt());
        }
        // The rows added above point at the file's keys: now that every
        // list and master is here, their references take the server's keys.
        for (const auto &[table, key, src, row] : newRows) {
            // The wait is needed because references run forwards as well: a customer's
            // ItemSalesTax names an item, and items come after customers; a Parent may stand
            // further down in its own table. The update carries just the references set by relink.
            TableWriter w(destination, table);
            DestRow r(w);
            relink(table, *src, *row, r);
            w.update(key, r);
        }
        newRows.clear();

        // Assembly and group compositions: a group item whose composition
        // the server lacks takes the file's.
        {
            const SourceTable src = sourceTable(QStringLiteral("ProductSet"));
            // Holds the groups that had a composition before this step and is not added to in the
            // loop. If a group were entered with its first component, its second and later ones
            // would be skipped.
            QSet<int> composed;
            {
                const ado::QueryResult r = destination.query(QStringLiteral("select distinct ProductGroup from ProductSet"));
                for (qsizetype i = 0; i < r.rows; ++i)
                    composed.insert(r.value(i, 0).toInt());
            }
            TableWriter w(destination, QStringLiteral("ProductSet"));
            DestRow r(w);
            for (const QVariantList &row : src.rows) {
                const int group = item(src.value(row, QStringLiteral("ProductGroup")));
                const int component = item(src.value(row, QStringLiteral("Component")));
                // An unknown group is passed over without a word, while a known group with an
                // unknown component is reported, so that the user can complete it.
                if (!group)
                    continue;
                if (!component) {
                    notBrought(QStringLiteral("item %1: a component that is not in the file")
                                   .arg(destination.scalar(QStringLiteral("select FullName from Product where ProductKey=?"), {group})
                                            .toString()));
                    continue;
                }
                if (composed.contains(group))
                    continue;
                r.clear();
                w.copyColumns(src, row, r, true);
                r.set(QStringLiteral("ProductGroup"), group);
                r.set(QStringLiteral("Component"), component);
                w.insert(r);
                s.row();
            }
        }
        // Item pictures: a picture the server's item lacks is added.
        {
            const SourceTable src = sourceTable(QStringLiteral("ImageP"));
            TableWriter w(destination, QStringLiteral("ImageP"));
            DestRow r(w);
            for (const QVariantList &row : src.rows) {
                const int product = item(src.value(row, QStringLiteral("ProductKey")));
                if (!product)
                    continue; // a picture of an item the file no longer holds
                const QVariant image = src.value(row, QStringLiteral("ImageI"));
                // Pictures are compared byte for byte, and an item may have several: a different
                // picture is added beside those present. The query runs anew for each row, so a
                // picture added a moment ago counts too and a repeated one in the file is stored
                // once.
                const ado::QueryResult same = destination.query(
                    QStringLiteral("select ImageI from ImageP where ProductKey=?"), {product});
                bool present = false;
                for (qsizetype i = 0; i < same.rows && !present; ++i)
                    present = same.value(i, 0).toByteArray() == image.toByteArray();
                if (present)
                    continue;
                r.clear();
                w.copyColumns(src, row, r, true);
                r.set(QStringLiteral("ProductKey"), product);
                w.insert(r);
                s.row();
            }
        }

        // Lines paired off in order with the destination's lines of the same
        // document: written over, added, and the left-over ones deleted.
        // The pairs of source and destination line keys are kept, for the
        // lines of later documents that point at them.
        auto pairLines = [&](const QString &table, const SourceTable &src, const std::vector<const QVariantList *> &rows,
                             const QString &where, const QVariantList &params,
                             const std::function<void(const QVariantList &, DestRow &)> &finish,
                             const QStringList &except = {}) {
            TableWriter w(destination, table);
            DestRow r(w);
            // Read in full before the first write, so lines added below are not taken for existing
            // ones.
            const ado::QueryResult existing = destination.query(
                QStringLiteral("select %1 from %2 where %3 order by %1").arg(w.keyColumn(), table, where), params);
            const int sourceKey = src.column(w.keyColumn());
            KeyPairs &linePairs = pairsOf(table);
            qsizetype next = 0;
            for (const QVariantList *row : rows) {
                r.clear();
                w.copyColumns(src, *row, r, true);
                // Set through item(), which also knows items that only the server still has, and
                // therefore kept out of relink below: the plain product pairs would turn such a
                // key into 0.
                if (w.column(QStringLiteral("ProductKey")) >= 0)
                    r.set(QStringLiteral("ProductKey"), item(src.value(*row, QStringLiteral("ProductKey"))));
                if (w.column(QStringLiteral("Warehouse")) >= 0)
                    r.set(QStringLiteral("Warehouse"), location(src.value(*row, QStringLiteral("Warehouse"))));
                relink(table, src, *row, r, QStringList{QStringLiteral("ProductKey"), QStringLiteral("Warehouse")} + except);
                // Runs last so that the caller's values stand, above all the key of the document
                // the line belongs to. It may be empty when a document needs nothing more.
                if (finish)
                    finish(*row, r);
                int key;
                if (next < existing.rows)
                    w.update(key = existing.value(next++, 0).toInt(), r);
                else
                    key = w.insert(r);
                // Recorded for added and for overwritten lines alike. An order line made from an
                // estimate line, or a receipt line made from a purchase order line, finds its
                // origin through these pairs.
                if (sourceKey >= 0)
                    linePairs.add(keyOf(row->at(sourceKey)), key);
                s.row();
            }
            // What remains are lines the file's document no longer has.
            for (; next < existing.rows; ++next)
                w.remove(existing.value(next, 0).toInt());
        };

        // The source lines of a header: those of its number that carry its
        // key, or all of its number when none carries a key.
        auto linesOfHeader = [](const QHash<QString, std::vector<const QVariantList *>> &byNumber, int headerKeyColumn,
                                const QVariant &number, qint64 headerKey) {
            // Numbers alone may not tell documents apart: an invoice 100 with key 7 and a work
            // order 100 with key 8 share one group of lines, and the header key on each line
            // divides them.
            std::vector<const QVariantList *> all = byNumber.value(lower(number)), own;
            if (headerKeyColumn >= 0)
                for (const QVariantList *row : all)
                    if (keyOf(row->at(headerKeyColumn)) == headerKey)
                        own.push_back(row);
            if (!own.empty())
                return own;
            // Reached when no line carries this header's key. Only lines without a key are then
            // taken; a line that names another document is not, so a header 9 does not receive the
            // lines of header 7 that has the same number.
            std::vector<const QVariantList *> keyless;
            for (const QVariantList *row : all)
                if (headerKeyColumn < 0 || keyOf(row->at(headerKeyColumn)) <= 0)
                    keyless.push_back(row);
            return keyless;
        };

        // 14 to 16 Estimates, sales orders and purchase orders with their
        // lines, found by number; written before the invoices and receipts
        // that were made from them and point at them.
        struct Documents
        {
            // The two last texts may be empty, but not both. Without lineNumber the lines are
            // known by their header's key alone, as with return tickets; without lineHeaderKey
            // they are known by the number alone, as with payments.
            int marker;
            const char *text, *header, *key, *number, *lines, *lineNumber, *lineHeaderKey;
        };
        auto documents = [&](const Documents &d, const std::function<void(const QVariantList &, const SourceTable &,
                                                                               const QVariantList &, DestRow &)> &lineFinish = {}) {
            const QString header = QString::fromLatin1(d.header), keyColumn = QString::fromLatin1(d.key),
                          numberColumn = QString::fromLatin1(d.number), lineTable = QString::fromLatin1(d.lines),
                          lineNumber = QString::fromLatin1(d.lineNumber), lineHeaderKey = QString::fromLatin1(d.lineHeaderKey);
            s.beginStep(d.marker, QString::fromLatin1(d.text));
            const SourceTable *src = keptSources.emplace_back(std::make_unique<SourceTable>(sourceTable(header))).get();
            const SourceTable *lines = keptSources.emplace_back(std::make_unique<SourceTable>(sourceTable(lineTable))).get();
            // Lines by their document's number, or by its key where they
            // carry no number.
            const auto byNumber = groupBy(*lines, lineNumber.isEmpty() ? lineHeaderKey : lineNumber);
            // Stays -1 when the lines carry no header key, which makes linesOfHeader treat all
            // lines of the number as keyless.
            const int lineHeaderColumn = lineHeaderKey.isEmpty() ? -1 : lines->column(lineHeaderKey);
            TableWriter w(destination, header);
            DestRow r(w);
            auto index = indexBy(destination, header, keyColumn, numberColumn);
            KeyPairs &pairs = pairsOf(header);
            for (const QVariantList &row : src->rows) {
                const QVariant number = src->value(row, numberColumn);
                const qint64 old = keyOf(src->value(row, keyColumn));
                r.clear();
                w.copyColumns(*src, row, r, true);
                relink(header, *src, row, r);
                // Set after the column copy so that the file's key and the time of this run
                // replace whatever the copy brought. Tables without these columns are left without
                // them.
                if (w.column(QStringLiteral("UserKey")) >= 0)
                    r.set(QStringLiteral("UserKey"), old);
                if (w.column(QStringLiteral("DateEdit")) >= 0)
                    r.set(QStringLiteral("DateEdit"), now);
                // A document with a known number is written over under its existing key, so
                // references to it in the destination stay valid.
                int key = index.value(lower(number), 0);
                if (key)
                    w.update(key, r);
                else
                    index.insert(lower(number), key = w.insert(r));
                pairs.add(old, key);
                QString where;
                QVariantList params;
                std::vector<const QVariantList *> own;
                // The source lines are sought by the old key and the destination's by the new one:
                // the lines of a ticket 15 stored here under 62 have 15 in the file and 62 in the
                // destination. The old key is turned into text because groupBy keeps its groups
                // under text.
                if (lineNumber.isEmpty()) {
                    where = lineHeaderKey + QStringLiteral("=?");
                    params << key;
                    own = byNumber.value(QString::number(old));
                } else {
                    where = lineNumber + QStringLiteral("=?");
                    // Where lines carry a header key, both number and key must fit, so lines of
                    // the same number that belong elsewhere are neither written over nor removed.
                    params << nzText(number);
                    if (!lineHeaderKey.isEmpty()) {
                        where += QStringLiteral(" and ") + lineHeaderKey + QStringLiteral("=?");
                        params << key;
                    }
                    own = linesOfHeader(byNumber, lineHeaderColumn, number, old);
                }
                // The header key is set by the function passed here, with the key known in the
                // destination, and is excluded from relink for that reason. The caller's
                // lineFinish comes after it and may set further columns.
                pairLines(lineTable, *lines, own, where, params,
                          [&](const QVariantList &line, DestRow &lr) {
                              if (!lineHeaderKey.isEmpty())
                                  lr.set(lineHeaderKey, key);
                              if (lineFinish)
                                  lineFinish(row, *lines, line, lr);
                          },
                          lineHeaderKey.isEmpty() ? QStringList{} : QStringList{lineHeaderKey});
                s.row();
            }
        };
        documents({14, "Import estimates", "Estimate", "InvKey", "InvNomer", "EstimateDetail", "InvNomer", "InvKey"});
        // Has to follow the estimates, whose line pairs give the OrdDetKey of the order lines.
        documents({15, "Import sales orders", "SOrder", "InvKey", "InvNomer", "OrderDetail", "InvNomer", "InvKey"});
        // Has to come before the receipts, whose lines name purchase orders and their lines.
        documents({16, "Import purchase orders", "POrder", "POrdKey", "POrdNomer", "POrderDetail", "POrdNomer", "POrdKey"});

        const SourceTable invoiceLines = source.read(QStringLiteral("InvoiceDetail"));
        // Shared by both passes over the invoices; it points into invoiceLines, which is not
        // changed after this.
        const auto linesByNumber = groupBy(invoiceLines, QStringLiteral("InvNomer"));
        const int lineHeaderKey = invoiceLines.column(QStringLiteral("InvKey"));
        auto linesOf = [&](const QVariant &number, qint64 headerKey) {
            return linesOfHeader(linesByNumber, lineHeaderKey, number, headerKey);
        };
        const SourceTable receivingRows = source.read(QStringLiteral("ReceiverDetail"));
        // Work orders find their assembly row here by its RecDetKey, without a search through all
        // receiving rows.
        QHash<qint64, const QVariantList *> rowByKey;
        {
            const int k = receivingRows.column(QStringLiteral("RecDetKey"));
            for (const QVariantList &row : receivingRows.rows)
                rowByKey.insert(keyOf(row.at(k)), &row);
        }
        // An invoice line made from an order line points at it; one made
        // from an estimate line at that.
        auto orderLine = [&](const QVariant &v) {
            const qint64 k = keyOf(v);
            if (k <= 0)
                return 0;
            // Order lines are asked first, so a key that both sets know goes to the order line.
            // Only a key without an order line is looked up among the estimate lines.
            const int fromOrder = pairsOf(QStringLiteral("OrderDetail")).find(k);
            return fromOrder ? fromOrder : pairsOf(QStringLiteral("EstimateDetail")).find(k);
        };

        // 7 to 10 Invoices, sales receipts and work orders, then transfers:
        // a document is found by its number and its transaction type.
        const SourceTable invoices = source.read(QStringLiteral("Invoice"));
        TableWriter invoiceWriter(destination, QStringLiteral("Invoice"));
        // One row object serves all documents and is cleared for each; a column left set would
        // carry over into the next document.
        DestRow header(invoiceWriter);
        auto invoiceDocuments = [&](bool transfers) {
            // Numbers are unique among all the destination's documents of
            // this table, whatever their kind.
            QSet<QString> taken;
            {
                // Read anew in each pass, so the pass for transfers also sees the numbers written
                // by the pass before it.
                const ado::QueryResult all = destination.query(QStringLiteral("select InvNomer from Invoice"));
                for (qsizetype i = 0; i < all.rows; ++i)
                    taken.insert(lower(all.value(i, 0)));
            }
            // A document of type 0 with number 100 is kept under "100", a line break and "0", so
            // an invoice and a work order with one number stay two entries. The second value is
            // the stored OrdKey, which for a work order names its assembly row.
            QHash<QString, std::pair<int, int>> index; // number + type → InvKey, OrdKey
            const ado::QueryResult existing = destination.query(
                QStringLiteral("select InvKey, InvNomer, TxnType, OrdKey from Invoice where TxnType %1 order by InvKey")
                    .arg(transfers ? QStringLiteral("= 3") : QStringLiteral("< 3")));
            for (qsizetype i = 0; i < existing.rows; ++i) {
                const QString k = lower(existing.value(i, 1)) + u'\n' + QString::number(modFunctions::ToLongOrZero(existing.value(i, 2)));
                if (!index.contains(k))
                    index.insert(k, {existing.value(i, 0).toInt(), modFunctions::ToLongOrZero(existing.value(i, 3))});
            }
            for (const QVariantList &row : invoices.rows) {
                const qint64 type = keyOf(invoices.value(row, QStringLiteral("TxnType")));
                // The first pass takes the types below 3 and the second takes type 3; a document
                // of a higher type is taken by neither.
                if (transfers != (type == 3) || type > 3)
                    continue;
                const QVariant number = invoices.value(row, QStringLiteral("InvNomer"));
                const qint64 old = keyOf(invoices.value(row, QStringLiteral("InvKey")));
                QString k = lower(number) + u'\n' + QString::number(type);
                // A pair of zeros stands for a document the destination does not have. A blank
                // number is not tested against the taken ones, so such a document is not
                // renumbered.
                auto found = index.value(k, {0, 0});
                QVariant used = number; // the number the document has here
                if (!found.first && !lower(number).isEmpty() && taken.contains(lower(number))) {
                    // Another kind holds the number. A document of this kind
                    // brought over earlier under a new number is found by its
                    // source key and date; otherwise it takes the next free
                    // number, and the run names it at the end.
                    const QVariant date = invoices.value(row, QStringLiteral("Date"));
                    // In SQL a comparison with Null is not true, so a document without a date
                    // needs its own condition and one parameter fewer.
                    const bool noDate = date.isNull() || !date.isValid();
                    QVariantList params{type, old};
                    if (!noDate)
                        params << date;
                    // This works because each document written below stores its source key in
                    // UserKey. The date is asked for as well, which tells it from an unrelated
                    // document that has the same UserKey.
                    const ado::QueryResult earlier = destination.query(
                        QStringLiteral("select InvKey, InvNomer, OrdKey from Invoice where TxnType=? and UserKey=? and %1 "
                                       "order by InvKey")
                            .arg(noDate ? QStringLiteral("Date is null") : QStringLiteral("Date=?")),
                        params);
                    if (earlier.rows > 0) {
                        // The number given in the earlier run is used again, so a repeated merge
                        // updates that document and does not take up a further number.
                        used = earlier.value(0, 1);
                        found = {earlier.value(0, 0).toInt(), modFunctions::ToLongOrZero(earlier.value(0, 2))};
                    } else {
                        // The number is stepped at least once, because the one it starts from is
                        // known to be taken, and then on until none of the table's documents holds
                        // it.
                        QString next = nzText(number).toString();
                        do
                            next = Module1::IncrementNumber(next);
                        while (taken.contains(lower(next)));
                        used = next;
                        // Each name stands at the index of its type: 0 invoice, 1 sales receipt, 2
                        // work order, 3 transfer. The clamp keeps a negative type inside the
                        // array. An entry reads like "transfer 100 as 101".
                        static const char *const kinds[] = {"invoice", "sales receipt", "work order", "transfer"};
                        skipped << QString::fromLatin1(kinds[std::clamp<qint64>(type, 0, 3)]) + u' ' + number.toString()
                                       + QStringLiteral(" as ") + next;
                    }
                    // Rebuilt with the number in use, since the index entry is added under it and
                    // the assembly row's key is stored there later.
                    k = lower(used) + u'\n' + QString::number(type);
                }
                // Entered at once, so that a later document of this pass cannot be given the same
                // number.
                taken.insert(lower(used));
                header.clear();
                invoiceWriter.copyColumns(invoices, row, header, true);
                const bool renumbered = used != number;
                if (renumbered)
                    header.set(QStringLiteral("InvNomer"), used);
                // These three columns depend on the type of document and are set just below; the
                // plain translation would read a transfer's TermPkey as payment terms.
                relink(QStringLiteral("Invoice"), invoices, row, header,
                       {QStringLiteral("Customer"), QStringLiteral("TermPkey"), QStringLiteral("Warehouse")});
                if (transfers) {
                    header.set(QStringLiteral("Warehouse"), location(invoices.value(row, QStringLiteral("Warehouse"))));
                    // In a transfer this column holds a location and not payment terms, so it goes
                    // through the location rule.
                    header.set(QStringLiteral("TermPkey"), location(invoices.value(row, QStringLiteral("TermPkey"))));
                } else {
                    // A customer of 0 or below ("none"; a work order may
                    // hold its assembly row negated, below) stays.
                    const qint64 customer = keyOf(invoices.value(row, QStringLiteral("Customer")));
                    if (customer > 0)
                        header.set(QStringLiteral("Customer"), s.keys.FindCustomerKey(customer));
                    header.set(QStringLiteral("TermPkey"), s.keys.FindTermsKey(keyOf(invoices.value(row, QStringLiteral("TermPkey")))));
                    header.set(QStringLiteral("Warehouse"), location(invoices.value(row, QStringLiteral("Warehouse"))));
                    // An invoice or sales receipt made from a sales order
                    // points at it (a key of 0 or below, "none", stays); a
                    // work order at its assembly row (below).
                    const QVariant order = invoices.value(row, QStringLiteral("OrdKey"));
                    // A work order keeps the OrdKey stored in the destination, so the file's key
                    // is not left in the row. For a new one this is 0 until its assembly row has
                    // been written below.
                    if (type == 2)
                        header.set(QStringLiteral("OrdKey"), found.second);
                    else if (keyOf(order) > 0)
                        header.set(QStringLiteral("OrdKey"), KeyFinders::find(s.keys.salesOrders, keyOf(order)));
                }
                // Besides linking the row to the file, this is what a later run searches by when
                // the document had to change its number.
                header.set(QStringLiteral("UserKey"), old);
                header.set(QStringLiteral("DateEdit"), now);
                int key = found.first;
                if (key)
                    invoiceWriter.update(key, header);
                else
                    index.insert(k, {key = invoiceWriter.insert(header), 0});
                // Recorded before the lines are written; payments, return tickets and the
                // receiving rows of transfers later find the document through this pair.
                s.keys.invoices.add(old, key);

                // A work order brings its built-assembly row.
                if (type == 2) {
                    // The file's OrdKey names the assembly row. If the source has no such row, the
                    // error ends the whole merge and not just this document.
                    const qint64 assembly = keyOf(invoices.value(row, QStringLiteral("OrdKey")));
                    const QVariantList *srcRow = rowByKey.value(assembly, nullptr);
                    if (!srcRow)
                        throw ado::Error(QStringLiteral("The work order ") + number.toString()
                                         + QStringLiteral(" has no assembly row in the source."));
                    TableWriter w(destination, QStringLiteral("ReceiverDetail"));
                    DestRow r(w);
                    w.copyColumns(receivingRows, *srcRow, r, true);
                    relink(QStringLiteral("ReceiverDetail"), receivingRows, *srcRow, r);
                    // This and the location must follow relink, which has translated the same
                    // columns by the plain pairs; item() also finds items known only to the
                    // server.
                    r.set(QStringLiteral("ProductKey"), item(receivingRows.value(*srcRow, QStringLiteral("ProductKey"))));
                    r.set(QStringLiteral("Warehouse"), location(receivingRows.value(*srcRow, QStringLiteral("Warehouse"))));
                    r.set(QStringLiteral("ReceiverNomer"), QStringLiteral("m"));
                    int assemblyKey = found.second;
                    DestRow link(invoiceWriter);
                    // The stored key may name a row that is gone, so its presence is checked
                    // first. If the row is there it is written over and the link stays; otherwise
                    // a row is added and the document and the index take its key.
                    if (found.second >= 1 && destination.scalar(QStringLiteral("select count(*) from ReceiverDetail where RecDetKey=?"),
                                                                {found.second}).toInt() > 0) {
                        w.update(found.second, r);
                    } else {
                        assemblyKey = w.insert(r);
                        link.set(QStringLiteral("OrdKey"), assemblyKey);
                        index[k].second = assemblyKey;
                    }
                    // Some work orders hold their assembly key negated in Customer. With OrdKey 44
                    // and Customer -44 in the file and the assembly row stored here as 90,
                    // Customer becomes -90. Another value is left as it was copied.
                    if (keyOf(invoices.value(row, QStringLiteral("Customer"))) == -assembly && assembly > 0)
                        link.set(QStringLiteral("Customer"), -assemblyKey);
                    invoiceWriter.update(key, link);
                }

                // For the number in an error only; the progress shown does not move.
                s.step = transfers ? 9 : 8;
                // The source lines are sought under the file's number and key, the destination's
                // under the number and key in use here. For a document 100 renumbered to 101, the
                // lines come from 100 and are compared with those of 101.
                pairLines(QStringLiteral("InvoiceDetail"), invoiceLines, linesOf(number, old),
                          QStringLiteral("InvNomer=? and InvKey=?"), {nzText(used), key},
                          [&](const QVariantList &line, DestRow &r) {
                              r.set(QStringLiteral("InvKey"), key);
                              // A key of 0 or below means the line was not made from another one,
                              // and it stays as copied.
                              if (keyOf(invoiceLines.value(line, QStringLiteral("OrdDetKey"))) > 0)
                                  r.set(QStringLiteral("OrdDetKey"), orderLine(invoiceLines.value(line, QStringLiteral("OrdDetKey"))));
                              // The lines repeat the document's number, and a later run searches
                              // the destination by it, so it has to change with the header.
                              if (renumbered)
                                  r.set(QStringLiteral("InvNomer"), nzText(used));
                          },
                          {QStringLiteral("InvKey")});

                if (transfers) {
                    s.step = 10;
                    std::vector<const QVariantList *> received;
                    // The receiving side of a transfer is tied to it by this column and not by a
                    // number. The search uses the file's key; the lines are then stored with the
                    // destination's.
                    const int t = receivingRows.column(QStringLiteral("Transfer"));
                    for (const QVariantList &rr : receivingRows.rows)
                        if (t >= 0 && keyOf(rr.at(t)) == old)
                            received.push_back(&rr);
                    pairLines(QStringLiteral("ReceiverDetail"), receivingRows, received, QStringLiteral("Transfer=?"), {key},
                              [&](const QVariantList &, DestRow &r) { r.set(QStringLiteral("Transfer"), key); },
                              {QStringLiteral("Transfer")});
                    // Back to the transfers' own number, as the next header is written under it.
                    s.step = 9;
                }
                s.row();
            }
        };
        s.beginStep(7, QStringLiteral("Import invoices"));
        invoiceDocuments(false);
        s.beginStep(9);
        // Transfers come second, so if a new invoice and a new transfer share the number 100, the
        // invoice keeps it and the transfer takes another.
        invoiceDocuments(true);

        // 11 Item receipts with their lines.
        s.beginStep(11, QStringLiteral("Import receiving"));
        {
            TableWriter w(destination, QStringLiteral("Receiver"));
            DestRow r(w);
            auto index = indexBy(destination, QStringLiteral("Receiver"), QStringLiteral("ReceiverKey"), QStringLiteral("ReceiverNomer"));
            const SourceTable src = source.read(QStringLiteral("Receiver"));
            // Receipt lines are tied to their header by number alone; no header key is compared
            // here.
            const auto lines = groupBy(receivingRows, QStringLiteral("ReceiverNomer"));
            for (const QVariantList &row : src.rows) {
                const QVariant number = src.value(row, QStringLiteral("ReceiverNomer"));
                r.clear();
                w.copyColumns(src, row, r, true);
                relink(QStringLiteral("Receiver"), src, row, r,
                       {QStringLiteral("Vendor"), QStringLiteral("TermsKey"), QStringLiteral("Warehouse")});
                r.set(QStringLiteral("Warehouse"), location(src.value(row, QStringLiteral("Warehouse"))));
                r.set(QStringLiteral("Vendor"), s.keys.FindVendorKey(keyOf(src.value(row, QStringLiteral("vendor")))));
                r.set(QStringLiteral("TermsKey"), s.keys.FindTermsKey(keyOf(src.value(row, QStringLiteral("TermsKey")))));
                const qint64 old = keyOf(src.value(row, QStringLiteral("ReceiverKey")));
                r.set(QStringLiteral("UserKey"), old);
                r.set(QStringLiteral("DateEdit"), now);
                int key = index.value(lower(number), 0);
                if (key)
                    w.update(key, r);
                else
                    index.insert(lower(number), key = w.insert(r));
                // Needed by the vendor payments, whose lines may be applied to a receipt, and by
                // the return tickets.
                s.keys.receivers.add(old, key);
                // No function is passed, since relink already covers the purchase order and its
                // line, using the pairs from step 16.
                pairLines(QStringLiteral("ReceiverDetail"), receivingRows, lines.value(lower(number)),
                          QStringLiteral("ReceiverNomer=?"), {nzText(number)}, {});
                s.row();
            }
        }
        // Writes no rows: it only moves progress on, shown to the caller as position 16.
        s.beginStep(12);

        // 17, 18 Customer and vendor payments with their lines; a line
        // applies to the document of its kind that the file's key names.
        auto payments = [&](int marker, const char *text, const char *header, const char *lines, bool vendor) {
            // The lines carry no key of their payment, hence the empty last text: they are matched
            // by PaymentNomer alone. Must run after invoices, orders and receipts, as the lines
            // are applied to those.
            documents({marker, text, header, "PaymentKey", "PaymentNomer", lines, "PaymentNomer", ""},
                      [&, vendor](const QVariantList &, const SourceTable &src, const QVariantList &line, DestRow &r) {
                          const QString kind = nzText(src.value(line, QStringLiteral("Payment"))).toString().trimmed();
                          const qint64 document = keyOf(src.value(line, QStringLiteral("InvKey")));
                          // The InvKey of a payment line means a different table for each kind, so
                          // the same key 12 is sought among the invoices for "Invoice" and among
                          // the sales orders for "Order". Each side knows only its own two kinds;
                          // another text leaves the pointer null and the key becomes 0.
                          KeyPairs *pairs = nullptr;
                          if (!vendor && kind.compare(QLatin1String("Invoice"), Qt::CaseInsensitive) == 0)
                              pairs = &s.keys.invoices;
                          else if (!vendor && kind.compare(QLatin1String("Order"), Qt::CaseInsensitive) == 0)
                              pairs = &s.keys.salesOrders;
                          else if (vendor && kind.compare(QLatin1String("Receive"), Qt::CaseInsensitive) == 0)
                              pairs = &s.keys.receivers;
                          else if (vendor && kind.compare(QLatin1String("POrder"), Qt::CaseInsensitive) == 0)
                              pairs = &s.keys.purchaseOrders;
                          const int found = pairs ? KeyFinders::find(*pairs, document) : 0;
                          // Set even when it is 0, or the file's key would stay in the line and
                          // could point at an unrelated document here.
                          r.set(QStringLiteral("InvKey"), found);
                          // A line whose key was 0 or below named no document to begin with and is
                          // not reported; only a link that could not be kept is.
                          if (!found && document > 0)
                              notBrought(QStringLiteral("%1 %2: the part paid on %3 %4, which is not in the file")
                                             .arg(vendor ? QStringLiteral("vendor payment") : QStringLiteral("payment"),
                                                  nzText(src.value(line, QStringLiteral("PaymentNomer"))).toString(),
                                                  kind.isEmpty() ? QStringLiteral("document") : kind.toLower(),
                                                  nzText(src.value(line, QStringLiteral("InvNomer"))).toString()));
                      });
        };
        payments(17, "Import payments", "Payment", "PaymentDetail", false);
        payments(18, "Import vendor payments", "PaymentVen", "PaymentDetailVen", true);

        // 19 Return tickets with the documents linked to them.
        documents({19, "Import return tickets", "CustomerRMA", "InvKey", "InvNomer", "CustomerRMAdocs", "", "RMAkey"});

        // 20 The last numbers (when the server has none) and the log.
        s.beginStep(20, QStringLiteral("Import log"));
        {
            const SourceTable src = sourceTable(QStringLiteral("LastNum"));
            // Only an empty table is filled, and only from the first source row, so counters the
            // server already keeps are not set back.
            if (!src.rows.empty() && destination.scalar(QStringLiteral("select count(*) from LastNum")).toInt() == 0) {
                TableWriter w(destination, QStringLiteral("LastNum"));
                DestRow r(w);
                w.copyColumns(src, src.rows.front(), r, true);
                w.insert(r);
            }
        }
        {
            const SourceTable src = sourceTable(QStringLiteral("LogEvent"));
            // Taken from the table list so that the query, both loops and the description share
            // one set of columns in one order.
            const QStringList natural = [] {
                for (const MergeTable &t : mergeTables())
                    if (t.table == QLatin1String("LogEvent"))
                        return t.natural;
                return QStringList{};
            }();
            QSet<QString> present;
            const ado::QueryResult existing = destination.query(QStringLiteral("select %1 from LogEvent").arg(natural.join(u',')));
            for (qsizetype i = 0; i < existing.rows; ++i) {
                QStringList values;
                for (qsizetype c = 0; c < natural.size(); ++c) {
                    const QVariant v = existing.value(i, int(c));
                    // The edit date gets its own conversion because one database may give a date
                    // and the other its text, with or without fractions of a second; unequal texts
                    // would add the entry again on each run.
                    values << (natural.at(c) == QLatin1String("DateEdit") ? dateText(v) : textOf(v));
                }
                present.insert(naturalKey(values));
            }
            TableWriter w(destination, QStringLiteral("LogEvent"));
            DestRow r(w);
            for (const QVariantList &row : src.rows) {
                QStringList values;
                for (const QString &c : natural) {
                    const QVariant v = src.value(row, c);
                    values << (c == QLatin1String("DateEdit") ? dateText(v) : textOf(v));
                }
                const QString k = naturalKey(values);
                if (present.contains(k))
                    continue;
                // Also guards against repeats within the file: entries alike in all these columns
                // are stored once.
                present.insert(k);
                r.clear();
                // The edit date stays as the file has it, unlike in the other steps. It is part of
                // the key, and the time of this run in its place would make the entry look new
                // next time.
                w.copyColumns(src, row, r, true);
                // Puts the destination's user key in, through the pairs recorded in the list step.
                relink(QStringLiteral("LogEvent"), src, row, r);
                w.insert(r);
                s.row();
            }
        }
    }, Schema::TriggersAside::Set::LineChecks);
    // Reached only after the commit; when a step fails, a RunError leaves the function and no list
    // is returned.
    return skipped;
}

}
