#pragma once
// The item and stock tests' database: the executable's shared database of
// the program's schema (see SharedConnectionFixture) with the views the stock
// routines read, emptied for each case and holding three locations and two
// vendors, made the shared connection of Module1 for the case's lifetime.

#include "core/Module1.h"
#include "database/views/ViewCatalogue.h"
#include "testsupport/SharedConnectionFixture.h"

#include <QtTest>

namespace StockTestDb {

inline QStringList stockViews()
{
    return ModuleSQL::inCreationOrder({QStringLiteral("PurchasePr"), QStringLiteral("SalePr"),
                                       QStringLiteral("pAllocated1"), QStringLiteral("pAllocated"),
                                       QStringLiteral("Stock")});
}

// Three locations ("_Company" is the company itself) and two vendors.
inline QString referenceRows()
{
    return QStringLiteral(
        "INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company'),(2,'North','North'),(3,'South','South');\n"
        "INSERT INTO Vendor (VendorKey, VendorNomer, FullName) VALUES (1,'V1','Alder Supply'),(2,'V2','Birch Parts');\n");
}

class Db
{
public:
    explicit Db(const QString &engine) : m_fx(engine, stockViews()) { m_fx.script(referenceRows()); }
    bool isServer() const { return m_fx.isServer(); }
    // Runs a script of statements.
    void exec(const QString &sql) const { m_fx.script(sql); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const { return m_fx.scalar(sql, params); }
    // Rows of a query as "a|b|c" texts, for before/after comparisons.
    QStringList rows(const QString &sql) const { return m_fx.rows(sql); }

private:
    SharedConnectionFixture m_fx;
};

}
