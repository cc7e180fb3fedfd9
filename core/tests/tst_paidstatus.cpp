// The status line of a document that payments were applied to, by what is
// still owed on it: in the direction of the total, at the amounts' decimals
// and rounded as the balance box shows the balance.
#include "core/Module1.h"
#include "core/PaidStatus.h"
#include "testsupport/TestMain.h"

#include <QtTest>

// PaidStatus::statusLine() takes no decimals argument; it goes by the global
// Module1::AmountDecimals. Qt Test calls init() and cleanup() around every data row, so the global
// is saved before a row changes it and put back afterwards, even when a check in that row fails.
class TestPaidStatus : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_decimals = Module1::AmountDecimals; }
    void cleanup() { Module1::AmountDecimals = m_decimals; }

    void statusLine_data();
    void statusLine();
    void eitherLineIsKnown();

private:
    int m_decimals = 0;
};

void TestPaidStatus::statusLine_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("line");
    const QString applied = QStringLiteral("Payments were already applied to this Invoice");
    const QString paid = QStringLiteral("This Invoice was already paid");
    QTest::newRow("part paid") << "Invoice" << 2 << 144.0 << 60.0 << applied;
    QTest::newRow("a cent owed") << "Invoice" << 2 << 144.0 << 0.01 << applied;
    // At two decimals 0.005 counts as 0.01 and is still owed, while the 0.004 of the next row
    // rounds to 0.00 and reads as paid.
    QTest::newRow("half a cent owed shows as a cent") << "Invoice" << 2 << 144.0 << 0.005 << applied;
    QTest::newRow("less than half a cent owed") << "Invoice" << 2 << 144.0 << 0.004 << paid;
    QTest::newRow("paid in full") << "Invoice" << 2 << 144.0 << 0.0 << paid;
    // The balance has the opposite sign to the total, so nothing is owed, however large the
    // amount.
    QTest::newRow("overpaid") << "Invoice" << 2 << 144.0 << -5.0 << paid;
    // For a negative total the owed side is negative too: -50 against -80 is still to be refunded.
    // The +80 of the "refunded twice over" row lies on the other side of zero and reads as paid.
    QTest::newRow("return, part refunded") << "Invoice" << 2 << -80.0 << -50.0 << applied;
    QTest::newRow("return, less than half a cent to refund") << "Invoice" << 2 << -80.0 << -0.004 << paid;
    QTest::newRow("return, refunded") << "Invoice" << 2 << -80.0 << 0.0 << paid;
    QTest::newRow("return, refunded twice over") << "Invoice" << 2 << -80.0 << 80.0 << paid;
    QTest::newRow("whole amounts, 0.4 owed") << "Invoice" << 0 << 144.0 << 0.4 << paid;
    // With no decimals 0.5 must round to 1. It is an exact tie in binary, so rounding half to even
    // would give 0 and the wrong line.
    QTest::newRow("whole amounts, 0.5 owed") << "Invoice" << 0 << 144.0 << 0.5 << applied;
    QTest::newRow("purchase order part paid") << "POrder" << 2 << 50.0 << 25.0
                                              << "Payments were already applied to this POrder";
    QTest::newRow("purchase order paid") << "POrder" << 2 << 50.0 << 0.0 << "This POrder was already paid";
    QTest::newRow("item receipt part paid") << "Receiving List" << 2 << 50.0 << 20.0
                                            << "Payments were already applied to this Receiving List";
    QTest::newRow("item receipt paid") << "Receiving List" << 2 << 50.0 << 0.0 << "This Receiving List was already paid";
}

void TestPaidStatus::statusLine()
{
    QFETCH(QString, document);
    QFETCH(int, decimals);
    QFETCH(double, total);
    QFETCH(double, balance);
    QFETCH(QString, line);
    // This must come before the call below, since the rounding depends on it.
    Module1::AmountDecimals = decimals;
    QCOMPARE(PaidStatus::statusLine(document, total, balance), line);
}

// A window clears the line it showed once the document has no payments left:
// either line of its own document, and nothing else.
void TestPaidStatus::eitherLineIsKnown()
{
    const QString receipt = QStringLiteral("Receiving List");
    QVERIFY(PaidStatus::isStatusLine(QStringLiteral("This Receiving List was already paid"), receipt));
    QVERIFY(PaidStatus::isStatusLine(QStringLiteral("Payments were already applied to this Receiving List"), receipt));
    // The wording is right but the document is another one, so a window must not take this line
    // for its own.
    QVERIFY(!PaidStatus::isStatusLine(QStringLiteral("This Invoice was already paid"), receipt));
    QVERIFY(!PaidStatus::isStatusLine(QStringLiteral("Saved"), receipt));
    // An empty status line is not a known line either.
    QVERIFY(!PaidStatus::isStatusLine(QString(), receipt));
}

TRO_TEST_MAIN(TestPaidStatus)
#include "tst_paidstatus.moc"
