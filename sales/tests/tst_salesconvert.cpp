// Taking stored sales orders, estimates and item receipts into an open sales
// document: the header merge, the lines and their links, the blank row the
// editor keeps, and that nothing reaches the database before the save.
#include "core/Module1.h"
#include "core/Session.h"
#include "database/views/ViewCatalogue.h"
#include "sales/SalesConvert.h"
#include "sales/SalesDocument.h"
#include "sales/SalesTaxDefaults.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using namespace Sales;

namespace {

// The fixture gets these two views in the order inCreationOrder works out, so the list here need
// not be kept in order by hand. The location test names more views because it also opens sales
// orders.
QStringList convertViews()
{
    return ModuleSQL::inCreationOrder({QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay")});
}

// Customers 13 and 14; items 1 to 3 (item 2 sells at 4.5); sales orders SO-A
// (customer 13, shipping 5, discount 1, two lines) and SO-B (customer 14,
// shipping 7, discount 2, one line, ship-to and terms of its own); estimate
// E-1 of customer 14; item receipt R-1 of two lines.
const char *const convertRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (13,'C-13','Ann Smith'),(14,'C-14','Bob Jones');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,1.5),(2,'X','X','X','Part X',2,4.5),(3,'Y','Y','Y','Part Y',2,5);
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Shipping, Discount, Statement, TermPkey)
  VALUES (50,'SO-A',0,'2024-02-01 00:00:00',13,0,5,1,NULL,0),
         (51,'SO-B',0,'2024-02-02 00:00:00',14,0,7,2,'Rush order',3);
UPDATE SOrder SET ShipTo1='Dock 4', ShipTo2='Back door' WHERE InvKey=51;
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Taxable, ItemType, Warehouse, Tax)
  VALUES (61,'SO-A',1,'BOLT','Bolt',2,1.5,3,'Y',2,1,9),(62,'SO-A',2,'X','Part X',1,4,4,'N',2,1,9),
         (63,'SO-B',3,'Y','Part Y',3,5,15,'Y',2,1,9);
INSERT INTO Estimate (InvKey, InvNomer, Date, Customer, Status, Shipping, Discount)
  VALUES (60,'E-1','2024-02-03 00:00:00',14,0,2.5,0);
INSERT INTO EstimateDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Taxable, ItemType)
  VALUES (71,'E-1',3,'Y','Part Y',1,5.25,5.25,'Y',2);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Vendor, Status, Total) VALUES (80,'R-1','2024-02-04 00:00:00',0,0,50);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, Costs, ReceivPrice, Taxable, ItemType, Warehouse)
  VALUES (91,'R-1',2,'X','Part X',4,2,2,'Y',2,1),(92,'R-1',1,'BOLT','Bolt',10,0.5,0.5,'N',2,1);
)SQL";

// A new document that has been set up but not opened: a test must call Form_Load before it reads
// the header or the lines. The regime has to be given at construction, since Form_Load works from
// it.
struct NewDoc
{
    SalesDocument d;
    explicit NewDoc(const QString &regim = QStringLiteral("Invoice"))
    {
        d.pbRegim = regim;
        d.pbInvKey = -1;
        d.pbNew = true;
        // Messages go to the test log and do not fail the test. The "%s" format keeps a percent
        // sign inside a message from being read as a placeholder.
        d.message = [](const QString &t, const QString &) { qWarning("%s", qPrintable(t)); };
    }
    // Turns each line into code|quantity|price|amount|order line key, for example
    // "BOLT|2|1.5|3|61", so that one comparison covers count, order and values. The last part is 0
    // for a line that came from no order. The code is trimmed because a blank row holds a space
    // there. Numbers print in arg()'s short form, so 3.0 reads "3" and 33.90 reads "33.9".
    QStringList lines() const
    {
        QStringList out;
        for (int r = 0; r < d.lineCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(d.lineValue(r, QStringLiteral("ProductCode")).toString().trimmed())
                       .arg(Module1::NzDouble(d.lineValue(r, QStringLiteral("Quantity"))))
                       .arg(Module1::NzDouble(d.lineValue(r, QStringLiteral("UnitPrice"))))
                       .arg(Module1::NzDouble(d.lineValue(r, QStringLiteral("Extention"))))
                       .arg(Module1::NzDouble(d.lineValue(r, QStringLiteral("OrdDetKey"))));
        return out;
    }
};

// A snapshot of whole rows from the document, customer and item tables, one table after another.
// Comparing two snapshots shows updated fields as well as added or removed rows.
QStringList everyRow(const SharedConnectionFixture &fx)
{
    QStringList all;
    // The source tables are listed beside the invoice's own, so that a change to the stored order
    // or receipt would show too.
    for (const char *t : {"Invoice", "InvoiceDetail", "SOrder", "OrderDetail", "Estimate", "EstimateDetail", "Receiver",
                          "ReceiverDetail", "Customer", "Product"})
        all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
    return all;
}

}

class TestSalesConvert : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global data: QtTest runs every test function once for each of them,
    // combined with the function's own data rows.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // The expected prices and amounts below are written to at most two decimals, so both
        // settings are fixed before the first test.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    // Runs before every data row, so each document is opened by the administrator and user rights
    // play no part in the results.
    void init() { Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void twoOrdersAccumulate();
    void takenInFillsCustomerChoice();
    void takenInKeepsCurrencyRateAndPrices_data();
    void takenInKeepsCurrencyRateAndPrices();
    void estimateCustomerOnlyWhenNone_data();
    void estimateCustomerOnlyWhenNone();
    void receiptLinesAtCurrentPrice();
    void locationTravelsWithTheLines_data();
    void locationTravelsWithTheLines();
    void filledRowKeptAndSourceWithoutHeader();
    void pickerOffersCustomerDocuments();
};

// Takes SO-A and then SO-B into one invoice that already has a shipping charge and a ship-to line.
// This shows which header fields add up, which are replaced and which are filled only when empty.
void TestSalesConvert::twoOrdersAccumulate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, convertViews());
    fx.script(QString::fromLatin1(convertRows));
    // Taken before Form_Load, so that anything written by opening the document would be noticed as
    // well as anything written by the take-ins.
    const QStringList before = everyRow(fx);
    NewDoc doc;
    QVERIFY(doc.d.Form_Load());
    doc.d.setHeader(QStringLiteral("Shipping"), 1.25);
    doc.d.setHeader(QStringLiteral("ShipTo1"), QStringLiteral("Counter"));
    // Setting header values leaves the flag down, so the check for a change further on can only be
    // met by the take-ins.
    QVERIFY(!doc.d.changed);

    takeInDocument(doc.d, SourceKind::Order, 50, 0);
    // The row is worked out after the first take-in, because that call has added lines to the
    // document.
    takeInDocument(doc.d, SourceKind::Order, 51, doc.d.lineCount() - 1);

    QCOMPARE(doc.d.headerText(QStringLiteral("OrdNomer")), QStringLiteral("SO-A,SO-B"));
    // The number field lists both orders, but the key field has room for one and keeps the last
    // order taken, 51.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("OrdKey")), 51.0);
    // The document's own 1.25 counts as well: 1.25 + 5 + 7 = 13.25. The discounts add up the same
    // way, 1 + 2 = 3.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Shipping")), 1.25 + 5 + 7);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Discount")), 3.0);
    // An order's customer always replaces the document's.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Customer")), 14.0);
    // After a take-in the customer box shows the FullName, not the CustomNomer, which would be
    // C-14.
    QCOMPARE(doc.d.customerNumber, QStringLiteral("Bob Jones"));
    // Texts only where the document had none.
    QCOMPARE(doc.d.headerText(QStringLiteral("ShipTo1")), QStringLiteral("Counter"));
    QCOMPARE(doc.d.headerText(QStringLiteral("ShipTo2")), QStringLiteral("Back door"));
    // SO-A has a NULL statement and a term key of 0. Both count as none, so SO-B's values still
    // find the fields empty.
    QCOMPARE(doc.d.headerText(QStringLiteral("Statement")), QStringLiteral("Rush order"));
    QCOMPARE(doc.d.headerNumber(QStringLiteral("TermPkey")), 3.0);
    // The empty row took the first line; the others follow, each linked to its order line.
    QCOMPARE(doc.lines(), (QStringList{QStringLiteral("BOLT|2|1.5|3|61"), QStringLiteral("X|1|4|4|62"),
                                       QStringLiteral("Y|3|5|15|63")}));
    for (int r = 0; r < doc.d.lineCount(); ++r) {
        // Lines belong to their header by InvNomer, so a copied line must carry the invoice's
        // number and not SO-A or SO-B.
        QCOMPARE(doc.d.lineValue(r, QStringLiteral("InvNomer")), doc.d.header(QStringLiteral("InvNomer")));
        // The order lines are stored with a Tax of 9, which would show here if it were copied
        // along.
        QCOMPARE(Module1::NzDouble(doc.d.lineValue(r, QStringLiteral("Tax"))), 0.0); // the row's own tax
    }
    QVERIFY(doc.d.changed);
    // Nothing was written.
    QCOMPARE(everyRow(fx), before);
}

// An order stored without address lines or customer tax code (as older
// take-ins left them) gives the invoice what choosing its customer gives;
// an order's own ship-to lines win over the customer's.
void TestSalesConvert::takenInFillsCustomerChoice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, convertViews());
    fx.script(QString::fromLatin1(convertRows));
    // SO-C has neither addresses nor a customer tax code, so all of them must come from customer
    // 15. SO-D differs in having two ship-to lines of its own.
    fx.script(QStringLiteral(R"SQL(
INSERT INTO SalesTaxCode (PKey, TaxCode, Taxable) VALUES (3,'Resale',1);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, BillingAddress1, BillingCity, BillingState, BillingPostalCode,
  BillingCountry, ShippAddress1, ShippCity, SalesTaxCode)
  VALUES (15,'C-15','Tour Test Shop','12 Harbour Road','Portsmouth','Hampshire','PO1 2AB','United Kingdom','Dock 9','Leeds',3);
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, TaxCodeCust)
  VALUES (52,'SO-C',0,'2024-02-05 00:00:00',15,0,0),(53,'SO-D',0,'2024-02-05 00:00:00',15,0,0);
UPDATE SOrder SET ShipTo1='Gate 2', ShipTo2='Southsea' WHERE InvKey=53;
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Taxable, ItemType, Warehouse)
  VALUES (64,'SO-C',1,'BOLT','Bolt',2,1.5,3,'Y',2,1),(65,'SO-D',1,'BOLT','Bolt',1,1.5,1.5,'Y',2,1);
)SQL"));
    // Joins the five numbered header fields with bars, so that empty lines stay visible: "Dock
    // 9|Leeds|||" means two filled lines and three empty ones.
    const auto lines = [](const SalesDocument &d, const char *prefix) {
        QStringList out;
        for (int i = 1; i <= 5; ++i)
            out << d.headerText(QLatin1String(prefix) + QString::number(i));
        return out.join(QLatin1Char('|'));
    };
    NewDoc doc;
    QVERIFY(doc.d.Form_Load());
    takeInDocument(doc.d, SourceKind::Order, 52, 0);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Customer")), 15.0);
    // Customer 15 has five billing parts, from street to country, and each gets a line of its own.
    QCOMPARE(lines(doc.d, "BillAddress"), QStringLiteral("12 Harbour Road|Portsmouth|Hampshire|PO1 2AB|United Kingdom"));
    QCOMPARE(lines(doc.d, "ShipTo"), QStringLiteral("Dock 9|Leeds|||"));
    QCOMPARE(doc.d.headerNumber(QStringLiteral("TaxCodeCust")), 3.0);

    // A second document is needed because texts are filled only where there are none; the first
    // one already holds customer 15's addresses.
    NewDoc other;
    QVERIFY(other.d.Form_Load());
    takeInDocument(other.d, SourceKind::Order, 53, 0);
    QCOMPARE(lines(other.d, "BillAddress"), QStringLiteral("12 Harbour Road|Portsmouth|Hampshire|PO1 2AB|United Kingdom"));
    // The order's two lines stand alone: neither Dock 9 nor Leeds from the customer is mixed in.
    QCOMPARE(lines(other.d, "ShipTo"), QStringLiteral("Gate 2|Southsea|||"));
    QCOMPARE(other.d.headerNumber(QStringLiteral("TaxCodeCust")), 3.0);
}

// Both line columns are in the form NewDoc::lines() gives. The source lines end in the order
// line's key, 66 or 67, or in 0 for the estimate. Currency 1 is the dollar and 2 the euro at 1.25.
void TestSalesConvert::takenInKeepsCurrencyRateAndPrices_data()
{
    QTest::addColumn<int>("kind");     // SourceKind
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("currency"); // the document's own
    QTest::addColumn<QString>("ownLine");
    QTest::addColumn<QString>("sourceLine");
    const int order = int(SourceKind::Order), estimate = int(SourceKind::Estimate);
    QTest::newRow("order of a customer kept in euros, into a dollar invoice")
        << order << 54 << 1 << "HAM-16|2|16.95|33.9|0" << "X|1|4|4|66";
    QTest::newRow("estimate of a customer kept in euros, into a dollar invoice")
        << estimate << 61 << 1 << "HAM-16|2|16.95|33.9|0" << "Y|1|5|5|0";
    // The hammer sells at 16.95 dollars, so in a euro invoice its line stands at 16.95 / 1.25 =
    // 13.56, and two of them make 27.12.
    QTest::newRow("order of a customer kept in dollars, into a euro invoice")
        << order << 55 << 2 << "HAM-16|2|13.56|27.12|0" << "BOLT|3|1.5|4.5|67";
}

// A document taken in for a customer kept in another currency leaves the
// document in its own currency at its own rate, its lines at their prices:
// the lines taken in come at the prices they were stored with. The customer
// still fills the addresses and the customer tax code; the discount stays.
void TestSalesConvert::takenInKeepsCurrencyRateAndPrices()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, kind);
    QFETCH(int, key);
    QFETCH(int, currency);
    QFETCH(QString, ownLine);
    QFETCH(QString, sourceLine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, convertViews());
    fx.script(QString::fromLatin1(convertRows));
    // Both customers have a CurrBalance of 5 and a tax code of 3. The first would show as a
    // discount if it were taken over and must not; the second must arrive.
    fx.script(QStringLiteral(R"SQL(
INSERT INTO Currencies (PKey, CurrCode, CurrName, ExchangeRate) VALUES (1,'USD','US Dollar',1),(2,'EUR','Euro',1.25);
INSERT INTO SalesTaxCode (PKey, TaxCode, Taxable) VALUES (3,'Resale',1);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, BillingAddress1, BillingCity, CurrKey, CurrBalance, SalesTaxCode)
  VALUES (16,'C-16','Euro Shop','3 Rue Neuve','Lille',2,5,3),(17,'C-17','Dollar Shop','9 Main St','Dover',1,5,3);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice)
  VALUES (4,'HAM-16','HAM-16','HAM-16','Claw hammer',2,16.95);
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, CurrKey, ExchangeRate)
  VALUES (54,'SO-E',0,'2024-02-06 00:00:00',16,0,2,1.25),(55,'SO-U',0,'2024-02-06 00:00:00',17,0,1,1);
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Taxable, ItemType, Warehouse)
  VALUES (66,'SO-E',2,'X','Part X',1,4,4,'N',2,1),(67,'SO-U',1,'BOLT','Bolt',3,1.5,4.5,'N',2,1);
INSERT INTO Estimate (InvKey, InvNomer, Date, Customer, Status, CurrKey, ExchangeRate)
  VALUES (61,'E-E','2024-02-06 00:00:00',16,0,2,1.25);
INSERT INTO EstimateDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Taxable, ItemType)
  VALUES (73,'E-E',3,'Y','Part Y',1,5,5,'N',2);
)SQL"));
    NewDoc doc;
    QVERIFY(doc.d.Form_Load());
    // A new document opens in currency 1, so only the euro row has to switch. This is done while
    // the line is still blank, so no price of the test's own gets converted.
    if (currency != 1)
        currencyChosen(doc.d, currency);
    // Kept for the comparison after the take-in; the check that follows makes sure the document
    // really starts at the rate the data row assumes.
    const double rate = doc.d.headerNumber(QStringLiteral("ExchangeRate"));
    QCOMPARE(rate, currency == 1 ? 1.0 : 1.25);
    const QStringList own = ownLine.split(QLatin1Char('|'));
    // The values are written straight into the blank row and not looked up by item code, so the
    // line holds exactly what the data row says.
    doc.d.setLineValue(0, QStringLiteral("ProductKey"), 4);
    doc.d.setLineValue(0, QStringLiteral("ProductCode"), own[0]);
    doc.d.setLineValue(0, QStringLiteral("Quantity"), own[1].toDouble());
    doc.d.setLineValue(0, QStringLiteral("UnitPrice"), own[2].toDouble());
    doc.d.setLineValue(0, QStringLiteral("Extention"), own[3].toDouble());

    takeInDocument(doc.d, SourceKind(kind), key, 0);

    QCOMPARE(int(doc.d.headerNumber(QStringLiteral("CurrKey"))), currency);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("ExchangeRate")), rate);
    // A conversion of either line would show. SO-E's part at 4 euros would become 4 x 1.25 = 5
    // dollars, and SO-U's bolt at 1.5 dollars would become 1.2 euros.
    QCOMPARE(doc.lines(), (QStringList{ownLine, sourceLine}));
    QCOMPARE(doc.d.headerNumber(QStringLiteral("DiscountProc")), 0.0);
    // What choosing the customer fills, the document's currency apart.
    QCOMPARE(doc.d.headerText(QStringLiteral("BillAddress1")), key == 55 ? QStringLiteral("9 Main St") : QStringLiteral("3 Rue Neuve"));
    QCOMPARE(doc.d.headerNumber(QStringLiteral("TaxCodeCust")), 3.0);
}

// Estimate E-1 belongs to customer 14, and a customer of 0 stands for none. The second row must
// therefore keep 13, where an order would have replaced it.
void TestSalesConvert::estimateCustomerOnlyWhenNone_data()
{
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("expected");
    QTest::newRow("document without customer") << 0 << 14;
    QTest::newRow("document with a customer") << 13 << 13;
}

void TestSalesConvert::estimateCustomerOnlyWhenNone()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, own);
    QFETCH(int, expected);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, convertViews());
    fx.script(QString::fromLatin1(convertRows));
    NewDoc doc;
    QVERIFY(doc.d.Form_Load());
    // Only the key is set, without the addresses and terms that choosing a customer brings,
    // because the key alone decides whether the estimate's customer is taken.
    doc.d.setHeader(QStringLiteral("Customer"), own);
    takeInDocument(doc.d, SourceKind::Estimate, 60, 0);
    QCOMPARE(int(doc.d.headerNumber(QStringLiteral("Customer"))), expected);
    // An estimate leaves no link to an order.
    QCOMPARE(doc.d.headerText(QStringLiteral("OrdNomer")), QString());
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Shipping")), 2.5);
    QCOMPARE(doc.lines(), QStringList{QStringLiteral("Y|1|5.25|5.25|0")});
}

// A receipt supplies items and quantities only; its lines are priced anew, and the customer and
// shipping of the invoice stay as they were.
void TestSalesConvert::receiptLinesAtCurrentPrice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, convertViews());
    fx.script(QString::fromLatin1(convertRows));
    NewDoc doc;
    QVERIFY(doc.d.Form_Load());
    const QVariant header = doc.d.header(QStringLiteral("Shipping"));
    takeInDocument(doc.d, SourceKind::Receipt, 80, 0);
    // The received quantity at the item's sales price today, not the receipt's cost.
    QCOMPARE(doc.lines(), (QStringList{QStringLiteral("X|4|4.5|18|0"), QStringLiteral("BOLT|10|1.5|15|0")}));
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Customer")), 0.0);
    QCOMPARE(doc.d.header(QStringLiteral("Shipping")), header);
}

// A new document opens at location 1, so an expected 1 means that it kept its own, 2 that the
// source's came in, and 3 that the user's choice held.
void TestSalesConvert::locationTravelsWithTheLines_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("kind"); // SourceKind
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("sourceLocation");
    QTest::addColumn<QString>("own"); // what the document holds of its own: "", "line", "chosen location 3"
    QTest::addColumn<int>("expected");
    const int order = int(SourceKind::Order), estimate = int(SourceKind::Estimate), receipt = int(SourceKind::Receipt);
    const QString line = QStringLiteral("line"), chosen = QStringLiteral("chosen location 3");
    QTest::newRow("order into an empty invoice") << "Invoice" << order << 50 << 2 << QString() << 2;
    QTest::newRow("order into an invoice with a line") << "Invoice" << order << 50 << 2 << line << 1;
    QTest::newRow("order into an invoice at a location chosen") << "Invoice" << order << 50 << 2 << chosen << 3;
    // A source location of 0 counts as none and must not overwrite the 1 the document opened with.
    QTest::newRow("order without a location") << "Invoice" << order << 50 << 0 << QString() << 1;
    QTest::newRow("estimate into an empty order") << "Order" << estimate << 60 << 2 << QString() << 2;
    QTest::newRow("estimate into an empty invoice") << "Invoice" << estimate << 60 << 2 << QString() << 2;
    QTest::newRow("estimate into an invoice with a line") << "Invoice" << estimate << 60 << 2 << line << 1;
    QTest::newRow("estimate into an order at a location chosen") << "Order" << estimate << 60 << 1 << chosen << 3;
    QTest::newRow("receipt into an empty invoice") << "Invoice" << receipt << 80 << 2 << QString() << 2;
    QTest::newRow("receipt into an invoice with a line") << "Invoice" << receipt << 80 << 2 << line << 1;
}

// The source's location comes with its lines while the document holds none
// of its own; a document with lines keeps its location, as it keeps its tax,
// and so does one whose location the user chose.
void TestSalesConvert::locationTravelsWithTheLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, kind);
    QFETCH(int, key);
    QFETCH(int, sourceLocation);
    QFETCH(QString, own);
    QFETCH(int, expected);
    TestSupport::ProgramDir dir;
    // A sales order opens with what it shipped and what was paid on it.
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("PaymentDetailO2"),
                                                              QStringLiteral("OrderSale0")}));
    fx.script(QString::fromLatin1(convertRows));
    fx.exec(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (2,'Back Room','Back Room'),"
                           "(3,'Shop','Shop')"));
    const QString table = kind == int(SourceKind::Receipt) ? QStringLiteral("Receiver")
        : kind == int(SourceKind::Order)                   ? QStringLiteral("SOrder")
                                                           : QStringLiteral("Estimate");
    // Receipts have a key column of their own, while orders and estimates share the name InvKey.
    const QString keyColumn = kind == int(SourceKind::Receipt) ? QStringLiteral("ReceiverKey") : QStringLiteral("InvKey");
    // Table and column names cannot be bound as parameters, so they are put into the text; the two
    // values are bound.
    fx.exec(QStringLiteral("UPDATE %1 SET Warehouse=? WHERE %2=?").arg(table, keyColumn), {sourceLocation, key});
    NewDoc doc(regim);
    QVERIFY(doc.d.Form_Load());
    // Fixes the starting point: the document already has a location before anything is taken in,
    // so an empty field cannot be the sign that none was chosen.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Warehouse")), 1.0);
    if (own == QLatin1String("line")) {
        doc.d.setLineValue(0, QStringLiteral("ProductCode"), QStringLiteral("BOLT"));
        doc.d.setLineValue(0, QStringLiteral("Quantity"), 1);
        doc.d.setLineValue(0, QStringLiteral("UnitPrice"), 1.5);
    } else if (!own.isEmpty()) {
        // As the editor's location box records a choice.
        doc.d.setHeader(QStringLiteral("Warehouse"), 3);
        // The flag is what sets a chosen location apart from the one the document opened with,
        // since the header holds a value in both cases.
        doc.d.locationChosen = true;
    }
    takeInDocument(doc.d, SourceKind(kind), key, 0);
    // With a line of its own the document must end up with more than that one; otherwise an
    // unchanged location could simply mean that nothing was copied.
    QVERIFY(doc.d.lineCount() > (own == QLatin1String("line") ? 1 : 0));
    QCOMPARE(int(doc.d.headerNumber(QStringLiteral("Warehouse"))), expected);
}

// Passing a row that is already filled must not overwrite it; SO-B's line goes below. The second
// half takes an order key that is not stored.
void TestSalesConvert::filledRowKeptAndSourceWithoutHeader()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, convertViews());
    fx.script(QString::fromLatin1(convertRows));
    NewDoc doc;
    QVERIFY(doc.d.Form_Load());
    // No amount is set here, yet the line is expected to show 1.5, which is 1 x 1.5.
    doc.d.setLineValue(0, QStringLiteral("ProductCode"), QStringLiteral("BOLT"));
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 1);
    doc.d.setLineValue(0, QStringLiteral("UnitPrice"), 1.5);
    takeInDocument(doc.d, SourceKind::Order, 51, 0);
    QCOMPARE(doc.lines(), (QStringList{QStringLiteral("BOLT|1|1.5|1.5|0"), QStringLiteral("Y|3|5|15|63")}));

    // A source whose header is gone copies nothing but still marks the change.
    NewDoc other;
    QVERIFY(other.d.Form_Load());
    takeInDocument(other.d, SourceKind::Order, 999, 0);
    // The one line left is the blank row from Form_Load, neither filled nor removed.
    QCOMPARE(other.d.lineCount(), 1);
    QVERIFY(other.d.changed);
    QCOMPARE(other.d.headerText(QStringLiteral("OrdNomer")), QString());
}

void TestSalesConvert::pickerOffersCustomerDocuments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // No views and no document are needed, because the picker's lists are read straight from the
    // stored documents.
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(convertRows));
    fx.exec("update SOrder set Status=1 where InvKey=50");
    // Collects the Number column in the order the list gives it. MoveFirst is skipped for an empty
    // recordset, because in ADO moving within one is an error.
    auto numbers = [](const ado::RecordsetPtr &rs) {
        QStringList out;
        for (rs->RecordCount() > 0 ? rs->MoveFirst() : void(); !rs->EOF_(); rs->MoveNext())
            out << rs->value(u"Number").toString();
        return out;
    };
    // A customer of -1 means no filter by customer, and SO-A is offered here in spite of its
    // status of 1.
    QCOMPARE(numbers(pickableDocuments(SourceKind::Order, -1)), (QStringList{QStringLiteral("SO-B"), QStringLiteral("SO-A")}));
    // SO-A is customer 13's only order, and with a customer given its status of 1 keeps it out, so
    // the list is empty.
    QCOMPARE(numbers(pickableDocuments(SourceKind::Order, 13)), QStringList{});
    QCOMPARE(numbers(pickableDocuments(SourceKind::Order, 14)), QStringList{QStringLiteral("SO-B")});
    // A receipt has a vendor and no customer, so asking for customer 14 does not narrow the
    // receipts.
    QCOMPARE(numbers(pickableDocuments(SourceKind::Receipt, 14)), QStringList{QStringLiteral("R-1")});
    // With 1 as the third argument SO-A drops out of the list that held both orders above.
    QCOMPARE(numbers(pickableDocuments(SourceKind::Order, -1, 1)), QStringList{QStringLiteral("SO-B")});
}

// The test class is declared in a .cpp file, so its moc output has to be included after it;
// without that the class's meta-object is undefined at link time.
TRO_TEST_GUILESS_MAIN(TestSalesConvert)
#include "tst_salesconvert.moc"
