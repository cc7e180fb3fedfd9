/*
 * Holds the standard rows of the lookup tables as data and writes them through an ado::Connection.
 * A seed names a table, its columns and its rows; insertText turns the first two into one INSERT
 * with placeholders, and insertRows runs it once per row. Two seed lists, built at first use and
 * kept for the life of the program, feed seedWhenEmpty, which writes only into a table that counts
 * no rows. ItemType is treated apart: its rows are corrected by position at each call. No
 * transaction is opened here, so a caller that needs all or nothing must hold one.
 */
#include "database/schema/Seeds.h"

#include "database/schema/Schema.h"

namespace Seeds {

namespace {

// Lets a row be written as a brace list of mixed types: the first Status row keeps 0 as an integer
// variant beside a text variant.
QVariantList row(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

// One-column seed: each name into the given columns.
TableSeed names(const QString &table, const QStringList &columns, const QStringList &values)
{
    TableSeed s{table, columns, {}};
    for (const QString &v : values) {
        // The value is repeated once per column, so "Remodel" for JobType and FullName gives the
        // row ("Remodel", "Remodel"), and the row length matches the placeholders of insertText.
        QVariantList r;
        for (int i = 0; i < columns.size(); ++i)
            r << v;
        s.rows << r;
    }
    return s;
}

QList<TableSeed> buildReferenceSeeds()
{
    QList<TableSeed> seeds;
    // The codes are written as data, not left to a generated key: Approved is 0, Waiting 1 and
    // Cancel 2 in a freshly seeded table.
    seeds << TableSeed{QStringLiteral("Status"),
                       {QStringLiteral("StatusCode"), QStringLiteral("StatusName")},
                       {row({0, QStringLiteral("Approved")}), row({1, QStringLiteral("Waiting")}),
                        row({2, QStringLiteral("Cancel")})}};
    seeds << names(QStringLiteral("ShipMethod"), {QStringLiteral("ShippingMethod")},
                   {QStringLiteral("Airborne"), QStringLiteral("DHL"), QStringLiteral("Federal Express"),
                    QStringLiteral("UPS"), QStringLiteral("US Mail")});
    seeds << TableSeed{QStringLiteral("SalesTaxCode"),
                       {QStringLiteral("TaxCode"), QStringLiteral("Taxable")},
                       {row({QStringLiteral("Tax"), 1}), row({QStringLiteral("Non"), 0})}};
    // Terms without discount columns keep the columns' defaults.
    seeds << TableSeed{QStringLiteral("PaymentTerms"),
                       {QStringLiteral("PaymentTerm"), QStringLiteral("StdDueDays"), QStringLiteral("DiscountPct"),
                        QStringLiteral("StdDiscountDays")},
                       {row({QStringLiteral("1% 10 Net 30"), 30, 1.0, 10}),
                        row({QStringLiteral("2% 10 Net 30"), 30, 2.0234, 10}),
                        row({QStringLiteral("Due on receipt"), 0, 0.0, 0})}};
    seeds << names(QStringLiteral("PaymentMethod"), {QStringLiteral("PaymentMethod")},
                   {QStringLiteral("American Express"), QStringLiteral("Cash"), QStringLiteral("Check"),
                    QStringLiteral("Discover"), QStringLiteral("MasterCard"), QStringLiteral("Visa")});
    seeds << names(QStringLiteral("JobType"), {QStringLiteral("JobType"), QStringLiteral("FullName")},
                   {QStringLiteral("Extension"), QStringLiteral("New Construction"), QStringLiteral("Remodel"),
                    QStringLiteral("Repairs")});
    seeds << names(QStringLiteral("JobStatus"), {QStringLiteral("JobStatus")},
                   {QStringLiteral("None"), QStringLiteral("Pending"), QStringLiteral("Awarded"),
                    QStringLiteral("In progress"), QStringLiteral("Closed"), QStringLiteral("Not awarded")});
    seeds << names(QStringLiteral("CustomerType"), {QStringLiteral("CustomerType"), QStringLiteral("FullName")},
                   {QStringLiteral("Commercial"), QStringLiteral("NonProfit"), QStringLiteral("Residential")});
    seeds << names(QStringLiteral("Comments"), {QStringLiteral("Comments")},
                   {QStringLiteral("All work is complete!"), QStringLiteral("It's been a pleasure working with you!"),
                    QStringLiteral("Please remit to above address."), QStringLiteral("Thank you for your business."),
                    QStringLiteral("We appreciate your prompt payment."),
                    QStringLiteral("Please sign this estimate to indicate your approval.")});
    return seeds;
}

// Three payment terms need only the due days; they are written with a
// narrower column list so that the discount columns keep their defaults.
const TableSeed &netTerms()
{
    // A TableSeed has one column list for all its rows, so these terms need a seed of their own.
    // It is not in referenceSeeds(); seedWhenEmpty adds it after the main PaymentTerms rows.
    static const TableSeed s{QStringLiteral("PaymentTerms"),
                             {QStringLiteral("PaymentTerm"), QStringLiteral("StdDueDays")},
                             {row({QStringLiteral("Net 15"), 15}), row({QStringLiteral("Net 30"), 30}),
                              row({QStringLiteral("Net 60"), 60})}};
    return s;
}

// The result points into the static list behind referenceSeeds(), so it stays valid while the
// program runs. The name must equal a seed's table exactly, case included. An unknown name reaches
// Q_UNREACHABLE, which is undefined behaviour, so a new routine needs its table in
// buildReferenceSeeds first.
const TableSeed &seedOf(const QString &table)
{
    for (const TableSeed &s : referenceSeeds())
        if (s.table == table)
            return s;
    Q_UNREACHABLE();
}

void insertRows(ado::Connection &db, const TableSeed &seed)
{
    // One text serves the whole seed, so each row must hold exactly one value per column, in the
    // order of the columns.
    const QString sql = insertText(seed);
    for (const QVariantList &r : seed.rows)
        db.Execute(sql, r);
}

qint64 count(ado::Connection &db, const QString &table)
{
    // The table name comes from the program's own seeds, never from input.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

} // namespace

const QStringList &itemTypeNames()
{
    // The order is data: SeedItemTypes gives the i-th name to the i-th row, so Inventory Part is 2
    // and Inventory Assembly 12. Moving a name or inserting one in the middle would rename kinds
    // in databases that exist; a new name belongs at the end.
    static const QStringList n{QStringLiteral("Service"), QStringLiteral("Inventory Part"),
                               QStringLiteral("Non-Inventory Part"), QStringLiteral("Fixed Asset"),
                               QStringLiteral("Other Charge"), QStringLiteral("Subtotal"), QStringLiteral("Group"),
                               QStringLiteral("Discount"), QStringLiteral("Payment"), QStringLiteral("Sales Tax Item"),
                               QStringLiteral("Sales Tax Group"), QStringLiteral("Inventory Assembly")};
    return n;
}

const QList<TableSeed> &referenceSeeds()
{
    static const QList<TableSeed> s = buildReferenceSeeds();
    return s;
}

const QList<TableSeed> &upgradeRows()
{
    // Schema::version() goes into the TaxHead column of the company row and is read once, when
    // this list is first built. The Warehouse seed gives only FullName and leaves the other
    // columns to the table.
    static const QList<TableSeed> s{
        TableSeed{QStringLiteral("Currencies"),
                  {QStringLiteral("CurrCode"), QStringLiteral("CurrName"), QStringLiteral("CurrSymbol"),
                   QStringLiteral("SymbolPos"), QStringLiteral("ExchangeRate"), QStringLiteral("Comments")},
                  {row({QStringLiteral("USD"), QStringLiteral("US dollar"), QStringLiteral("US$"), 0, 1.0,
                        QStringLiteral("Home currency")})}},
        TableSeed{QStringLiteral("StatusRMA"),
                  {QStringLiteral("StatusCode"), QStringLiteral("StatusName")},
                  {row({0, QStringLiteral("Issued")}), row({1, QStringLiteral("Received from customer")}),
                   row({2, QStringLiteral("In Repair")}), row({3, QStringLiteral("Returned to vendor")}),
                   row({4, QStringLiteral("Completed")}), row({5, QStringLiteral("Returned to customer")}),
                   row({6, QStringLiteral("Closed")})}},
        TableSeed{QStringLiteral("Company"),
                  {QStringLiteral("CompanyNomer"), QStringLiteral("BarCode"), QStringLiteral("DataProvider"),
                   QStringLiteral("DecimalQty"), QStringLiteral("Smtp"), QStringLiteral("Email"),
                   QStringLiteral("TaxHead")},
                  {row({QStringLiteral("01"), 2, 2, 0, QString(), QString(), Schema::version()})}},
        TableSeed{QStringLiteral("Warehouse"), {QStringLiteral("FullName")}, {row({QStringLiteral("_Company")})}},
    };
    return s;
}

QString insertText(const TableSeed &seed)
{
    // One "?" per column: the net terms give INSERT INTO PaymentTerms (PaymentTerm,StdDueDays)
    // VALUES (?,?). Table and column names cannot be bound and go in unquoted, so they must come
    // from the program itself.
    QStringList marks;
    for (int i = 0; i < seed.columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(seed.table, seed.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

void SeedItemTypes(ado::Connection &db)
{
    // The i-th row in key order keeps its key and gets the i-th name. The
    // rows are read first and only a name that differs (compared with case)
    // is written: a database that holds the names is not written to at every
    // start, so the check that runs before the first write of the upgrade
    // does not read the whole file through.
    const ado::QueryResult have = db.query(QStringLiteral("SELECT PKey, iType FROM ItemType ORDER BY PKey"));
    const QStringList &n = itemTypeNames();
    for (int i = 0; i < n.size(); ++i) {
        if (i < have.rows) {
            // Column 0 of the result is PKey and column 1 is iType. The update goes by the stored
            // key, not by i + 1, so gaps in the keys do not matter.
            const QVariant name = have.value(i, 1);
            if (name.isNull() || name.toString() != n.at(i))
                db.Execute(QStringLiteral("UPDATE ItemType SET iType = ? WHERE PKey = ?"), {n.at(i), have.value(i, 0)});
        } else {
            // Reached when the table has fewer rows than names: with ten rows stored, indexes 10
            // and 11 are inserted, in order and without a key.
            db.Execute(QStringLiteral("INSERT INTO ItemType (iType) VALUES (?)"), {n.at(i)});
        }
    }
}

void seedWhenEmpty(ado::Connection &db, const TableSeed &seed)
{
    // Counted once, before the first insert, so that both PaymentTerms seeds go in under the same
    // test. Counted again between them, the table would no longer be empty and the net terms would
    // be left out. An empty table ends up with 3 + 3 = 6 terms.
    if (count(db, seed.table) > 0)
        return;
    insertRows(db, seed);
    if (seed.table == QLatin1String("PaymentTerms"))
        insertRows(db, netTerms());
}

// Each of these routines only fixes a table name. A standard row that was deleted does not come
// back while its table still holds any other row.
void SeedStatuses(ado::Connection &db) { seedWhenEmpty(db, seedOf(QStringLiteral("Status"))); }
void SeedShipMethods(ado::Connection &db) { seedWhenEmpty(db, seedOf(QStringLiteral("ShipMethod"))); }
void SeedSalesTaxCodes(ado::Connection &db) { seedWhenEmpty(db, seedOf(QStringLiteral("SalesTaxCode"))); }
void SeedPaymentTerms(ado::Connection &db) { seedWhenEmpty(db, seedOf(QStringLiteral("PaymentTerms"))); }
void SeedPaymentMethods(ado::Connection &db) { seedWhenEmpty(db, seedOf(QStringLiteral("PaymentMethod"))); }
void SeedJobTypes(ado::Connection &db) { seedWhenEmpty(db, seedOf(QStringLiteral("JobType"))); }
void SeedJobStatuses(ado::Connection &db) { seedWhenEmpty(db, seedOf(QStringLiteral("JobStatus"))); }
void SeedCustomerTypes(ado::Connection &db) { seedWhenEmpty(db, seedOf(QStringLiteral("CustomerType"))); }
void SeedComments(ado::Connection &db) { seedWhenEmpty(db, seedOf(QStringLiteral("Comments"))); }

void seedReferenceTables(ado::Connection &db)
{
    SeedItemTypes(db);
    SeedStatuses(db);
    SeedShipMethods(db);
    SeedSalesTaxCodes(db);
    SeedPaymentTerms(db);
    SeedPaymentMethods(db);
    SeedJobTypes(db);
    SeedJobStatuses(db);
    SeedCustomerTypes(db);
    SeedComments(db);
}

// The loop fills only empty tables, but the rename after it runs at every call: with warehouse
// keys 3 and 5, row 3 becomes "_Company" whatever it was called. The loop leaves at least one row
// in Warehouse, so MIN(PKey) has a key to find.
void writeUpgradeRows(ado::Connection &db)
{
    for (const TableSeed &s : upgradeRows())
        seedWhenEmpty(db, s);
    // Location 1 is always the company's own, named "_Company".
    db.Execute(QStringLiteral("UPDATE Warehouse SET FullName = ? WHERE PKey = "
                              "(SELECT MIN(PKey) FROM Warehouse)"),
               {QStringLiteral("_Company")});
}

}
