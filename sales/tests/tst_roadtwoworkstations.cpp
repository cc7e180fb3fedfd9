// Two workstations on one stored sales document: this one opens it from its
// list, another workstation (the database's own client in a process of its
// own) stores a change of it or deletes it, then the user here types a
// quantity into the grid and clicks Save. The save is refused with a
// message that names the document and what to do, nothing is written (the
// other workstation's work stays, no line is left without its document), and
// what the user typed stays on screen until the editor is closed.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "lists/ui/InvoiceList1.h"
#include "payments/PaymentDocument.h"
#include "payments/ui/Payment.h"
#include "payments/ui/PaymentInv.h"
#include "payments/ui/PaymentsCommands.h"
#include "sales/SalesKinds.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/OtherWorkstation.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace roadtwo {

using namespace Sales;
using namespace RoadSteps;

// Two items in stock, a customer, and one stored document of each kind with
// the lines WIDA 2 and WIDB 4.
const char *const shopRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice, YourCost)
  VALUES (1,'WIDA','WIDA','WIDA','Widget A',2,10,4),(2,'WIDB','WIDB','WIDB','Widget B',2,20,8);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, SalesTaxCode, CurrKey)
  VALUES (4,'C0004','Tour Test Shop','Tour Test Shop',1,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDA','Widget A',50,4,4,1,0,2),('R-1',2,'WIDB','Widget B',50,8,8,1,0,2);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, SubTotal, Total, BalanceDue)
  VALUES (1,'000001',0,'2026-02-02 00:00:00',4,0,1,100,100,100),(2,'000002',1,'2026-02-02 00:00:00',4,0,1,100,100,100);
INSERT INTO SOrder (InvKey, InvNomer, Date, Customer, Status, Warehouse, SubTotal, Total, BalanceDue)
  VALUES (3,'SO-000001','2026-02-02 00:00:00',4,0,1,100,100,100);
INSERT INTO Estimate (InvKey, InvNomer, Date, Customer, Status, Warehouse, SubTotal, Total, BalanceDue)
  VALUES (4,'E-000001','2026-02-02 00:00:00',4,0,1,100,100,100);
INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, ItemType, Warehouse, Status)
  VALUES ('000001',1,1,'WIDA','Widget A',2,10,20,2,1,0),('000001',1,2,'WIDB','Widget B',4,20,80,2,1,0),
         ('000002',2,1,'WIDA','Widget A',2,10,20,2,1,0),('000002',2,2,'WIDB','Widget B',4,20,80,2,1,0);
INSERT INTO OrderDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, ItemType, Warehouse, Status)
  VALUES ('SO-000001',3,1,'WIDA','Widget A',2,10,20,2,1,0),('SO-000001',3,2,'WIDB','Widget B',4,20,80,2,1,0);
INSERT INTO EstimateDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, ItemType, Warehouse, Status)
  VALUES ('E-000001',4,1,'WIDA','Widget A',2,10,20,2,1,0),('E-000001',4,2,'WIDB','Widget B',4,20,80,2,1,0);
)SQL";

// Answers are looked up by the text of the box, so this has to match the editor's question to the
// letter.
const QString kCloseQuestion = QStringLiteral("Are you sure you want to close the form without saving?");

QStringList roadViews()
{
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetaili"),
                                  QStringLiteral("PaymentDetaili2"), QStringLiteral("OrderSale"), QStringLiteral("OrderSale0"),
                                  QStringLiteral("ShippedOrder"), QStringLiteral("CustomerBalance"), QStringLiteral("Stock")});
}

// Identifies one of the documents that shopRows stores. Key and number repeat the InvKey and
// InvNomer written there, so the two have to be changed together.
struct Stored
{
    int key;
    QString number;
    QString word; // as the refusal names the kind
};

// A kind that is not named here falls through to the invoice, so a new kind needs its own branch
// as well as its own rows in shopRows.
Stored storedOf(const QString &kind)
{
    if (kind == QLatin1String("Order"))
        return {3, QStringLiteral("SO-000001"), QStringLiteral("Sales order")};
    if (kind == QLatin1String("Estimate"))
        return {4, QStringLiteral("E-000001"), QStringLiteral("Estimate")};
    if (kind == QLatin1String("SaleReceipt"))
        return {2, QStringLiteral("000002"), QStringLiteral("Sales receipt")};
    return {1, QStringLiteral("000001"), QStringLiteral("Invoice")};
}

// The document list of the kind, loaded, shown and active.
bool shownList(InvoiceList1 &list, const QString &kind)
{
    // The kind is set before Form_Load so that the list loads with it.
    list.regim = kind;
    if (!list.Form_Load())
        return false;
    list.show();
    if (!QTest::qWaitForWindowExposed(&list))
        return false;
    activate(&list);
    // The helper that activates the window returns nothing here, so a check that fails inside it
    // is found by asking Qt Test whether the running test has failed.
    return !QTest::currentTestFailed();
}

// What the other workstation stores, as its own save or its list's Delete
// writes it.
QString otherWork(const QString &change, const QString &kind)
{
    // The table names come from the program's own description of the kind, so the same statements
    // serve invoices, receipts, orders and estimates.
    const KindInfo &k = kindInfo(kind);
    const Stored s = storedOf(kind);
    // This script writes to Invoice and InvoiceDetail and not to the order's own lines, which stay
    // at 2 and 4. The save must therefore be refused because of the invoice made from the order,
    // not because of a changed line.
    if (change == QLatin1String("invoiced"))
        // An invoice made from the order, as the invoice's save writes it:
        // its header names the order, each line the order line it took.
        return QStringLiteral(
                   "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, OrdKey, OrdNomer, "
                   "SubTotal, Total, BalanceDue) VALUES (9, '000009', 0, '2026-02-03 00:00:00', 4, 0, 1, %1, '%2', 100, 100, "
                   "100); INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, "
                   "UnitPrice, Extention, ItemType, Warehouse, Status, OrdDetKey) SELECT '000009', 9, ProductKey, "
                   "ProductCode, Description, Quantity, UnitPrice, Extention, ItemType, Warehouse, Status, InvDetKey FROM "
                   "%3 WHERE InvNomer = '%2';")
            .arg(s.key)
            .arg(s.number, k.lineTable);
    // The changed line is WIDB, from 4 to 5 with 5 x 20 = 100, while the user here edits WIDA. The
    // refusal thus covers the whole document and does not need both to touch the same line.
    if (change == QLatin1String("quantity"))
        return QStringLiteral("UPDATE %1 SET Quantity = 5, Extention = 100 WHERE InvNomer = '%2' AND ProductCode = 'WIDB';")
            .arg(k.lineTable, s.number);
    // No InvDetKey is given, so the engine assigns it. The new WIDA line has to sort after the
    // stored two, because the test expects the first line read back to be WIDA with 2.
    if (change == QLatin1String("line added"))
        return QStringLiteral("INSERT INTO %1 (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
                              "Extention, ItemType, Warehouse, Status) VALUES ('%2', %3, 1, 'WIDA', 'Widget A', 1, 10, 10, 2, 1, 0);")
            .arg(k.lineTable, s.number)
            .arg(s.key);
    // Any other change ends up here as a deletion, so a misspelt name in the data rows would
    // delete the document. Each arg call fills the lowest place still open, which is why header
    // table, key, line table and number come in this order.
    return QStringLiteral("DELETE FROM %1 WHERE InvKey = %2; DELETE FROM %3 WHERE InvNomer = '%4';")
        .arg(k.headerTable)
        .arg(s.key)
        .arg(k.lineTable, s.number);
}

// Holds the two sides of one rule: a document changed or deleted by another workstation is refused
// at Save, while a change that came from this workstation's own payment window does not block it.
class TestRoadTwoWorkstations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerListsCommands(CommandRegistry::instance(), AppContext::current());
        registerPaymentsCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init() { logInAsAdmin(); }

    void saveAfterAnotherWorkstation_data();
    void saveAfterAnotherWorkstation();
    void ownPaymentKeepsTheSave();
};

// Each row runs on each engine. The strings must match those tested in storedOf and otherWork,
// since both fall back to a default without complaint. The invoiced change is paired with the
// order because its SQL fills OrdKey and OrdNomer.
void TestRoadTwoWorkstations::saveAfterAnotherWorkstation_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("change");
    QTest::newRow("invoice, a quantity changed") << "Invoice" << "quantity";
    QTest::newRow("invoice, a line added") << "Invoice" << "line added";
    QTest::newRow("invoice, deleted") << "Invoice" << "deleted";
    QTest::newRow("sales order, a quantity changed") << "Order" << "quantity";
    QTest::newRow("sales order, invoiced") << "Order" << "invoiced";
    QTest::newRow("estimate, deleted") << "Estimate" << "deleted";
    QTest::newRow("sales receipt, deleted") << "SaleReceipt" << "deleted";
}

void TestRoadTwoWorkstations::saveAfterAnotherWorkstation()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, change);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    // Declared after the fixture it is given, so it is destroyed before it.
    DocumentTriggers triggers(fx);
    fx.script(QString::fromLatin1(shopRows));
    const KindInfo &k = kindInfo(kind);
    const Stored stored = storedOf(kind);
    const bool deleted = change == QLatin1String("deleted");
    // Only a deletion gets the first text. An order invoiced elsewhere counts as changed, so its
    // box begins "Sales order SO-000001 was changed on another workstation".
    const QString expected = deleted
        ? QStringLiteral("%1 %2 was deleted on another workstation after you opened it. Nothing was saved. Close it; if it "
                         "is still needed, enter it again as a new document.")
              .arg(stored.word, stored.number)
        : QStringLiteral("%1 %2 was changed on another workstation after you opened it. Nothing was saved, so that the "
                         "other workstation's changes stay as they are. Close it, open it again and enter your changes "
                         "again.")
              .arg(stored.word, stored.number);
    Answers boxes;
    boxes.onScreen << expected;
    // The refused document still has unsaved changes, so Close asks this question. Yes lets the
    // editor go without saving; without the answer the box would count as unexpected.
    boxes.byText.insert(kCloseQuestion, Dialogs::Yes);
    // The cast makes both engines return the same text for a quantity, such as WIDA|2, and the
    // order by line key keeps the two readings comparable row by row.
    const QString lines =
        QStringLiteral("select ProductCode, cast(Quantity as integer) from %1 where InvNomer = '%2' order by InvDetKey")
            .arg(k.lineTable, stored.number);

    InvoiceList1 list;
    QVERIFY(shownList(list, kind));
    // The row is found by the document's number, so the test does not depend on how the list
    // sorts.
    const int row = rowShowing(list.DataGrid1->model(), stored.number);
    QVERIFY(row >= 0);
    QStringList afterOther;
    bool closed = false;
    const bool shown = inModal<Invoice>([&] { clickCell(list.DataGrid1, row, 1, QStringLiteral("double")); }, [&](Invoice *w) {
        // Proves that the editor loaded the document before the other workstation writes. Were the
        // change stored first, the editor would open with it and there would be nothing to refuse.
        QCOMPARE(cell(w->grdDataGrid, 0, LineCol::Quantity), QStringLiteral("2"));
        // The other workstation stores its work meanwhile.
        TestSupport::OtherWorkstation other;
        const QString work = otherWork(change, kind);
        QVERIFY2(fx.isServer() ? other.holdServer(fx.db.databaseName(), work) : other.holdFile(fx.db.filePath(), work),
                 qPrintable(other.error()));
        other.release();
        // Read after the other workstation's work and before the save, this is the state the
        // refused save must leave alone: WIDA|2 and WIDB|5 after the quantity change, no rows
        // after a deletion.
        afterOther = fx.rows(lines);
        activate(w);

        // WIDA's quantity typed over as 3 and Enter, then Save.
        clickCell(w->grdDataGrid, 0, LineCol::Quantity);
        typeKeys(w->grdDataGrid, QStringLiteral("3"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        QCOMPARE(cell(w->grdDataGrid, 0, LineCol::Quantity), QStringLiteral("3"));
        // Forgets any box from opening and typing, so that the next comparison holds Save to
        // exactly one box with exactly this text.
        boxes.asked.clear();
        click(w->cmdUpdate);
        settle();
        QCOMPARE(boxes.asked, QStringList{expected});
        // Refused: what the user typed is still there, still to be saved.
        QCOMPARE(cell(w->grdDataGrid, 0, LineCol::Quantity), QStringLiteral("3"));
        QVERIFY2(w->doc.changed && w->cmdUpdate->isEnabled(), "the refused document shows as saved");
        saveWindowShot(w, QStringLiteral("refused-%1-%2").arg(kind, change));
        click(w->cmdClose);
        settle();
        // Noted here for the check after inModal, when the editor may no longer exist.
        closed = !w->isVisible();
    });
    QVERIFY(shown);
    QVERIFY(closed);
    // The database holds the other workstation's work, and nothing of this one's.
    QCOMPARE(fx.rows(lines), afterOther);
    if (deleted) {
        QVERIFY(afterOther.isEmpty());
        // With the lines gone too, a count of 0 shows that the save did not bring the deleted
        // header back.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from %1 where InvKey = ?").arg(k.headerTable), {stored.key}).toInt(), 0);
    } else {
        // WIDA must still be 2 and not the 3 typed here. For an empty list value(0) gives an empty
        // string, so missing lines fail the comparison instead of crashing the test.
        QCOMPARE(afterOther.value(0), QStringLiteral("WIDA|2"));
    }
    // A refusal is a normal outcome for the user, so the run must leave no row in LogEvent.
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from LogEvent")).toInt(), 0);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}


// Closes a window once the steps taken in it end, whatever they found, so
// that a failed step leaves none waiting for a user.
struct ClosingWindow
{
    // Not owned: the dialog has to exist until this guard goes out of scope.
    QDialog *d;
    ~ClosingWindow()
    {
        // Pending events are handled first, so a Close already clicked can take effect. A dialog
        // still visible after that is rejected, which also ends its modal loop.
        settle();
        if (d->isVisible())
            d->done(QDialog::Rejected);
    }
};

// A payment made from the invoice's own "Paid Amount" window is this
// workstation's: the invoice, then changed and saved, is saved.
void TestRoadTwoWorkstations::ownPaymentKeepsTheSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    DocumentTriggers triggers(fx);
    fx.script(QString::fromLatin1(shopRows));
    fx.exec("INSERT INTO LastNum (PKey, PaymentNomer) VALUES (1, '000000')");
    Answers boxes;
    InvoiceList1 list;
    QVERIFY(shownList(list, QStringLiteral("Invoice")));
    const int row = rowShowing(list.DataGrid1->model(), QStringLiteral("000001"));
    QVERIFY(row >= 0);
    bool paid = false, saved = false;
    const bool shown = inModal<Invoice>([&] { clickCell(list.DataGrid1, row, 1, QStringLiteral("double")); }, [&](Invoice *w) {
        // The steps for each window are arranged before the click that opens it: these before
        // Paid, the inner ones before New. A click that waits for its window to close would
        // otherwise leave nobody to work in it.
        whenShown<PaymentInv>([&](PaymentInv *payments) {
            // The guard closes the window even when a check below fails and leaves the lambda
            // early.
            const ClosingWindow closingList{payments};
            activate(payments);
            whenShown<Payment>([&](Payment *pay) {
                const ClosingWindow closing{pay};
                activate(pay);
                typeCell(pay->grdDataGrid, 0, Payments::PayCol::PaidAmount, QStringLiteral("40"));
                QTest::keyClick(focused(pay), Qt::Key_F9);
                settle();
                // A disabled Save button after F9 is taken as the sign that the payment of 40 was
                // stored. It is read before Close, while the window is still there.
                paid = !pay->cmdUpdate->isEnabled();
                click(pay->cmdClose);
            });
            click(payments->cmdNew);
            settle();
            click(payments->cmdClose);
        });
        click(w->cmdPaid);
        settle();
        // Stops before the invoice is edited if the payment did not go through, and shows the
        // boxes that came up as the likely reason.
        QVERIFY2(paid, qPrintable(boxes.asked.join(u'|')));
        activate(w);
        clickCell(w->grdDataGrid, 0, LineCol::Quantity);
        typeKeys(w->grdDataGrid, QStringLiteral("3"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        click(w->cmdUpdate);
        settle();
        // Kept in a variable so that the invoice is closed whatever the outcome, and the check
        // follows once the window is gone.
        saved = !w->doc.changed && !w->cmdUpdate->isEnabled();
        click(w->cmdClose);
    });
    QVERIFY(shown);
    QVERIFY2(saved, qPrintable(boxes.asked.join(u'|')));
    // The window's own state is not enough: the 3 has to be in the database in place of the stored
    // 2.
    QCOMPARE(fx.rows("select cast(Quantity as integer) from InvoiceDetail where InvNomer = '000001' and ProductCode = 'WIDA'"),
             QStringList{"3"});
    // Saving the invoice must leave the payment made in between as it was, neither lost nor
    // doubled: 40 against invoice 1.
    QCOMPARE(fx.scalar("select sum(PaidAmount) from PaymentDetail where InvKey = 1").toDouble(), 40.0);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

}

TRO_TEST_MAIN_ON_SCREEN(roadtwo::TestRoadTwoWorkstations, "1024x768")
#include "tst_roadtwoworkstations.moc"
