/*
 * Fills a database with a small, connected set of sample records: a company with three warehouses,
 * its items, customers and vendors, and a chain of purchases, stock movements, sales, payments and
 * one return. fill runs the steps in a fixed order through one Filler, which keeps the first error
 * and skips the later calls, so the steps need no checks of their own. Some keys are taken from
 * the inserts, but those of items, customers, vendors and warehouses are assumed to count from 1
 * in insertion order. Product, Customer and Vendor must therefore start empty, and Warehouse must
 * hold just its first row.
 */
#include "database/schema/DemoData.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"

#include <QStringList>

#include <cmath>
#include <utility>

namespace DemoData {

namespace {

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// One document line, for purchases and sales alike. product and warehouse are database keys, and
// product less one is also the index into kItems. The price is a cost in purchases, transfers and
// work orders and a selling price in sales. The quantity may be negative, as in the stock count.
struct Line
{
    int product;
    double quantity;
    double price;
    int warehouse;
    // Matters only in documents that charge tax; receipt and purchase order lines are written with
    // "N" whatever this says.
    bool taxable = true;
};

// Runs SQL on a borrowed connection, which must outlive it, and remembers the first failure. Once
// m_error is set, insert returns 0, value returns an empty QVariant and exec does nothing, so a
// long run of calls can be written without checks and ok() asked once at the end.
class Filler
{
public:
    explicit Filler(ado::Connection &db) : m_db(db) {}

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Builds "INSERT INTO t (a,b) VALUES (?,?)" from the pairs, with names and parameters in the
    // same order. Values are bound, but table and column names go into the text as they are, so
    // they must come from this code. Returns the new row's key, or 0 after a failure; that 0 is
    // never stored as a link, because the later calls are skipped.
    qint64 insert(const QString &table, Values values)
    {
        if (!ok())
            return 0;
        QStringList cols, marks;
        QVariantList params;
        for (const auto &[name, value] : values) {
            cols << QString::fromLatin1(name);
            marks << QStringLiteral("?");
            params << value;
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        try {
            m_db.Execute(sql, params);
        } catch (const ado::Error &e) {
            // The table name tells which insert failed, and it keeps the text from being empty,
            // which ok() would take for success.
            m_error = table + QStringLiteral(": ") + e.description();
            return 0;
        }
        // Has to be asked before another insert on this connection changes it.
        return m_db.lastInsertRowId();
    }

    void exec(const QString &sql, const QVariantList &params = {})
    {
        if (!ok())
            return;
        try {
            m_db.Execute(sql, params);
        } catch (const ado::Error &e) {
            m_error = e.description();
        }
    }

    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        if (!ok())
            return {};
        try {
            return m_db.scalar(sql, params);
        } catch (const ado::Error &e) {
            m_error = e.description();
            return {};
        }
    }

private:
    ado::Connection &m_db;
    // Empty means no failure so far. Nothing clears it, so one Filler serves one run.
    QString m_error;
};

// Item keys, in insertion order.
enum Item {
    // Counting from 1 ties each name to a row of kItems and to a Product key: Workbench is 8,
    // which is kItems[7] and the eighth row inserted. A new item must go to the same place in both
    // lists, and an item put in the middle moves the keys of those after it.
    Hammer = 1, Drill, Battery, Screws, BenchTop, BenchLeg, Vise, Workbench, StarterKit, Installation,
    Gloves, Van, Delivery, SubtotalItem, Discount10, PaymentItem, StateTax, TaxGroup
};
// Locations.
enum Location { Company = 1, Downtown, Workshop };

// A percentage, not a fraction, so totals divides by 100. It is also the price of the state tax
// item and the TaxRate stored in taxed documents, which keeps the three in step.
constexpr double kTaxRate = 7.5;

// Rounds to cents, with halves going away from zero: 39.95 * 0.95 = 37.9525 becomes 37.95.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// kind is stored as ProdType, is copied to the ItemType of document lines, and decides the stock
// quantities and the group flag in items. vendor is a Vendor key, or 0 for none. The texts are
// read as Latin-1, so they should stay plain ASCII: a UTF-8 accent would come out as two wrong
// characters.
struct ItemRow
{
    const char *code;
    const char *description;
    int kind;
    double cost;
    double price;
    const char *department;
    int vendor;
};

// The order is fixed by the Item enum. The cost of the assembled workbench is the sum of its
// components, 48.00 + 4 * 9.50 + 27.00 + 3.20 = 116.20, so a change to one of those costs needs
// this cost changed too, and the 116.20 in the work order.
const ItemRow kItems[] = {
    {"HAM-16", "Claw hammer, 16 oz, fibreglass handle", 2, 8.50, 16.95, "Hand Tools", 1},
    {"DRL-18", "Cordless drill 18V, two speeds", 2, 62.00, 119.00, "Power Tools", 1},
    {"BAT-18", "Battery pack 18V, 2.0 Ah", 2, 21.00, 39.95, "Power Tools:Accessories", 1},
    {"SCR-100", "Wood screws 4 x 40 mm, box of 100", 2, 3.20, 6.49, "Fasteners", 3},
    {"TOP-60", "Workbench top, solid beech, 60 in", 2, 48.00, 95.00, "Workbench Parts", 2},
    {"LEG-30", "Steel bench leg, 30 in", 2, 9.50, 19.00, "Workbench Parts", 2},
    {"VSE-4", "Bench vise, 4 in jaws", 2, 27.00, 54.00, "Workbench Parts", 2},
    {"WB-60", "Workbench 60 in with vise, assembled", 12, 116.20, 249.00, "Workbenches", 0},
    {"KIT-ST", "Starter tool kit", 7, 0, 0, "Kits", 0},
    {"INST", "Installation and set-up, per hour", 1, 0, 45.00, "Services", 0},
    {"GLV", "Work gloves, pair", 3, 2.10, 4.99, "Supplies", 3},
    {"VAN-01", "Delivery van", 4, 0, 0, "Fixed Assets", 0},
    {"DELIV", "Local delivery", 5, 0, 25.00, "Charges", 0},
    {"SUBT", "Subtotal", 6, 0, 0, "", 0},
    {"DISC10", "Discount 10%", 8, 0, 0, "", 0},
    {"PAY", "Payment received", 9, 0, 0, "", 0},
    {"TAX-ST", "State sales tax", 10, 0, kTaxRate, "", 4},
    {"TAX-GRP", "Sales tax group", 11, 0, 0, "", 4},
};

// Writes the Product rows in kItems order, which gives them the Item keys, and then the group rows
// that use those keys. The preferred vendors are inserted later, by parties, so that link rests on
// their position in kVendors alone.
void items(Filler &f)
{
    for (const ItemRow &i : kItems) {
        // Kinds 2 and 12 get the minimum, maximum and target quantities 2, 50 and 20; the others
        // get 0, the gloves of kind 3 included.
        const bool stock = i.kind == 2 || i.kind == 12;
        // Price levels 2 to 4 are 95, 90 and 85 percent of the first: the drill at 119.00 gets
        // 113.05, 107.10 and 101.15. An item priced 0 has 0 on each level.
        f.insert(QStringLiteral("Product"),
                 {{"ProductCode", QString::fromLatin1(i.code)},
                  {"ProductName", QString::fromLatin1(i.code)},
                  {"FullName", QString::fromLatin1(i.code)},
                  {"ProdType", i.kind},
                  {"InvDescription", QString::fromLatin1(i.description)},
                  {"PODescription", QString::fromLatin1(i.description)},
                  {"KeyCode", QString::fromLatin1(i.department)},
                  {"YourCost", i.cost},
                  {"ListPrice", i.cost},
                  {"MethodList", QStringLiteral("Manual")},
                  {"SalesPrice", i.price},
                  {"SalesPrice2", round2(i.price * 0.95)},
                  {"SalesPrice3", round2(i.price * 0.90)},
                  {"SalesPrice4", round2(i.price * 0.85)},
                  {"MethodSales", QStringLiteral("Manual")},
                  {"MethodSales2", QStringLiteral("Manual")},
                  {"MethodSales3", QStringLiteral("Manual")},
                  {"MethodSales4", QStringLiteral("Manual")},
                  {"MinQuantity", stock ? 2.0 : 0.0},
                  {"MaxQuantity", stock ? 50.0 : 0.0},
                  {"TargetQuantity", stock ? 20.0 : 0.0},
                  {"PrefVendorKey", i.vendor},
                  {"TaxInv", i.kind == 1 || i.kind >= 6 ? 0 : 1},
                  {"TaxPo", 0},
                  {"TaxAgency", i.kind >= 10 ? 4 : 0},
                  {"PrintItemsGroup", i.kind == 7 ? 1 : 0},
                  {"DateEdit", QStringLiteral("2026-01-05 09:00:00")}});
    }
    // The assembled workbench and the starter kit with their components.
    const struct { int group, component; double qty; } sets[] = {
        {Workbench, BenchTop, 1}, {Workbench, BenchLeg, 4}, {Workbench, Vise, 1}, {Workbench, Screws, 1},
        {StarterKit, Hammer, 1}, {StarterKit, Drill, 1}, {StarterKit, Battery, 1}, {StarterKit, Screws, 1},
        {TaxGroup, StateTax, 1},
    };
    // Quantity is for one unit of the group: a workbench takes four legs, so the work order for
    // three of them takes twelve.
    for (const auto &s : sets)
        f.insert(QStringLiteral("ProductSet"), {{"ProductGroup", s.group}, {"Component", s.component}, {"Quantity", s.qty}});
}

// Looks up kItems by Item key without a range check, as description and kind do, so product must
// be 1 to 18. Document lines store these texts beside the key.
QString code(int product)
{
    return QString::fromLatin1(kItems[product - 1].code);
}
QString description(int product)
{
    return QString::fromLatin1(kItems[product - 1].description);
}
int kind(int product)
{
    return kItems[product - 1].kind;
}

// Document amounts, each rounded to cents once totals returns them.
struct Totals
{
    double subTotal = 0, tax = 0, total = 0;
};

// Rounds each line first, then the tax once on the sum of the taxable lines. For the first sales
// order the lines are 498.00 + 90.00 + 25.00 = 613.00; only the 498.00 is taxable, so the tax is
// 37.35 and the total 650.35. Shipping is added after the tax and so is not taxed. An empty list
// gives zeros plus shipping.
Totals totals(const QList<Line> &lines, double shipping = 0)
{
    Totals t;
    double taxable = 0;
    for (const Line &l : lines) {
        const double ext = round2(l.quantity * l.price);
        t.subTotal += ext;
        if (l.taxable)
            taxable += ext;
    }
    t.subTotal = round2(t.subTotal);
    t.tax = round2(taxable * kTaxRate / 100.0);
    t.total = round2(t.subTotal + t.tax + shipping);
    return t;
}

// Shared by customers and vendors. type is stored for customers only; parties does not read it
// from the vendor rows, which carry 0.
struct Party
{
    const char *number, *name, *contact, *phone, *email, *street, *city, *state, *zip;
    int type;
};

// A customer's key is its position counted from 1, so customer 3 in the documents is the third
// row. The return ticket repeats the name, phone and address of that row as literals, so they have
// to be changed together.
const Party kCustomers[] = {
    {"C0001", "Greenfield Builders", "Tom Ashby", "555-0142", "orders@greenfield.example", "18 Quarry Road", "Millbrook", "OR", "97301", 1},
    {"C0002", "Maple Street School", "Linda Moore", "555-0177", "office@maplestreet.example", "4 Maple Street", "Millbrook", "OR", "97302", 2},
    {"C0003", "Anna Kowalski", "Anna Kowalski", "555-0119", "anna.k@mail.example", "72 Birch Lane", "Salem", "OR", "97304", 3},
    {"C0004", "Bayview Property Management", "Raj Patel", "555-0163", "maintenance@bayview.example", "900 Harbor Blvd", "Newport", "OR", "97365", 1},
    {"C0005", "Riverside Carpentry", "Joe Lindqvist", "555-0188", "joe@riversidecarpentry.example", "3 Mill Lane", "Albany", "OR", "97321", 1},
};

// Vendor keys are positions counted from 1 too, as used in kItems, the purchase orders and the
// receipts. The fourth row is the one that items stores as TaxAgency.
const Party kVendors[] = {
    {"V0001", "Atlas Hardware Supply", "Karen Doyle", "555-0101", "sales@atlashw.example", "1200 Industrial Way", "Portland", "OR", "97210", 0},
    {"V0002", "Steelform Components", "Mark Evans", "555-0105", "orders@steelform.example", "55 Foundry Street", "Tacoma", "WA", "98402", 0},
    {"V0003", "Pacific Fasteners", "Dina Ruiz", "555-0108", "dina@pacfast.example", "8 Bolt Avenue", "Eugene", "OR", "97401", 0},
    {"V0004", "State Department of Revenue", "", "555-0100", "", "955 Center Street NE", "Salem", "OR", "97301", 0},
};

// Inserts both arrays in order, which gives the rows the keys that the rest of the code assumes.
// Terms 5 and the text "Net 30" go together here and in the documents, so neither should be
// changed alone.
void parties(Filler &f)
{
    for (const Party &p : kCustomers)
        f.insert(QStringLiteral("Customer"),
                 {{"CustomNomer", QString::fromLatin1(p.number)}, {"FullName", QString::fromLatin1(p.name)},
                  {"CompanyName", QString::fromLatin1(p.name)}, {"Contact", QString::fromLatin1(p.contact)},
                  {"Phone1", QString::fromLatin1(p.phone)}, {"Email", QString::fromLatin1(p.email)},
                  {"BillingAddress1", QString::fromLatin1(p.name)}, {"BillingAddress2", QString::fromLatin1(p.street)},
                  {"BillingCity", QString::fromLatin1(p.city)}, {"BillingState", QString::fromLatin1(p.state)},
                  {"BillingPostalCode", QString::fromLatin1(p.zip)}, {"BillingCountry", QStringLiteral("USA")},
                  {"ShippAddress1", QString::fromLatin1(p.name)}, {"ShippAddress2", QString::fromLatin1(p.street)},
                  {"ShippCity", QString::fromLatin1(p.city)}, {"ShippState", QString::fromLatin1(p.state)},
                  {"ShippPostalCode", QString::fromLatin1(p.zip)}, {"ShippCountry", QStringLiteral("USA")},
                  {"CustomerType", p.type}, {"Terms", 5}, {"PaymentTerm", QStringLiteral("Net 30")},
                  {"SalesTaxCode", 1}, {"ItemSalesTax", StateTax}, {"CreditLimit", 5000.0},
                  {"DateEdit", QStringLiteral("2026-01-05 09:00:00")}});
    for (const Party &p : kVendors)
        f.insert(QStringLiteral("Vendor"),
                 {{"VendorNomer", QString::fromLatin1(p.number)}, {"FullName", QString::fromLatin1(p.name)},
                  {"CompanyName", QString::fromLatin1(p.name)}, {"Contact", QString::fromLatin1(p.contact)},
                  {"Phone1", QString::fromLatin1(p.phone)}, {"Email", QString::fromLatin1(p.email)},
                  {"BillingAddress1", QString::fromLatin1(p.name)}, {"BillingAddress2", QString::fromLatin1(p.street)},
                  {"BillingCity", QString::fromLatin1(p.city)}, {"BillingState", QString::fromLatin1(p.state)},
                  {"BillingPostalCode", QString::fromLatin1(p.zip)}, {"BillingCountry", QStringLiteral("USA")},
                  {"Terms", 5}, {"PaymentTerm", QStringLiteral("Net 30")},
                  {"DateEdit", QStringLiteral("2026-01-05 09:00:00")}});
}

// A sales document header and its lines in Invoice/SOrder/Estimate.
qint64 salesDocument(Filler &f, const QString &header, const QString &lineTable, const QString &number, int txnType,
                     const QString &date, int customer, int warehouse, const QList<Line> &lines,
                     const QString &orderNumber = {}, qint64 orderKey = -1, const QList<qint64> &orderLines = {},
                     const QString &allocStatus = {}, double paid = 0)
{
    // Customer 0 stands for a movement inside the company: p is null and the address columns get
    // null strings. A positive customer must be 1 to 5, as the array is read without a check.
    const Party *p = customer > 0 ? &kCustomers[customer - 1] : nullptr;
    // Types 0 and 1 are sales with tax, terms and a ship method. Types 2 (work order) and 3
    // (transfer) only move stock, so their tax is 0 and their total is the bare subtotal. Orders
    // and estimates are passed as type 0.
    const bool taxed = txnType <= 1;
    const Totals t = taxed ? totals(lines) : totals(lines, 0);
    const double tax = taxed ? t.tax : 0;
    const double total = taxed ? t.total : t.subTotal;
    // The header goes in first, because each line stores its key as InvKey. No call passes paid,
    // so BalanceDue starts equal to Total and documents applies the payments later by UPDATE.
    // OrdKey stays -1 where no order is given, and DateShip is null for types other than 0.
    const qint64 key = f.insert(header,
        {{"InvNomer", number}, {"Customer", customer},
         {"BillAddress1", p ? QString::fromLatin1(p->name) : QString()},
         {"BillAddress2", p ? QString::fromLatin1(p->street) : QString()},
         {"BillAddress3", p ? QStringLiteral("%1, %2 %3").arg(QString::fromLatin1(p->city), QString::fromLatin1(p->state), QString::fromLatin1(p->zip)) : QString()},
         {"ShipTo1", p ? QString::fromLatin1(p->name) : QString()},
         {"ShipTo2", p ? QString::fromLatin1(p->street) : QString()},
         {"ShipTo3", p ? QStringLiteral("%1, %2 %3").arg(QString::fromLatin1(p->city), QString::fromLatin1(p->state), QString::fromLatin1(p->zip)) : QString()},
         {"ShipMethod", taxed ? 4 : 0}, {"TermPkey", taxed ? 5 : 0}, {"Terms", taxed ? QStringLiteral("Net 30") : QString()},
         {"Salesperson", QStringLiteral("Ellen")},
         {"TxnType", txnType}, {"Status", 0}, {"Date", date}, {"DateShip", txnType == 0 ? QVariant(date) : QVariant()},
         {"OrdNomer", orderNumber}, {"OrdKey", orderKey}, {"PaidAmount", paid},
         {"SubTotal", t.subTotal}, {"TaxCode", taxed ? StateTax : 0}, {"TaxRate", taxed ? kTaxRate : 0.0},
         {"Tax", tax}, {"CalcTax", taxed ? 1 : 0}, {"TaxCodeCust", taxed ? 1 : 0}, {"Total", total},
         {"BalanceDue", round2(total - paid)}, {"KeyCode", QString()}, {"Warehouse", warehouse},
         {"DateEdit", date}});
    for (int i = 0; i < lines.size(); ++i) {
        const Line &l = lines.at(i);
        // Rounded the same way as in totals, so the stored lines add up to SubTotal.
        const double ext = round2(l.quantity * l.price);
        // Line i is tied to entry i of orderLines, so both lists must run in the same order; where
        // orderLines is shorter, OrdDetKey is 0. Taxable is "Y" only for a taxable line in a taxed
        // document.
        f.insert(lineTable, {{"InvNomer", number}, {"ProductKey", l.product}, {"ProductCode", code(l.product)},
                             {"Description", description(l.product)}, {"ItemType", kind(l.product)},
                             {"Quantity", l.quantity}, {"UnitPrice", l.price}, {"Extention", ext},
                             {"Taxable", l.taxable && taxed ? QStringLiteral("Y") : QStringLiteral("N")},
                             {"Warehouse", l.warehouse}, {"Status", 0},
                             {"OrdDetKey", i < orderLines.size() ? orderLines.at(i) : 0},
                             {"AllocStatus", allocStatus}, {"InvKey", key},
                             {"PrintItemsGroup", kind(l.product) == 7 ? 1 : 0}});
    }
    return key;
}

// An item receipt (txnType 0) or inventory adjustment (4) with its lines.
qint64 receipt(Filler &f, const QString &number, int txnType, const QString &date, int vendor, qint64 poKey,
               const QString &poNumber, const QList<Line> &lines, const QList<qint64> &poLines = {},
               const QList<double> &ordered = {})
{
    // Only subTotal is used, because receipts store no tax: the first one is 340.00 + 620.00 +
    // 420.00 + 320.00 = 1700.00, and its Total and BalanceDue are the same.
    const Totals t = totals(lines);
    // Vendor 0 means that no supplier is involved, as in the stock count, so the vendor's invoice
    // number and the terms stay empty. Otherwise the invoice number is made from the receipt's
    // own: 000001 gives B-000001. The header takes the warehouse of its first line, or 1 when
    // there are no lines.
    const qint64 key = f.insert(QStringLiteral("Receiver"),
        {{"ReceiverNomer", number}, {"TxnType", txnType}, {"Date", date}, {"DateReceived", date},
         {"Vendor", vendor}, {"VendorInv", vendor ? QStringLiteral("B-%1").arg(number) : QString()},
         {"POrdKey", poKey}, {"POrdNomer", poNumber}, {"TermsKey", vendor ? 5 : 0},
         {"KeyCode", txnType == 4 ? QStringLiteral("Stock count") : QString()},
         {"SubTotal", t.subTotal}, {"Total", t.subTotal}, {"BalanceDue", t.subTotal},
         {"Warehouse", lines.isEmpty() ? 1 : lines.first().warehouse}, {"Status", 0}, {"DateEdit", date}});
    for (int i = 0; i < lines.size(); ++i) {
        const Line &l = lines.at(i);
        // ReceiverNomer is what joins a line to its header, as no receiver key is written.
        // Quantity is what was ordered and Received what came: 6 and 4 bench tops in the second
        // receipt. Without ordered the two are equal, and without poLines POrdDetKey is 0.
        f.insert(QStringLiteral("ReceiverDetail"),
                 {{"ReceiverNomer", number}, {"ProductKey", l.product}, {"ProductCode", code(l.product)},
                  {"Description", description(l.product)}, {"ItemType", kind(l.product)},
                  {"Quantity", i < ordered.size() ? ordered.at(i) : l.quantity},
                  {"Received", l.quantity}, {"ToDayReceiv", l.quantity}, {"UnitPrice", l.price},
                  {"ReceivPrice", l.price}, {"Costs", l.price}, {"Extention", round2(l.quantity * l.price)},
                  {"Taxable", QStringLiteral("N")}, {"Warehouse", l.warehouse}, {"Status", 0},
                  {"POrdDetKey", i < poLines.size() ? poLines.at(i) : 0}, {"POrdKey", poKey}, {"Transfer", 0}});
    }
    return key;
}

// Writes the header, then the lines, and appends the key of each line to lineKeys in line order,
// so that receipt can match them by index. A failed insert appends 0, which keeps one entry per
// line. lines must not be empty, since first() gives the warehouse; vendor must be 1 to 4, and
// lineKeys must not be null.
qint64 purchaseOrder(Filler &f, const QString &number, const QString &date, int vendor, const QList<Line> &lines,
                     QList<qint64> *lineKeys)
{
    const Party &v = kVendors[vendor - 1];
    const Totals t = totals(lines);
    const qint64 key = f.insert(QStringLiteral("POrder"),
        {{"POrdNomer", number}, {"Date", date}, {"DateRequired", date}, {"Vendor", vendor},
         {"BillAddress1", QString::fromLatin1(v.name)}, {"BillAddress2", QString::fromLatin1(v.street)},
         {"ShipTo1", QStringLiteral("Harbor Lane Tools & Benches")}, {"ShipTo2", QStringLiteral("240 Harbor Lane")},
         {"ShipMethod", 4}, {"TermPkey", 5}, {"Terms", QStringLiteral("Net 30")},
         {"SubTotal", t.subTotal}, {"Total", t.subTotal}, {"BalanceDue", t.subTotal},
         {"Warehouse", lines.first().warehouse}, {"Status", 0}, {"DateEdit", date}});
    for (const Line &l : lines)
        lineKeys->append(f.insert(QStringLiteral("POrderDetail"),
            {{"POrdNomer", number}, {"POrdKey", key}, {"ProductKey", l.product}, {"ProductCode", code(l.product)},
             {"Description", description(l.product)}, {"ItemType", kind(l.product)}, {"Quantity", l.quantity},
             {"UnitPrice", l.price}, {"Extention", round2(l.quantity * l.price)}, {"Taxable", QStringLiteral("N")},
             {"Warehouse", l.warehouse}, {"Status", 0}}));
    return key;
}

// Writes the documents in an order that gives later ones the keys they need: orders before their
// receipts, the sales order before its invoice, invoices before payments and the return. Columns
// that record progress, such as Received and PaidAmount, are not worked out by anything here; each
// is set by an UPDATE that belongs to the document causing it.
void documents(Filler &f)
{
    // Purchasing: two orders, a receipt of the first in full and of the
    // second in part, a receipt without order and a stock count adjustment.
    QList<qint64> po1Lines, po2Lines;
    const QList<Line> po1 = {{Hammer, 40, 8.50, Company}, {Drill, 10, 62.00, Company},
                             {Battery, 20, 21.00, Company}, {Screws, 100, 3.20, Company}};
    const qint64 po1Key = purchaseOrder(f, QStringLiteral("000001"), QStringLiteral("2026-02-02 00:00:00"), 1, po1, &po1Lines);
    const QList<Line> po2 = {{BenchTop, 6, 48.00, Workshop}, {BenchLeg, 24, 9.50, Workshop}, {Vise, 6, 27.00, Workshop}};
    const qint64 po2Key = purchaseOrder(f, QStringLiteral("000002"), QStringLiteral("2026-02-03 00:00:00"), 2, po2, &po2Lines);
    // The first order came in full, so one statement can copy Quantity to Received for all its
    // lines. The second came in part and is updated line by line below.
    f.exec(QStringLiteral("UPDATE POrderDetail SET Received = Quantity WHERE POrdKey = ?"), {po1Key});
    f.exec(QStringLiteral("UPDATE POrder SET DateReceived = ? WHERE POrdKey = ?"), {QStringLiteral("2026-02-09 00:00:00"), po1Key});

    const qint64 rec1 = receipt(f, QStringLiteral("000001"), 0, QStringLiteral("2026-02-09 00:00:00"), 1, po1Key,
                                QStringLiteral("000001"), po1, po1Lines);
    const QList<Line> part = {{BenchTop, 4, 48.00, Workshop}, {BenchLeg, 16, 9.50, Workshop}, {Vise, 4, 27.00, Workshop}};
    // The last list repeats the quantities ordered in po2 and has to match them; part holds what
    // arrived, 4 tops, 16 legs and 4 vises, which covers the three workbenches built later.
    receipt(f, QStringLiteral("000002"), 0, QStringLiteral("2026-02-12 00:00:00"), 2, po2Key, QStringLiteral("000002"),
            part, po2Lines, {6, 24, 6});
    // part and po2Lines have the same three products in the same order, so index i means the same
    // product in both. A line added to one must be added to the other.
    for (int i = 0; i < po2Lines.size(); ++i)
        f.exec(QStringLiteral("UPDATE POrderDetail SET Received = ? WHERE POrdDetKey = ?"), {part.at(i).quantity, po2Lines.at(i)});
    // No order stands behind this receipt, so the order key is 0 and the order number is empty. It
    // brings the workshop the screws that the work order uses.
    receipt(f, QStringLiteral("000003"), 0, QStringLiteral("2026-02-13 00:00:00"), 3, 0, QString(),
            {{Screws, 50, 3.10, Workshop}, {Gloves, 40, 2.10, Company}});
    // The count found two hammers too few: -2 at 8.50 gives a line and a total of -17.00.
    receipt(f, QStringLiteral("000004"), 4, QStringLiteral("2026-02-20 00:00:00"), 0, 0, QString(),
            {{Hammer, -2, 8.50, Company}});

    // Transfer of stock from the company's store to the downtown shop: issue
    // lines at the source, "t" receipt lines at the destination.
    const QList<Line> moved = {{Hammer, 10, 8.50, Company}, {Drill, 3, 62.00, Company}, {Battery, 4, 21.00, Company}};
    // Customer 0 and type 3 leave out addresses and tax. The lines are valued at cost: 85.00 +
    // 186.00 + 84.00 = 355.00.
    const qint64 transfer = salesDocument(f, QStringLiteral("Invoice"), QStringLiteral("InvoiceDetail"),
                                          QStringLiteral("000001tr"), 3, QStringLiteral("2026-02-16 00:00:00"), 0,
                                          Company, moved);
    // In a transfer TermPkey holds the destination warehouse instead of payment terms;
    // salesDocument has just written 0 there.
    f.exec(QStringLiteral("UPDATE Invoice SET TermPkey = ? WHERE InvKey = ?"), {int(Downtown), transfer});
    // These rows have no Receiver header of their own, so Transfer, the key of the issuing
    // document, is their link to it. They are made from the same list as the issue lines, so what
    // leaves one warehouse equals what arrives in the other.
    for (const Line &l : moved)
        f.insert(QStringLiteral("ReceiverDetail"),
                 {{"ReceiverNomer", QStringLiteral("t")}, {"ProductKey", l.product}, {"ProductCode", code(l.product)},
                  {"Description", description(l.product)}, {"ItemType", kind(l.product)}, {"Quantity", l.quantity},
                  {"ToDayReceiv", l.quantity}, {"UnitPrice", l.price}, {"Costs", l.price}, {"ReceivPrice", l.price},
                  {"Extention", round2(l.quantity * l.price)}, {"Warehouse", int(Downtown)}, {"Status", 0},
                  {"Transfer", transfer}, {"Taxable", QStringLiteral("N")}});

    // Work order: three workbenches built in the workshop. The components are
    // issue lines; the built assembly is an "m" receipt line.
    const QList<Line> parts = {{BenchTop, 3, 48.00, Workshop}, {BenchLeg, 12, 9.50, Workshop},
                               {Vise, 3, 27.00, Workshop}, {Screws, 3, 3.20, Workshop}};
    // Inserted before the work order, which stores this row's key. Three workbenches at 116.20 are
    // 348.60, the same as the cost of the parts used: 144.00 + 114.00 + 81.00 + 9.60.
    const qint64 built = f.insert(QStringLiteral("ReceiverDetail"),
        {{"ReceiverNomer", QStringLiteral("m")}, {"ProductKey", int(Workbench)}, {"ProductCode", code(Workbench)},
         {"Description", description(Workbench)}, {"ItemType", 12}, {"ToDayReceiv", 3.0}, {"UnitPrice", 116.20},
         {"Costs", 116.20}, {"ReceivPrice", 116.20}, {"Extention", 348.60}, {"Warehouse", int(Workshop)},
         {"Status", 0}, {"Transfer", 0}, {"TxnLineID", QStringLiteral("WO-000001")}, {"Taxable", QStringLiteral("N")}});
    const qint64 workOrder = salesDocument(f, QStringLiteral("Invoice"), QStringLiteral("InvoiceDetail"),
                                           QStringLiteral("000001wo"), 2, QStringLiteral("2026-02-18 00:00:00"), 0,
                                           Workshop, parts);
    // The work order refers to the built row twice: OrdKey holds its key and Customer the same key
    // negated, so key 14 would give 14 and -14. They replace the -1 and 0 that salesDocument
    // wrote.
    f.exec(QStringLiteral("UPDATE Invoice SET Customer = ?, OrdKey = ?, Notes = ? WHERE InvKey = ?"),
           {-built, built, QStringLiteral("Workbenches for stock"), workOrder});

    // Sales: an order invoiced in full, an open order, an estimate, two
    // further invoices (one with a group line and its components) and a
    // sales receipt at the shop counter.
    const QList<Line> so1 = {{Workbench, 2, 249.00, Workshop}, {Installation, 2, 45.00, Workshop, false},
                             {Delivery, 1, 25.00, Workshop, false}};
    // The order has no source document, so its own order key is -1. "Shipped" is put on each of
    // its lines, because the invoice below covers them in full.
    const qint64 so1Key = salesDocument(f, QStringLiteral("SOrder"), QStringLiteral("OrderDetail"), QStringLiteral("000001"), 0,
                                        QStringLiteral("2026-02-19 00:00:00"), 1, Workshop, so1, {}, -1, {},
                                        QStringLiteral("Shipped"));
    // salesDocument returns only the header's key, so the line keys are read back one by one, the
    // i-th with OFFSET i. This needs InvDetKey to rise in insertion order and the number 000001 to
    // occur for one order only.
    QList<qint64> so1Lines;
    for (int i = 0; i < so1.size(); ++i)
        so1Lines << f.value(QStringLiteral("SELECT InvDetKey FROM OrderDetail WHERE InvNomer = ? ORDER BY InvDetKey LIMIT 1 OFFSET ?"),
                            {QStringLiteral("000001"), i}).toLongLong();
    // Uses the same list as the order, so invoice line i gets the key of order line i. The headers
    // are linked both by number and by key.
    const qint64 inv1 = salesDocument(f, QStringLiteral("Invoice"), QStringLiteral("InvoiceDetail"), QStringLiteral("000001"), 0,
                                      QStringLiteral("2026-02-23 00:00:00"), 1, Workshop, so1, QStringLiteral("000001"),
                                      so1Key, so1Lines);
    // salesDocument set DateShip to the order's own date; it becomes the date of the invoice that
    // shipped the goods.
    f.exec(QStringLiteral("UPDATE SOrder SET DateShip = ? WHERE InvKey = ?"), {QStringLiteral("2026-02-23 00:00:00"), so1Key});

    // Stays open: its lines have an empty AllocStatus and no invoice refers to it.
    salesDocument(f, QStringLiteral("SOrder"), QStringLiteral("OrderDetail"), QStringLiteral("000002"), 0,
                  QStringLiteral("2026-03-02 00:00:00"), 4, Company, {{Drill, 2, 119.00, Company}, {Battery, 4, 39.95, Company}});
    // Here the kit is a single line with a price of its own, 170.00, and its components are not
    // listed; the third invoice shows the other form.
    salesDocument(f, QStringLiteral("Estimate"), QStringLiteral("EstimateDetail"), QStringLiteral("000001"), 0,
                  QStringLiteral("2026-03-03 00:00:00"), 2, Company, {{StarterKit, 5, 170.00, Company}, {Gloves, 20, 4.99, Company}});

    // Each line names its own warehouse, whatever the header says: the hammer leaves the shop,
    // which got ten by the transfer, and the screws leave the company's store. 16.95 + 12.98 =
    // 29.93, with 2.24 tax, makes 32.17.
    const qint64 inv2 = salesDocument(f, QStringLiteral("Invoice"), QStringLiteral("InvoiceDetail"), QStringLiteral("000002"), 0,
                                      QStringLiteral("2026-02-25 00:00:00"), 3, Downtown,
                                      {{Hammer, 1, 16.95, Downtown}, {Screws, 2, 6.49, Company}});
    // The kit line is untaxed at price 0 and only heads the group; the four components carry the
    // prices, with quantities for two kits. They add up to 364.78, and with 27.36 tax the total is
    // 392.14.
    const qint64 inv3 = salesDocument(f, QStringLiteral("Invoice"), QStringLiteral("InvoiceDetail"), QStringLiteral("000003"), 0,
                                      QStringLiteral("2026-02-26 00:00:00"), 5, Company,
                                      {{StarterKit, 2, 0, Company, false}, {Hammer, 2, 16.95, Company},
                                       {Drill, 2, 119.00, Company}, {Battery, 2, 39.95, Company}, {Screws, 2, 6.49, Company}});
    // Type 1 is taxed like an invoice and kept in the same tables, but its DateShip stays null.
    // The drill and the battery come out of the stock transferred to the shop.
    salesDocument(f, QStringLiteral("Invoice"), QStringLiteral("InvoiceDetail"), QStringLiteral("000001sr"), 1,
                  QStringLiteral("2026-02-27 00:00:00"), 3, Downtown, {{Drill, 1, 119.00, Downtown}, {Battery, 1, 39.95, Downtown}});

    // Payments: invoice 1 in full, invoice 3 in part; the first receipt paid
    // to its vendor.
    auto total = [&](const QString &table, const QString &keyCol, qint64 key) {
        // Reads the stored Total back, so that payments match the documents to the cent without
        // repeating the sums. The table and column names become part of the SQL text, while the
        // key is bound. After a failure the result is 0.
        return f.value(QStringLiteral("SELECT Total FROM %1 WHERE %2 = ?").arg(table, keyCol), {key}).toDouble();
    };
    const double inv1Total = total(QStringLiteral("Invoice"), QStringLiteral("InvKey"), inv1);
    f.insert(QStringLiteral("Payment"), {{"PaymentNomer", QStringLiteral("000001")}, {"Date", QStringLiteral("2026-03-05 00:00:00")},
                                         {"DatePaid", QStringLiteral("2026-03-05 00:00:00")}, {"Customer", 1},
                                         {"PaidAmount", inv1Total}, {"Total", inv1Total}, {"Deposit", 0.0},
                                         {"PaymentMethod", 3}, {"CreditCard", QStringLiteral("Check 4471")}, {"Status", 0}});
    // The detail row joins the payment by its number to the invoice by its key. BalanceDue is what
    // was owed before this payment, so here it equals the paid amount, 650.35.
    f.insert(QStringLiteral("PaymentDetail"), {{"PaymentNomer", QStringLiteral("000001")}, {"InvKey", inv1},
                                               {"Payment", QStringLiteral("Invoice")}, {"PaidAmount", inv1Total},
                                               {"InvNomer", QStringLiteral("000001")}, {"Date", QStringLiteral("2026-02-23 00:00:00")},
                                               {"BalanceDue", inv1Total}, {"Status", 0}});
    // The balance in Invoice is a stored value, so a payment needs this update beside its own
    // rows, or the invoice would still show as owed.
    f.exec(QStringLiteral("UPDATE Invoice SET PaidAmount = Total, BalanceDue = 0 WHERE InvKey = ?"), {inv1});
    f.insert(QStringLiteral("Payment"), {{"PaymentNomer", QStringLiteral("000002")}, {"Date", QStringLiteral("2026-03-06 00:00:00")},
                                         {"DatePaid", QStringLiteral("2026-03-06 00:00:00")}, {"Customer", 5},
                                         {"PaidAmount", 200.0}, {"Total", 200.0}, {"Deposit", 0.0},
                                         {"PaymentMethod", 6}, {"CreditCard", QStringLiteral("Visa 0042")}, {"Status", 0}});
    const double inv3Total = total(QStringLiteral("Invoice"), QStringLiteral("InvKey"), inv3);
    f.insert(QStringLiteral("PaymentDetail"), {{"PaymentNomer", QStringLiteral("000002")}, {"InvKey", inv3},
                                               {"Payment", QStringLiteral("Invoice")}, {"PaidAmount", 200.0},
                                               {"InvNomer", QStringLiteral("000003")}, {"Date", QStringLiteral("2026-02-26 00:00:00")},
                                               {"BalanceDue", inv3Total}, {"Status", 0}});
    // Leaves 392.14 - 200.00 = 192.14 to pay. The 200 also stands in the Payment and PaymentDetail
    // rows above and must be the same in each.
    f.exec(QStringLiteral("UPDATE Invoice SET PaidAmount = 200, BalanceDue = Total - 200 WHERE InvKey = ?"), {inv3});

    const double rec1Total = total(QStringLiteral("Receiver"), QStringLiteral("ReceiverKey"), rec1);
    // In this table the Customer column holds a vendor's key: 1 is the vendor of the first
    // receipt.
    f.insert(QStringLiteral("PaymentVen"), {{"PaymentNomer", QStringLiteral("000001")}, {"Date", QStringLiteral("2026-03-09 00:00:00")},
                                            {"DatePaid", QStringLiteral("2026-03-09 00:00:00")}, {"Customer", 1},
                                            {"PaidAmount", rec1Total}, {"Total", rec1Total}, {"Deposit", 0.0},
                                            {"PaymentMethod", 3}, {"PaymentKind", QStringLiteral("Check")},
                                            {"CreditCard", QStringLiteral("Check 1093")}, {"Status", 0}});
    // InvKey holds a Receiver key here, and Payment says "Receive" where the customer payments say
    // "Invoice". The whole 1700.00 of the receipt is paid.
    f.insert(QStringLiteral("PaymentDetailVen"), {{"PaymentNomer", QStringLiteral("000001")}, {"InvKey", rec1},
                                                  {"Payment", QStringLiteral("Receive")}, {"PaidAmount", rec1Total},
                                                  {"InvNomer", QStringLiteral("000001")}, {"Date", QStringLiteral("2026-02-09 00:00:00")},
                                                  {"BalanceDue", rec1Total}, {"Status", 0}});
    f.exec(QStringLiteral("UPDATE Receiver SET BalanceDue = 0, PaidAmount = Total WHERE ReceiverKey = ?"), {rec1});

    // A return ticket: a hammer from invoice 2 came back with a loose head.
    const qint64 rma = f.insert(QStringLiteral("CustomerRMA"),
        {{"InvNomer", QStringLiteral("000001")}, {"OpenedBy", QStringLiteral("Ellen")},
         {"IssuedDate", QStringLiteral("2026-03-10 00:00:00")}, {"PurchaseDate", QStringLiteral("2026-02-25 00:00:00")},
         {"StatusRMA", 2}, {"Customer", 3}, {"Warehouse", int(Downtown)}, {"PurchaseInvoice", QStringLiteral("000002")},
         {"UnderWarranty", 1}, {"FirstName", QStringLiteral("Anna")}, {"LastName", QStringLiteral("Kowalski")},
         {"ShippAddress1", QStringLiteral("72 Birch Lane")}, {"ShippCity", QStringLiteral("Salem")},
         {"ShippState", QStringLiteral("OR")}, {"ShippPostalCode", QStringLiteral("97304")},
         {"Phone1", QStringLiteral("555-0119")}, {"Comments", QStringLiteral("Hammer head loose after two weeks.")}});
    // The ticket itself names the sale only by its number, in PurchaseInvoice; this row adds the
    // link by key.
    f.insert(QStringLiteral("CustomerRMAdocs"), {{"RMAkey", rma}, {"DocName", QStringLiteral("Invoice")}, {"InvKey", inv2},
                                                 {"Comments", QStringLiteral("Original sale")}});

    // Keeps the last number used in each series, so a document added above must raise its entry
    // here. Receipts stand at 4 because the stock count takes a number from the same series.
    // Transfers and work orders keep their suffix.
    f.insert(QStringLiteral("LastNum"), {{"InvNomer", QStringLiteral("000003")}, {"SOrdNomer", QStringLiteral("000002")},
                                         {"EstimateNomer", QStringLiteral("000001")}, {"POrdNomer", QStringLiteral("000002")},
                                         {"ReceiverNomer", QStringLiteral("000004")}, {"PaymentNomer", QStringLiteral("000002")},
                                         {"PayVenNomer", QStringLiteral("000001")}, {"Transfer", QStringLiteral("000001tr")},
                                         {"WorkOrder", QStringLiteral("000001wo")}});
}

} // namespace

// Runs all the steps and reports the first error alone, since the calls after it do nothing. It
// opens no transaction, so rows written before a failure stay unless the caller undoes them. error
// may be null and is left untouched on success. The Company row and warehouse 1 must exist
// already: they are updated, not inserted, and an UPDATE that matches no row is not an error in
// SQL.
bool fill(ado::Connection &db, QString *error)
{
    Filler f(db);
    f.exec(QStringLiteral("UPDATE Company SET CompanyName = ?, BillingAddress1 = ?, BillingAddress2 = ?, BillingAddress3 = ?, "
                          "ShippAddress1 = ?, ShippAddress2 = ?, ShippAddress3 = ?, Phone1 = ?, Email = ?, TaxRate = 1, "
                          "TaxInv = 0, TaxPO = 1"),
           {QStringLiteral("Harbor Lane Tools & Benches"), QStringLiteral("Harbor Lane Tools & Benches"),
            QStringLiteral("240 Harbor Lane"), QStringLiteral("Millbrook, OR 97301"),
            QStringLiteral("Harbor Lane Tools & Benches"), QStringLiteral("240 Harbor Lane"),
            QStringLiteral("Millbrook, OR 97301"), QStringLiteral("555-0130"), QStringLiteral("office@harborlane.example")});
    f.exec(QStringLiteral("UPDATE Warehouse SET WarehouseName = ?, Address1 = ?, Address2 = ? WHERE PKey = 1"),
           {QStringLiteral("Harbor Lane Tools & Benches"), QStringLiteral("240 Harbor Lane"), QStringLiteral("Millbrook, OR 97301")});
    // This row and the next must get the keys 2 and 3, which Downtown and Workshop stand for, so
    // their order matters.
    f.insert(QStringLiteral("Warehouse"), {{"WarehouseName", QStringLiteral("Downtown Shop")}, {"FullName", QStringLiteral("Downtown Shop")},
                                           {"Address1", QStringLiteral("15 Main Street")}, {"Phone", QStringLiteral("555-0131")}});
    f.insert(QStringLiteral("Warehouse"), {{"WarehouseName", QStringLiteral("Assembly Workshop")}, {"FullName", QStringLiteral("Assembly Workshop")},
                                           {"Address1", QStringLiteral("240 Harbor Lane, Unit B")}, {"Phone", QStringLiteral("555-0132")}});
    items(f);
    parties(f);
    documents(f);
    if (!f.ok() && error)
        *error = f.error();
    return f.ok();
}

}
