#pragma once
// A fresh database of the program's schema for the item and stock tests, on
// either engine, with the views the stock routines read, made the shared
// connection of Module1 for the test's lifetime.

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "testsupport/TestDatabase.h"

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
    explicit Db(const QString &engine) : m_db(engine)
    {
        const auto kind = m_db.isServer() ? Schema::Engine::Postgres : Schema::Engine::Sqlite;
        // The test database has the case-insensitive text type already.
        m_db.exec(Schema::ddlScript(kind).remove(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext;")));
        std::unique_ptr<ViewInstaller::Target> target;
        if (m_db.isServer())
            target = std::make_unique<ViewInstaller::PostgresTarget>(m_db.connection()->pgHandle());
        else
            target = std::make_unique<ViewInstaller::SqliteTarget>(m_db.connection()->sqliteHandle());
        QString error;
        if (!ViewInstaller::createViews(*target, stockViews(), &error))
            qFatal("views: %s", qPrintable(error));
        m_db.exec(referenceRows());
        Module1::mConn = m_db.connection();
        Module1::DbKind = m_db.isServer() ? 2 : 1;
    }
    ~Db()
    {
        Module1::mConn.reset();
        Module1::DbKind = 0;
    }
    bool isServer() const { return m_db.isServer(); }
    void exec(const QString &sql) const { m_db.exec(sql); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const
    {
        return m_db.connection()->scalar(sql, params);
    }
    // Rows of a query as "a|b|c" texts, for before/after comparisons.
    QStringList rows(const QString &sql) const
    {
        const ado::QueryResult r = m_db.connection()->query(sql);
        QStringList out;
        const size_t n = r.columns.size();
        for (qsizetype row = 0; row < r.rows; ++row) {
            QStringList cells;
            for (size_t c = 0; c < n; ++c) {
                const QVariant v = r.value(row, int(c));
                cells << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
            }
            out << cells.join(u'|');
        }
        return out;
    }

private:
    TestSupport::TestDatabase m_db;
};

// A data table with one row per engine.
inline void engineRows()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : TestSupport::engines())
        QTest::newRow(qPrintable(e)) << e;
}

}
