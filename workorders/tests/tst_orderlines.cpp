// The open order lines of an item (sales orders still to invoice, purchase
// orders still to receive) and the template list's deletion checks, on both
// engines, with the windows that show them.
#include "core/AppContext.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/OrderLines.h"
#include "workorders/tests/WorkOrderFixture.h"
#include "workorders/ui/WorkOrdersCommands.h"
#include "workorders/ui/TemplateList.h"
#include "items/ui/ProduDet.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTimer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace WorkOrderTests;

namespace {

// Item A (key 1): order SO-1 (approved) 10 ordered, 4 invoiced; SO-1 also
// 3 of A fully invoiced; SO-2 (waiting) 7; PO-1 of A 5 received in full and
// 8 with 3 received, and a cancelled receipt of 2 more that does not count.
const char *const orderRows = R"SQL(
INSERT INTO SOrder (InvKey, InvNomer, Date, Status) VALUES (1,'SO-1','2024-05-02 00:00:00',0),(2,'SO-2','2024-05-03 00:00:00',1);
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, Quantity, UnitPrice)
  VALUES (11,'SO-1',1,10,15),(12,'SO-1',1,3,15),(13,'SO-2',1,7,15),(14,'SO-1',2,1,30);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status) VALUES (21,'I-1',0,0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, OrdDetKey, Status)
  VALUES (31,'I-1',1,4,11,0),(32,'I-1',1,3,12,0);
INSERT INTO POrder (POrdKey, POrdNomer, Date, DateRequired, Status)
  VALUES (41,'PO-1','2024-05-04 00:00:00','2024-06-01 00:00:00',0);
INSERT INTO POrderDetail (POrdDetKey, POrdNomer, ProductKey, Quantity, UnitPrice, Status)
  VALUES (51,'PO-1',1,5,9,0),(52,'PO-1',1,8,9.5,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, POrdDetKey, Status)
  VALUES (61,'R-1',1,5,51,0),(62,'R-1',1,3,52,0),(63,'R-1',1,2,52,2);
INSERT INTO Template (PKey, FormName, TemplateName)
  VALUES (1,'Invoice','Plain'),(2,'PaymentVen','Cheque'),(3,'ProductList','Items'),(4,'CustomerRMA','Ticket'),
         (5,'Invoice','Unused'),(6,'Customer','Card');
UPDATE Invoice SET TemplateKey=1;
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, TemplateKey) VALUES (22,'I-2',0,0,1);
INSERT INTO Payment (PaymentKey, PaymentNomer, TemplateKey) VALUES (1,'P1',1);
INSERT INTO PaymentVen (PaymentKey, PaymentNomer, TemplateKey) VALUES (1,'V1',2);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, TemplateKey) VALUES (1,'C1','C1',6),(2,'C2','C2',6);
)SQL";

// The three tests hand this same list to their fixtures, so a query or window under test that
// comes to read another view needs that view named here.
QStringList orderViews()
{
    return viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("pAllocated1"), QStringLiteral("OnOrdered1"),
                                   QStringLiteral("OnOrder"), QStringLiteral("pAllocated")});
}

// Call it after loadWorkOrderRows, as the tests do: the script refers to items by ProductKey 1 and
// 2 but inserts no Product rows itself.
void loadOrderRows(const SharedConnectionFixture &fx)
{
    fx.script(QString::fromLatin1(orderRows));
    // The script writes Template keys 1 to 6 itself, which does not advance a PostgreSQL sequence.
    // With the sequence set to 100 the next generated key is 101, clear of those rows.
    if (fx.isServer())
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('template', 'pkey'), 100)"));
}

// Flattens a result to one string per row, cells joined by '|', so that a whole row can be
// compared at once and the same expected text serves both engines.
QStringList rowsOf(const ado::QueryResult &r)
{
    QStringList out;
    for (qsizetype i = 0; i < r.rows; ++i) {
        QStringList cells;
        for (int c = 0; c < int(r.columns.size()); ++c) {
            const QVariant v = r.value(i, c);
            // Dates lose their time of day and text stays as it is. The rest goes through double,
            // so 9.50 reads "9.5", 6.00 reads "6" and a null number reads "0". QString::number
            // keeps six significant digits, so larger test figures would come out rounded.
            cells << (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate
                          ? v.toDate().toString(Qt::ISODate)
                          : v.typeId() == QMetaType::QString ? v.toString()
                                                             : QString::number(v.toDouble()));
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

}

// The engine rows are QtTest global data: each test function runs once per engine, and
// templateRefusals once per engine for each of its own rows.
class TestOrderLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // The window checks expect prices such as "9.50" and "15.00"; rowsOf formats without this
    // setting.
    void initTestCase() { Module1::PriceDecimals = 2; }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // QtTest calls this before each test function and each data row, so no session state carries
    // over from the run before.
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void openLines();
    void templateRefusals_data();
    void templateRefusals();
    void windows();
};

void TestOrderLines::openLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // Declared before the fixture, and so destroyed after it.
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, orderViews());
    loadWorkOrderRows(fx);
    loadOrderRows(fx);
    ado::Connection &c = *Module1::RequireConnection();
    // Approved order: 10 less 4 invoiced; the fully invoiced line and the
    // waiting order's line are not shown.
    QCOMPARE(rowsOf(WorkOrders::openOrderLines(c, 1, false)), QStringList{QStringLiteral("SO-1|2024-05-02|6|15")});
    // The line received in full is not shown; a cancelled receipt does not count.
    QCOMPARE(rowsOf(WorkOrders::openOrderLines(c, 1, true)),
             QStringList{QStringLiteral("PO-1|2024-05-04|5|9.5|2024-06-01")});
    // No order line of the script names item 3; the answer expected is an empty result, not an
    // error.
    QVERIFY(rowsOf(WorkOrders::openOrderLines(c, 3, false)).isEmpty());
}

// The keys are the PKey values of the script's Template rows. An empty refusal means the template
// may be deleted.
void TestOrderLines::templateRefusals_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("refusal");
    // Payment P1 uses this template as well, but the expected text names the invoices alone.
    QTest::newRow("two invoices and a payment")
        << 1 << "Invoice" << "You can not delete this template because you use it in 2 invoices";
    QTest::newRow("vendor payment only") << 2 << "PaymentVen"
                                         << "You can not delete this template because you use it in 1 payments";
    // No record of the script uses templates 3 and 4, yet both are refused, without a count: here
    // the form decides, not the usage.
    QTest::newRow("item list") << 3 << "ProductList" << "You can not delete this template";
    QTest::newRow("return ticket") << 4 << "CustomerRMA" << "You can not delete this template";
    QTest::newRow("customers") << 6 << "Customer" << "You can not delete this template because you use it for 2 customers";
    // Template 5 has the same form as the used template 1, so this row fails if usage is counted
    // by form instead of by key.
    QTest::newRow("unused") << 5 << "Invoice" << "";
}

void TestOrderLines::templateRefusals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, key);
    QFETCH(QString, form);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, orderViews());
    loadWorkOrderRows(fx);
    loadOrderRows(fx);
    // Checks the text alone; that a refused template really stays in the table is checked in
    // windows().
    QTEST(WorkOrders::templateDeleteRefusal(*Module1::RequireConnection(), key, form), "refusal");
}

// The template list deletes an unused template after Yes and refuses a used
// one; the order-lines window shows the purchase lines.
void TestOrderLines::windows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, orderViews());
    loadWorkOrderRows(fx);
    loadOrderRows(fx);
    registerWorkOrdersCommands(CommandRegistry::instance(), AppContext::current());
    QVERIFY(CommandRegistry::instance().hasEditor(QLatin1String(OrderLinesRequest::editor)));

    TestSupport::DialogRecorder boxes;
    frmTemplateList list;
    QVERIFY(list.Form_Load());
    // The pointer is kept across the deletions below, so the list has to refill this same model
    // when it reads again.
    QAbstractItemModel *m = list.DataGrid1->model();
    QCOMPARE(m->rowCount(), 6);
    QVERIFY(list.DataGrid1->isColumnHidden(0));
    // Looks the row up by name at each call, since positions shift once a template is deleted; -1
    // means the name is not listed.
    auto rowOf = [&](const QString &name) {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString() == name)
                return r;
        return -1;
    };
    // No keeps it.
    list.DataGrid1->selectRow(rowOf(QStringLiteral("Unused")));
    // The answer has to be set before the click, because the question comes up while click() is
    // still running.
    boxes.answer(Dialogs::No);
    list.OKButton->click();
    QCOMPARE(m->rowCount(), 6);
    // A used template: the question, then the refusal; nothing deleted.
    boxes.clear();
    list.DataGrid1->selectRow(rowOf(QStringLiteral("Plain")));
    boxes.answer(Dialogs::Yes);
    list.OKButton->click();
    QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("Do you really want to delete this template?"),
                                         QStringLiteral("You can not delete this template because you use it in 2 invoices")}));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT count(*) FROM Template")).toInt(), 6);
    // Yes on the unused one deletes it and the list reads again.
    boxes.clear();
    list.DataGrid1->selectRow(rowOf(QStringLiteral("Unused")));
    boxes.answer(Dialogs::Yes);
    list.OKButton->click();
    QCOMPARE(m->rowCount(), 5);
    QCOMPARE(rowOf(QStringLiteral("Unused")), -1);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT count(*) FROM Template WHERE PKey=5")).toInt(), 0);
    list.resize(600, 400);
    // The picture is only for looking at; the result of save() is not checked.
    list.grab().save(QStringLiteral("/tmp/tl58_templates.png"));

    frmSalesOrders lines;
    lines.pbProductKey = 1;
    // "POrder" selects the purchase lines; the empty value set further down selects the sales
    // lines.
    lines.pbRegim = QStringLiteral("POrder");
    QVERIFY(lines.Form_Load());
    QCOMPARE(lines.windowTitle(), QStringLiteral("Purchase orders"));
    QAbstractItemModel *l = lines.DataGrid1->model();
    QCOMPARE(l->rowCount(), 1);
    // The window shows month before day: 2024-05-04 becomes 05/04/2024.
    QCOMPARE(l->index(0, 1).data().toString(), QStringLiteral("05/04/2024"));
    QCOMPARE(l->index(0, 2).data().toString(), QStringLiteral("5"));
    QCOMPARE(l->index(0, 3).data().toString(), QStringLiteral("9.50"));
    lines.grab().save(QStringLiteral("/tmp/tl58_polines.png"));
    // The second load on the same window must replace the purchase line, not add to it, and must
    // keep the model that l points to.
    lines.pbRegim.clear();
    QVERIFY(lines.Form_Load());
    QCOMPARE(lines.windowTitle(), QStringLiteral("Sales orders"));
    QCOMPARE(l->rowCount(), 1);
    QCOMPARE(l->index(0, 2).data().toString(), QStringLiteral("6"));
    QCOMPARE(l->index(0, 3).data().toString(), QStringLiteral("15.00"));

    // The item editor's On Order opens the purchase lines of the item shown.
    ProduDet item;
    item.pbRegim = QStringLiteral("Product");
    item.pbInvKey = 1;
    item.pbNew = false;
    boxes.clear();
    // If the load fails, the boxes recorded so far become the failure message.
    QVERIFY2(item.Form_Load(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QVERIFY(item.cmdAllocated->isEnabled());
    QVERIFY(item.cmdOnOrder->isEnabled());
    QString seenTitle;
    // Stays -1 if the window is never seen, which no real row count can equal.
    int seenRows = -1;
    // The window opened by the button is modal, so click() returns only once it is closed. The
    // timer therefore starts before the click and reads the window from inside its event loop.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *w = qobject_cast<frmSalesOrders *>(QApplication::activeModalWidget())) {
            // Stopped first, so that no further tick handles the window again while it closes.
            poll.stop();
            seenTitle = w->windowTitle();
            seenRows = w->DataGrid1->model()->rowCount();
            // Ends the modal loop and lets the click below return.
            w->reject();
        }
    });
    poll.start();
    item.cmdOnOrder->click();
    QCOMPARE(seenTitle, QStringLiteral("Purchase orders"));
    QCOMPARE(seenRows, 1);
    item.close();
    // A new item has no order lines to show.
    ProduDet fresh;
    fresh.pbRegim = QStringLiteral("Product");
    fresh.pbNew = true;
    QVERIFY(fresh.Form_Load());
    QVERIFY(!fresh.cmdAllocated->isEnabled());
    fresh.close();
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
TRO_TEST_MAIN(TestOrderLines)
#include "tst_orderlines.moc"
