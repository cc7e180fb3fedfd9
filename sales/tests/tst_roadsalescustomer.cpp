// What a customer gives a new sales document, whichever way the user chooses
// the customer: its number typed and the box left by Tab or Enter, a person's
// name (her number) typed, or the customer picked from the list with "...".
// A customer whose record names payment terms ("Net 30", kept as a key by
// the customer editor) and a default sales tax (the State tax at 8.25 %)
// gives the document both: the terms box shows the term, the tax box the
// tax and its rate, the saved header holds the term's key and text, and the
// printed pages print the term. A customer naming neither leaves the terms
// empty and the tax the one last used (the County tax at 5 %); terms typed
// into their box then go into the header as key and text together. Opened
// again after the customer's record changed, the stored document keeps its
// own terms and tax. On both engines.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "lists/ui/InvoiceList.h"
#include "masterdata/ui/CustomerListN.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "payments/PaymentDocument.h"
#include "payments/ui/Payment.h"
#include "payments/ui/PaymentInv.h"
#include "payments/ui/PaymentsCommands.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/EngineClient.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace roadsalescustomer {

using namespace Sales;
using namespace RoadSteps;

// Two sales tax items, two payment terms, an item with ten in stock, and
// two customers on the taxed code: a shop that names "Net 30" and the State
// tax, and a person who names neither.
const char *const customerRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0),(2,'Tax','Taxable',1);
INSERT INTO PaymentTerms (PKey, PaymentTerm, StdDueDays, Inactive) VALUES (3,'Net 30',30,0),(4,'Due on receipt',0,0);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,1,100,40,0),
         (8,'CountyTax','CountyTax','CountyTax','County tax',10,0,5,0,0),
         (9,'StateTax','StateTax','StateTax','State tax',10,0,8.25,0,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingCity, SalesTaxCode, CurrKey,
                      Terms, ItemSalesTax)
  VALUES (4,'C0004','Tour Test Shop','Tour Test Shop','12 Harbour Road','Portsmouth',2,1,3,9),
         (5,'Jane Carpenter','Jane Carpenter',NULL,'4 Elm Row','Portsmouth',2,1,0,0);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDGET','Brass widget',10,40,40,40,1,0,2);
)SQL";

QStringList customerViews()
{
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("InvPay2"), QStringLiteral("OrderSale"),
                                  QStringLiteral("OrderSale0"), QStringLiteral("ShippedOrder"),
                                  QStringLiteral("CustomerBalance"), QStringLiteral("CustomerBalance0"), QStringLiteral("Stock"),
                                  QStringLiteral("InvoiceDetailq"), QStringLiteral("OrderDetailq")});
}

// The texts of the preview the next click opens; *shown tells that it opened.
void whenPreviewed(QStringList *texts, QString *termsBeside, bool *shown)
{
    whenShown<Rendering::frmPreviewNew>([texts, termsBeside, shown](Rendering::frmPreviewNew *p) {
        *shown = true;
        *texts = PreviewPages::texts(*p);
        if (termsBeside)
            *termsBeside = PreviewPages::valueBeside(*p, QStringLiteral("Payment Terms"));
        QTest::mouseClick(p->cmdClose, Qt::LeftButton);
    });
}

// Closes a window once the steps taken in it end, whatever they found, so
// that a failed step leaves none waiting for a user.
struct Closing
{
    QDialog *d;
    ~Closing()
    {
        settle();
        if (d->isVisible())
            d->done(QDialog::Rejected);
    }
};

class TestRoadSalesCustomer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
        registerPaymentsCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        logInAsAdmin();
        Module1::CompanySMTP.clear();
    }

    void termsAndTaxOfTheCustomer_data();
    void termsAndTaxOfTheCustomer();
    void currencyOfTheCustomer_data();
    void currencyOfTheCustomer();
    void currencyKeptWhenAnOrderIsTakenIn();
};

void TestRoadSalesCustomer::termsAndTaxOfTheCustomer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("how");        // "Tab", "Enter" (typed, the box left so) or "..." (picked)
    QTest::addColumn<QString>("customer");   // typed, or the row picked
    QTest::addColumn<QString>("typedTerms"); // typed into the terms box afterwards ("" none)
    QTest::addColumn<int>("termKey");
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("taxItem");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("tax");        // on two widgets at 100.00
    QTest::newRow("invoice, number typed, Tab") << "Invoice" << "Tab" << "C0004" << "" << 3 << "Net 30" << 9 << "8.25" << "16.50";
    QTest::newRow("sales order, number typed, Enter") << "Order" << "Enter" << "C0004" << "" << 3 << "Net 30" << 9 << "8.25" << "16.50";
    QTest::newRow("estimate, picked") << "Estimate" << "..." << "Tour Test Shop" << "" << 3 << "Net 30" << 9 << "8.25" << "16.50";
    QTest::newRow("invoice, picked") << "Invoice" << "..." << "Tour Test Shop" << "" << 3 << "Net 30" << 9 << "8.25" << "16.50";
    QTest::newRow("invoice, a person without terms or tax") << "Invoice" << "Tab" << "Jane Carpenter" << "" << 0 << ""
                                                            << 8 << "5" << "10.00";
    QTest::newRow("sales order, a person, terms typed") << "Order" << "Tab" << "Jane Carpenter" << "net 30" << 3 << "Net 30"
                                                        << 8 << "5" << "10.00";
}

// New document (the tax last used for the kind: the County tax) › the
// customer typed where the editor puts the focus and the box left, or "..."
// clicked and the customer's row picked › (terms typed into their box, Tab)
// › WIDGET, Enter, 2, Enter › Save › Print and Preview › Close. Then the
// customer's record names other terms and tax, and the document opened from
// its list still shows its own.
void TestRoadSalesCustomer::termsAndTaxOfTheCustomer()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, how);
    QFETCH(QString, customer);
    QFETCH(QString, typedTerms);
    QFETCH(int, termKey);
    QFETCH(QString, term);
    QFETCH(int, taxItem);
    QFETCH(QString, rate);
    QFETCH(QString, tax);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, customerViews());
    fx.script(QString::fromLatin1(customerRows));
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // The tax the last document of the kind was closed with.
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    modINI::WriteIniValue(ini, kind, QStringLiteral("TaxCode"), QStringLiteral("8"));
    modINI::WriteIniValue(ini, kind, QStringLiteral("CalcTax"), QStringLiteral("1"));
    Answers answers;
    const bool fixed = kind != QLatin1String("Estimate");
    QStringList printedTexts, previewedTexts;
    QString termsOnFixedPage;
    bool printed = false, previewed = false;
    int saved = 0;

    InvoiceRequest r;
    r.pbRegim = kind;
    r.pbNew = true;
    const bool shown = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
        QCOMPARE(QApplication::focusWidget(), w->txtCustomNomer);
        QVERIFY2(w->cmbTax[1]->currentText().contains(QStringLiteral("CountyTax")), qPrintable(w->cmbTax[1]->currentText()));
        if (how == QLatin1String("...")) {
            bool picked = false;
            whenShown<CustomerListN>([&](CustomerListN *list) {
                const Closing closing{list};
                activate(list);
                const int row = rowShowing(list->DataGrid1->model(), customer);
                QVERIFY2(row >= 0, qPrintable(customer + QStringLiteral(" is not listed")));
                clickCell(list->DataGrid1, row, 1);
                click(list->cmdSelect);
                picked = true;
            });
            click(w->cmdCustomer);
            settle();
            QVERIFY(picked);
            // The editor is the active window again once the list has
            // closed, as on a desktop.
            activate(w);
        } else {
            typeKeys(w, customer);
            QTest::keyClick(focused(w), how == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Tab);
            settle();
        }
        QVERIFY2(w->doc.headerNumber(QStringLiteral("Customer")) > 0, qPrintable(answers.asked.join(u'|')));
        if (!typedTerms.isEmpty()) {
            tabTo(w->cmbPaymentTerms);
            typeKeys(w, typedTerms);
            QTest::keyClick(focused(w), Qt::Key_Tab);
            settle();
        } else {
            QCOMPARE(w->cmbPaymentTerms->currentText(), term);
        }
        QVERIFY2(w->cmbTax[1]->currentText().contains(taxItem == 9 ? QStringLiteral("StateTax") : QStringLiteral("CountyTax")),
                 qPrintable(w->cmbTax[1]->currentText()));
        QCOMPARE(w->txtFields[15]->text(), rate);
        clickCell(w->grdDataGrid, 0, LineCol::ProductCode);
        typeKeys(w->grdDataGrid, QStringLiteral("WIDGET"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        typeKeys(w->grdDataGrid, QStringLiteral("2"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        QCOMPARE(w->txtFields[16]->text(), tax);
        saveWindowShot(w, QStringLiteral("sales-customer-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        click(w->cmdUpdate);
        settle();
        QVERIFY2(!w->doc.changed, qPrintable(answers.asked.join(u'|')));
        saved = w->pbInvKey;
        whenPreviewed(&printedTexts, nullptr, &printed);
        click(w->cmdPrint);
        settle();
        if (fixed) {
            whenPreviewed(&previewedTexts, &termsOnFixedPage, &previewed);
            click(w->cmdPreview);
            settle();
        }
        click(w->cmdClose);
    });
    QVERIFY(shown);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY(saved > 0);
    const QString table = kind == QLatin1String("Order")      ? QStringLiteral("SOrder")
                          : kind == QLatin1String("Estimate") ? QStringLiteral("Estimate")
                                                              : QStringLiteral("Invoice");
    const QString stored = QStringLiteral("%1|%2|%3|%4|%5").arg(termKey).arg(term).arg(taxItem).arg(rate, tax);
    const QString read = QStringLiteral("select TermPkey, coalesce(Terms,''), TaxCode, TaxRate, Tax from %1 where InvKey=%2")
                             .arg(table)
                             .arg(saved);
    auto numbers = [](QStringList rows) {
        // Rates and amounts as the boxes show them: "8.25", "5", "16.50".
        for (QString &row : rows) {
            QStringList v = row.split(u'|');
            if (v.size() == 5) {
                v[3] = QString::number(v[3].toDouble(), 'g', 15);
                v[4] = QString::number(v[4].toDouble(), 'f', 2);
            }
            row = v.join(u'|');
        }
        return rows;
    };
    QCOMPARE(numbers(fx.rows(read)), QStringList{stored});
    // The pages print the term (the layout's "Payment terms" field, the fixed
    // page's "Payment Terms" line); no page prints another term.
    QVERIFY(printed);
    QVERIFY(previewed || !fixed);
    if (!term.isEmpty()) {
        QVERIFY2(printedTexts.contains(term), qPrintable(printedTexts.join(u'|')));
        if (fixed)
            QCOMPARE(termsOnFixedPage, term);
    }
    for (const QString &other : {QStringLiteral("Net 30"), QStringLiteral("Due on receipt")})
        if (other != term)
            QVERIFY2(!printedTexts.contains(other) && !previewedTexts.contains(other), qPrintable(other));

    // The customer's record changes; the stored document keeps its own.
    fx.exec(QStringLiteral("UPDATE Customer SET Terms=4, ItemSalesTax=8 WHERE CustomerKey=4"));
    fx.exec(QStringLiteral("UPDATE Customer SET Terms=4, ItemSalesTax=9 WHERE CustomerKey=5"));
    InvoiceRequest again;
    again.pbRegim = kind;
    again.key = saved;
    again.pbNew = false;
    const bool reopened = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(again); }, [&](Invoice *w) {
        QCOMPARE(w->cmbPaymentTerms->currentText(), term);
        QCOMPARE(w->txtFields[15]->text(), rate);
        QCOMPARE(w->txtFields[16]->text(), tax);
        QVERIFY(!w->doc.changed);
        click(w->cmdClose);
    });
    QVERIFY(reopened);
    QCOMPARE(numbers(fx.rows(read)), QStringList{stored});
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
}

void TestRoadSalesCustomer::currencyOfTheCustomer_data()
{
    QTest::addColumn<QString>("how"); // "Tab" (the number typed, the box left so) or "..." (picked)
    QTest::newRow("number typed, Tab") << "Tab";
    QTest::newRow("picked") << "...";
}

// A customer kept in euros (1.25 to the home currency): WIDGET (100.00) and
// its quantity typed first, then the customer chosen › the document is in
// euros at the euro's rate and the widget costs 80.00 › Save: the header
// holds the currency and its rate, the line the price in euros.
void TestRoadSalesCustomer::currencyOfTheCustomer()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, how);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, customerViews());
    fx.script(QString::fromLatin1(customerRows));
    fx.exec(QStringLiteral("INSERT INTO Currencies (PKey, CurrCode, CurrName, ExchangeRate) "
                           "VALUES (1,'USD','US Dollar',1),(2,'EUR','Euro',1.25)"));
    fx.exec(QStringLiteral("UPDATE Customer SET CurrKey=2 WHERE CustomerKey=4"));
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    Answers answers;
    int saved = 0;
    InvoiceRequest r;
    r.pbRegim = QStringLiteral("Invoice");
    r.pbNew = true;
    const bool shown = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
        clickCell(w->grdDataGrid, 0, LineCol::ProductCode);
        typeKeys(w->grdDataGrid, QStringLiteral("WIDGET"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        typeKeys(w->grdDataGrid, QStringLiteral("2"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        QCOMPARE(cell(w->grdDataGrid, 0, LineCol::Price), QStringLiteral("100.00"));
        if (how == QLatin1String("...")) {
            bool picked = false;
            whenShown<CustomerListN>([&](CustomerListN *list) {
                const Closing closing{list};
                activate(list);
                const int row = rowShowing(list->DataGrid1->model(), QStringLiteral("Tour Test Shop"));
                QVERIFY2(row >= 0, "the customer is not listed");
                clickCell(list->DataGrid1, row, 1);
                click(list->cmdSelect);
                picked = true;
            });
            click(w->cmdCustomer);
            settle();
            QVERIFY(picked);
            activate(w);
        } else {
            click(w->txtCustomNomer);
            typeKeys(w, QStringLiteral("C0004"));
            QTest::keyClick(focused(w), Qt::Key_Tab);
            settle();
        }
        QCOMPARE(w->doc.headerNumber(QStringLiteral("Customer")), 4.0);
        QVERIFY2(w->cmbCurrency->currentText().contains(QStringLiteral("EUR")), qPrintable(w->cmbCurrency->currentText()));
        QCOMPARE(w->txtFields[35]->text(), QStringLiteral("1.25"));
        QCOMPARE(cell(w->grdDataGrid, 0, LineCol::Price), QStringLiteral("80.00"));
        click(w->cmdUpdate);
        settle();
        QVERIFY2(!w->doc.changed, qPrintable(answers.asked.join(u'|')));
        saved = w->pbInvKey;
        click(w->cmdClose);
    });
    QVERIFY(shown);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY(saved > 0);
    QCOMPARE(fx.rows(QStringLiteral("select CurrKey, ExchangeRate from Invoice where InvKey=%1").arg(saved)),
             QStringList{QStringLiteral("2|1.25")});
    QCOMPARE(fx.rows(QStringLiteral("select ProductCode, Quantity, UnitPrice, Extention from InvoiceDetail "
                                    "where InvKey=%1 and ProductKey=1").arg(saved)),
             QStringList{QStringLiteral("WIDGET|2|80|160")});
}

// The euro (1.25 to the home currency) and a customer kept in it, whose
// sales order SO-40 asks for one widget at 80.00 euros. A new invoice in
// the home currency, HAM-16 (16.95) typed and two of it › "Sales Order"
// (the order's button) › SO-40 clicked in the list, Select › Yes › Save:
// the invoice stays in the home currency at its rate of 1, HAM-16 keeps its
// 16.95 and the order's line comes at the price it was stored with. Its
// payment (Paid Amount › New) then proposes the invoice's whole balance,
// and paid so the invoice owes nothing. Keys and clicks at a person's pace.
void TestRoadSalesCustomer::currencyKeptWhenAnOrderIsTakenIn()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    QStringList views = customerViews();
    views << viewsWithTheirSources({QStringLiteral("PaymentDetaili"), QStringLiteral("PaymentDetaili2"),
                                    QStringLiteral("PaymentDetailO"), QStringLiteral("PaymentDetailO2"),
                                    QStringLiteral("PaymentApply0")});
    views.removeDuplicates();
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(customerRows));
    fx.script(QStringLiteral(R"SQL(
INSERT INTO Currencies (PKey, CurrCode, CurrName, ExchangeRate) VALUES (1,'USD','US Dollar',1),(2,'EUR','Euro',1.25);
UPDATE Customer SET CurrKey=2 WHERE CustomerKey=4;
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (2,'HAM-16','HAM-16','HAM-16','Claw hammer',2,0,16.95,8,0);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',2,'HAM-16','Claw hammer',10,8,8,8,1,0,2);
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, TaxCodeCust, SubTotal, Total)
  VALUES (40,'SO-40',0,'2026-02-02 00:00:00',4,0,1,2,1.25,1,80,80);
INSERT INTO OrderDetail (InvNomer, ProductKey, ProductCode, Description, Taxable, Quantity, UnitPrice, Extention, Warehouse, Status, ItemType)
  VALUES ('SO-40',1,'WIDGET','Brass widget','N',1,80,80,1,0,2);
)SQL"));
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    Answers answers;
    answers.byText.insert(QStringLiteral("Are you sure you want to add records from Sale Order?"), Dialogs::Yes);
    int saved = 0;
    QString proposed, balanceAfter;
    bool picked = false, paid = false;
    InvoiceRequest r;
    r.pbRegim = QStringLiteral("Invoice");
    r.pbNew = true;
    const bool shown = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
        Person().clickCell(w->grdDataGrid, 0, LineCol::ProductCode)
            .type(QStringLiteral("HAM-16"))
            .key(Qt::Key_Return)
            .type(QStringLiteral("2"))
            .key(Qt::Key_Return)
            .act();
        QCOMPARE(cell(w->grdDataGrid, 0, LineCol::Price), QStringLiteral("16.95"));
        whenShown<InvoiceList>([&](InvoiceList *pick) {
            const Closing closing{pick};
            activate(pick);
            const int row = rowShowing(pick->DataGrid1->model(), QStringLiteral("SO-40"));
            QVERIFY2(row >= 0, "the order is not listed");
            Person().clickCell(pick->DataGrid1, row, 1).click(pick->button(QStringLiteral("cmdSelect"))).act();
            picked = true;
        });
        Person().click(w->cmdSOrder).act();
        QVERIFY(picked);
        activate(w);
        QCOMPARE(w->doc.headerNumber(QStringLiteral("Customer")), 4.0);
        QVERIFY2(w->cmbCurrency->currentText().contains(QStringLiteral("USD")), qPrintable(w->cmbCurrency->currentText()));
        QCOMPARE(cell(w->grdDataGrid, 0, LineCol::Price), QStringLiteral("16.95"));
        QCOMPARE(cell(w->grdDataGrid, 1, LineCol::Price), QStringLiteral("80.00"));
        saveWindowShot(w, QStringLiteral("sales-order-taken-in-keeps-currency"));
        Person().click(w->cmdUpdate).act();
        QVERIFY2(!w->doc.changed, qPrintable(answers.asked.join(u'|')));
        saved = w->pbInvKey;
        // Its payment, as "Paid Amount" › New opens it.
        whenShown<PaymentInv>([&](PaymentInv *payments) {
            const Closing closingList{payments};
            activate(payments);
            whenShown<Payment>([&](Payment *pay) {
                const Closing closing{pay};
                activate(pay);
                QCOMPARE(pay->doc.lineCount(), 1);
                proposed = cell(pay->grdDataGrid, 0, Payments::PayCol::BalanceDue);
                typeCell(pay->grdDataGrid, 0, Payments::PayCol::PaidAmount, QStringLiteral("113.90"));
                Person().key(Qt::Key_F9).then([&] { paid = !pay->cmdUpdate->isEnabled(); }).click(pay->cmdClose).act();
            });
            // The list again once the payment has closed, then its Close.
            Person().click(payments->cmdNew).looksFor<PaymentInv>().click(payments->cmdClose).act();
        });
        Person().click(w->cmdPaid).act();
        QVERIFY2(paid, qPrintable(answers.asked.join(u'|')));
        balanceAfter = w->txtFields[18]->text();
        click(w->cmdClose);
    });
    QVERIFY(shown);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY(saved > 0);
    // As the engine's own client reads them, amounts in cents.
    QCOMPARE(TestSupport::clientRows(fx, QStringLiteral("select CurrKey, cast(round(ExchangeRate*100) as integer), "
                                                        "cast(round(Total*100) as integer) from Invoice where InvKey=%1")
                                             .arg(saved)),
             QStringList{QStringLiteral("1|100|11390")});
    QCOMPARE(TestSupport::clientRows(fx, QStringLiteral("select ProductCode, cast(round(Quantity*100) as integer), "
                                                        "cast(round(UnitPrice*100) as integer), cast(round(Extention*100) as "
                                                        "integer) from InvoiceDetail where InvKey=%1 order by InvDetKey")
                                             .arg(saved)),
             (QStringList{QStringLiteral("HAM-16|200|1695|3390"), QStringLiteral("WIDGET|100|8000|8000")}));
    QCOMPARE(proposed, QStringLiteral("113.90"));
    QCOMPARE(balanceAfter, QStringLiteral("0.00"));
    QCOMPARE(TestSupport::clientRows(fx, QStringLiteral("select cast(round(PaidAmount*100) as integer), CurrKey, "
                                                        "cast(round(ExchangeRate*100) as integer) from Payment")),
             QStringList{QStringLiteral("11390|1|100")});
    // The balance the invoice lists and payments read owes nothing either.
    QCOMPARE(TestSupport::clientRows(fx, QStringLiteral("select cast(round(BalanceDue*100) as integer) from InvPay "
                                                        "where InvKey=%1").arg(saved)),
             QStringList{QStringLiteral("0")});
}

}

TRO_TEST_MAIN_ON_SCREEN(roadsalescustomer::TestRoadSalesCustomer, "1024x768")
#include "tst_roadsalescustomer.moc"
