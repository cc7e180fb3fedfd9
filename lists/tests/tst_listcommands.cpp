#include "core/AppContext.h"
#include "core/Session.h"
#include "lists/ListModel.h"
#include "lists/ui/InvoiceList1.h"
#include "core/CommandRegistry.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include "lists/ListCommands.h"
#include "masterdata/ui/CustomData.h"
#include "testsupport/EditorRecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The document list's commands on its rows: Select and Delete as the user
// reaches them (F5, F8 and the buttons).
class tst_ListCommands : public QObject
{
    Q_OBJECT
private slots:
    // Global data rows: QtTest repeats the slots once per engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void init();
    void cleanup();
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void selectPicksRows();
    void deleteFromTheList();
    void balanceParty_data();
    void balanceParty();
    void balancePopup();
    void copyAddressAndCell();
    void newEndsOnTheNewDocument();
    void webStoreProgram();
    void pointOfSale();

private:
    // Renewed for each slot. webStoreProgram relies on that, as it needs a folder without the
    // store's program at first.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

namespace {

const QStringList kCommandViews = {QStringLiteral("PaymentDetaili2"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetailO2"),
                            QStringLiteral("ShippedOrder"), QStringLiteral("PaymentDetaili")};

// Stores customer 1 and n invoices, each with one detail row. For n = 3 the numbers are 1001 to
// 1003 and the totals 10, 20 and 30. Keys are left to the database, so the slots look rows up by
// number.
void invoiceRows(SharedConnectionFixture &fx, int n)
{
    fx.exec(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (1,'C1','Smith','Smith Co')"));
    for (int i = 1; i <= n; ++i) {
        fx.exec(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) "
                               "VALUES (?,0,?,1,0,?,1,1)"),
                {QString::number(1000 + i), QDateTime(QDate(2015, 6, 1), QTime(0, 0)), i * 10});
        fx.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductCode, Quantity) VALUES (?,'A',1)"), {QString::number(1000 + i)});
    }
}

void loginAdministrator()
{
    Module1::CurrentSession.loginAdmin(QStringLiteral("admin"));
}

}

// The registry and the context are shared by the whole process, so both are emptied before
// anything is set. Commands are registered before a slot opens a list, because buttons such as the
// point of sale depend on them.
void tst_ListCommands::init()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    AppContext::current().reset();
    AppContext::current().database.CheckmConn = [] { return true; };
    CommandRegistry::instance().clear();
    registerListsCommands(CommandRegistry::instance(), AppContext::current());
    loginAdministrator();
}

// Runs also after a failed check, so a command that a slot registered itself does not reach the
// next slot.
void tst_ListCommands::cleanup()
{
    Module1::CurrentSession.reset();
    CommandRegistry::instance().clear();
    AppContext::current().reset();
    m_dir.reset();
}

void tst_ListCommands::selectPicksRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kCommandViews);
    invoiceRows(fx, 10);
    // Records the boxes shown; the last check of the slot demands that there were none.
    TestSupport::DialogRecorder boxes;
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    w.show();
    w.Form_Activate();
    QCOMPARE(w.model()->rowCount(), 10);
    QVERIFY(w.button(QStringLiteral("cmdSelect"))->isEnabled());
    const auto at = [&](int row) { w.DataGrid1->setCurrentIndex(w.model()->index(row, 0)); };
    at(5);
    QTest::keyClick(w.DataGrid1, Qt::Key_F5);
    // After a pick the cursor moves one row down, so repeated F5 picks consecutive rows.
    QCOMPARE(w.currentRow(), 6);
    at(2);
    // The button does the same as F5.
    w.button(QStringLiteral("cmdSelect"))->click();
    at(9);
    QTest::keyClick(w.DataGrid1, Qt::Key_F5);
    // The last row is picked and stays current.
    QCOMPARE(w.currentRow(), 9);
    // Rows are kept in the order they were picked, not sorted. Actions on several rows follow this
    // order.
    QCOMPARE(w.selectedRows(), (QList<int>{5, 2, 9}));
    // Row 3 is where the cursor went after row 2 was picked; moving there must not mark it.
    QVERIFY(w.model()->isMarked(2) && !w.model()->isMarked(3));
    // A picked row is taken out again, and the cursor stays on it.
    at(2);
    // F5 on a picked row works as a switch. Unlike a pick it does not move the cursor, so a second
    // F5 would pick the same row again.
    QTest::keyClick(w.DataGrid1, Qt::Key_F5);
    QCOMPARE(w.currentRow(), 2);
    // The remaining picks keep their order.
    QCOMPARE(w.selectedRows(), (QList<int>{5, 9}));
    QVERIFY(!w.model()->isMarked(2));
    // A reload has other rows: nothing stays picked.
    w.cmdRefresh_Click();
    QVERIFY(w.selectedRows().isEmpty());
    QVERIFY(boxes.texts().isEmpty());
}

void tst_ListCommands::deleteFromTheList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kCommandViews);
    invoiceRows(fx, 3);
    TestSupport::DialogRecorder boxes;
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    w.show();
    w.Form_Activate();
    QVERIFY(w.button(QStringLiteral("cmdDelete"))->isEnabled());
    // Looked up by number, so the slot does not depend on how the list is sorted.
    const int row = [&] {
        for (int r = 0; r < w.model()->rowCount(); ++r)
            if (w.model()->value(r, QStringLiteral("InvNomer")).toString() == QLatin1String("1002"))
                return r;
        return -1;
    }();
    QVERIFY(row >= 0);
    w.DataGrid1->setCurrentIndex(w.model()->index(row, 0));
    // No keeps everything.
    boxes.answer(Dialogs::No);
    // The first attempt uses the key, the second the button. No keeps the row and leaves it
    // current, so the button needs no new selection.
    QTest::keyClick(w.DataGrid1, Qt::Key_F8);
    QCOMPARE(fx.count(QStringLiteral("Invoice")), 3);
    // value(0) gives an empty request when no box was shown, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(boxes.requests().value(0).text, QStringLiteral("Are you sure you want to delete this record?"));
    QCOMPARE(boxes.requests().value(0).title, QStringLiteral("Delete 1002"));
    boxes.answer(Dialogs::Yes);
    w.button(QStringLiteral("cmdDelete"))->click();
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer from Invoice order by 1")), (QStringList{QStringLiteral("1001"), QStringLiteral("1003")}));
    // The detail rows go together with the invoice, and those of the other invoices stay.
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer from InvoiceDetail order by 1")), (QStringList{QStringLiteral("1001"), QStringLiteral("1003")}));
    // One entry in all: the attempt answered with No is not logged. The columns of a row come
    // joined by "|".
    QCOMPARE(fx.rows(QStringLiteral("select DocNumber,UserAction from LogEvent")), QStringList{QStringLiteral("1002|Deleted")});
    // The list shows what is stored.
    QCOMPARE(w.model()->rowCount(), 2);
}

// Each document belongs to party 7, so a wrong table or column shows up as a wrong key. The mode
// is the text that goes with the key; several kinds share "InvoiceList".
void tst_ListCommands::balanceParty_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("mode");
    QTest::newRow("invoice") << "Invoice" << "INSERT INTO Invoice (InvNomer, TxnType, Customer) VALUES ('1',0,7)" << "InvoiceList";
    // Work orders are in the Invoice table as well, told apart by TxnType 2.
    QTest::newRow("work order") << "WorkOrder" << "INSERT INTO Invoice (InvNomer, TxnType, Customer) VALUES ('1',2,7)" << "InvoiceList";
    QTest::newRow("sales order") << "Order" << "INSERT INTO SOrder (InvNomer, Customer) VALUES ('1',7)" << "SOrderList";
    QTest::newRow("estimate") << "Estimate" << "INSERT INTO Estimate (InvNomer, Customer) VALUES ('1',7)" << "InvoiceList";
    QTest::newRow("rma ticket") << "CustomerRMA" << "INSERT INTO CustomerRMA (InvNomer, Customer) VALUES ('1',7)" << "InvoiceList";
    QTest::newRow("purchase order") << "POrder" << "INSERT INTO POrder (POrdNomer, Vendor) VALUES ('1',7)" << "POrderList";
    QTest::newRow("item receipt") << "Receiver" << "INSERT INTO Receiver (ReceiverNomer, Vendor) VALUES ('1',7)" << "ReceiverList";
    QTest::newRow("payment") << "Payment" << "INSERT INTO Payment (PaymentNomer, Customer) VALUES ('1',7)" << "Payment";
    // Vendor payments keep their party in a column called Customer, while purchase orders and item
    // receipts use Vendor.
    QTest::newRow("vendor payment") << "PaymentVen" << "INSERT INTO PaymentVen (PaymentNomer, Customer) VALUES ('1',7)" << "PaymentVen";
}

// Balance finds the document's customer or vendor; a missing document, and
// the kinds without a party, give no key.
void tst_ListCommands::balanceParty()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, insert);
    QFETCH(QString, mode);
    SharedConnectionFixture fx(engine);
    fx.exec(insert);
    ado::Connection &c = *fx.connection();
    QVERIFY(ListCommands::hasBalance(regim));
    // The insert gives no key; in the empty table the first row gets 1. So 1 is the stored
    // document, and 2 in the check below is one that does not exist.
    const ListCommands::BalanceParty found = ListCommands::balanceParty(c, regim, 1);
    QCOMPARE(found.key, 7);
    QCOMPARE(found.mode, mode);
    // Callers must treat any key of 0 or less as "no party".
    QVERIFY(ListCommands::balanceParty(c, regim, 2).key <= 0);
    QCOMPARE(ListCommands::newestKey(c, regim), qint64(1));
    QVERIFY(!ListCommands::hasBalance(QStringLiteral("VendorRMA")));
    QVERIFY(!ListCommands::hasBalance(QStringLiteral("Adjustment")));
}

namespace {

// Opens a list of the kind on the fixture's rows, shown and activated.
struct CommandList
{
    explicit CommandList(const QString &kind)
    {
        w.regim = kind;
        w.resize(1000, 500);
        // Kept for the slot to check, since a failed QVERIFY in here would end only the
        // constructor.
        ok = w.Form_Load();
        w.show();
        w.Form_Activate();
    }
    // Returns -1 when the list does not show the number.
    int rowOf(const QString &number)
    {
        for (int r = 0; r < w.model()->rowCount(); ++r)
            if (w.model()->value(r, QStringLiteral("InvNomer")).toString() == number)
                return r;
        return -1;
    }
    void at(int row, int column = 0) { w.DataGrid1->setCurrentIndex(w.model()->index(row, column)); }
    InvoiceList1 w;
    bool ok = false;
};

}

void tst_ListCommands::balancePopup()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, viewsWithTheirSources(kCommandViews + QStringList{QStringLiteral("CustomerBalance")}));
    invoiceRows(fx, 2);
    // The second invoice's customer is gone.
    fx.exec(QStringLiteral("UPDATE Invoice SET Customer=NULL WHERE InvNomer='1002'"));
    TestSupport::DialogRecorder boxes;
    CommandList l(QStringLiteral("Invoice"));
    QVERIFY(l.ok);
    QPushButton *balance = l.w.button(QStringLiteral("cmdCustomerData"));
    QVERIFY(balance->isEnabled() && !balance->isHidden());
    l.at(l.rowOf(QStringLiteral("1001")));
    int shownKey = 0;
    QString shownMode;
    // Closes the popup once it shows (other event loops may run before it).
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null when no modal window is open or when it is a different one; the
        // timer then simply tries again.
        if (auto *popup = qobject_cast<CustomData *>(QApplication::activeModalWidget())) {
            // Both fields are read before the click, because the popup may be gone once it has
            // closed.
            shownKey = popup->pbCustomerKey;
            shownMode = popup->pbRegim;
            popup->cmdClose->click();
        }
    });
    // Has to run before the click: the click does not return while the modal popup is open, and
    // the timer fires inside the popup's own event loop.
    poll.start();
    balance->click();
    QCOMPARE(shownKey, 1);
    QCOMPARE(shownMode, QStringLiteral("InvoiceList"));
    // No customer: no popup.
    l.at(l.rowOf(QStringLiteral("1002")));
    // Cleared, so that the key 1 from the first popup cannot be taken for a new one.
    shownKey = 0;
    balance->click();
    // Stopped only after the second click. Should a popup open there, the timer closes it and the
    // check below fails, instead of the test hanging.
    poll.stop();
    QCOMPARE(shownKey, 0);
    // The missing customer is passed over silently, without a message.
    QCOMPARE(boxes.texts(), QStringList());

    // The vendor-RMA list has no party to look up.
    CommandList rma(QStringLiteral("VendorRMA"));
    QVERIFY(!rma.w.button(QStringLiteral("cmdCustomerData"))->isEnabled());
}

void tst_ListCommands::copyAddressAndCell()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kCommandViews);
    invoiceRows(fx, 2);
    // BillingAddress2 is left NULL to show what an absent line does: it stays in the copied text
    // as an empty line.
    fx.exec(QStringLiteral("UPDATE Customer SET BillingAddress1='1 Main St', BillingAddress2=NULL, BillingCity='Springfield', "
                           "BillingState='IL', BillingPostalCode='62701', BillingCountry='USA', Phone1='555-0100', "
                           "Email='smith@example.com' WHERE CustomerKey=1"));
    // Here "no customer" is stored as 0; balancePopup covers the same case with NULL.
    fx.exec(QStringLiteral("UPDATE Invoice SET Customer=0 WHERE InvNomer='1002'"));
    CommandList l(QStringLiteral("Invoice"));
    QVERIFY(l.ok);
    QClipboard *clipboard = QGuiApplication::clipboard();
    l.at(l.rowOf(QStringLiteral("1001")));
    QVERIFY(l.w.commandAvailable(QStringLiteral("mnuCopyCustomersInfo")));
    l.w.mnuCopyCustomersInfo();
    // The name is FullName, not the company. City and state share a line, as do postal code and
    // country, joined by a comma without a blank. Lines end in CR LF, with none after the last.
    QCOMPARE(clipboard->text(),
             QStringLiteral("Smith\r\n1 Main St\r\n\r\nSpringfield,IL\r\n62701,USA\r\n555-0100\r\nsmith@example.com"));
    // A row without a customer leaves the clipboard as it was.
    l.at(l.rowOf(QStringLiteral("1002")));
    QVERIFY(!l.w.commandAvailable(QStringLiteral("mnuCopyCustomersInfo")));
    // Called directly although the command is not available, to show that the function itself also
    // leaves the clipboard alone.
    l.w.mnuCopyCustomersInfo();
    QCOMPARE(clipboard->text().left(5), QStringLiteral("Smith"));

    // Copy takes the current cell's text; the first column empties the clipboard.
    const int row = l.rowOf(QStringLiteral("1001"));
    // The position of the column is searched by field name, so the slot does not depend on the
    // column order.
    int numberColumn = -1;
    for (int c = 0; c < l.w.model()->columnCount(); ++c)
        if (l.w.model()->fieldName(c) == QLatin1String("InvNomer"))
            numberColumn = c;
    // Greater than 0, not just found: column 0 is the one that empties the clipboard, and the two
    // cases need different columns.
    QVERIFY(numberColumn > 0);
    l.at(row, numberColumn);
    l.w.mnuCopyCustomersEmail();
    QCOMPARE(clipboard->text(), QStringLiteral("1001"));
    l.at(row, 0);
    l.w.mnuCopyCustomersEmail();
    QVERIFY(clipboard->text().isEmpty());
}

// New ends on the saved document's row, or on the last row when the list
// does not show it; an editor closed unsaved leaves the list as it was.
void tst_ListCommands::newEndsOnTheNewDocument()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kCommandViews);
    invoiceRows(fx, 3);
    // The callback below captures this and save by reference, so changing them between clicks
    // decides what the next "editor" stores and reports.
    int txnType = 0;
    bool save = true;
    QList<TestSupport::OpenedEditor> opened;
    // Takes the place of the real editors: it notes the request, stores an invoice if told to, and
    // returns whether the document was saved. The list acts on that result.
    TestSupport::recordEditors(CommandRegistry::instance(), [&](const TestSupport::OpenedEditor &e) {
        opened << e;
        // The number counts the openings, saved or not. The first editor is closed unsaved, so the
        // first invoice stored here is 0500-2.
        if (save)
            fx.exec(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) "
                                   "VALUES (?,?,?,1,0,5,1,1)"),
                    {QStringLiteral("0500-%1").arg(opened.size()), txnType, QDateTime(QDate(2015, 1, 1), QTime(0, 0))});
        return save;
    });
    CommandList l(QStringLiteral("Invoice"));
    QVERIFY(l.ok);
    QVERIFY(l.w.button(QStringLiteral("cmdNew"))->isEnabled());
    l.at(1);
    // Kept to compare by identity: the same recordset after the click means that the list was not
    // reloaded.
    const auto modelBefore = l.w.model()->recordset();
    save = false;
    l.w.button(QStringLiteral("cmdNew"))->click();
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.last().pbNew);
    QCOMPARE(opened.last().pbRegim, QStringLiteral("Invoice"));
    QCOMPARE(l.w.currentRow(), 1);
    QVERIFY(l.w.model()->recordset() == modelBefore);

    save = true;
    l.w.button(QStringLiteral("cmdNew"))->click();
    QCOMPARE(l.w.model()->rowCount(), 4);
    // The cursor is on the new row, found by its content. Date and number are both lower than
    // those of the other invoices.
    QCOMPARE(l.w.model()->value(l.w.currentRow(), QStringLiteral("InvNomer")).toString(), QStringLiteral("0500-2"));
    QCOMPARE(l.w.pbInvNomer, QStringLiteral("0500-2"));

    // A sales receipt is not in the invoice list: the list ends on its last row.
    txnType = 1;
    // Starts at the top, so that ending on row 3 cannot come from the cursor having stayed where
    // it was.
    l.at(0);
    l.w.button(QStringLiteral("cmdNew"))->click();
    // Still four: the receipt is stored with TxnType 1, which the invoice list leaves out.
    QCOMPARE(l.w.model()->rowCount(), 4);
    QCOMPARE(l.w.currentRow(), 3);
}

void tst_ListCommands::webStoreProgram()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, viewsWithTheirSources(kCommandViews + QStringList{QStringLiteral("OrderSale0")}));
    TestSupport::DialogRecorder boxes;
    CommandList l(QStringLiteral("Order"));
    QVERIFY(l.ok);
    QPushButton *store = l.w.button(QStringLiteral("cmdEcommerce"));
    QVERIFY(store->isEnabled() && !store->isHidden());
    // The new program folder does not hold the program yet, so the click only gives a message that
    // names it.
    store->click();
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY(boxes.requests().value(0).text.contains(QStringLiteral("\"tro-webstore\"")));

    // The program of the program folder is started as it is, with no arguments.
    const QString program = ListCommands::webStoreProgram();
    // The script writes to this file, which makes the start visible to the test.
    const QString mark = m_dir->file(QStringLiteral("started.txt"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // "$#" is the number of arguments the shell script was given; the 0 compared at the end proves
    // that there were none.
    script.write(QStringLiteral("#!/bin/sh\necho \"$#\" > '%1'\n").arg(mark).toUtf8());
    // Closed before the click: the content has to be on disk, and Linux refuses to run a file that
    // is still open for writing.
    script.close();
    // Without the execute permission the system would not start the script.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    store->click();
    // Still the one box from the first click: a start that works shows no message.
    QCOMPARE(boxes.requests().size(), 1);
    // The script runs in its own process, so the check is repeated until it succeeds or times out.
    // The size counts too, because the shell creates the file before echo writes to it.
    QTRY_VERIFY(QFile::exists(mark) && QFileInfo(mark).size() > 0);
    QFile f(mark);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().trimmed(), QByteArray("0"));
}

void tst_ListCommands::pointOfSale()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kCommandViews);
    {
        // Opened before frmPOS is registered, so the button is off. The block closes this list;
        // the one checked later is opened after the registration.
        CommandList l(QStringLiteral("SaleReceipt"));
        QVERIFY(l.ok);
        QVERIFY(!l.w.button(QStringLiteral("cmdPOS"))->isEnabled());
    }
    int runs = 0;
    // Plays the point of sale: it counts the run and stores one sale with TxnType 1, the kind this
    // list shows. It captures locals, so it must not run after the slot; cleanup empties the
    // registry.
    CommandRegistry::instance().registerCommand(QStringLiteral("frmPOS"), [&] {
        ++runs;
        fx.exec(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Customer, Total, CurrKey, ExchangeRate) VALUES ('R1',1,0,3,1,1)"));
    });
    CommandList l(QStringLiteral("SaleReceipt"));
    // Empty at first, so the single row at the end can only be the sale stored by the command.
    QCOMPARE(l.w.model()->rowCount(), 0);
    QVERIFY(l.w.button(QStringLiteral("cmdPOS"))->isEnabled());
    l.w.button(QStringLiteral("cmdPOS"))->click();
    QCOMPARE(runs, 1);
    // The sale made there shows in the list.
    QCOMPARE(l.w.model()->rowCount(), 1);
}

TRO_TEST_MAIN(tst_ListCommands)
#include "tst_listcommands.moc"
