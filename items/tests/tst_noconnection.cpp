// Every data routine called without an open database fails with the data
// layer's closed-object error instead of crashing or answering from nothing.

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Numbering.h"
#include "items/StockQuantities.h"
#include "items/StockSql.h"

#include <QtTest>
#include <functional>

using Call = std::function<void()>;
Q_DECLARE_METATYPE(Call)

class tst_NoConnection : public QObject
{
    Q_OBJECT
private slots:
    void init() { Module1::mConn.reset(); }
    void closedObjectError_data();
    void closedObjectError();
    void closedConnection();
};

void tst_NoConnection::closedObjectError_data()
{
    QTest::addColumn<Call>("call");
    QTest::newRow("lookup") << Call([] { Module1::GetProductName(1); });
    QTest::newRow("numbering") << Call([] { Module1::NextInvoiceNumber(); });
    QTest::newRow("stock on hand") << Call([] { Module1::StockOnHand(1); });
    QTest::newRow("stock on a location") << Call([] { Module1::OpenStockOnLocation(1); });
    QTest::newRow("stock statement") << Call([] { StockSql::execute(QStringLiteral("select 1")); });
}

void tst_NoConnection::closedObjectError()
{
    QFETCH(Call, call);
    try {
        call();
        QFAIL("no error without a connection");
    } catch (const ado::Error &e) {
        QCOMPARE(e.number(), 3704);
        QCOMPARE(e.description(), QStringLiteral("Operation is not allowed when the object is closed."));
    }
}

// A connection object that was never opened counts as none.
void tst_NoConnection::closedConnection()
{
    Module1::mConn = std::make_shared<ado::Connection>();
    QVERIFY_THROWS_EXCEPTION(ado::Error, Module1::GetProductName(1));
    Module1::mConn.reset();
}

TRO_TEST_GUILESS_MAIN(tst_NoConnection)
#include "tst_noconnection.moc"
#include "testsupport/TestMain.h"
