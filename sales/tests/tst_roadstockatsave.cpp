// "Don't allow negative stocks" on, and another workstation sells the same
// item while an invoice is being typed: the invoice window's Save says which
// line is short and what is left, stores nothing and keeps what was typed;
// the quantity mended in the grid, the invoice saves. The other workstation
// is the engine's own command-line client, a process of its own.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "lists/ui/InvoiceList1.h"
#include "mail/ui/MailCommands.h"
#include "payments/ui/PaymentsCommands.h"
#include "platform/Ini.h"
#include "rendering/ui/PreviewCommands.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace roadstockatsave {

using namespace Sales;
using namespace RoadSteps;

// One location holding 10 of a stocked item, and a customer.
const char *const shopRows = R"SQL(
INSERT INTO Company (CompanyName, SMTP) VALUES ('Harbour Tools','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,0,100.75,40,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, SalesTaxCode, CurrKey)
  VALUES (4,'C0004','Tour Test Shop','Tour Test Shop',1,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDGET','Brass widget',10,40,40,40,1,0,2);
)SQL";

// The other workstation's sale of 9, stored by the engine's own client.
const char *const otherSale =
    "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse) "
    "VALUES (500,'OTHER-1',0,'2026-01-03 00:00:00',4,0,1);"
    "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductKey, ProductCode, Quantity, UnitPrice, Extention, "
    "ItemType, Warehouse, Status) VALUES (500,'OTHER-1',500,1,'WIDGET',9,100.75,906.75,2,1,0);";

// True means the sale is stored: the client must end within 30 seconds, end normally and return
// code 0. A client that cannot start, hangs or reports an SQL error gives false, and the calling
// test stops there.
bool otherWorkstationSells(const SharedConnectionFixture &fx)
{
    QProcess p;
    // The database name is added after the connection settings from the environment, so that psql
    // opens this fixture's own database. The -X keeps a personal psqlrc out of the run, and
    // ON_ERROR_STOP makes a failed statement show in the exit code.
    if (fx.isServer())
        p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                         QStringLiteral("-d"),
                                         QString::fromUtf8(qgetenv("TRO_PG_CONNINFO")) + QStringLiteral(" dbname=")
                                             + fx.db.databaseName(),
                                         QStringLiteral("-c"), QString::fromLatin1(otherSale)});
    else
        p.start(QStringLiteral("sqlite3"), {fx.db.filePath(), QString::fromLatin1(otherSale)});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The stock at the location as the engine's own client reads it.
double stockShown(const SharedConnectionFixture &fx)
{
    // Stock is what was received less what was invoiced. With no invoice line at all the second
    // sum is null and so is the difference, so call this once a sale is stored. After the other
    // sale it gives 10 - 9 = 1.
    const QString sql = QStringLiteral(
        "select (select sum(ToDayReceiv) from ReceiverDetail where ProductKey = 1 and Warehouse = 1)"
        " - (select sum(Quantity) from InvoiceDetail where ProductKey = 1 and Warehouse = 1)");
    QProcess p;
    // The -At switches make psql print the bare value, without heading or frame, as sqlite3 does
    // by default, so one conversion to a number serves both engines.
    if (fx.isServer())
        p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-Atc"), sql, QStringLiteral("-d"),
                                         QString::fromUtf8(qgetenv("TRO_PG_CONNINFO")) + QStringLiteral(" dbname=")
                                             + fx.db.databaseName()});
    else
        p.start(QStringLiteral("sqlite3"), {fx.db.filePath(), sql});
    // -1000 is neither of the stocks the test expects, 1 and 0, so a client that never answers
    // fails the comparison instead of passing for an empty shelf.
    if (!p.waitForFinished(30000))
        return -1000;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble();
}

}

using namespace roadstockatsave;

class TestRoadStockAtSave : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global data in Qt Test: the test function runs once for each of them,
    // and TRO_FETCH_GLOBAL_ENGINE takes the engine of the current run.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // These settings and the command registry are shared by the whole process, so they are set
        // up once, before the first window opens.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerPaymentsCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
        registerListsCommands(CommandRegistry::instance(), AppContext::current());
        registerMailCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init() { logInAsAdmin(); }

    void shortLineRefusedAtSave();
};

// Follows one invoice through both outcomes of the stock check: 10 typed while 10 are on hand,
// refused at Save because 9 have gone since, then lowered to the 1 left and saved.
void TestRoadStockAtSave::shortLineRefusedAtSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    // The setting is written before the invoice window opens, so that it is in place whenever the
    // window reads it.
    QVERIFY(modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                                  QStringLiteral("NegativeStock"), QStringLiteral("1")));
    SharedConnectionFixture fx(
        engine, viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetaili"),
                                       QStringLiteral("PaymentDetaili2"), QStringLiteral("OrderSale"),
                                       QStringLiteral("OrderSale0"), QStringLiteral("ShippedOrder"),
                                       QStringLiteral("CustomerBalance"), QStringLiteral("Stock")}));
    fx.script(QString::fromLatin1(shopRows));
    // The box is compared with this whole text, so a change of its wording has to be made here
    // too. Its numbers come from the rows: 10 received less 9 sold elsewhere leaves 1, against the
    // 10 on the line.
    const QString refusal = QStringLiteral(
        "There is not enough stock to save this invoice:\nLine 1, WIDGET at _Company: 1 left, the invoice takes "
        "10.\nNothing was saved. Another workstation may have taken these units since they were entered: lower the "
        "quantity and save again.");
    Answers boxes;
    boxes.onScreen << QStringLiteral("There is not enough stock");

    InvoiceRequest r;
    r.pbRegim = QStringLiteral("Invoice");
    r.pbNew = true;
    // A failed check inside the steps returns from this lambda and not from the test, so the code
    // after inModal still runs.
    const bool shown = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
        // Typed while all 10 are on hand: no notice.
        QCOMPARE(QApplication::focusWidget(), w->txtCustomNomer);
        typeKeys(w, QStringLiteral("C0004"));
        QTest::keyClick(focused(w), Qt::Key_Tab);
        settle();
        clickCell(w->grdDataGrid, 0, LineCol::ProductCode);
        typeKeys(w->grdDataGrid, QStringLiteral("WIDGET"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        // No cell is clicked first: the test relies on Enter in the product cell taking the input
        // on to the quantity. The comparison of the Quantity cell below fails if the 10 lands
        // elsewhere.
        typeKeys(w->grdDataGrid, QStringLiteral("10"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        // No box may have come up yet. This shows that the refusal below comes from the save, and
        // it leaves the list empty for that comparison.
        QCOMPARE(boxes.asked, QStringList());
        QCOMPARE(cell(w->grdDataGrid, 0, LineCol::Quantity), QStringLiteral("10"));

        // Meanwhile another workstation sells 9 of them.
        QVERIFY2(otherWorkstationSells(fx), "the other workstation's sale was not stored");

        click(w->cmdUpdate);
        settle();
        QCOMPARE(boxes.asked, QStringList{refusal});
        QCOMPARE(boxes.unexpected, QStringList());
        saveWindowShot(w, QStringLiteral("stock-refused"));
        // Nothing stored, and the invoice as typed, still to be saved.
        QCOMPARE(fx.scalar("select count(*) from Invoice where InvNomer <> 'OTHER-1'").toInt(), 0);
        // The 1 left is 10 received less the 9 sold elsewhere. Had the refused line been written
        // as well, this would read 10 - 19 = -9.
        QCOMPARE(stockShown(fx), 1.0);
        QCOMPARE(cell(w->grdDataGrid, 0, LineCol::ProductCode), QStringLiteral("WIDGET"));
        QCOMPARE(cell(w->grdDataGrid, 0, LineCol::Quantity), QStringLiteral("10"));
        // The document must still count as changed and Save must stay enabled, or the user could
        // not save it again after mending the line.
        QVERIFY2(w->doc.changed && w->cmdUpdate->isEnabled(), "the refused invoice is no longer to be saved");

        // The quantity typed over with what is left, and saved.
        boxes.asked.clear();
        // The box list was emptied just before, so the check after the second save sees the boxes
        // of the mended invoice and not the earlier refusal.
        typeCell(w->grdDataGrid, 0, LineCol::Quantity, QStringLiteral("1"));
        settle();
        QCOMPARE(cell(w->grdDataGrid, 0, LineCol::Quantity), QStringLiteral("1"));
        click(w->cmdUpdate);
        settle();
        QCOMPARE(boxes.asked, QStringList());
        QVERIFY2(!w->doc.changed && !w->cmdUpdate->isEnabled(), "the mended invoice is not saved");
        // 10 received less 9 and 1 sold gives 0, so the mended line was stored once and with the
        // quantity 1.
        QCOMPARE(stockShown(fx), 0.0);
        click(w->cmdClose);
    });
    // Checked outside the steps, because a window that never opened would leave all the checks in
    // the lambda unrun and the test would pass with nothing tested.
    QVERIFY(shown);
}

TRO_TEST_MAIN(TestRoadStockAtSave)
#include "tst_roadstockatsave.moc"
