/*
 * Checks the overview's four lists, reorder, bills, invoices and sales orders, first as recordsets
 * in Overview and then as grids in OverviewPanel. A test usually fills a fresh database through
 * ViewsFixture, calls ShowOverview, which reads through Module1::mConn, and compares the rows as
 * joined texts. Every test function runs once for each engine, since the engine is global test
 * data, and server runs are skipped when no server is available. Several expectations differ by
 * engine because a database file is read with other query texts than a server.
 */
#include "testsupport/EditorRecorder.h"
#include "core/AppContext.h"
#include "core/TextRoutines.h"
#include "core/Module1.h"
#include "items/tests/ViewsFixture.h"
#include "core/CommandRegistry.h"
#include "mainwindow/Overview.h"
#include "mainwindow/ui/OverviewPanel.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "database/views/ViewInstaller.h"
#include "database/schema/Schema.h"
#include "testsupport/TestMain.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// The tables handed to ViewsFixture, covering every table that the inserts below write to.
const QStringList tables = {"Product", "ReceiverDetail", "Receiver", "InvoiceDetail", "Invoice", "POrderDetail",
                            "POrder", "SOrder", "OrderDetail", "Vendor", "Customer", "PaymentDetail", "Payment"};

// A macro because QSKIP returns from the function it stands in; inside a helper function the test
// itself would go on. It has to come before the fixture, which needs the server.
#define SKIP_WITHOUT_SERVER(engine) \
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable()) QSKIP("TRO_PG_CONNINFO is not set")

// Rows of a recordset as "a|b|c" texts (numbers as the shortest text).
QStringList rowsOf(const ado::RecordsetPtr &rs, const QStringList &fields)
{
    // A missing recordset and an empty one both give an empty list, so a test that must tell them
    // apart checks the pointer itself.
    QStringList out;
    if (!rs || rs->RecordCount() == 0)
        return out;
    // This moves the recordset's own cursor and leaves it behind the last row.
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        QStringList cells;
        for (const QString &f : fields) {
            const QVariant v = rs->value(f);
            // QString::number keeps six significant digits, so a balance with a tiny binary
            // remainder still reads "0.03". reorderReadPerItemEqualsReport needs the exact figures
            // and uses its own reader with 17 digits.
            cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
        }
        out << cells.join(u'|');
    }
    return out;
}

}

class TestOverview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data();
    // Releases what the fixtures hold once, after the last test, and not after each one.
    void cleanupTestCase() { ViewsFixture::releaseAll(); }
    // The registry is shared by the process. Editors or panels left by an earlier test would
    // change whether Create PO is enabled and whether registration starts without a panel.
    void init() { CommandRegistry::instance().clear(); }

    void reorderQuantity();
    void reorderReadPerItemEqualsReport();
    void balancesAboveTwoCents();
    void ordersCoveredByInvoices_data();
    void ordersCoveredByInvoices();
    void nextSort();
    void panelSortsAndOpens();
    void gridsSwitchedOff();
    void registration();
    void listDatesAsTheEditorsShowThem();
    void anotherDatabaseReadWhole();
};

// Rows added here are global: Qt Test runs every test function for each of them and combines them
// with a function's own rows. The five rows of ordersCoveredByInvoices thus run five times per
// engine.
void TestOverview::initTestCase_data()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : TestSupport::engines())
        QTest::newRow(qPrintable(e)) << e;
}

void TestOverview::reorderQuantity()
{
    QFETCH_GLOBAL(QString, engine);
    SKIP_WITHOUT_SERVER(engine);
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    // Target 4 makes the view's Reorder 4-3-2 = -1; target 5 makes it 0.
    db.exec(R"SQL(
INSERT INTO Vendor (VendorKey, VendorNomer, FullName) VALUES (1,'V1','Alder Supply');
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType, MinQuantity, TargetQuantity, PrefVendorKey, ListPrice, PODescription) VALUES
 (1,'A','Anvil',2,10,4,1,12.5,'Heavy anvil'),(2,'B','Bellows',2,10,5,1,3,''),(3,'C','Chisel',2,5,9,NULL,1,''),
 (4,'D','Dowel',2,0,0,NULL,1,'');
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status) VALUES (1,'R-1',0,'2024-01-01 00:00:00',1,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Costs, Status) VALUES (1,'R-1',1,3,1,0),(2,'R-1',2,3,1,0),(3,'R-1',3,9,1,0);
INSERT INTO POrder (POrdKey, POrdNomer, Date, Vendor, Status) VALUES (1,'PO-1','2024-01-02 00:00:00',1,0);
INSERT INTO POrderDetail (POrdDetKey, POrdNomer, ProductKey, Quantity, UnitPrice, Status) VALUES (1,'PO-1',1,2,1,0),(2,'PO-1',2,2,1,0);
)SQL");
    Overview o;
    o.ShowOverview();
    // Anvil's Reorder is negative, so the quantity falls back to minimum less stock and open
    // orders: 10-3-2 = 5. Bellows has exactly 0, which is kept. The receipts name no order line,
    // so the 2 ordered stay open. Chisel has 9 against a minimum of 5 and Dowel has no minimum, so
    // neither is listed.
    QCOMPARE(rowsOf(o.rs[Overview::Reorder], {"ItemName", "ListPrice", "Reord", "PrefVendor", "PODescription", "OnHand", "OnOrdered"}),
             (QStringList{"Anvil|12.5|5|Alder Supply|Heavy anvil|3|2", "Bellows|3|0|Alder Supply||3|2"}));
}

// The reorder grid of a database file sums each item's lines itself instead of
// reading ReorderReport; its rows must be those of the report, figure for
// figure. The file text is plain enough to run on the server too, so both
// engines compare it with their own report.
void TestOverview::reorderReadPerItemEqualsReport()
{
    QFETCH_GLOBAL(QString, engine);
    SKIP_WITHOUT_SERVER(engine);
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    // Bellows: 12 received live (6 against its order line), 5 on a cancelled
    // receipt line, 4 transferred; 3 invoiced, 2 on a cancelled invoice, 1 on
    // a kind-3 document; ordered 10, 6 of it received (a cancelled receipt of
    // 4 more against the same line does not count). Chisel: tenths, so that the order of the arithmetic
    // shows. Dowel: over-received order line (open 0). Hasp: allocated on a
    // sales order and a cancelled order line. Emery is a service, File has no
    // minimum, Gouge has enough.
    db.exec(R"SQL(
INSERT INTO Vendor (VendorKey, VendorNomer, FullName) VALUES (1,'V1','Alder Supply'),(2,'V2','Birch Trade');
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType, MinQuantity, TargetQuantity, PrefVendorKey, ListPrice, PODescription) VALUES
 (1,'A','Anvil',2,10,4,1,12.5,'Heavy anvil'),(2,'B','Bellows',2,20,30,2,3,'Leather'),(3,'C','Chisel',4,0.7,NULL,1,1.1,''),
 (4,'D','Dowel',12,5,1,NULL,1,''),(5,'E','Emery',1,10,10,1,1,''),(6,'F','File',2,0,0,1,1,''),
 (7,'G','Gouge',2,5,5,1,1,''),(8,'H','Hasp',2,6,8,2,2.25,NULL);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status) VALUES (1,'R-1',0,'2024-01-01 00:00:00',1,0);
INSERT INTO POrder (POrdKey, POrdNomer, Date, Vendor, Status) VALUES (1,'PO-1','2024-01-02 00:00:00',1,0);
INSERT INTO POrderDetail (POrdDetKey, POrdNomer, ProductKey, Quantity, UnitPrice, Status) VALUES
 (1,'PO-1',1,2,1,0),(2,'PO-1',2,10,1,0),(3,'PO-1',4,2,1,NULL),(4,'PO-1',8,7,1,2),(5,'PO-1',3,0.3,1,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Costs, Status, Transfer, POrdDetKey) VALUES
 (1,'R-1',1,3,1,0,0,NULL),(2,'R-1',2,6,1,0,0,2),(3,'R-1',2,6,1,NULL,NULL,0),(4,'R-1',2,5,1,2,0,0),(5,'R-1',2,4,1,0,1,0),
 (6,'R-1',2,4,1,2,0,2),(7,'R-1',3,0.1,1,0,0,5),(8,'R-1',4,3,1,0,0,3),(9,'R-1',5,1,1,0,0,0),(10,'R-1',7,9,1,0,0,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ExchangeRate) VALUES
 (1,'I-1',0,'2024-02-01 00:00:00',5,0,0,1),(2,'I-2',0,'2024-02-02 00:00:00',5,2,0,1),(3,'I-3',3,'2024-02-03 00:00:00',5,0,0,1);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Status, OrdDetKey) VALUES
 (1,'I-1',1,2,3,1,0,0),(2,'I-2',2,2,2,1,2,0),(3,'I-3',3,2,1,1,0,0),(4,'I-1',1,3,0.2,1,0,0),(5,'I-1',1,8,1,1,NULL,0);
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ExchangeRate) VALUES (1,'SO-1',0,'2024-01-01 00:00:00',5,0,9,1);
INSERT INTO OrderDetail (InvDetKey, InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Status, AllocStatus) VALUES
 (1,'SO-1',1,8,4,1,0,''),(2,'SO-1',1,8,2,1,0,'');
)SQL");
    // On a server the overview's own query is the yardstick. On a file it is a select on
    // ReorderReport with the same filter, fallback and order that the per-item text must
    // reproduce.
    const QString reportText = db.isServer() ? Overview::query(Overview::Reorder, ado::Engine::PostgreSQL)
        : QStringLiteral("Select ItemName,ListPrice,iif(Reorder>=0,Reorder,MinQuantity-OnHand-OnOrdered) As Reord,PrefVendor,"
                         "PODescription,OnHand,OnOrdered from ReorderReport where (OnHand+OnOrdered) < MinQuantity and MinQuantity > 0 "
                         "Order by PrefVendor,ItemName");
    // Every figure to the last bit, with its type.
    const auto rows = [&db](const QString &sql) {
        // Reads straight from the connection, without Overview or a recordset, so the two query
        // texts are compared and nothing else. Seventeen significant digits are enough to tell any
        // two different doubles apart.
        const ado::QueryResult r = db.db.connection()->query(sql);
        QStringList out;
        for (qsizetype i = 0; i < r.rows; ++i) {
            QStringList cells;
            for (int c = 0; c < r.columns.size(); ++c) {
                const QVariant v = r.value(i, c);
                cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString());
            }
            out << cells.join(u'|');
        }
        return out;
    };
    const QStringList report = rows(reportText);
    // Rows are compared in order, so sorting counts too. A NULL status counts as live: the 12
    // Bellows received are two lines of 6, one with status 0 and one with NULL.
    QCOMPARE(rows(Overview::fileReorderQuery()), report);
    QStringList names;
    for (const QString &row : report)
        names << row.section(u'|', 0, 0);
    // The order is by vendor, then item. Dowel has no preferred vendor and comes first, then Anvil
    // and Chisel from Alder Supply, then Bellows and Hasp from Birch Trade. Dowel is listed
    // because its 3 on hand are below the minimum of 5.
    QCOMPARE(names, (QStringList{"Dowel", "Anvil", "Chisel", "Bellows", "Hasp"}));
    // Bellows: on hand 12-3 = 9, on order 10-6 = 4, target 30 gives 17.
    QCOMPARE(report.at(3), QString("Bellows|3|17|Birch Trade|Leather|9|4"));

    if (!db.isServer()) {
        // the dashboard on a file reads the per-item text
        Overview o;
        // The names are enough here, as the figures of the same text were compared above. On a
        // server the report text already is the overview's query.
        o.ShowOverview();
        QCOMPARE(rowsOf(o.rs[Overview::Reorder], {"ItemName"}), names);
    }
}

void TestOverview::balancesAboveTwoCents()
{
    QFETCH_GLOBAL(QString, engine);
    SKIP_WITHOUT_SERVER(engine);
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    db.exec(R"SQL(
INSERT INTO Vendor (VendorKey, VendorNomer, FullName) VALUES (1,'V1','Alder Supply');
INSERT INTO Customer (CustomerKey, FullName) VALUES (5,'Ann');
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status, Total, ExchangeRate) VALUES
 (1,'R-2c',0,'2024-01-01 00:00:00',1,0,0.02,1),(2,'R-3c',0,'2024-01-02 00:00:00',1,0,0.03,1),
 (3,'R-void',0,'2024-01-03 00:00:00',1,2,50,1),(4,'R-ret',1,'2024-01-04 00:00:00',1,0,50,1);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ExchangeRate) VALUES
 (1,'I-2c',0,'2024-02-01 00:00:00',5,0,0.02,1),(2,'I-3c',0,'2024-02-02 00:00:00',5,0,0.03,1);
)SQL");
    Overview o;
    o.ShowOverview();
    // A balance of 0.02 is left out and 0.03 is listed, for bills and invoices alike. The two
    // receivers of 50 are far above the limit and drop out for other reasons, one by its status 2
    // and one by its TxnType 1.
    QCOMPARE(rowsOf(o.rs[Overview::Bills], {"InvKey", "InvNomer", "FullName", "BalanceDue"}), QStringList{"2|R-3c|Alder Supply|0.03"});
    QCOMPARE(rowsOf(o.rs[Overview::Invoices], {"InvKey", "InvNomer", "CustomerName", "BalanceDue"}), QStringList{"2|I-3c|Ann|0.03"});
}

void TestOverview::ordersCoveredByInvoices_data()
{
    // An invoice takes an order off the list when the second part of its comma-separated OrdNomer
    // names the order and its total is at least the order's allocated amount, here 70.
    QTest::addColumn<QString>("ordNomer");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("removed");
    QTest::newRow("total reaches the allocated") << "Q-7,SO-1" << 70.0 << true;
    // The third part is ignored; only the second has to match the order.
    QTest::newRow("total above") << "Q-7,SO-1,x" << 95.0 << true;
    QTest::newRow("total just below") << "Q-7,SO-1" << 69.99 << false;
    // SO-1 stands in the first part here, so the order stays although the total would cover it.
    QTest::newRow("order named first") << "SO-1,Q-7" << 70.0 << false;
    QTest::newRow("empty second part") << "SO-1," << 70.0 << false;
}

void TestOverview::ordersCoveredByInvoices()
{
    QFETCH_GLOBAL(QString, engine);
    SKIP_WITHOUT_SERVER(engine);
    QFETCH(QString, ordNomer);
    QFETCH(double, total);
    QFETCH(bool, removed);
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    // SO-1: total 100, 30 invoiced against it: 70 allocated. SO-2 has a ship date.
    db.exec(QStringLiteral(R"SQL(
INSERT INTO Customer (CustomerKey, FullName) VALUES (5,'Ann');
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ExchangeRate, DateShip) VALUES
 (1,'SO-1',0,'2024-01-01 00:00:00',5,0,100,1,NULL),(2,'SO-2',0,'2024-01-02 00:00:00',5,0,40,1,'2024-01-05 00:00:00');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ExchangeRate, OrdKey, OrdNomer) VALUES
 (1,'I-1',0,'2024-02-01 00:00:00',5,0,30,1,1,''),(2,'I-2',0,'2024-02-02 00:00:00',5,0,%1,1,0,'%2');
)SQL").arg(total).arg(ordNomer));
    // Two invoices act on SO-1 in different ways. I-1 points to it by OrdKey and lowers the
    // allocated amount, 100-30 = 70. I-2 has OrdKey 0 and names it in OrdNomer, which leaves the
    // amount alone but may drop the row.
    Overview o;
    o.ShowOverview();
    QStringList expected;
    if (!removed)
        expected << "1|SO-1|Ann|70";
    if (db.isServer())
        expected << "2|SO-2|Ann|40";   // only the file text leaves out shipped orders
    QCOMPARE(rowsOf(o.rs[Overview::SalesOrders], {"InvKey", "InvNomer", "FullName", "Allocated"}), expected);
    // The covered order leaves the recordset and not the table, so both orders must still be
    // stored.
    QCOMPARE(db.scalar("select count(*) from SOrder").toInt(), 2);   // nothing written
    // a re-read lists the order again
    o.requery(Overview::SalesOrders);
    QCOMPARE(rowsOf(o.rs[Overview::SalesOrders], {"InvNomer"}).first(), QString("SO-1"));
}

// Clicking the column already sorted turns its direction round, while another column starts
// ascending whatever came before. The text has the form of a recordset's Sort, a field name
// followed by ASC or DESC.
void TestOverview::nextSort()
{
    QCOMPARE(Overview::nextSort("", "Date"), QString("Date ASC"));
    QCOMPARE(Overview::nextSort("Date ASC", "Date"), QString("Date DESC"));
    QCOMPARE(Overview::nextSort("Date DESC", "Date"), QString("Date ASC"));
    QCOMPARE(Overview::nextSort("InvNomer ASC", "Date"), QString("Date ASC"));
}

void TestOverview::panelSortsAndOpens()
{
    QFETCH_GLOBAL(QString, engine);
    SKIP_WITHOUT_SERVER(engine);
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    db.exec(R"SQL(
INSERT INTO Customer (CustomerKey, FullName) VALUES (5,'Ann'),(6,'Bob'),(7,'Cid');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ExchangeRate) VALUES
 (1,'I-1',0,'2024-02-01 00:00:00',6,0,10,1),(2,'I-2',0,'2024-02-02 00:00:00',7,0,20,1),(3,'I-3',0,'2024-02-03 00:00:00',5,0,30,1);
)SQL");
    OverviewPanel panel;
    panel.resize(900, 600);
    panel.ShowOverview();
    // The panel keeps its grids, models and recordsets in arrays with the same Overview::Grid
    // index.
    QTableView *grid = panel.DataGrid[Overview::Invoices];
    RecordsetModel *m = panel.model[Overview::Invoices];
    QCOMPARE(m->rowCount(), 3);
    QVERIFY(grid->isColumnHidden(0));
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Invoice #"));
    // Reads a column's display texts in the model's current row order, so calling it again after a
    // click shows the effect of the sort.
    auto column = [&](int c) {
        QStringList v;
        for (int r = 0; r < m->rowCount(); ++r)
            v << m->data(m->index(r, c), Qt::DisplayRole).toString();
        return v;
    };
    // The customers were entered so that the first order is neither ascending nor descending by
    // name; each of the two clicks therefore has to change something.
    QCOMPARE(column(3), (QStringList{"Bob", "Cid", "Ann"}));
    panel.headerClicked(Overview::Invoices, 3);
    QCOMPARE(column(3), (QStringList{"Ann", "Bob", "Cid"}));
    panel.headerClicked(Overview::Invoices, 3);
    QCOMPARE(column(3), (QStringList{"Cid", "Bob", "Ann"}));

    // A double click opens the invoice in the sales editor; a save re-reads the grid.
    QList<TestSupport::OpenedEditor> opened;
    // The callback plays a user who saves: it sets the opened invoice's total to 0 and returns
    // true, upon which the panel reads the grid again. The filter limits the recorder to the
    // Invoice editor, so purchase orders stay without one.
    TestSupport::recordEditors(CommandRegistry::instance(), [&](const TestSupport::OpenedEditor &r) {
        opened << r;
        db.exec("UPDATE Invoice SET Total=0 WHERE InvKey=2");
        return true;
    }, {"Invoice"});
    // The row number refers to the sorted grid. After the descending sort row 0 is Cid, so getting
    // key 2 shows that the row was looked up in the current order.
    panel.openRow(Overview::Invoices, 0);   // Cid's invoice, key 2
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].pbRegim, QString("Invoice"));
    QCOMPARE(opened[0].key, 2);
    QVERIFY(!opened[0].pbNew);
    QCOMPARE(opened[0].party, -1);
    // Invoice 2 now has no balance left and falls out of the list, which takes the grid from 3
    // rows to 2.
    QCOMPARE(m->rowCount(), 2);
    // without an editor for bills nothing opens; Create PO waits for the purchase order editor
    QVERIFY(!panel.cmdCreatePO->isHidden());
    QVERIFY(!panel.cmdCreatePO->isEnabled());

    // A grid that cannot be sorted stays as it is and says why.
    TestSupport::DialogRecorder boxes;
    // Closing the recordset behind the panel's back makes the next sort fail. The recorder is
    // created just before, so the single message counted below belongs to this click.
    panel.data.rs[Overview::Invoices]->Close();
    panel.headerClicked(Overview::Invoices, 3);
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().title, QString("Overview"));
    QVERIFY(!boxes.texts().first().isEmpty());
}

void TestOverview::gridsSwitchedOff()
{
    QFETCH_GLOBAL(QString, engine);
    SKIP_WITHOUT_SERVER(engine);
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    // The grids are switched off before the panel is made, so it has to start from the stored
    // choice and not from a toggle.
    for (int g = 0; g < 4; ++g)
        Overview::setShown(Overview::Grid(g), false);
    OverviewPanel panel;
    panel.resize(900, 600);
    // The panel is really shown here, because isVisible() would be false for every child of a
    // hidden panel and the checks would prove nothing.
    panel.show();
    panel.ShowOverview();
    for (int g = 0; g < 4; ++g) {
        QVERIFY(!panel.DataGrid[g]->isVisible());
        QVERIFY(!panel.Label[g]->isVisible());
        // A grid that is switched off has no recordset at all. A list that could not be read has
        // an empty one, as anotherDatabaseReadWhole shows.
        QVERIFY(!panel.data.rs[g]);
    }
    // The Create PO button goes with the reorder grid and has no use without it.
    QVERIFY(!panel.cmdCreatePO->isVisible());
    // Toggling has to update both the panel and the stored choice that isShown returns.
    panel.toggleGrid(Overview::Bills);
    QVERIFY(panel.DataGrid[Overview::Bills]->isVisible());
    QVERIFY(Overview::isShown(Overview::Bills));
    // The editor is registered before the grid comes back, so the button appears enabled. In
    // panelSortsAndOpens, with no such editor, it is shown but disabled.
    CommandRegistry::instance().registerEditor<POrderRequest>([](const POrderRequest &) { return false; });
    panel.toggleGrid(Overview::Reorder);
    QVERIFY(panel.cmdCreatePO->isVisible());
    QVERIFY(panel.cmdCreatePO->isEnabled());
}

void TestOverview::registration()
{
    QVERIFY(!CommandRegistry::instance().hasPanel("Overview"));
    registerOverviewPanel(CommandRegistry::instance(), AppContext::current());
    QVERIFY(CommandRegistry::instance().hasPanel("Overview"));
}


// A list shows its dates as the editors' date boxes do (month, day, year of
// four digits with the system's separator), whatever the default locale's
// own short format is.
void TestOverview::listDatesAsTheEditorsShowThem()
{
    QFETCH_GLOBAL(QString, engine);
    // Lets the test run for a single engine, since the global rows would otherwise repeat it for
    // each.
    if (engine != QLatin1String("sqlite"))
        QSKIP("a format does not depend on the engine");
    // A default-constructed QLocale is a copy of the current default, so this keeps the setting
    // that is put back at the end.
    const QLocale before;
    QLocale::setDefault(QLocale::c()); // whose short date reads "14 Dec 2026"
    // The separator comes from the system, so the expected text is put together here and not
    // written out; with "/" it is 12/14/2026.
    const QString sep = Module1::DateSeparator();
    const QString expected = QStringLiteral("12") + sep + QStringLiteral("14") + sep + QStringLiteral("2026");
    QCOMPARE(RecordsetModel::formatValue(QDate(2026, 12, 14), RecordsetModel::Date), expected);
    // A date with a time must give the same text, with the time left out.
    QCOMPARE(RecordsetModel::formatValue(QDateTime(QDate(2026, 12, 14), QTime(9, 30)), RecordsetModel::Date), expected);
    QCOMPARE(RecordsetModel::formatValue(QVariant(), RecordsetModel::Date), QString());
    QLocale::setDefault(before);
}


// The program connects to another database (a new server database, another
// file opened) that cannot give one of the lists (a view missing): the
// overview shows that database's rows in every list it can read, the one it
// cannot read empty, never rows of the database before; and it says which
// list failed in its own words.
void TestOverview::anotherDatabaseReadWhole()
{
    QFETCH_GLOBAL(QString, engine);
    SKIP_WITHOUT_SERVER(engine);
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    db.exec(R"SQL(
INSERT INTO Customer (CustomerKey, FullName) VALUES (5,'Ann');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ExchangeRate) VALUES
 (1,'I-A',0,'2024-02-01 00:00:00',5,0,60,1);
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ExchangeRate) VALUES
 (1,'SO-A',0,'2024-02-01 00:00:00',5,0,40,1);
)SQL");
    // The same Overview object is used for both databases, so rows of the first are still in it
    // when the second is read.
    Overview o;
    o.ShowOverview();
    QCOMPARE(rowsOf(o.rs[Overview::Invoices], {"InvNomer", "BalanceDue"}), QStringList{"I-A|60"});
    QCOMPARE(rowsOf(o.rs[Overview::SalesOrders], {"InvNomer"}), QStringList{"SO-A"});

    // The other database: every view the overview reads but the sales orders'.
    TestSupport::TestDatabase other(engine);
    // QString::remove takes out exact matches only. If ddlScript worded this statement
    // differently, it would stay in the script.
    other.exec(Schema::ddlScript(other.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite)
                   .remove(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext;")));
    // ReorderReport is created on a server only, since a file's reorder list sums the lines itself
    // and does not need that view. The sales orders' view is left out on both, which makes exactly
    // that list fail.
    QStringList views = viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("ReceivPay")});
    if (other.isServer())
        views = viewsWithTheirSources(views + QStringList{QStringLiteral("ReorderReport")});
    QString error;
    QVERIFY2(ViewInstaller::createViews(*other.connection(), views, &error), qPrintable(error));
    other.exec(QStringLiteral(
        "INSERT INTO Customer (CustomerKey, FullName) VALUES (7,'Bob');"
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ExchangeRate) VALUES "
        "(1,'I-B',0,'2024-03-01 00:00:00',7,0,76,1);"));
    // ShowOverview takes whatever connection is in mConn at the time of the call, so switching the
    // program to another database comes down to this assignment.
    const ado::ConnectionPtr before = Module1::mConn;
    Module1::mConn = other.connection();
    QString message;
    try {
        // The error comes after all lists have been tried, not at the first failure; otherwise the
        // invoices checked below could still be those of the first database.
        o.ShowOverview();
    } catch (const ado::Error &e) {
        message = e.description();
    }
    // Put back before the checks, because a failing check leaves the function at once and mConn
    // would go on pointing to the other database.
    Module1::mConn = before;
    QVERIFY2(message.startsWith(QLatin1String("The overview could not read these lists from the database, so they "
                                              "are shown empty:\n\"Unclosed Sales Orders\": ")),
             qPrintable(message));
    // One line break means one failed list: the heading is followed by a single line holding the
    // list's caption and the reason.
    QCOMPARE(message.count(u'\n'), 1);
    QCOMPARE(rowsOf(o.rs[Overview::Invoices], {"InvNomer", "BalanceDue"}), QStringList{"I-B|76"});
    // The list that failed keeps a recordset, now without rows, so SO-A from the first database is
    // gone.
    QVERIFY(o.rs[Overview::SalesOrders]);
    QCOMPARE(o.rs[Overview::SalesOrders]->RecordCount(), 0);
    // Bills are empty for a plain reason: their view exists, but the second database has no
    // receivers. The message does not name them.
    QVERIFY(o.rs[Overview::Bills]);
    QCOMPARE(o.rs[Overview::Bills]->RecordCount(), 0);
}

TRO_TEST_MAIN(TestOverview)
#include "tst_overview.moc"
