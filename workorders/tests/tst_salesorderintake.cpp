// A sales order copied into a work order or transfer: header merge, lines
// with the order line's key, and the work order's stock row kept, on both
// engines; the editor's command with its picker and question.
#include "core/Module1.h"
#include "core/Session.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/SalesOrderIntake.h"
#include "workorders/tests/WorkOrderFixture.h"
#include "workorders/ui/InvoiceO.h"

#include <QAction>
#include <QtTest>

using namespace WorkOrderTests;
using WorkOrders::WorkOrderSave;

namespace {

// Customer 12 and two approved orders of it: 1001 (shipping 5, discount 1,
// ship-to line 1 and 2, notes) with two lines, 1002 (shipping 2.5, discount
// 0.25, other ship-to lines) with one line.
const char *const intakeOrderRows = R"SQL(
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (12,'C-12','Ann Ltd','Ann Company');
INSERT INTO SOrder (InvKey, InvNomer, Customer, Status, Shipping, Discount, ShipTo1, ShipTo2, ShipTo3, Notes, KeyCode)
  VALUES (1,'1001',12,0,5,1,'Ann Company','1 Hill Rd','','first notes','EBAY'),
         (2,'1002',12,0,2.5,0.25,'Other Name','9 Other St','Springfield','second notes','');
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Taxable, Quantity, UnitPrice)
  VALUES (11,'1001',1,'A','Part A','Y',2,15),(12,'1001',2,'B','Part B','N',1,30),(21,'1002',3,'C','Part C','Y',4,8);
)SQL";

// Flattens the lines to "ProductCode|Quantity|UnitPrice|OrdDetKey|ProductKey", so one comparison
// checks their content, their order and their number. QString::number drops trailing zeros: the
// first line of order 1001 reads "A|2|15|11|1".
QStringList intakeLines(const WorkOrders::WorkOrderDocument &d)
{
    QStringList out;
    for (int i = 0; i < d.lineCount(); ++i)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(d.lineText(i, QStringLiteral("ProductCode")).trimmed(),
                        QString::number(d.lineNumber(i, QStringLiteral("Quantity"))),
                        QString::number(d.lineNumber(i, QStringLiteral("UnitPrice"))),
                        QString::number(d.lineNumber(i, QStringLiteral("OrdDetKey"))),
                        QString::number(d.lineNumber(i, QStringLiteral("ProductKey"))));
    return out;
}

}

// The engines are global data, so Qt Test runs each test function once per engine, and
// commandCancelledOrRefused once per engine for each of its own rows.
class TestSalesOrderIntake : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Runs before each data row, so the session a test works in never carries over from the row
    // before.
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void twoOrdersIntoATransfer();
    void workOrderKeepsOneStockRow();
    void commandCancelledOrRefused_data();
    void commandCancelledOrRefused();
};

// Takes two orders one after the other into the same document, so each header field shows its own
// merge rule: added up, joined, replaced, or kept once filled. The expected values depend on 1001
// being taken first.
void TestSalesOrderIntake::twoOrdersIntoATransfer()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    fx.script(QString::fromLatin1(intakeOrderRows));
    Doc doc(QStringLiteral("Transfer"));
    QVERIFY(doc.d.Form_Load());
    // The user filled the first ship-to line; the only line is empty.
    doc.d.setHeader(QStringLiteral("ShipTo1"), QStringLiteral("Typed by hand"));
    // The test needs one empty line to start from, whether or not Form_Load leaves one, and the
    // intake begins at the current row.
    if (doc.d.lineCount() == 0)
        doc.d.addLine();
    doc.d.currentRow = 0;
    QVERIFY(WorkOrders::takeInSalesOrder(doc.d, 1));
    QVERIFY(WorkOrders::takeInSalesOrder(doc.d, 2));
    QCOMPARE(doc.d.headerText(QStringLiteral("OrdNomer")), QStringLiteral("1001,1002"));
    // Shipping and discount are added up over the orders: 5 + 2.5 = 7.5 and 1 + 0.25 = 1.25.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Shipping")), 7.5);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Discount")), 1.25);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Customer")), 12.0);
    // The numbers of both orders are joined in OrdNomer, but OrdKey holds one key, that of the
    // order taken last.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("OrdKey")), 2.0);
    // A ship-to line is filled only while it is empty. The typed first line stays, the second
    // comes from 1001, and the third, empty in 1001, is filled by 1002. Notes and KeyCode likewise
    // keep what 1001 gave them.
    QCOMPARE(doc.d.headerText(QStringLiteral("ShipTo1")), QStringLiteral("Typed by hand"));
    QCOMPARE(doc.d.headerText(QStringLiteral("ShipTo2")), QStringLiteral("1 Hill Rd"));
    QCOMPARE(doc.d.headerText(QStringLiteral("ShipTo3")), QStringLiteral("Springfield"));
    QCOMPARE(doc.d.headerText(QStringLiteral("Notes")), QStringLiteral("first notes"));
    QCOMPARE(doc.d.headerText(QStringLiteral("KeyCode")), QStringLiteral("EBAY"));
    // The empty line took the first order line; no empty line is left over.
    QCOMPARE(intakeLines(doc.d), (QStringList{"A|2|15|11|1", "B|1|30|12|2", "C|4|8|21|3"}));
    QVERIFY(doc.d.changed);
    // The orders themselves are unchanged.
    QCOMPARE(fx.rows(QStringLiteral("select count(*) from OrderDetail")), QStringList{QStringLiteral("3")});
    // An order that is gone copies nothing.
    QVERIFY(!WorkOrders::takeInSalesOrder(doc.d, 99));
    // The count is still the two lines of 1001 and the one of 1002, so the failed intake added no
    // line either.
    QCOMPARE(doc.d.lineCount(), 3);
}

// In a work order OrdKey holds the RecDetKey of its 'm' row in ReceiverDetail, not the key of a
// sales order. An intake that wrote the order's key there, as it does in a transfer, would cut the
// work order off from its stock row.
void TestSalesOrderIntake::workOrderKeepsOneStockRow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    fx.script(QString::fromLatin1(intakeOrderRows));
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.assembly(1, 50);
    doc.setLine(0, QStringLiteral("A"), 2, 9, 1);
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    const int key = doc.d.pbInvKey;
    // Read before the order is taken in, as the value that both the header and the stock row must
    // still show after the second save.
    const QString ordKey = fx.rows(QStringLiteral("select OrdKey from Invoice where InvKey=%1").arg(key)).value(0);
    // Reopened, an order taken in, saved again: still one 'm' row, the same one.
    Doc again(QStringLiteral("WorkOrder"), key);
    QVERIFY(again.d.Form_Load());
    again.d.currentRow = again.d.lineCount() - 1;
    QVERIFY(WorkOrders::takeInSalesOrder(again.d, 2));
    QCOMPARE(again.d.headerText(QStringLiteral("OrdNomer")), QStringLiteral("1002"));
    QCOMPARE(again.save(), WorkOrderSave::Outcome::Saved);
    QVERIFY2(again.messages.isEmpty(), qPrintable(again.messages.join('|')));
    QCOMPARE(fx.rows(QStringLiteral("select count(*) from ReceiverDetail where ReceiverNomer='m'")), QStringList{QStringLiteral("1")});
    // The order's number reaches the header, while OrdKey keeps its value from the first save.
    QCOMPARE(fx.rows(QStringLiteral("select OrdKey, OrdNomer from Invoice where InvKey=%1").arg(key)),
             QStringList{ordKey + QStringLiteral("|1002")});
    QCOMPARE(fx.rows(QStringLiteral("select RecDetKey from ReceiverDetail where ReceiverNomer='m'")), QStringList{ordKey});
    // The copied line is saved with the key of its order line, 21 for part C, which ties it to the
    // sales order.
    QCOMPARE(fx.rows(QStringLiteral("select OrdDetKey from InvoiceDetail where ProductCode='C'")), QStringList{QStringLiteral("21")});
}

void TestSalesOrderIntake::commandCancelledOrRefused_data()
{
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("copied");
    // The answer is Yes here too, so only the cancelled picker can be what stops the copy.
    QTest::newRow("picker cancelled") << -1 << int(Dialogs::Yes) << false;
    QTest::newRow("No") << 1 << int(Dialogs::No) << false;
    QTest::newRow("Yes") << 1 << int(Dialogs::Yes) << true;
}

// Drives the menu command through its three stages: the picker names an order, the question asks
// for consent, and only then is the order copied. Stopping at either of the first two must leave
// the document as it was.
void TestSalesOrderIntake::commandCancelledOrRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, picked);
    QFETCH(int, answer);
    QFETCH(bool, copied);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    fx.script(QString::fromLatin1(intakeOrderRows));
    TestSupport::DialogRecorder dialogs;
    // The answer is set before the command is triggered, because the question comes up while
    // trigger() is still running.
    dialogs.answer(answer);
    InvoiceO w;
    w.pbRegim = QStringLiteral("Transfer");
    w.pbInvKey = -1;
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    QVERIFY(w.mnuSaleOrder->isEnabled());
    QList<int> asked;
    // Stands in for the picker window and returns the row's choice: -1 for a cancel, otherwise the
    // InvKey of the order, 1 for 1001. Each call appends two values, so a size of 2 below means
    // the picker was opened once.
    w.orderPicker = [&](QWidget *, int preset, int customer) {
        asked << preset << customer;
        return picked;
    };
    // Counted after loading, since a new transfer may already hold a line.
    const int linesBefore = w.doc.lineCount();
    w.mnuSaleOrder->trigger();
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked[0] <= 0); // a new transfer names no order yet
    // The question belongs to a picked order; after a cancel no dialog may appear. value(0) gives
    // an empty request if none was recorded, so a missing question fails the comparison instead of
    // reading past the list.
    if (picked > 0) {
        QCOMPARE(dialogs.requests().value(0).text, QStringLiteral("Are you sure you want to add records from Sale Order?"));
        QCOMPARE(dialogs.requests().value(0).title, QStringLiteral("Add  Order  "));
    } else {
        QVERIFY(dialogs.requests().isEmpty());
    }
    QCOMPARE(w.doc.headerText(QStringLiteral("OrdNomer")), copied ? QStringLiteral("1001") : QString());
    QCOMPARE(w.doc.changed, copied);
    if (copied) {
        // Copied lines are unsaved work, so the save button has to be enabled.
        QCOMPARE(w.cmdUpdate->isEnabled(), true);
        QCOMPARE(w.grdDataGrid->model()->index(0, 0).isValid(), true);
    } else {
        QCOMPARE(w.doc.lineCount(), linesBefore);
    }
    // The Yes row leaves the document changed; the flag is cleared before the window is destroyed
    // at the end of the scope.
    w.doc.SetChanged(false);
}

TRO_TEST_MAIN(TestSalesOrderIntake)
#include "tst_salesorderintake.moc"
