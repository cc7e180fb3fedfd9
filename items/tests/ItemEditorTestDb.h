/*
 * Gives test cases a database per engine, built on first use and kept in a static map, so the cost
 * of creating the schema is paid once. A test takes its engine from the rows added by engineRows
 * and constructs a Fixture, which clears the listed tables and points the Module1 globals at that
 * database. Those globals are shared, so only one Fixture should be alive at a time: destroying
 * one disconnects Module1 for any other.
 */
#pragma once
// One database per engine for a test executable of the item editor: every
// base table and the stock views the editor reads, built once; each case
// empties the tables it uses and gets the database as the shared connection.

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "testsupport/TestDatabase.h"

#include <QtTest>
#include <map>
#include <memory>

namespace ItemEditorTestDb {

inline void engineRows()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : TestSupport::engines())
        QTest::newRow(qPrintable(e)) << e;
}

class Fixture
{
public:
    // The member db is bound first, which builds the database if needed, so the deletes below
    // always find their tables. ItemType is not in the list and keeps the rows inserted when the
    // database was built.
    explicit Fixture(const QString &engine) : db(database(engine))
    {
        for (const char *t : {"Product", "ProductSet", "ImageP", "ReceiverDetail", "InvoiceDetail", "Invoice",
                              "Receiver", "OrderDetail", "POrderDetail", "Vendor", "Warehouse", "Template"})
            db.connection()->Execute(QStringLiteral("delete from ") + QLatin1String(t));
        Module1::mConn = db.connection();
        Module1::DbKind = db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
        Module1::CurrentUserKey = 0;
    }
    ~Fixture()
    {
        Module1::mConn.reset();
        Module1::DbKind = ado::Engine::None;
    }
    Fixture(const Fixture &) = delete;
    Fixture &operator=(const Fixture &) = delete;

    bool isServer() const { return db.isServer(); }
    qint64 exec(const QString &sql, const QVariantList &params = {}) const { return db.connection()->Execute(sql, params); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const { return db.connection()->scalar(sql, params); }
    // Inserts an item and returns its key.
    int item(const QString &name, int kind = 2, const QString &fullName = {}, const QString &barCode = {}) const
    {
        exec(QStringLiteral("INSERT INTO Product (ProductName, FullName, ProductCode, ProdType, InvDescription, "
                            "Sublevel, Parent, SalesPrice2, SalesPrice3, SalesPrice4, PercentSales2, PercentSales3, "
                            "PercentSales4) VALUES (?,?,?,?,?,0,0,0,0,0,15,20,30)"),
             {name, fullName.isEmpty() ? name : fullName, barCode, kind, name + QStringLiteral(" description")});
        return scalar(QStringLiteral("select max(ProductKey) from Product")).toInt();
    }
    // Rows of a query as "a|b|c" texts.
    QStringList rows(const QString &sql, const QVariantList &params = {}) const
    {
        const ado::QueryResult r = db.connection()->query(sql, params);
        QStringList out;
        for (qsizetype row = 0; row < r.rows; ++row) {
            QStringList cells;
            for (size_t c = 0; c < r.columns.size(); ++c) {
                const QVariant v = r.value(row, int(c));
                // An invalid value is written as NULL so that a test can tell it from an empty
                // text: "5|NULL|" has a missing second cell and an empty third one.
                cells << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
            }
            out << cells.join(u'|');
        }
        return out;
    }

    // Destroys the databases that Fixture::db refers to, so it must run after the last Fixture is
    // gone; a later Fixture would build its database anew.
    static void releaseAll() { databases().clear(); }

    TestSupport::TestDatabase &db;

private:
    static std::map<QString, std::unique_ptr<TestSupport::TestDatabase>> &databases()
    {
        static std::map<QString, std::unique_ptr<TestSupport::TestDatabase>> all;
        return all;
    }
    static TestSupport::TestDatabase &database(const QString &engine)
    {
        // A reference into the map, so the assignment below stores the new database for later
        // cases.
        auto &slot = databases()[engine];
        if (!slot) {
            slot = std::make_unique<TestSupport::TestDatabase>(engine);
            const ado::Engine e = slot->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
            // The join puts separators only between statements, so the last one gets its semicolon
            // here.
            slot->exec(Schema::createStatements(e).join(QStringLiteral(";\n")) + QLatin1Char(';'));
            QString error;
            const QStringList views = ModuleSQL::inCreationOrder(
                {QStringLiteral("PurchasePr"), QStringLiteral("SalePr"), QStringLiteral("pAllocated1"),
                 QStringLiteral("pAllocated"), QStringLiteral("OnOrdered1"), QStringLiteral("OnOrder"),
                 QStringLiteral("Stock")});
            // Without the views no case could give a meaningful result, so a failure ends the
            // whole test run.
            if (!ViewInstaller::createViews(*slot->connection(), views, &error))
                qFatal("views: %s", qPrintable(error));
            const QStringList kinds = {"Service", "Inventory Part", "Non-inventory Part", "Fixed Asset",
                                       "Other Charge", "Subtotal", "Group", "Discount", "Payment",
                                       "Sales Tax Item", "Sales Tax Group", "Inventory Assembly"};
            // Keys follow the order of the list and start at 1, so "Service" is 1 and "Inventory
            // Assembly" is 12; reordering the names would change what each ProdType refers to.
            for (int i = 0; i < kinds.size(); ++i)
                slot->connection()->Execute(QStringLiteral("INSERT INTO ItemType (PKey, iType) VALUES (?,?)"),
                                            {i + 1, kinds[i]});
        }
        return *slot;
    }
};

}
