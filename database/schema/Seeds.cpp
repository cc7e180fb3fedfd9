#include "database/schema/Seeds.h"

#include "database/schema/Schema.h"

namespace Seeds {

namespace {

QVariantList row(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

// One-column seed: each name into the given columns.
TableSeed names(const QString &table, const QStringList &columns, const QStringList &values)
{
    TableSeed s{table, columns, {}};
    for (const QString &v : values) {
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
    static const TableSeed s{QStringLiteral("PaymentTerms"),
                             {QStringLiteral("PaymentTerm"), QStringLiteral("StdDueDays")},
                             {row({QStringLiteral("Net 15"), 15}), row({QStringLiteral("Net 30"), 30}),
                              row({QStringLiteral("Net 60"), 60})}};
    return s;
}

const TableSeed &seedOf(const QString &table)
{
    for (const TableSeed &s : referenceSeeds())
        if (s.table == table)
            return s;
    Q_UNREACHABLE();
}

bool insertRows(SqlRunner &db, const TableSeed &seed)
{
    const QString sql = insertText(seed);
    for (const QVariantList &r : seed.rows)
        if (!db.exec(sql, r))
            return false;
    return true;
}

} // namespace

const QStringList &itemTypeNames()
{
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
    QStringList marks;
    for (int i = 0; i < seed.columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(seed.table, seed.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

bool SeedItemTypes(SqlRunner &db)
{
    const qint64 have = db.count(QStringLiteral("ItemType"));
    if (have < 0)
        return false;
    const QStringList &n = itemTypeNames();
    for (int i = 0; i < n.size(); ++i) {
        bool ok;
        if (i < have) {
            // The i-th row in key order keeps its key and gets the i-th name.
            // Only a name that differs is written (compared with case: the
            // text joined to '' compares as plain text on both engines), so a
            // database that holds the names is not written to at every start.
            ok = db.exec(QStringLiteral("UPDATE ItemType SET iType = ? WHERE PKey = "
                                        "(SELECT PKey FROM ItemType ORDER BY PKey LIMIT 1 OFFSET ?) "
                                        "AND coalesce(iType, '') || '' <> ?"),
                         {n.at(i), i, n.at(i)});
        } else {
            ok = db.exec(QStringLiteral("INSERT INTO ItemType (iType) VALUES (?)"), {n.at(i)});
        }
        if (!ok)
            return false;
    }
    return true;
}

bool seedWhenEmpty(SqlRunner &db, const TableSeed &seed)
{
    const qint64 have = db.count(seed.table);
    if (have < 0)
        return false;
    if (have > 0)
        return true;
    if (!insertRows(db, seed))
        return false;
    if (seed.table == QLatin1String("PaymentTerms"))
        return insertRows(db, netTerms());
    return true;
}

bool SeedStatuses(SqlRunner &db) { return seedWhenEmpty(db, seedOf(QStringLiteral("Status"))); }
bool SeedShipMethods(SqlRunner &db) { return seedWhenEmpty(db, seedOf(QStringLiteral("ShipMethod"))); }
bool SeedSalesTaxCodes(SqlRunner &db) { return seedWhenEmpty(db, seedOf(QStringLiteral("SalesTaxCode"))); }
bool SeedPaymentTerms(SqlRunner &db) { return seedWhenEmpty(db, seedOf(QStringLiteral("PaymentTerms"))); }
bool SeedPaymentMethods(SqlRunner &db) { return seedWhenEmpty(db, seedOf(QStringLiteral("PaymentMethod"))); }
bool SeedJobTypes(SqlRunner &db) { return seedWhenEmpty(db, seedOf(QStringLiteral("JobType"))); }
bool SeedJobStatuses(SqlRunner &db) { return seedWhenEmpty(db, seedOf(QStringLiteral("JobStatus"))); }
bool SeedCustomerTypes(SqlRunner &db) { return seedWhenEmpty(db, seedOf(QStringLiteral("CustomerType"))); }
bool SeedComments(SqlRunner &db) { return seedWhenEmpty(db, seedOf(QStringLiteral("Comments"))); }

bool seedReferenceTables(SqlRunner &db)
{
    return SeedItemTypes(db) && SeedStatuses(db) && SeedShipMethods(db) && SeedSalesTaxCodes(db)
           && SeedPaymentTerms(db) && SeedPaymentMethods(db) && SeedJobTypes(db) && SeedJobStatuses(db)
           && SeedCustomerTypes(db) && SeedComments(db);
}

bool writeUpgradeRows(SqlRunner &db)
{
    for (const TableSeed &s : upgradeRows())
        if (!seedWhenEmpty(db, s))
            return false;
    // Location 1 is always the company's own, named "_Company".
    return db.exec(QStringLiteral("UPDATE Warehouse SET FullName = ? WHERE PKey = "
                                  "(SELECT MIN(PKey) FROM Warehouse)"),
                   {QStringLiteral("_Company")});
}

}
