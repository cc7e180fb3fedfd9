// The editor's commands that take documents in: the sales-order, estimate
// and receipt commands with their picker and question, F4 in the sales-order
// box, the kinds that have no sales-order command, the built-in chooser, and
// the exchange-file commands.
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Dialogs.h"
#include "lists/ListModel.h"
#include "lists/ui/InvoiceList.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/WindowShot.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList convertWindowViews = {QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"),
                                        QStringLiteral("PaymentDetailO2"), QStringLiteral("ShippedOrder"),
                                        QStringLiteral("OrderSale0")};

// The cases rely on these keys. Order 50 has two lines, 2 x 1.5 and 1 x 4, which make its total of
// 7; order 51 has no lines. There are no estimates, so the estimate chooser has nothing to list.
// Invoice 7 has one line and is the one written to a file and read back.
const char *const convertWindowRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (12,'C-12','Bob Jones');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,1.5),(2,'X','X','X','Part X',2,4);
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Status, Date, Customer, Total, Shipping)
  VALUES (50,'SO-A',0,0,'2024-02-01 00:00:00',12,7,0),(51,'SO-B',0,0,'2024-02-02 00:00:00',12,1234.5,0);
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Taxable, ItemType)
  VALUES (61,'SO-A',1,'BOLT','Bolt',2,1.5,3,'Y',2),(62,'SO-A',2,'X','Part X',1,4,4,'N',2);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Date, Customer, Warehouse, CurrKey, ExchangeRate)
  VALUES (7,'INV-7',0,0,'2024-02-01 00:00:00',12,1,1,1);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Taxable, ItemType, Warehouse)
  VALUES (71,'INV-7',1,'BOLT','Bolt',3,1.5,4.5,'Y',2,1);
)SQL";

}

class TestInvoiceConvert : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs each case once for every row added here, and TRO_FETCH_GLOBAL_ENGINE reads the
    // engine of the current row.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase()
    {
        SharedConnectionFixture::releaseAll();
    }
    // Runs before every case and engine row, so each starts with Admin logged in.
    void init() { Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void orderCommand();
    void noOrderCommandForOrders();
    void builtInChooser();
    void exchangeFileCommands();
};

// Goes through the order command twice, first refused and then confirmed, and then checks which
// customer the other commands pass to the picker.
void TestInvoiceConvert::orderCommand()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, convertWindowViews);
    fx.script(QString::fromLatin1(convertWindowRows));
    // Declared before the window because the window's picker holds a reference to it.
    QList<QPair<int, int>> picked; // kind, customer key
    Invoice w;
    // Takes the place of the selection window. It notes what it was asked for and answers with
    // order 50 every time, whatever the kind.
    w.documentPicker = [&](Invoice *, Sales::SourceKind kind, int customer, int) {
        picked << qMakePair(int(kind), customer);
        return 50;
    };
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // No: the document stays as it was.
    {
        TestSupport::DialogRecorder recorder;
        recorder.answer(Dialogs::No);
        QTest::mouseClick(w.cmdSOrder, Qt::LeftButton);
        QCOMPARE(recorder.requests().size(), 1);
        QCOMPARE(recorder.requests()[0].text, QStringLiteral("Are you sure you want to add records from Sale Order?"));
        QCOMPARE(recorder.requests()[0].title, QStringLiteral("Add  Order  "));
        QCOMPARE(recorder.requests()[0].defaultButton, int(Dialogs::DefaultButton2));
        // The single row is the one a new document starts with, so the refusal added nothing.
        QCOMPARE(w.grdDataGrid->model()->rowCount(), 1);
        QVERIFY(!w.cmdUpdate->isEnabled());
    }
    // Yes: the order's customer and lines, the link shown, Save enabled and
    // the output commands disabled.
    TestSupport::DialogRecorder recorder;
    recorder.answer(Dialogs::Yes);
    // F4 in this box has to take the same path as the button: picker first, then the question.
    w.txtFields[22]->setFocus();
    QTest::keyClick(w.txtFields[22], Qt::Key_F4);
    // Two entries, because the refused attempt had called the picker as well. Both carry customer
    // 0: the refusal left the document without a customer.
    QCOMPARE(picked, (QList<QPair<int, int>>{{int(Sales::SourceKind::Order), 0}, {int(Sales::SourceKind::Order), 0}}));
    // The order's two lines have taken the place of the empty starting row; otherwise there would
    // be three.
    QCOMPARE(w.grdDataGrid->model()->rowCount(), 2);
    QCOMPARE(w.txtCustomNomer->text(), QStringLiteral("Bob Jones"));
    QCOMPARE(w.txtFields[22]->text(), QStringLiteral("SO-A"));
    QVERIFY(w.cmdUpdate->isEnabled());
    QVERIFY(!w.cmdXML->isEnabled());
    saveWindowShot(&w, QStringLiteral("InvoiceFromOrder"));

    // The document now has a customer: the estimate picker is asked for it.
    recorder.answer(Dialogs::No);
    QTest::mouseClick(w.cmdEstimate, Qt::LeftButton);
    QCOMPARE(picked.last(), qMakePair(int(Sales::SourceKind::Estimate), 12));
    recorder.answer(Dialogs::No);
    w.mnuOrder->trigger();
    // The four calls are the refused click, F4, the estimate button and the order menu item.
    QCOMPARE(picked.size(), 4);
    // The lines taken over were not saved, so the changed state is cleared before the window
    // closes.
    w.SetChanged(false);
    w.close();
}

// For these two kinds the order command is hidden and must do nothing even when it is reached by
// other ways than the button.
void TestInvoiceConvert::noOrderCommandForOrders()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, convertWindowViews);
    fx.script(QString::fromLatin1(convertWindowRows));
    int calls = 0;
    const Invoice::DocumentPicker picker = [&](Invoice *, Sales::SourceKind, int, int) {
        ++calls;
        return 0;
    };
    for (const QString regim : {QStringLiteral("Order"), QStringLiteral("SaleReceipt")}) {
        Invoice w;
        w.documentPicker = picker;
        // The kind has to be set before Form_Load, since the visibility checked below is settled
        // by then.
        w.pbRegim = regim;
        QVERIFY(w.Form_Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.cmdSOrder->isVisible());
        QVERIFY(!w.mnuOrder->isVisible());
        // The counter runs on over both kinds, so each pass compares with its own starting value.
        const int before = calls;
        // A hidden button cannot be clicked, so the handler is called directly.
        w.cmdSOrder_Click();
        w.txtFields[22]->setFocus();
        QTest::keyClick(w.txtFields[22], Qt::Key_F4);
        QCOMPARE(calls, before);
        // This also proves that the picker is connected: the count rises here, so its silence
        // above came from the order command itself.
        QTest::mouseClick(w.cmdReceiving, Qt::LeftButton); // a picker that chooses nothing
        QCOMPARE(calls, before + 1);
        QVERIFY(!w.cmdUpdate->isEnabled());
        w.close();
    }
}

// Opens the list window in selection mode, without an editor, once with documents to choose from
// and once with none.
void TestInvoiceConvert::builtInChooser()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("OrderSale")}));
    fx.script(QString::fromLatin1(convertWindowRows));
    // The editor's chooser is the document picker of the kind and customer.
    InvoiceList pick;
    // Kind, customer and selection mode are set before Form_Load, which fills the list; both
    // orders of customer 12 are then expected.
    pick.regim = Sales::sourceRegim(Sales::SourceKind::Order);
    pick.pbCustomer = 12;
    pick.pbSelect = true;
    QVERIFY(pick.Form_Load());
    pick.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pick));
    QCOMPARE(pick.model()->rowCount(), 2);
    saveWindowShot(&pick, QStringLiteral("DocumentPicker"));
    int row = -1;
    // The row is looked up by its key so that the test does not depend on the sort order of the
    // list.
    for (int r = 0; r < pick.model()->rowCount(); ++r)
        if (pick.model()->value(r, QStringLiteral("InvKey")).toInt() == 50)
            row = r;
    QVERIFY(row >= 0);
    pick.DataGrid1->setCurrentIndex(pick.model()->index(row, 1));
    QTest::mouseClick(pick.button(QStringLiteral("cmdSelect")), Qt::LeftButton);
    QCOMPARE(pick.result(), int(QDialog::Accepted));
    QCOMPARE(pick.pbInvKey, 50);

    InvoiceList none;
    none.regim = Sales::sourceRegim(Sales::SourceKind::Estimate);
    none.pbCustomer = 12;
    none.pbSelect = true;
    QVERIFY(none.Form_Load());
    QCOMPARE(none.model()->rowCount(), 0);
    // With no row to take, selecting must leave the key at -1, which tells the caller that nothing
    // was chosen.
    none.cmdSelect_Click();
    QCOMPARE(none.pbInvKey, -1);
}

// A round trip: the stored invoice 7 is written to a file by one window, and a new document in a
// second window is filled from that file.
void TestInvoiceConvert::exchangeFileCommands()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, convertWindowViews);
    fx.script(QString::fromLatin1(convertWindowRows));
    // The company name becomes part of the proposed file name. Blanks and punctuation drop out, so
    // this one turns into AcmeSonsInc, just as INV-7 turns into INV7.
    Module1::CompanyName = QStringLiteral("Acme & Sons, Inc.");
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("inv7.xml"));
    {
        Invoice stored;
        stored.pbInvKey = 7;
        stored.pbNew = false;
        QVERIFY(stored.Form_Load());
        stored.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stored));
        QVERIFY(stored.cmdXML->isEnabled());
        TestSupport::DialogRecorder recorder;
        // The answer names another place than the proposal, so the file must appear at this path.
        recorder.answer(Dialogs::Ok, path);
        QTest::mouseClick(stored.cmdXML, Qt::LeftButton);
        QCOMPARE(recorder.requests().size(), 1);
        QCOMPARE(recorder.requests()[0].title, QStringLiteral("Save Invoice as XML file"));
        QVERIFY(recorder.requests()[0].defaultText.endsWith(QStringLiteral("/XML/AcmeSonsInc_InvoiceINV7.xml")));
        QVERIFY(QFile::exists(path));
        // The folder of the proposed name is created even though the file went elsewhere.
        QVERIFY(QDir(dir.path() + QStringLiteral("/XML")).exists());
        stored.close();
    }
    Invoice w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.cmdXML->isEnabled()); // a new document has no file until it is saved
    TestSupport::DialogRecorder recorder;
    // The answers are used up in order: the file box takes the path, the question after it takes
    // Yes.
    recorder.answer(Dialogs::Ok, path);
    recorder.answer(Dialogs::Yes); // create
    QTest::mouseClick(w.cmdLoadXML, Qt::LeftButton);
    QCOMPARE(recorder.requests()[0].title, QStringLiteral("Load Invoice from XML file"));
    QCOMPARE(w.txtCustomNomer->text(), QStringLiteral("Bob Jones"));
    QCOMPARE(w.txtFields[21]->text(), QStringLiteral("Created from Invoice #INV-7"));
    // One line, as in the file: the empty starting row has been replaced.
    QCOMPARE(w.grdDataGrid->model()->rowCount(), 1);
    // The line was matched to the stored product BOLT, and not merely copied as text.
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("ProductKey")).toInt(), 1);
    QVERIFY(w.cmdUpdate->isEnabled());
    saveWindowShot(&w, QStringLiteral("InvoiceFromXml"));
    w.SetChanged(false);
    w.close();
}

TRO_TEST_MAIN(TestInvoiceConvert)
#include "tst_invoiceconvert.moc"
