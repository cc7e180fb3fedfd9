// Receiving a purchase order into an item receipt: what each order line
// proposes (live receipts only, the receipt's own lines left out), the line
// fill and blanking, the orders offered, the vendor taken from the order,
// and the window's command with its question; both engines.
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Dialogs.h"
#include "purchasing/ReceivePOrder.h"
#include "purchasing/tests/POrderFixture.h"
#include "purchasing/tests/ReceiverFixture.h"
#include "lists/ListModel.h"
#include "lists/ui/InvoiceList.h"
#include "purchasing/ui/Receiver.h"
#include "testsupport/WindowShot.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace Purchasing;

namespace {

// PO-32 of vendor 7: BOLT 10 at 10 (4 received on R-53, 4 more on the
// cancelled R-54), NUT 2 at 0.5 (3 received: over-received), WASHER 5 at 0.2
// (nothing received). PO-33 belongs to vendor 8.
const char *const receivingRows = R"SQL(
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO POrder (POrdKey, POrdNomer, Vendor, Status, Warehouse, CurrKey, ExchangeRate, Date, TaxRate, Tax,
                    DiscountProc, Shipping, Discount, SubTotal, Total)
  VALUES (32,'PO-32',7,0,1,1,1,'2024-04-01 00:00:00',5,0,0,12.5,0,102,114.5),
         (33,'PO-33',8,0,1,1,1,'2024-04-02 00:00:00',0,0,0,0,0,20,20);
INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, ProductKey, ProductCode, Description, ItemType, Quantity,
                          UnitPrice, Extention, Taxable, Warehouse, Status, Serial)
  VALUES (47,'PO-32',32,1,'BOLT','Bolt',2,10,10,100,'Y',2,0,'S-1'),
         (48,'PO-32',32,2,'NUT','Nut',2,2,0.5,1,'N',0,0,''),
         (49,'PO-32',32,3,'WASHER','Washer',2,5,0.2,1,'Y',1,0,''),
         (55,'PO-33',33,1,'BOLT','Bolt',2,2,10,20,'Y',1,0,'');
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, POrdKey, POrdNomer, Vendor, Total, Status, CurrKey, ExchangeRate, TxnType)
  VALUES (53,'R-53',32,'PO-32',7,41.5,0,1,1,0),(54,'R-54',32,'PO-32',7,40,2,1,1,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, POrdDetKey, POrdKey, ToDayReceiv,
                            Quantity, ReceivPrice, Status, Warehouse, Taxable)
  VALUES (63,'R-53',1,'BOLT',47,32,4,10,10,0,2,'Y'),(64,'R-53',2,'NUT',48,32,3,2,0.5,0,1,'N'),
         (65,'R-54',1,'BOLT',47,32,4,10,10,2,2,'Y');
)SQL";

// One order and receipt world per test. The purchase order fixture brings the vendors and the
// orders PO-30 and PO-31, and the script above adds PO-32, PO-33 and the two receipts to them, so
// the tests can count on four orders in all.
struct ReceiveFixture
{
    // Declared before the connection, so the program folder is there while the connection opens
    // and is still there when it closes.
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx;
    explicit ReceiveFixture(const QString &engine)
        : fx(engine, POrderFixture::views() + ReceiverTests::receiverViews())
    {
        // The shared rows go in first and the rows of this file on top of them. Keys used here
        // must therefore stay clear of the ones the shared fixture takes.
        POrderFixture::load(fx);
        fx.script(QString::fromLatin1(receivingRows));
    }
};

// What one receipt line should show: the quantity ordered, the quantity other live receipts took
// before, and the quantity proposed for today.
struct ReceiveLineWant
{
    QString code;
    double ordered, before, now;
};

}

class TestReceivePO : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here form the global data table, so every test of the class runs once per engine,
    // and a test with its own data runs once per engine and row.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // These are process-wide settings, not part of a document. The amounts expected below,
        // such as the total text 73.50, count on two decimals.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void linesProposeWhatIsLeft();
    void ownLinesLeftOutOfReceivedBefore();
    void bothFormsGiveTheSameLines_data();
    void bothFormsGiveTheSameLines();
    void extraLinesBlankedAndNotSaved();
    void ordersOffered_data();
    void ordersOffered();
    void anotherVendorsOrderMakesTheReceiptTheirs();
    void windowAsksBeforeReplacing_data();
    void windowAsksBeforeReplacing();
    void chooserPicksAnOrder();
};

// Fills a new receipt from PO-32, then saves it and reads the order again, so the proposal, the
// stored rows and the next proposal are checked as one chain.
void TestReceivePO::linesProposeWhatIsLeft()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ReceiveFixture f(engine);
    ReceiverTests::Doc r;
    QVERIFY(r.d.Form_Load());
    QVERIFY(receivePurchaseOrder(r.d, 32));
    // The proposal is ordered less received and stops at zero. BOLT gives 10 - 4 = 6 because the 4
    // on the cancelled R-54 do not count; NUT gives 2 - 3, shown as 0 and not -1; WASHER gives the
    // full 5.
    const QList<ReceiveLineWant> want = {{"BOLT", 10, 4, 6}, {"NUT", 2, 3, 0}, {"WASHER", 5, 0, 5}};
    QCOMPARE(r.d.lineCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(r.d.lineText(row, "ProductCode"), want[row].code);
        QCOMPARE(r.d.lineNumber(row, "Quantity"), want[row].ordered);
        QCOMPARE(r.d.lineNumber(row, "Received"), want[row].before);
        QCOMPARE(r.d.lineNumber(row, "ToDayReceiv"), want[row].now);
    }
    // The order line's price, location (0 as 1), serial and key travel along.
    QCOMPARE(r.d.lineNumber(0, "POrdDetKey"), 47.0);
    QCOMPARE(r.d.lineNumber(0, "UnitPrice"), 10.0);
    QCOMPARE(r.d.lineNumber(0, "ReceivPrice"), 10.0);
    QCOMPARE(r.d.lineNumber(0, "Warehouse"), 2.0);
    QCOMPARE(r.d.lineText(0, "Serial"), QStringLiteral("S-1"));
    QCOMPARE(r.d.lineNumber(1, "Warehouse"), 1.0);
    // The amount follows today's quantity and not the ordered one: 6 x 10 = 60, where the order
    // line itself says 100.
    QCOMPARE(r.d.lineNumber(0, "Extention"), 60.0);
    // The header takes the order's link, vendor, tax rate and shipping.
    QCOMPARE(r.d.headerNumber("POrdKey"), 32.0);
    QCOMPARE(r.d.headerText("POrdNomer"), QStringLiteral("PO-32"));
    QCOMPARE(r.d.headerNumber("Vendor"), 7.0);
    QCOMPARE(r.d.headerNumber("TaxRate"), 5.0);
    QCOMPARE(r.d.headerNumber("Shipping"), 12.5);
    QCOMPARE(r.d.vendorNumber, QStringLiteral("V-7"));
    QVERIFY(r.d.changed);

    // Saved, the receipt stores its three lines linked to the order lines.
    QCOMPARE(r.save(QStringLiteral("R-60")), ReceiverSave::Outcome::Saved);
    // The over-received NUT line is stored too, with quantity 0: a line that has an item is kept
    // even when nothing is received on it. The cast gives whole numbers, so both engines can be
    // held against the same text.
    QCOMPARE(ReceiverTests::cli(f.fx, QStringLiteral("select POrdDetKey, cast(ToDayReceiv as integer) from ReceiverDetail "
                                                     "where ReceiverNomer = 'R-60' order by POrdDetKey")),
             (QStringList{"47|6", "48|0", "49|5"}));
    QCOMPARE(ReceiverTests::cli(f.fx, QStringLiteral("select POrdKey, POrdNomer from Receiver where ReceiverNomer = 'R-60'")),
             QStringList{"32|PO-32"});
    // What is left to receive now counts the new receipt too.
    const QList<OrderLineToReceive> after = readOrderLinesToReceive(QStringLiteral("PO-32"), QStringLiteral("R-99"));
    // R-99 names no stored receipt, so nothing is left out of the count. BOLT now has 4 from R-53
    // and 6 from R-60, which makes 10 of 10 and leaves 0; WASHER has 5 of 5.
    QCOMPARE(after.size(), 3);
    QCOMPARE(after[0].receivedBefore, 10.0);
    QCOMPARE(after[0].toReceive(), 0.0);
    QCOMPARE(after[2].toReceive(), 0.0);
}

// Receiving an order into a receipt that already holds lines of it must not count those lines as
// received before, or the receipt would reduce its own proposal.
void TestReceivePO::ownLinesLeftOutOfReceivedBefore()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ReceiveFixture f(engine);
    // R-53 receives the order again: its own 4 bolts do not count, the
    // cancelled R-54 does not either, so all 10 are proposed.
    ReceiverTests::Doc r(QStringLiteral("Receiver"), 53);
    QVERIFY(r.d.Form_Load());
    // R-53 is stored with BOLT and NUT only. Receiving the order brings in WASHER as well, hence
    // three lines afterwards.
    QCOMPARE(r.d.lineCount(), 2);
    QVERIFY(receivePurchaseOrder(r.d, 32));
    QCOMPARE(r.d.lineCount(), 3);
    QCOMPARE(r.d.lineNumber(0, "Received"), 0.0);
    QCOMPARE(r.d.lineNumber(0, "ToDayReceiv"), 10.0);
    // Without its own 3 pieces the NUT line is no longer over-received, so the whole ordered 2 is
    // proposed.
    QCOMPARE(r.d.lineNumber(1, "ToDayReceiv"), 2.0);
}

// The second column names the receipt whose own lines are left out. R-none matches no receipt, so
// there every live receipt counts, and PO-99 checks that an unknown order gives an empty result
// and no error.
void TestReceivePO::bothFormsGiveTheSameLines_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("receipt");
    QTest::newRow("other receipts") << "PO-32" << "R-none";
    QTest::newRow("own lines left out") << "PO-32" << "R-53";
    QTest::newRow("cancelled receipt's own") << "PO-32" << "R-54";
    QTest::newRow("nothing received") << "PO-33" << "R-none";
    QTest::newRow("no such order") << "PO-99" << "R-none";
}

// Every cell of the lines the receipt editor reads, by today's text of the
// engine and by the scalar-subquery text every engine ran before (on a
// database file the two are one text).
void TestReceivePO::bothFormsGiveTheSameLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, order);
    QFETCH(QString, receipt);
    ReceiveFixture f(engine);
    // A receipt line without status counts; one of two lines of one receipt
    // on the same order line; a line at a named location for a customer.
    f.fx.script(QStringLiteral(
        "INSERT INTO Receiver (ReceiverKey, ReceiverNomer, POrdKey, POrdNomer, Vendor, Total, CurrKey, ExchangeRate, TxnType)"
        " VALUES (56,'R-56',32,'PO-32',7,1,1,1,0);"
        "INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, POrdDetKey, POrdKey, ToDayReceiv,"
        " Quantity, ReceivPrice, Warehouse, Taxable)"
        " VALUES (66,'R-56',3,'WASHER',49,32,1.5,5,0.2,1,'Y'),(67,'R-56',3,'WASHER',49,32,0.25,5,0.2,1,'Y');"
        "INSERT INTO Customer (CustomerKey, FullName) VALUES (901, 'Acme Ltd');"
        "UPDATE POrderDetail SET Customer = 901, Warranty = '2025-06-30 00:00:00' WHERE POrdDetKey = 48;"));
    const ado::ConnectionPtr c = Module1::RequireConnection();
    // Runs one query text and turns each row into name=value cells, so a differing column, value
    // or row order shows up in the comparison. Names are lowered because engines may report them
    // in different case. The receipt is bound first and the order second, and both texts must keep
    // that order of parameters.
    const auto rows = [&](const QString &sql) {
        const ado::QueryResult r = c->query(sql, {receipt, order});
        QStringList out;
        for (qsizetype i = 0; i < r.rows; ++i) {
            QStringList cells;
            for (int col = 0; col < int(r.columns.size()); ++col)
                cells << r.columns[size_t(col)].name.toLower() + u'=' + r.value(i, col).toString();
            out << cells.join(u'|');
        }
        return out;
    };
    const QStringList today = rows(orderLinesToReceiveQuery(c->engine()));
    // The text for SQLite is run here on the connection of the engine under test, so it has to
    // stay valid on every engine in the list.
    QCOMPARE(today, rows(orderLinesToReceiveQuery(ado::Engine::SQLite)));
    QCOMPARE(today.size(), order == QLatin1String("PO-32") ? 3 : order == QLatin1String("PO-33") ? 1 : 0);
    // These figures hold only when no receipt is left out, so the other data rows stop at the
    // comparison and the line count.
    if (order == QLatin1String("PO-32") && receipt == QLatin1String("R-none")) {
        const QList<OrderLineToReceive> lines = readOrderLinesToReceive(order, receipt);
        QCOMPARE(lines[0].receivedBefore, 4.0); // R-54 is cancelled
        // The two lines of R-56 on the same order line add up, 1.5 + 0.25 = 1.75, although that
        // receipt has no status. A test for "not cancelled" that drops a null status would give 0
        // here.
        QCOMPARE(lines[2].receivedBefore, 1.75);
        QCOMPARE(lines[1].customerName, QStringLiteral("Acme Ltd"));
    }
}

// A receipt with more lines than the order keeps its line count: the order overwrites the first
// three lines in place and the remaining two are blanked instead of removed.
void TestReceivePO::extraLinesBlankedAndNotSaved()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ReceiveFixture f(engine);
    ReceiverTests::Doc r;
    QVERIFY(r.d.Form_Load());
    for (int row = 0; row < 5; ++row)
        r.setLine(row, QStringLiteral("LABOR"), row + 1, 30, 6, 1);
    // Marks a field that blanking does not touch. The serial is still there afterwards, and the
    // line counts as empty all the same.
    r.d.setLineValue(4, "Serial", QStringLiteral("keep"));
    QVERIFY(receivePurchaseOrder(r.d, 32));
    QCOMPARE(r.d.lineCount(), 5);
    for (int row = 3; row < 5; ++row) {
        QVERIFY(r.d.isEmptyLine(row));
        // A blanked line goes back to location 1 and not to 0, just as an order line without a
        // location does.
        QCOMPARE(r.d.lineNumber(row, "Warehouse"), 1.0);
        QCOMPARE(r.d.lineNumber(row, "Extention"), 0.0);
    }
    QCOMPARE(r.d.lineText(4, "Serial"), QStringLiteral("keep"));
    QCOMPARE(r.d.headerNumber("SubTotal"), 61.0); // 6 x 10 + 0 + 5 x 0.2
    QCOMPARE(r.save(QStringLiteral("R-61")), ReceiverSave::Outcome::Saved);
    // Saving skips the two blanked lines, so only the three order lines reach the table, even
    // though one of them still carries a serial.
    QCOMPARE(ReceiverTests::cli(f.fx, QStringLiteral("select count(*) from ReceiverDetail where ReceiverNomer = 'R-61'")),
             QStringList{"3"});
}

void TestReceivePO::ordersOffered_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QStringList>("numbers");
    // With a vendor only its approved orders; the waiting PO-31 is left out.
    QTest::newRow("vendor 7") << 7 << QStringList{"PO-32", "PO-30"};
    QTest::newRow("vendor 8") << 8 << QStringList{"PO-33"};
    // A vendor key of -1 lifts both limits: orders of all vendors are listed, and the waiting
    // PO-31 appears too. The list runs from the highest number down.
    QTest::newRow("no vendor") << -1 << QStringList{"PO-33", "PO-32", "PO-31", "PO-30"};
}

void TestReceivePO::ordersOffered()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, vendor);
    ReceiveFixture f(engine);
    // The result is compared as an ordered list, so the sequence of the orders matters as well as
    // the choice. Column 1 holds the order number.
    const ado::QueryResult r = pickableOrders(vendor);
    QStringList numbers;
    for (qsizetype i = 0; i < r.rows; ++i)
        numbers << r.value(i, 1).toString();
    QTEST(numbers, "numbers");
}

// The vendor of the order wins over the one already on the receipt: the header starts with vendor
// 7 and ends with 8, and the displayed name changes along with the key.
void TestReceivePO::anotherVendorsOrderMakesTheReceiptTheirs()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ReceiveFixture f(engine);
    ReceiverTests::Doc r;
    QVERIFY(r.d.Form_Load());
    r.d.setHeader("Vendor", 7);
    QVERIFY(receivePurchaseOrder(r.d, 33));
    QCOMPARE(r.d.headerNumber("Vendor"), 8.0);
    QCOMPARE(r.d.vendorName, QStringLiteral("Bolt Bros"));
    QCOMPARE(r.d.lineCount(), 1);
    QCOMPARE(r.d.lineNumber(0, "ToDayReceiv"), 2.0);
    // An order that no longer exists changes nothing.
    r.d.SetChanged(false);
    // Key 999 belongs to no order. The call returns false before it touches the header, the lines
    // or the changed flag, which was cleared just above so that a stray change would show.
    QVERIFY(!receivePurchaseOrder(r.d, 999));
    QCOMPARE(r.d.headerNumber("POrdKey"), 33.0);
    QCOMPARE(r.d.lineCount(), 1);
    QVERIFY(!r.d.changed);
}

// One answer goes with each way of starting the command, so two rows cover both answers and both
// ways in.
void TestReceivePO::windowAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("No by the button") << int(Dialogs::No) << false;
    QTest::newRow("Yes by F4") << int(Dialogs::Yes) << true;
}

void TestReceivePO::windowAsksBeforeReplacing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, answer);
    QFETCH(bool, byKey);
    ReceiveFixture f(engine);
    Receiver w;
    QVERIFY(w.Form_Load());
    w.show();
    w.doc.setHeader("Vendor", 7);
    int pickerVendor = 0;
    // Stands in for the order chooser, which would otherwise wait for a user. It notes the vendor
    // it was asked for and returns the key of PO-32.
    w.orderPicker = [&](Receiver *, int vendorKey, int) {
        pickerVendor = vendorKey;
        return 32;
    };
    // The answer has to be set before the command runs, because the question comes up inside the
    // click or key press.
    TestSupport::DialogRecorder recorder;
    recorder.answer(answer);
    QVERIFY(w.cmdPOrder->isEnabled());
    if (byKey) {
        // Field 7 shows the order number, and F4 pressed in it must do the same as the button.
        w.txtFields[7]->setFocus();
        QTest::keyClick(w.txtFields[7], Qt::Key_F4);
    } else {
        w.cmdPOrder->click();
    }
    QCOMPARE(pickerVendor, 7);
    // The question comes even though the receipt holds just one blank line. Text and title are
    // compared exactly, including the two spaces that end the title.
    QCOMPARE(recorder.texts(), QStringList{"Are you sure you want to replace records of this Receiving List?"});
    QCOMPARE(recorder.requests().first().title, QStringLiteral("Replace POrder  "));
    if (answer == Dialogs::No) {
        // After No the order that was picked leaves no trace: no lines, no order number and no
        // changed flag. The vendor set above does not raise the flag by itself.
        QCOMPARE(w.doc.lineCount(), 1);
        QVERIFY(w.doc.isEmptyLine(0));
        QVERIFY(!w.doc.changed);
        QVERIFY(w.txtFields[7]->text().isEmpty());
    } else {
        QCOMPARE(w.doc.lineCount(), 3);
        QCOMPARE(w.txtFields[7]->text(), QStringLiteral("PO-32"));
        QCOMPARE(w.txtVendorNomer->text(), QStringLiteral("V-7"));
        QCOMPARE(w.txtCompanyName->text(), QStringLiteral("Acme Supply"));
        QCOMPARE(w.txtFields[17]->text(), QStringLiteral("73.50")); // 61 + 12.5 shipping
        QVERIFY(w.cmdUpdate->isEnabled());
    }
    // The Yes row ends with unsaved lines. The flag is cleared so the window closes as if nothing
    // were pending.
    w.doc.changed = false;
    w.close();
}

// Drives the shared list window in its purchase order mode, from load to the choice by keyboard.
void TestReceivePO::chooserPicksAnOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ReceiveFixture f(engine);
    // The receipt's chooser is the purchase order picker of its vendor.
    InvoiceList pick;
    pick.regim = QStringLiteral("POrder");
    pick.pbCustomer = 7;
    pick.pbInvKey = 30;
    pick.pbSelect = true;
    QVERIFY(pick.Form_Load());
    pick.show();
    // Vendor 7 has two approved orders, PO-32 and PO-30; the waiting PO-31 is not offered here
    // either.
    QCOMPARE(pick.model()->rowCount(), 2);
    saveWindowShot(&pick, QStringLiteral("porder-pick"));
    // The row is looked up by key, so the test does not depend on the sort order. It stays -1 when
    // the order is missing, and the check after the loop stops the test before a bad index is
    // used.
    int row = -1;
    for (int r = 0; r < pick.model()->rowCount(); ++r)
        if (pick.model()->value(r, QStringLiteral("InvKey")).toInt() == 30)
            row = r;
    QVERIFY(row >= 0);
    pick.DataGrid1->setCurrentIndex(pick.model()->index(row, 1));
    // Return on the current row must close the window as accepted, the result by which a caller
    // tells a choice from a cancelled list.
    QTest::keyClick(pick.DataGrid1, Qt::Key_Return);
    QCOMPARE(pick.pbInvKey, 30);
    QCOMPARE(pick.result(), int(QDialog::Accepted));
}

TRO_TEST_MAIN(TestReceivePO)

#include "tst_receivepo.moc"
