/*
 * Drives InvoiceList in its picking mode (pbSelect) over a small seeded database, with each test
 * run once per engine row. Every test function builds a SharedConnectionFixture with the views it
 * needs, loads rows by script, sets regim, pbSelect and sometimes pbCustomer before Form_Load,
 * then acts on the window and compares grid rows, pbInvKey, table counts or recorded requests.
 * statements() also calls DocumentPicker::statement directly and runs its SQL on the fixture's
 * connection. The session, the editor registry, the find dialog and the preview hook are shared by
 * the whole process, so init() sets the session anew and tests take their own callbacks out again.
 */
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/FindPrompt.h"
#include "lists/DocumentPicker.h"
#include "lists/FilterSettings.h"
#include "lists/ListModel.h"
#include "lists/ui/Filter.h"
#include "lists/ui/InvoiceList.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "testsupport/EditorRecorder.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// The document picker: its statements on both engines, sorting, the
// commands that close it and what they hand back, deletion, rights, find and
// filter.
class tst_DocumentPicker : public QObject
{
    Q_OBJECT
private slots:
    // These are global data rows: Qt Test repeats each test function for every engine, and for
    // every local row of those that have a _data function. The tests read the engine back with
    // TRO_FETCH_GLOBAL_ENGINE.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void init();
    void cleanupTestCase()
    {
        // A failing QCOMPARE returns from a test at once, so the reset at the end of
        // findStopsAtTheEnd() may be skipped. Clearing the dialog here as well keeps no callback
        // that refers to that test's dead locals.
        FindPrompt::setDialog({});
        // Fixtures share their connections between tests, so the connections are let go once,
        // after the last test, and not by each fixture.
        SharedConnectionFixture::releaseAll();
    }

    void statements_data();
    void statements();
    void sorting();
    void closingHandsBack();
    void estimateHasNoEditor();
    void deleteRefusedWithPayments();
    void deleteEstimate();
    void listRight();
    void findStopsAtTheEnd();
    void cancelledFilterChangesNothing();
    void longNamesShown();
    void opensAtItsSize_data();
    void opensAtItsSize();
    void fittedWidthsAsEveryCellMeasured();
    void viewAndPrintThroughTheEditor_data();
    void viewAndPrintThroughTheEditor();
    void listReportOfTheRows_data();
    void listReportOfTheRows();

private:
    // Program folder of the running test, replaced by init() so that each run starts with a folder
    // of its own.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

namespace {

// Views the fixture has to provide, together with what they select from. InvPay2, OrderSale and
// ReceivPay appear by name in the expected statements; estimates are read by a join of tables, so
// no estimate view is listed.
const QStringList documentPickerViews = viewsWithTheirSources({QStringLiteral("InvPay2"), QStringLiteral("OrderSale"),
                                                       QStringLiteral("POrderPay"), QStringLiteral("ReceivPay"),
                                                       QStringLiteral("PaymentDetaili"), QStringLiteral("PaymentDetailO"),
                                                       QStringLiteral("PaymentDetailVenO"), QStringLiteral("PaymentDetailVenR")});

// Rows shared by nearly all tests, and many expected numbers rest on them. The key ranges do not
// overlap (invoices 1 to 4, orders 21 to 24, estimates 31 and 32, receipts 41 to 43), so a wrong
// kind shows at once. R-3 is the one invoice with TxnType 1, O-4 the one order with Status 1, and
// the receipt totals 300, 100, 200 follow neither key order nor its reverse. Adding a row changes
// counts and report totals further down.
const char *const documentPickerRows = R"SQL(
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES
  (12,'C12','Hardware and Garden Supplies of the Greater Riverside Valley Cooperative'),(13,'C13','Grey');
INSERT INTO Vendor (VendorKey, FullName) VALUES (5,'Northern Industrial Fasteners and Precision Hardware Distributors Limited');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) VALUES
  (1,'I-1',0,'2015-06-03 00:00:00',12,0,100,1,1),
  (2,'I-2',0,'2015-06-04 00:00:00',13,0,40,1,1),
  (3,'R-3',1,'2015-06-04 00:00:00',12,0,40,1,1),
  (4,'I-4',0,'2015-06-05 00:00:00',12,0,7,1,1);
INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductCode, Quantity) VALUES ('I-1',1,'A',1),('I-2',2,'A',1);
INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, Status, Date, CurrKey, ExchangeRate) VALUES
  (1,'P-1',12,0,'2015-06-06 00:00:00',1,1);
INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status, InvNomer, Date) VALUES
  ('P-1',1,'Invoice',30,0,'I-1','2015-06-06 00:00:00');
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) VALUES
  (21,'O-1',0,'2015-06-03 00:00:00',12,0,90,1,1),
  (22,'O-2',0,'2015-06-04 00:00:00',12,0,5,1,1),
  (23,'O-3',0,'2015-06-04 00:00:00',13,0,90,1,1),
  (24,'O-4',0,'2015-06-04 00:00:00',12,1,90,1,1);
INSERT INTO Estimate (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) VALUES
  (31,'E-1',0,'2015-06-03 00:00:00',12,0,10,1,1),(32,'E-2',0,'2015-06-03 00:00:00',13,0,20,1,1);
INSERT INTO EstimateDetail (InvNomer, InvKey, ProductCode, Quantity) VALUES ('E-1',31,'A',1),('E-1',31,'B',2),('E-2',32,'A',1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status, Total, CurrKey, ExchangeRate) VALUES
  (41,'RC-1',0,'2015-06-03 00:00:00',5,0,300,1,1),
  (42,'RC-2',0,'2015-06-04 00:00:00',5,0,100,1,1),
  (43,'RC-3',0,'2015-06-05 00:00:00',5,0,200,1,1);
)SQL";

// Keys in the order the grid's model holds them. The key is taken from the model's first field,
// whatever its name, so the same helper serves all four kinds.
QList<int> pickerKeys(const InvoiceList &w)
{
    QList<int> keys;
    for (int row = 0; row < w.model()->rowCount(); ++row)
        keys << w.model()->value(row, w.model()->fieldName(0)).toInt();
    return keys;
}

// The same for a query result: first column, in the order the engine returned the rows. Callers
// sort the list themselves when the statement sets no order.
QList<int> pickerKeys(const ado::QueryResult &r)
{
    QList<int> keys;
    for (qsizetype i = 0; i < r.rows; ++i)
        keys << r.value(i, 0).toInt();
    return keys;
}

// Saves a picture of the window for viewing by eye, and only when TRO_SHOT_DIR is set. It checks
// nothing, so a failed save does not fail the test.
void pickerShot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("TRO_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}

// Runs before every test function and again before each of its data rows, so neither stored
// settings in the folder nor a login with fewer rights reach the next run.
void tst_DocumentPicker::init()
{
    // The old folder object is destroyed before the new one is constructed. Assignment alone would
    // construct the new one first and have both alive for a moment.
    m_dir.reset();
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    Module1::CurrentSession.reset();
    // Tests start with the administrator's rights; those about missing rights log in a plain user
    // afterwards.
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
}

// One row per shape of statement: kind, party, filter condition and sort text go in, the expected
// program text and document keys come out. The texts are compared to the letter, so double spaces,
// trailing blanks and the repeated TxnType condition belong to the expectation.
void tst_DocumentPicker::statements_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("party");
    QTest::addColumn<QString>("filter");  // program text of a filter condition
    QTest::addColumn<QString>("sort");    // sort text
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("keys");

    // Only O-1 passes all three conditions: O-2 has a total of 5, O-3 belongs to customer 13 and
    // O-4 has Status 1.
    QTest::newRow("orders of a customer, filtered")
        << "Order" << 12 << "Total>10" << "" << "select * from OrderSale Where Status=0 And  Customer=12 And Total>10"
        << QList<int>{21};
    // Party -1 here, like 0 in the receipts row below, gives a text without a party condition. The
    // Status condition is absent too, while TxnType=0 still keeps out R-3, which leaves 1, 2 and
    // 4.
    QTest::newRow("invoices of everybody")
        << "Invoice" << -1 << "" << "" << "select * from InvPay2 Where  TxnType=0 " << QList<int>{1, 2, 4};
    QTest::newRow("invoices of a customer")
        << "Invoice" << 12 << "" << "" << "select * from InvPay2 Where TxnType=0 And Status=0 And Customer=12 And TxnType=0 "
        << QList<int>{1, 4};
    // Estimates are selected from their table joined with Customer, with the columns spelled out,
    // where the other kinds take everything from a view.
    QTest::newRow("estimates of a customer")
        << "Estimate" << 13 << "" << ""
        << "SELECT Estimate.InvKey, Estimate.InvNomer, Estimate.Date, Estimate.Customer, Customer.FullName, "
           "Estimate.Total,Estimate.KeyCode,Estimate.Status FROM Estimate LEFT JOIN Customer ON Estimate.Customer = "
           "Customer.CustomerKey Where Status=0 And  Customer=13"
        << QList<int>{32};
    QTest::newRow("item receipts of everybody")
        << "Receiver" << 0 << "" << "" << "select * from ReceivPay" << QList<int>{41, 42, 43};
    // The sort text follows the condition.
    QTest::newRow("orders of a customer, filtered and sorted")
        << "Order" << 12 << "Total>0" << "Total DESC"
        << "select * from OrderSale Where Status=0 And  Customer=12 And Total>0 Order by Total DESC"
        << QList<int>{21, 22};
    // With no condition the order clause comes straight after the view's name. Totals of 300, 100
    // and 200 for 41, 42 and 43 give 42, 43, 41.
    QTest::newRow("item receipts of everybody, sorted")
        << "Receiver" << 0 << "" << "Total" << "select * from ReceivPay Order by Total" << QList<int>{42, 43, 41};
}

// Checks a statement in three steps: its readable text, the rows its SQL finds with the bound
// parameters, and then, for unsorted rows of data, what a loaded window shows.
void tst_DocumentPicker::statements()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, party);
    QFETCH(QString, filter);
    QFETCH(QString, sort);
    QFETCH(QString, text);
    QFETCH(QList<int>, keys);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    // Stays empty when the row has no filter, which is how statement() is told that there is no
    // extra condition.
    SqlCondition condition;
    if (!filter.isEmpty())
        condition.addSql(filter);
    const DocumentPicker::Statement s = DocumentPicker::statement(regim, party, condition, sort);
    QCOMPARE(s.text, text);
    // The text spells the customer's key out, but the SQL that is run must not contain it, since
    // the key travels in s.params. The check bites only for party 12; for other parties it passes
    // at once.
    QVERIFY(!s.sql.contains(QString::number(12)) || party != 12);
    QList<int> found = pickerKeys(fx.connection()->query(s.sql, s.params));
    // Without an order clause an engine may return rows in any order, so both sides are compared
    // in key order. With a sort text the order itself is under test and is left as it came.
    if (sort.isEmpty())
        std::sort(found.begin(), found.end());
    QCOMPARE(found, keys);
    // The window is given no sort text here, so the sorted rows of data have nothing to compare it
    // with.
    if (!sort.isEmpty())
        return;

    // The window shows the same rows.
    InvoiceList w;
    w.regim = regim;
    w.pbCustomer = party;
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    QList<int> shown = pickerKeys(w);
    std::sort(shown.begin(), shown.end());
    // The window is not given the filter either, so its rows can match the expected keys only when
    // the row of data has none.
    if (filter.isEmpty())
        QCOMPARE(shown, keys);
    // Compares just the part before the conditions. The receipts text has no " Where", so indexOf
    // gives -1, and left(-1) returns the whole string: there the full text is compared.
    QCOMPARE(w.list()->lastStatement().text.left(text.indexOf(QLatin1String(" Where"))),
             text.left(text.indexOf(QLatin1String(" Where"))));
}

// A new picker comes unsorted although a column is stored (item receipts
// with column 5 come by their total); a head click on the stored column
// flips the direction, on another keeps it.
void tst_DocumentPicker::sorting()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    // Opens the same stored sort settings the receipts window uses, so the test can set them
    // beforehand and read back what a head click stored.
    const ListPaging::SortSettings settings{FilterSettings::iniFile(), QStringLiteral("ReceiverList")};
    settings.setSortKey(5);
    settings.setSortOrder(QStringLiteral("Asc"));
    {
        // This window has a block of its own, so it is gone before the stored column is changed
        // and the second window opens.
        InvoiceList w;
        w.regim = QStringLiteral("Receiver");
        w.pbSelect = true;
        QVERIFY(w.Form_Load());
        QCOMPARE(w.list()->sortText(), QStringLiteral("Total"));
        QCOMPARE(pickerKeys(w), (QList<int>{42, 43, 41}));
    }
    settings.setSortKey(1);
    InvoiceList w;
    w.regim = QStringLiteral("Receiver");
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    QCOMPARE(w.list()->sortText(), QString());  // unsorted at the first opening
    const int numberColumn = 1;
    QCOMPARE(w.model()->fieldName(numberColumn), QStringLiteral("InvNomer"));
    // The stored column: the direction flips.
    w.DataGrid1->horizontalHeader()->sectionClicked(numberColumn);
    QCOMPARE(settings.sortOrder(), QStringLiteral("Desc"));
    QCOMPARE(w.list()->sortText(), QStringLiteral("InvNomer Desc"));
    // The stored direction was Asc and the stored column was 1, so this click turns it to Desc:
    // RC-3, RC-2, RC-1.
    QCOMPARE(pickerKeys(w), (QList<int>{43, 42, 41}));
    // Another column: stored, the direction kept.
    int totalColumn = -1;
    for (int c = 0; c < w.model()->columnCount(); ++c)
        if (w.model()->fieldName(c) == QLatin1String("Total"))
            totalColumn = c;
    // Starts at -1, so this fails if the model has no Total field, before the value is used as a
    // column.
    QVERIFY(totalColumn > 0);
    w.DataGrid1_HeadClick(totalColumn);
    QCOMPARE(settings.sortKey(), totalColumn);
    QCOMPARE(settings.sortOrder(), QStringLiteral("Desc"));
    // Descending totals are 300, 200, 100, which are the receipts 41, 43 and 42.
    QCOMPARE(pickerKeys(w), (QList<int>{41, 43, 42}));
    // The sort menu's "By Invoice Number" is a click on the number's head.
    w.action(QStringLiteral("mnuByNumber"))->trigger();
    QCOMPARE(settings.sortKey(), 1);
    // The menu entry names a column other than the stored one, so Desc is kept and the numbers run
    // downwards.
    QCOMPARE(pickerKeys(w), (QList<int>{43, 42, 41}));
}

// Select hands back the row's key; Close, Escape and the title bar hand back
// -1 whatever the caller preset.
void tst_DocumentPicker::closingHandsBack()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    // Opens a shown order picker for customer 12, which lists the open orders 21 and 22. The
    // preset key lets the tests see that closing replaces pbInvKey and does not merely leave it
    // alone. The window is on the heap because it is handed back to the caller's block.
    const auto picker = [](int preset) {
        auto w = std::make_unique<InvoiceList>();
        w->regim = QStringLiteral("Order");
        w->pbCustomer = 12;
        w->pbSelect = true;
        w->pbInvKey = preset;
        w->Form_Load();
        w->show();
        return w;
    };
    {
        auto w = picker(22);
        QVERIFY(w->button(QStringLiteral("cmdSelect"))->isVisible());
        QVERIFY(!w->button(QStringLiteral("cmdCustomerData"))->isVisible());
        w->DataGrid1->setCurrentIndex(w->model()->index(1, 1));
        // The key is read from the model because the list opens unsorted and the order of its rows
        // is not fixed. It is read before the click, while the window is still open.
        const int key = w->model()->value(1, QStringLiteral("InvKey")).toInt();
        w->button(QStringLiteral("cmdSelect"))->click();
        QCOMPARE(w->pbInvKey, key);
        QVERIFY(!w->isVisible());
        // Select ends the dialog as accepted, so a caller can go by the result as well as by the
        // key.
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }
    {
        auto w = picker(22);
        const QModelIndex first = w->model()->index(0, 1);
        const QPoint at = w->DataGrid1->visualRect(first).center();
        // A user's double click follows a first click, so that one is sent too. Both go to the
        // viewport, as this is the widget of a table view that receives mouse events over cells,
        // and visualRect is in its coordinates.
        QTest::mouseClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w->pbInvKey, w->model()->value(0, QStringLiteral("InvKey")).toInt());
        QVERIFY(!w->isVisible());
    }
    {
        auto w = picker(22);
        // An invalid index leaves the grid without a current row. Select then hands back -1 and
        // not the preset 22.
        w->DataGrid1->setCurrentIndex({});
        w->cmdSelect_Click();
        QCOMPARE(w->pbInvKey, -1);
    }
    {
        auto w = picker(22);
        w->button(QStringLiteral("cmdClose"))->click();
        QCOMPARE(w->pbInvKey, -1);
    }
    {
        auto w = picker(22);
        // The key is sent to the grid and not to the window, so the grid must let Escape through
        // to the dialog.
        QTest::keyClick(w->DataGrid1, Qt::Key_Escape);
        QCOMPARE(w->pbInvKey, -1);
        QVERIFY(!w->isVisible());
    }
    {
        auto w = picker(22);
        w->close();  // the title bar's close
        QCOMPARE(w->pbInvKey, -1);
    }
}

// New and Edit are called as methods, past their disabled buttons, to show that the commands
// themselves open nothing for an estimate. The order picker then proves that the counting editor
// does get called.
void tst_DocumentPicker::estimateHasNoEditor()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    int opened = 0;
    // Stands in for the sales editor and only counts the requests. The callback holds a reference
    // to the local counter, so it has to be unregistered before the test returns.
    CommandRegistry::instance().registerEditor<InvoiceRequest>([&](const InvoiceRequest &) {
        ++opened;
        return false;
    });
    InvoiceList w;
    w.regim = QStringLiteral("Estimate");
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    w.show();
    w.DataGrid1->setCurrentIndex(w.model()->index(0, 1));
    w.cmdNew_Click();
    w.cmdEdit_Click();
    QCOMPARE(opened, 0);
    QVERIFY(!w.button(QStringLiteral("cmdNew"))->isEnabled());
    QVERIFY(!w.button(QStringLiteral("cmdEdit"))->isEnabled());

    // An order picker's Edit opens the sales editor on the row's order.
    InvoiceList o;
    o.regim = QStringLiteral("Order");
    o.pbSelect = true;
    QVERIFY(o.Form_Load());
    o.show();
    o.DataGrid1->setCurrentIndex(o.model()->index(0, 1));
    o.cmdEdit_Click();
    QCOMPARE(opened, 1);
    // An empty callback takes the counting editor out of the registry.
    CommandRegistry::instance().registerEditor<InvoiceRequest>({});
}

// An invoice with a payment is not deleted: the payment list is shown, and
// nothing offers to delete the payments.
void tst_DocumentPicker::deleteRefusedWithPayments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    InvoiceList w;
    w.regim = QStringLiteral("Invoice");
    w.pbCustomer = 12;
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    w.show();
    // Found by key, as the unsorted list promises no position. indexOf gives -1 if the invoice is
    // not listed, which the next check catches.
    int row = pickerKeys(w).indexOf(1);
    QVERIFY(row >= 0);
    w.DataGrid1->setCurrentIndex(w.model()->index(row, 1));
    TestSupport::DialogRecorder boxes;
    // Answers are queued in the order the boxes appear: Yes to the question whether to delete,
    // then Ok to the refusal. A third box, such as an offer to delete the payments, would make the
    // count of requests differ from 2.
    boxes.answer(Dialogs::Yes);
    boxes.answer(Dialogs::Ok);
    w.button(QStringLiteral("cmdDelete"))->click();
    QCOMPARE(boxes.requests().size(), 2);
    QCOMPARE(boxes.requests().at(0).title, QStringLiteral("Delete I-1"));
    const QString refusal = boxes.texts().at(1);
    // Only the start and the end of the message are compared; what stands between "from: " and the
    // amount is left open. The amount is the 30 paid on I-1, shown with two decimals.
    QVERIFY2(refusal.startsWith(QStringLiteral("You can not delete this invoice. You should at first delete appropriate "
                                               "Payments:\r\n Payment # P-1 from: ")),
             qPrintable(refusal));
    QVERIFY2(refusal.endsWith(QStringLiteral(" Amount: 30.00\r\n")), qPrintable(refusal));
    QCOMPARE(fx.count(QStringLiteral("Invoice")), 4);
    QCOMPARE(fx.count(QStringLiteral("InvoiceDetail")), 2);
    QCOMPARE(fx.count(QStringLiteral("Payment")), 1);
    // A refused deletion leaves no log entry, and all tables keep their seeded counts.
    QCOMPARE(fx.count(QStringLiteral("LogEvent")), 0);
    // The picker still lists both invoices of customer 12, keys 1 and 4.
    QCOMPARE(pickerKeys(w).size(), 2);
}

// Goes through the same command three times: answered No, answered Yes, and called by a user who
// may only see the list.
void tst_DocumentPicker::deleteEstimate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    InvoiceList w;
    w.regim = QStringLiteral("Estimate");
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    w.show();
    const int row = pickerKeys(w).indexOf(31);
    w.DataGrid1->setCurrentIndex(w.model()->index(row, 1));
    TestSupport::DialogRecorder boxes;
    // No: nothing happens.
    boxes.answer(Dialogs::No);
    w.cmdDelete_Click();
    QCOMPARE(fx.count(QStringLiteral("Estimate")), 2);
    // Drops the recorded question of the first round, so the count of 1 below belongs to the
    // confirmed deletion alone.
    boxes.clear();
    boxes.answer(Dialogs::Yes);
    w.cmdDelete_Click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(fx.count(QStringLiteral("Estimate")), 1);
    // E-1 had two detail lines and E-2 one, so a count of 1 shows that the lines went with their
    // estimate and the other estimate's line stayed.
    QCOMPARE(fx.count(QStringLiteral("EstimateDetail")), 1);
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from LogEvent where UserAction='Deleted' and DocNumber='E-1'")).toInt(), 1);
    QCOMPARE(pickerKeys(w), QList<int>{32});

    // Without the edit right the command deletes nothing, whatever reached it.
    Module1::UserRights rights;
    // Just the list right is granted. The window is already open with its rows loaded, so the
    // right has to be checked when the command runs, not only when the window loads.
    rights.granted[Module1::Right::index(Module1::Right::EstimateList)] = true;
    Module1::CurrentSession.loginUser(7, QStringLiteral("Mary"), QString(), rights);
    // Makes the remaining estimate current, so that a missing selection cannot be the reason
    // nothing is deleted.
    w.DataGrid1->setCurrentIndex(w.model()->index(0, 1));
    boxes.clear();
    boxes.answer(Dialogs::Yes);
    w.cmdDelete_Click();
    // The command stops before it asks; the queued Yes is never used.
    QVERIFY(boxes.requests().isEmpty());
    QCOMPARE(fx.count(QStringLiteral("Estimate")), 1);
}

// Without the kind's list right the window holds no rows, not only hidden ones.
void tst_DocumentPicker::listRight()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    Module1::UserRights rights;
    // The user may list orders and nothing else, so one login serves for both cases: the invoice
    // picker stays empty and the order picker fills.
    rights.granted[Module1::Right::index(Module1::Right::OrderList)] = true;
    Module1::CurrentSession.loginUser(7, QStringLiteral("Mary"), QString(), rights);
    InvoiceList w;
    w.regim = QStringLiteral("Invoice");
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    w.show();
    QCOMPARE(w.model()->rowCount(), 0);
    QVERIFY(!w.DataGrid1->isVisible());
    QVERIFY(!w.picButtons->isVisible());
    // Called directly, as the bar is hidden. With no rows there is nothing to select, so the
    // caller gets -1.
    w.cmdSelect_Click();
    QCOMPARE(w.pbInvKey, -1);

    InvoiceList o;
    o.regim = QStringLiteral("Order");
    o.pbSelect = true;
    QVERIFY(o.Form_Load());
    o.show();
    // With no customer set all four orders are listed, O-4 with its Status 1 included.
    QCOMPARE(o.model()->rowCount(), 4);
    QVERIFY(o.DataGrid1->isVisible());
    // The list right alone shows the rows; New and Delete stay hidden.
    QVERIFY(!o.button(QStringLiteral("cmdNew"))->isVisible());
    QVERIFY(!o.button(QStringLiteral("cmdDelete"))->isVisible());
}

// Find moves forward from the row after the current one and does not wrap.
void tst_DocumentPicker::findStopsAtTheEnd()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    // Gives the first and the last receipt the same text and leaves the middle one without it, so
    // a find has something to skip.
    fx.script(QStringLiteral("UPDATE Receiver SET VendorInv='bill-x' WHERE ReceiverKey IN (41,43)"));
    const ListPaging::SortSettings settings{FilterSettings::iniFile(), QStringLiteral("ReceiverList")};
    // The stored column must not be column 1: a click on the stored column would flip the
    // direction to Desc, while a click on another keeps Asc and yields 41, 42, 43.
    settings.setSortKey(0);
    settings.setSortOrder(QStringLiteral("Asc"));
    InvoiceList w;
    w.regim = QStringLiteral("Receiver");
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    w.show();
    w.DataGrid1_HeadClick(1);  // by number: 41, 42, 43
    QCOMPARE(pickerKeys(w), (QList<int>{41, 42, 43}));
    QString typed;
    bool exact = false;
    // Answers the find dialog without showing it. typed and exact are captured by reference, so
    // changing them between finds changes the next answer; for the same reason the callback is
    // removed before they go out of scope.
    FindPrompt::setDialog([&](QWidget *, bool) { return FindPrompt::Result{true, typed, exact, false}; });
    TestSupport::DialogRecorder boxes;
    // Key of the current row, or 0 when there is none, since value() returns a default for an
    // index outside the list.
    const auto current = [&] { return pickerKeys(w).value(w.currentRow()); };
    // Typed in capitals against 'bill-x' in the table: the search ignores case.
    typed = QStringLiteral("BILL-X");
    w.cmdFind_Click();
    QCOMPARE(current(), 43);  // from the row after the first
    w.cmdFind_Click();        // past the last: starts at the first row again
    QCOMPARE(current(), 41);
    w.cmdFind_Click();
    QCOMPARE(current(), 43);
    typed = QStringLiteral("BILL");
    // An exact find wants the whole text of a cell, so BILL no longer matches bill-x. The message
    // appears and the current row stays where it was.
    exact = true;
    w.cmdFirst_Click();
    w.cmdFind_Click();
    QCOMPARE(boxes.texts(), QStringList{"No match found"});
    QCOMPARE(current(), 41);
    // Exact numbers compare in the form 0.00.
    boxes.clear();
    // Receipt 43 has a total of 200, which the search sees as 200.00.
    typed = QStringLiteral("200.00");
    w.cmdFind_Click();
    QCOMPARE(current(), 43);
    FindPrompt::setDialog({});
}

void tst_DocumentPicker::cancelledFilterChangesNothing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    InvoiceList w;
    w.regim = QStringLiteral("Order");
    w.pbCustomer = 12;
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    w.show();
    const QString before = w.list()->lastStatement().sql;
    const QList<int> rows = pickerKeys(w);
    // Whatever the dialog holds, Cancel leaves the picker's condition alone.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<Filter *>(QApplication::activeModalWidget())) {
            dialog->chkNumber->setChecked(true);
            dialog->txtNumberFrom->setText(QStringLiteral("99999"));
            dialog->cmdCancel->click();
        }
    });
    w.cmdFilter_Click();
    // The SQL is compared as well as the rows, because a changed condition could happen to find
    // the same rows.
    QCOMPARE(w.list()->lastStatement().sql, before);
    QCOMPARE(pickerKeys(w), rows);
}

// Customer 12 and vendor 5 have names far longer than usual, so the name column has to be widened
// to show them whole for each of the four kinds.
void tst_DocumentPicker::longNamesShown()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    for (const char *regim : {"Invoice", "Order", "Estimate", "Receiver"}) {
        InvoiceList w;
        w.regim = QString::fromLatin1(regim);
        w.pbSelect = true;
        QVERIFY(w.Form_Load());
        w.show();
        // Lets pending layout and resize events run, so that widths are read after the window has
        // settled.
        QTest::qWait(0);
        pickerShot(&w, QStringLiteral("picker-%1-%2").arg(QString::fromLatin1(regim), engine));
        // Every bar button shows its whole caption.
        for (QPushButton *b : w.picButtons->findChildren<QPushButton *>()) {
            if (!b->isVisible())
                continue;
            // The ampersand marks the shortcut letter and is not drawn, so it is left out of the
            // measured text. text() returns a copy; the button keeps its caption.
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))),
                     qPrintable(b->objectName()));
        }
        for (int c = 0; c < w.model()->columnCount(); ++c) {
            if (w.DataGrid1->isColumnHidden(c) || w.model()->fieldName(c) != QLatin1String("FullName"))
                continue;
            for (int row = 0; row < w.model()->rowCount(); ++row) {
                const QString name = w.model()->data(w.model()->index(row, c), Qt::DisplayRole).toString();
                QVERIFY2(w.DataGrid1->columnWidth(c) >= w.DataGrid1->fontMetrics().horizontalAdvance(name),
                         qPrintable(QString::fromLatin1(regim) + QStringLiteral(": ") + name));
            }
        }
    }
}

// The picker opens at the size kept for its list (7800 × 4500 twips when
// none is kept): its bar wraps onto further rows rather than widening the
// window, and every button lies whole in the window, none over another.
void tst_DocumentPicker::opensAtItsSize_data()
{
    QTest::addColumn<int>("widthTwips"); // 0: nothing kept
    QTest::addColumn<int>("heightTwips");
    QTest::addColumn<QSize>("size");
    QTest::newRow("nothing kept") << 0 << 0 << QSize(520, 300);
    QTest::newRow("kept narrower") << 6900 << 4800 << QSize(460, 320);
    QTest::newRow("kept wider") << 12000 << 6000 << QSize(800, 400);
}

void tst_DocumentPicker::opensAtItsSize()
{
    QFETCH(int, widthTwips);
    QFETCH(int, heightTwips);
    QFETCH(QSize, size);
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    if (widthTwips > 0) {
        // Stored before the window is created and loaded, under names that begin with the order
        // list's; the other kinds are not affected.
        UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("OrderListnWidth"), QString::number(widthTwips));
        UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("OrderListnHeight"), QString::number(heightTwips));
    }
    InvoiceList w;
    w.regim = QStringLiteral("Order");
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    w.show();
    // The size and the places of the buttons are final only once the window is really on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    pickerShot(&w, QStringLiteral("picker-size-%1-%2").arg(QString::fromLatin1(QTest::currentDataTag()), engine));
    QCOMPARE(w.size(), size);
    QList<QRect> placed;
    for (QPushButton *b : w.picButtons->findChildren<QPushButton *>()) {
        if (!b->isVisible())
            continue;
        // A button's own position is relative to its parent, so it is mapped to the window before
        // it is compared with the window and with the other buttons.
        const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
        QVERIFY2(w.rect().contains(r), qPrintable(b->objectName()));
        // Each button is compared with those placed before it, which covers every pair once.
        for (const QRect &other : std::as_const(placed))
            QVERIFY2(!other.intersects(r), qPrintable(b->objectName()));
        placed << r;
    }
    // The grid ends above the bar, so a bar wrapped onto more rows does not cover the list.
    QVERIFY(w.DataGrid1->geometry().bottom() < w.picButtons->geometry().top());
}

// The grid measures each text of a column once when it fits the columns to
// their contents; the widths are those of measuring every cell. The texts
// repeat, and the widest of each column comes late in the list.
void tst_DocumentPicker::fittedWidthsAsEveryCellMeasured()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, documentPickerViews);
    QString rows = QStringLiteral(
        "INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (1,'C1','Ann Lee'),(2,'C2','Bo'),"
        "(3,'C3','Riverside Garden and Hardware Supplies Cooperative');\n");
    // Row 37 alone carries the widest name, note and address; the others take turns with short
    // ones. For example, i = 20 gives date 2015-06-03, customer 1, total 1234567, 'Front desk' and
    // a NULL address. As 37 is no multiple of 5, its long address is not replaced by NULL.
    for (int i = 1; i <= 40; ++i) {
        const bool last = i == 37;
        // The address marker %6 stands without quotes, unlike %5, because its value may be NULL;
        // the quoted texts bring their own.
        rows += QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, "
                               "ExchangeRate, Notes, BillAddress1) VALUES (%1,'I-%1',0,'2015-06-0%2 00:00:00',%3,0,%4,1,1,'%5',%6);\n")
                    .arg(i)
                    .arg(1 + i % 3)
                    .arg(last ? 3 : 1 + i % 2)
                    .arg(i % 4 == 0 ? 1234567 : 7)
                    .arg(last ? QStringLiteral("Leave at the loading bay behind the warehouse, ring twice")
                              : i % 2 ? QStringLiteral("Back door") : QStringLiteral("Front desk"))
                    .arg(i % 5 == 0 ? QStringLiteral("NULL") : last ? QStringLiteral("'Unit 14, Northgate Industrial Estate, Old Mill Road'")
                                                                   : QStringLiteral("'12 High St'"));
    }
    fx.script(rows);
    InvoiceList w;
    w.regim = QStringLiteral("Invoice");
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    // Fitted again with the window's own font, as Refresh does.
    w.cmdRefresh_Click();
    QCOMPARE(w.model()->rowCount(), 40);
    // The widths are noted before the delegate is exchanged, as the measuring below resizes the
    // same columns.
    QList<int> fitted;
    for (int c = 0; c < w.model()->columnCount(); ++c)
        fitted << w.DataGrid1->columnWidth(c);
    // Every cell measured by a plain delegate.
    w.DataGrid1->setItemDelegate(new QStyledItemDelegate(w.DataGrid1));
    int checked = 0;
    for (int c = 0; c < w.model()->columnCount(); ++c) {
        const QString field = w.model()->fieldName(c);
        if (field != QLatin1String("FullName") && field != QLatin1String("Notes") && field != QLatin1String("BillAddress1"))
            continue;
        QVERIFY2(!w.DataGrid1->isColumnHidden(c), qPrintable(field));
        // Measures the column afresh with the plain delegate and so overwrites the fitted width,
        // which is why that was kept in the list.
        w.DataGrid1->resizeColumnToContents(c);
        // The widest text sets the width, above the column's rule.
        QVERIFY2(w.DataGrid1->columnWidth(c) > 200, qPrintable(field));
        QCOMPARE(fitted.at(c), w.DataGrid1->columnWidth(c));
        ++checked;
    }
    // Makes sure all three text columns were met; a renamed or absent field would otherwise be
    // passed over in silence.
    QCOMPARE(checked, 3);
}

// Orders use the same editor as invoices and are told apart by pbRegim. An empty editor name means
// the kind has none, and the menu texts are compared with their shortcut marks.
void tst_DocumentPicker::viewAndPrintThroughTheEditor_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("viewEntry");
    QTest::newRow("invoice") << "Invoice" << "Invoice" << "&View Invoice";
    QTest::newRow("order") << "Order" << "Invoice" << "View Order";
    QTest::newRow("receipt") << "Receiver" << "Receiver" << "View Receiving";
    QTest::newRow("estimate") << "Estimate" << "" << "View Estimate";
}

// View (button and menu) and Print (menu) load the current document into its
// editor, unseen, and run its Preview or Print; estimates have no editor here,
// so both are shown disabled.
void tst_DocumentPicker::viewAndPrintThroughTheEditor()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, editor);
    QFETCH(QString, viewEntry);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    QList<TestSupport::OpenedEditor> opened;
    // Records each request for the two editors and opens no window. The callback refers to the
    // local list, so both editors are unregistered at the end.
    TestSupport::recordEditors(CommandRegistry::instance(), [&](const TestSupport::OpenedEditor &e) {
        opened << e;
        return false;
    }, {QStringLiteral("Invoice"), QStringLiteral("Receiver")});
    InvoiceList w;
    w.regim = regim;
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    w.show();
    QPushButton *view = w.button(QStringLiteral("cmdViewInv"));
    QAction *viewEntryAction = w.action(QStringLiteral("mnuViewInv"));
    QAction *printEntry = w.action(QStringLiteral("mnuPrintInv"));
    QCOMPARE(viewEntryAction->text(), viewEntry);
    QVERIFY(w.model()->rowCount() >= 2);
    // The second row is made current, so a command that took the first row by default would hand
    // over the wrong key.
    w.DataGrid1->setCurrentIndex(w.model()->index(1, 1));
    const int key = w.model()->value(1, w.model()->fieldName(0)).toInt();
    // Three requests in a fixed order: the View button, the View entry, the Print entry. For
    // estimates all three are disabled, and neither a click on a disabled button nor trigger() on
    // a disabled action does anything.
    QTest::mouseClick(view, Qt::LeftButton);
    viewEntryAction->trigger();
    printEntry->trigger();
    if (editor.isEmpty()) {
        QVERIFY(!view->isEnabled() && !viewEntryAction->isEnabled() && !printEntry->isEnabled());
        QVERIFY(opened.isEmpty());
    } else {
        QVERIFY(view->isEnabled() && viewEntryAction->isEnabled() && printEntry->isEnabled());
        QCOMPARE(opened.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(opened[i].editor, editor);
            QCOMPARE(opened[i].pbRegim, regim);
            QCOMPARE(opened[i].key, key);
            QVERIFY(!opened[i].pbNew);
            // Requests 0 and 1 come from the two View commands and request 2 from Print, so
            // exactly one of the two flags is set in each.
            QCOMPARE(opened[i].previewOnly, i < 2);
            QCOMPARE(opened[i].printOnly, i == 2);
        }
    }
    // The picker stays open on its row.
    QVERIFY(w.isVisible());
    QCOMPARE(w.currentRow(), 1);
    CommandRegistry::instance().registerEditor<InvoiceRequest>({});
    CommandRegistry::instance().registerEditor<ReceiverRequest>({});
}

void tst_DocumentPicker::listReportOfTheRows_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("party");     // the party column's caption
    QTest::addColumn<QStringList>("texts"); // shown on the page
    // The sums are those of the listed rows: invoices 100 + 40 + 7 = 147, receipts 300 + 100 + 200
    // = 600, estimates 10 + 20 = 30. R-3 is not in the list; with its 40 the invoices would come
    // to 187.
    QTest::newRow("invoice") << "Invoice" << "Customer" << QStringList{"Invoices", "I-1", "I-4", "Grey", "100.00", "147.00", "Total:"};
    QTest::newRow("receipt") << "Receiver" << "Vendor" << QStringList{"Receivers List", "RC-1", "RC-3", "300.00", "600.00"};
    QTest::newRow("estimate") << "Estimate" << "Customer" << QStringList{"Estimates", "E-1", "E-2", "10.00", "30.00"};
}

// Print List lays the picker's rows out as the list report, titled with the
// window's caption; a receipt's party column is the vendor.
void tst_DocumentPicker::listReportOfTheRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, party);
    QFETCH(QStringList, texts);
    SharedConnectionFixture fx(engine, documentPickerViews);
    fx.script(QString::fromLatin1(documentPickerRows));
    Rendering::PageLists shown;
    int pages = 0;
    // Called when a preview has been prepared, before it is closed by the timer. With &p as the
    // timer's context the call is dropped if the preview is destroyed first.
    Rendering::templatePreviewPrepared() = [&](Rendering::frmPreviewNew &p) {
        QTimer::singleShot(0, &p, [&p, &shown, &pages] {
            // Copies just the page lists out of the preview, because the preview no longer exists
            // when the texts are checked. reject() then ends it, so that the click on Print List
            // can return.
            shown = static_cast<const Rendering::PageLists &>(p);
            pages = p.PageCount;
            p.reject();
        });
    };
    TestSupport::DialogRecorder boxes;
    InvoiceList w;
    w.regim = regim;
    w.pbSelect = true;
    QVERIFY(w.Form_Load());
    w.show();
    QPushButton *print = w.button(QStringLiteral("cmdPrint"));
    QVERIFY(print->isVisible() && print->isEnabled());
    w.DataGrid1->setCurrentIndex(w.model()->index(1, 1));
    QTest::mouseClick(print, Qt::LeftButton);
    // The hook holds references to this test's locals and is shared by the whole process, so it is
    // cleared right after the click, before any check can leave the test.
    Rendering::templatePreviewPrepared() = {};
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(pages, 1);
    QStringList onPage;
    // OnPage gives the positions of the texts that lie on page 1, not the texts themselves.
    for (qsizetype i : Rendering::PageLists::OnPage(shown.PageTexts, 1))
        onPage << shown.PageTexts[i].Text;
    QVERIFY2(onPage.contains(party), qPrintable(onPage.join(u'|')));
    for (const QString &t : std::as_const(texts))
        QVERIFY2(onPage.contains(t), qPrintable(t + QStringLiteral(" in ") + onPage.join(u'|')));
    // The picker stays on the row it was on.
    QCOMPARE(w.currentRow(), 1);
}

TRO_TEST_MAIN(tst_DocumentPicker)
#include "tst_documentpicker.moc"
