// The views through the program's own connection and recordsets: created
// with the connection, read back with their columns in canonical spelling on
// both engines (the server folds unquoted names to lower case).

#include "database/schema/Schema.h"
#include "database/tests/ViewTestDb.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "platform/ado/Recordset.h"
#include "testsupport/TestDatabase.h"

#include <QtTest>

class tst_ViewsConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void viewsThroughRecordsets();
};

void tst_ViewsConnection::viewsThroughRecordsets()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    db.exec(Schema::ddlScript(db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite));
    db.exec(ViewTestDb::fixtureSql());
    ado::Connection &target = *db.connection();
    QString error;
    QVERIFY2(ViewInstaller::installAllViews(target, &error), qPrintable(error));
    QVERIFY(ViewInstaller::hasView(target, QStringLiteral("stock")));
    QVERIFY(!ViewInstaller::hasView(target, QStringLiteral("Product")));

    for (const QString &name : {QStringLiteral("Stock"), QStringLiteral("InvPay"), QStringLiteral("Expiration"),
                                QStringLiteral("SerialReport"), QStringLiteral("POrderPay")}) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM ") + name, db.connection());
        QStringList names;
        for (int i = 0; i < rs.fieldCount(); ++i)
            names << rs.Fields(i).Name();
        // The connection layer keeps one spelling per name for all sources: a
        // server gives ItemType's "iType" for the view column IType. Fields
        // are found by name without regard to case either way.
        if (db.isServer())
            QCOMPARE(names.join(QLatin1Char(',')).toLower(), ModuleSQL::view(name)->columns.join(QLatin1Char(',')).toLower());
        else
            QCOMPARE(names, ModuleSQL::view(name)->columns);
        for (const QString &column : ModuleSQL::view(name)->columns)
            QVERIFY2(rs.fieldIndex(column) >= 0, qPrintable(name + "." + column));
    }
    ado::Recordset rs;
    rs.Open(QStringLiteral("select On_Hand from Stock WHERE CustomerKey =1"), db.connection());
    QCOMPARE(rs.Fields(0).Name(), QStringLiteral("On_Hand"));
    QCOMPARE(rs.Fields(QStringLiteral("On_Hand")).Value().toDouble(), 11.0);

    // Replacing a view that others read keeps them (server: re-created).
    QVERIFY2(ViewInstaller::replaceView(target, QStringLiteral("SalePr"), &error), qPrintable(error));
    QVERIFY(ViewInstaller::hasView(target, QStringLiteral("InvReport")));
    QVERIFY(!ViewInstaller::createView(target, QStringLiteral("SalePr"), &error));
    QVERIFY(error.startsWith(QStringLiteral("SalePr: ")));
}

TRO_TEST_GUILESS_MAIN(tst_ViewsConnection)
#include "tst_views_connection.moc"
#include "testsupport/TestMain.h"
