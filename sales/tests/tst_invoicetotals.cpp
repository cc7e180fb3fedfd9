// The sales editor's totals frame and Save command: the boxes show the
// document's totals, the switches and amount boxes recalculate them, and F9
// stores the document.
#include "core/Module1.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "workorders/ui/WorkOrderList.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Each case of this class hands these names to its fixture together with the engine, before the
// rows below are run.
const QStringList totalsViews = {QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"), QStringLiteral("PaymentDetailO2"),
                           QStringLiteral("ShippedOrder"), QStringLiteral("OrderSale0")};

// One document of each kind, with figures easy to work out by hand. Invoice 7 has 120 taxable and
// 100 untaxed, 10 % off, tax of 8.25 % and shipping of 12.5. Order 8 has 30 at 6 %, estimate 9 has
// 10 plus a fee of 15. Receipt 10 shares the Invoice table with invoice 7 and differs by TxnType
// 1. A changed number here changes the expected texts in the cases below.
const char *const totalsRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Currencies (PKey, CurrCode, CurrName, ExchangeRate) VALUES (1,'USD','US Dollar',1),(2,'EUR','Euro',1.25);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (12,'C-12','Bob');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,1,10),(2,'NUT','NUT','NUT','Nut',2,0,2.5),(5,'STATE','STATE','STATE','State tax',10,0,8.25);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, TaxCode, TaxRate, CalcTax, DiscountProc, Shipping)
  VALUES (7,'INV-7',0,'2024-02-01 00:00:00',12,0,1,1,1,5,8.25,1,10,12.5);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, InvKey, ItemType, Taxable)
  VALUES (1,'INV-7',1,'BOLT','Bolt',12,10,120,7,2,'Y'),(2,'INV-7',2,'NUT','Nut',40,2.5,100,7,2,'N');
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, TaxRate, CalcTax)
  VALUES (8,'SO-8',0,'2024-02-01 00:00:00',12,0,1,1,1,6,1);
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, InvKey, ItemType, Taxable)
  VALUES (5,'SO-8',1,'BOLT','Bolt',3,10,30,8,2,'Y');
INSERT INTO Estimate (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, Fee)
  VALUES (9,'E-9',0,'2024-02-01 00:00:00',12,0,1,1,1,15);
INSERT INTO EstimateDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, InvKey, ItemType, Taxable)
  VALUES (6,'E-9',2,'NUT','Nut',4,2.5,10,9,2,'N');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, TaxRate, CalcTax, TaxShipping, ShippingIncTax, Shipping)
  VALUES (10,'SR-10',1,'2024-02-01 00:00:00',0,0,1,1,1,5,1,1,1,21);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, InvKey, ItemType, Taxable)
  VALUES (7,'SR-10',1,'BOLT','Bolt',1,10,10,10,2,'Y');
)SQL";

// Does nothing unless TRO_SHOT_DIR is set, so a plain run writes no pictures. The result of the
// save is not looked at: a picture that can't be written doesn't fail the case.
void totalsShot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("TRO_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Acts as a user who types into a box and leaves it. The "changed" property and editingFinished
// are set off by hand, so the box's handler runs without the focus having to move on.
void leave(QLineEdit *e, const QString &text)
{
    e->setFocus();
    // Key clicks insert at the cursor, so without emptying the box first the new digits could join
    // the old ones.
    e->setText(QString());
    QTest::keyClicks(e, text);
    e->setProperty("changed", true);
    emit e->editingFinished();
}

}

// The slots ending in _data give the rows for the slot of the same name. Each case builds its own
// program folder, fixture and window, so the cases share just the static settings and the session
// of Module1.
class TestInvoiceTotals : public QObject
{
    Q_OBJECT
private slots:
    // Global rows multiply with a case's own rows: kinds runs its four rows once for each engine
    // added here.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // The expected texts, such as "198.00", count on two decimals. The values are static and stay
    // for the whole run.
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Qt Test calls this before each data row, so a login made by one row never reaches the next.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void kinds_data();
    void kinds();
    void switchesAndAmounts();
    void saveCommand();
    void relatedWorkOrders_data();
    void relatedWorkOrders();
};

void TestInvoiceTotals::kinds_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("subTotal");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("total");
    // 220 less 10 %; tax 8.25 % of 108 taxable; shipping 12.5.
    QTest::newRow("invoice") << "Invoice" << 7 << "198.00" << "8.91" << "219.41";
    // 30 at 6 % gives 1.80 tax, so the total is 31.80.
    QTest::newRow("order") << "Order" << 8 << "30.00" << "1.80" << "31.80";
    // The fee of 15 is part of the total but not of the subtotal: 10 + 0 + 15 = 25.
    QTest::newRow("estimate") << "Estimate" << 9 << "10.00" << "0.00" << "25.00";
    // Shipping of 21 includes its 5 % tax (1.00).
    QTest::newRow("receipt") << "SaleReceipt" << 10 << "10.00" << "1.50" << "31.50";
}

// Opens a stored document of each kind and compares the boxes before anything is touched. The
// receipt's tax of 1.50 is 0.50 on the line plus the 1.00 contained in the shipping, so the total
// is 10 + 0.50 + 21 = 31.50.
void TestInvoiceTotals::kinds()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, key);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, totalsViews);
    fx.script(QString::fromLatin1(totalsRows));
    Invoice w;
    // Kind, key and the not-new flag have to be in place before Form_Load, which loads the
    // document they name.
    w.pbRegim = regim;
    w.pbInvKey = key;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTEST(w.txtFields[13]->text(), "subTotal");
    QTEST(w.txtFields[16]->text(), "tax");
    QTEST(w.txtFields[17]->text(), "total");
    QVERIFY(w.txtFields[13]->isReadOnly());
    // Compared with the Calc Tax switch, not with a fixed value, because the estimate's row does
    // not set CalcTax while the others do.
    QCOMPARE(w.txtFields[15]->isEnabled(), w.chkFields[0]->isChecked());
    // Working out the totals while loading must not count as a change by the user.
    QVERIFY(!w.cmdUpdate->isEnabled());
    // No payment row is inserted, and yet a sales receipt owes nothing in spite of its total of
    // 31.50.
    if (regim == QLatin1String("SaleReceipt"))
        QCOMPARE(w.doc.headerNumber(QStringLiteral("BalanceDue")), 0.0);
    totalsShot(&w, QStringLiteral("totals-") + regim);
    // Nothing of the totals frame is cut off.
    for (QWidget *c : w.findChildren<QWidget *>()) {
        // Controls that this kind hides are passed over, since their width says nothing about the
        // layout.
        if (!c->isVisible() || !(qobject_cast<QLabel *>(c) || qobject_cast<QCheckBox *>(c)))
            continue;
        QVERIFY2(c->width() >= c->minimumSizeHint().width(), qPrintable(c->objectName()));
    }
}

// The steps work on one window and build on each other: each expected figure includes the switches
// and amounts set before it, so a step can't be moved or dropped alone. The kind is not set, and
// key 7 still opens as an invoice.
void TestInvoiceTotals::switchesAndAmounts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, totalsViews);
    fx.script(QString::fromLatin1(totalsRows));
    Invoice w;
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Shipping taxed: 12.5 × 8.25 % more tax.
    w.chkFields[1]->click();
    // 12.5 at 8.25 % is 1.03125; added to 8.91 it shows as 9.94.
    QCOMPARE(w.txtFields[16]->text(), QStringLiteral("9.94"));
    QVERIFY(w.cmdUpdate->isEnabled());
    // A typed discount amount in place of the percent.
    leave(w.txtFields[11], QStringLiteral("0"));
    // The discount amount is typed with its minus sign: 220 - 20 = 200. The percent was set to 0
    // just before, so the old 10 % no longer takes part.
    leave(w.txtFields[12], QStringLiteral("-20"));
    QCOMPARE(w.txtFields[13]->text(), QStringLiteral("200.00"));
    // Calc Tax cleared: the tax is 0 and its rate box disabled.
    w.chkFields[0]->click();
    QCOMPARE(w.txtFields[16]->text(), QStringLiteral("0.00"));
    QVERIFY(!w.txtFields[15]->isEnabled());
    // 200 + 0 tax + 12.5 shipping. The switch that taxes shipping is still on, but adds nothing
    // while Calc Tax is off.
    QCOMPARE(w.txtFields[17]->text(), QStringLiteral("212.50"));
    // A character typed in a check box recalculates without toggling it.
    w.doc.setHeader(QStringLiteral("Shipping"), 50);
    w.chkFields[3]->setFocus();
    QTest::keyClick(w.chkFields[3], Qt::Key_A);
    // Shipping was put straight into the document, so 200 + 50 in the box shows that the key press
    // worked the total out again.
    QCOMPARE(w.txtFields[17]->text(), QStringLiteral("250.00"));
    QVERIFY(!w.chkFields[3]->isChecked());
    // Had the recalculation switched Calc Tax on again, the rate box would be enabled here.
    QVERIFY(!w.txtFields[15]->isEnabled());
    w.doc.setHeader(QStringLiteral("Shipping"), 12.5);
    // A typed rate refreshes the line taxes.
    w.chkFields[0]->click();
    // The click before this turned Calc Tax on again. It has to come first, because a disabled box
    // takes no typed keys.
    leave(w.txtFields[15], QStringLiteral("10"));
    // The line's tax is taken from its full amount: 120 at 10 % is 12, with the discount of 20
    // left out.
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("Tax")).toDouble(), 12.0);
    // The currency divides the prices by its rate.
    const int eur = w.cmbCurrency->findData(2);
    QVERIFY(eur >= 0);
    w.cmbCurrency->setCurrentIndex(eur);
    // setCurrentIndex does not send activated, which Qt keeps for a choice by the user, so the
    // test sends it itself.
    emit w.cmbCurrency->activated(eur);
    // 10 / 1.25 = 8.
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("UnitPrice")).toDouble(), 8.0);
    QCOMPARE(w.txtFields[35]->text(), QStringLiteral("1.25"));
    totalsShot(&w, QStringLiteral("totals-edited"));
    TestSupport::DialogRecorder recorder;
    // The document is changed by now, so closing can bring up a question; this is the answer kept
    // ready for it.
    recorder.answer(Dialogs::Yes);
    w.close();
}

// Saves twice from one window: first with success, then with a number that is already in use. Both
// times the database is read directly, so the checks don't rest on what the window shows.
void TestInvoiceTotals::saveCommand()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, totalsViews);
    fx.script(QString::fromLatin1(totalsRows));
    Invoice w;
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A quantity typed into the grid: the totals follow.
    QVERIFY(w.lineModel()->setData(w.lineModel()->index(1, Sales::LineCol::Quantity), 50, Qt::EditRole));
    QCOMPARE(w.txtFields[17]->text(), QStringLiteral("241.91"));
    QVERIFY(w.cmdUpdate->isEnabled());
    // The line's stock warning (50 are more than the shop holds) shows in
    // the window's notice strip, and in a box before the save below.
    QApplication::processEvents();
    // Made after the pending events have run, so that the count below holds just the boxes of the
    // save.
    TestSupport::DialogRecorder recorder;
    QTest::keyClick(&w, Qt::Key_F9);
    QCOMPARE(recorder.requests().size(), 1);
    QCOMPARE(recorder.requests()[0].title, QStringLiteral("Product is absent!"));
    QVERIFY(!w.cmdUpdate->isEnabled());
    // pbNeedSave is true after a successful save, while the Save button is off. It must not be
    // read as "changes are waiting".
    QVERIFY(w.pbNeedSave);
    QCOMPARE(fx.scalar("select Quantity from InvoiceDetail where InvDetKey = 2").toDouble(), 50.0);
    // The stored SubTotal is the amount after the discount, the same as in the box.
    QCOMPARE(fx.scalar("select SubTotal from Invoice where InvKey = 7").toDouble(), 220.5);
    QCOMPARE(w.txtFields[13]->text(), QStringLiteral("220.50"));

    // A refused save keeps the window as it was and names the box.
    w.txtFields[1]->setText(QStringLiteral("SR-10"));
    // SR-10 belongs to the sales receipt, which lies in the same table, so the number is taken
    // even though the kinds differ. Box and document are both set, because setText does not count
    // as typing.
    w.doc.setHeader(QStringLiteral("InvNomer"), QStringLiteral("SR-10"));
    w.SetChanged(true);
    QTest::keyClick(&w, Qt::Key_F9);
    // One more box and no second stock warning, although the line still asks for 50.
    QCOMPARE(recorder.requests().size(), 2);
    QCOMPARE(recorder.requests()[1].title, QStringLiteral("Number"));
    QVERIFY(w.cmdUpdate->isEnabled());
    QCOMPARE(fx.scalar("select InvNomer from Invoice where InvKey = 7").toString(), QStringLiteral("INV-7"));
}

// The column "opened" lists the keys the editor must be asked for, in order; an empty list means
// that no request may arrive.
void TestInvoiceTotals::relatedWorkOrders_data()
{
    QTest::addColumn<int>("workOrders");
    QTest::addColumn<bool>("editor");
    QTest::addColumn<QList<int>>("opened");
    QTest::newRow("one, answered Yes") << 1 << true << QList<int>{40};
    QTest::newRow("two: the list opens the chosen one") << 2 << true << QList<int>{41};
    QTest::newRow("no work-order editor: named only") << 2 << false << QList<int>{};
}

// Saving a waiting invoice offers the work orders made for it: one through a
// question, several through the list of work orders, each opened in the
// work-order editor as a stored work order to manufacture.
void TestInvoiceTotals::relatedWorkOrders()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, workOrders);
    QFETCH(bool, editor);
    QFETCH(QList<int>, opened);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, totalsViews);
    fx.script(QString::fromLatin1(totalsRows));
    // The offer is made for a waiting invoice, which is status 1; the row was inserted with 0.
    fx.exec(QStringLiteral("UPDATE Invoice SET Status = 1 WHERE InvKey = 7"));
    // Work orders are Invoice rows of TxnType 2, here with the keys 40 and 41. In these rows the
    // Notes text is what names the invoice they were made for.
    for (int i = 0; i < workOrders; ++i)
        fx.exec(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Notes) "
                               "VALUES (?, ?, 2, '2024-02-02 00:00:00', 12, 0, 'Invoice:INV-7')"),
                {40 + i, QStringLiteral("WO-%1").arg(40 + i)});
    QList<InvoiceORequest> requests;
    // Stands in for the work-order editor: it keeps the request and returns false, and the save
    // must succeed all the same.
    if (editor)
        CommandRegistry::instance().registerEditor<InvoiceORequest>([&](const InvoiceORequest &r) {
            requests << r;
            return false;
        });
    Invoice w;
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(w.lineModel()->setData(w.lineModel()->index(1, Sales::LineCol::Quantity), 50, Qt::EditRole));
    // The line's stock warning shows in the window's notice strip, and in a
    // box before the save.
    QApplication::processEvents();
    TestSupport::DialogRecorder recorder;
    // Answers are used in the order given: Ok for the stock warning, Yes for the question about a
    // single work order. With the list open the second one is not needed.
    recorder.answer(Dialogs::Ok);
    recorder.answer(Dialogs::Yes);
    QString label;
    // The list is modal and holds up the F9 key click until it closes, so the timer has to be
    // started first; it fires inside the list's own event loop.
    if (workOrders > 1 && editor)
        QTimer::singleShot(0, [&] {
            auto *list = qobject_cast<frmWOlist *>(QApplication::activeModalWidget());
            QVERIFY(list);
            label = list->Label1->text();
            QCOMPARE(list->List1->count(), 2);
            totalsShot(list, QStringLiteral("wolist"));
            list->OKButton->click(); // nothing chosen: nothing opens
            // Row 1 is the second work order, key 41. OK leaves the list open, so Cancel is needed
            // to end it and let the save return.
            list->List1->setCurrentRow(1);
            list->OKButton->click();
            list->CancelButton->click();
        });
    QTest::keyClick(&w, Qt::Key_F9);
    // The handler refers to the local list of requests, so it is taken out before that list goes
    // away.
    CommandRegistry::instance().registerEditor<InvoiceORequest>({});
    QCOMPARE(fx.scalar("select Quantity from InvoiceDetail where InvDetKey = 2").toDouble(), 50.0);
    QList<int> keys;
    for (const auto &r : requests) {
        keys << r.key;
        QCOMPARE(r.pbRegim, QStringLiteral("WorkOrder"));
        QVERIFY(!r.pbNew);
        QVERIFY(r.pbManufacture);
        // No party is handed over with the request; -1 stands for that.
        QCOMPARE(r.party, -1);
    }
    QCOMPARE(keys, opened);
    QCOMPARE(recorder.requests().value(0).title, QStringLiteral("Product is absent!"));
    // Each way of offering has its own text. The label is filled by the timer, so it would still
    // be empty here if the list had never opened.
    if (workOrders == 1)
        QCOMPARE(recorder.texts().value(1),
                 QStringLiteral("You have the related work order #WO-40 with this invoice.Do you want to change this work order?"));
    else if (editor)
        QCOMPARE(label, QStringLiteral("You have the related work orders with this invoice. You can edit them."));
    else
        QVERIFY(recorder.texts().value(1).endsWith(QStringLiteral("WO-40, WO-41")));
}

TRO_TEST_MAIN(TestInvoiceTotals)
#include "tst_invoicetotals.moc"
