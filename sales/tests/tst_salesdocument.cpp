/*
 * Drives a sales document without its window, from opening through edits to rights and status
 * text. Most tests load the same stored rows, set a regime and key on a Doc, call Form_Load, then
 * make the calls an editor's boxes and grid would make and read the header and lines back.
 * Settings, session and preset fields must be in place before Form_Load, and callbacks before the
 * edit that uses them. Edits stay in the document's two recordsets, rs for the header and rsD for
 * the lines; the expected values follow from the stored rows by small sums.
 */
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "masterdata/QuickAddCustomer.h"
#include "platform/Ini.h"
#include "sales/SalesDocument.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using namespace Sales;

namespace {

// Given to every fixture here, so that one set of views serves all the document kinds the data
// rows open.
const QStringList views = {QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"), QStringLiteral("PaymentDetailO2"),
                           QStringLiteral("ShippedOrder"), QStringLiteral("OrderSale0")};

// Customers, items (BOLT, two components and a group of them) and a stored
// invoice of three lines.
const char *const rows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, Email, CurrBalance, CurrKey, SalesTaxCode,
  BillingAddress1, BillingAddress2, BillingCity, BillingState, BillingPostalCode, ShippAddress1)
  VALUES (12,'C-12','Bob','bob@x.com',5,2,0,'A','B','C','D','E','S1'),
         (13,'C-13','Ann','ann@x.com',0,1,3,'Ann St','','','','','');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, PrintItemsGroup)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,1,10,0),
         (2,'X','X','X','Part X',2,1,4,0),
         (3,'Y','Y','Y','Part Y',2,0,5,0),
         (4,'G','G','G','Group G',7,0,99,1),
         (5,'HALF','HALF','HALF','Half',2,0,0.25,0);
INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (4,2,2),(4,3,3);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (7,'INV-7',0,'2024-02-01 00:00:00',13,0,1,1,1),(8,'INV-8',0,'2024-02-01 00:00:00',13,1,1,1,1);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity, UnitPrice, Extention, InvKey, ItemType)
  VALUES (3,'INV-7',2,'X',1,4,4,7,2),(1,'INV-7',1,'BOLT',2,10,20,7,2),(2,'INV-7',3,'Y',1,5,5,7,2);
)SQL";

// Shows a line as code|description|quantity|price|item type. The code is not trimmed, so stray
// blanks would show. The item type tells a group's parts apart: in these tests 7 is the group
// line, 77 its subtotal and 2 an ordinary item.
QString lineText(const SalesDocument &d, int row)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(d.lineValue(row, QStringLiteral("ProductCode")).toString(), d.lineValue(row, QStringLiteral("Description")).toString())
        .arg(Module1::NzDouble(d.lineValue(row, QStringLiteral("Quantity"))))
        .arg(Module1::NzDouble(d.lineValue(row, QStringLiteral("UnitPrice"))))
        .arg(Module1::NzDouble(d.lineValue(row, QStringLiteral("ItemType"))));
}

// A document ready for Form_Load: a negative key stands for a new one, any other key for a stored
// one. Fields that Form_Load reads, such as pbCustomer, can still be set between construction and
// loading.
struct Doc
{
    SalesDocument d;
    QStringList messages;
    explicit Doc(const QString &regim = QStringLiteral("Invoice"), int key = -1)
    {
        d.pbRegim = regim;
        d.pbInvKey = key;
        d.pbNew = key < 0;
        // Messages are collected instead of shown. The handler holds a pointer to this Doc, so a
        // Doc must not be copied or moved: the copy's messages would still go to the first one's
        // list.
        d.message = [this](const QString &t, const QString &) { messages << t; };
    }
};

}

class TestSalesDocument : public QObject
{
    Q_OBJECT
private slots:
    // These rows are global data, so every test function runs once for each of them on top of its
    // own data rows.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // Prices and amounts are rounded to these decimals; the rounding case 0.125 to 0.12 and
        // the half-cent case of the status line both depend on the 2.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // The session is shared by all tests. A rights test that fails halfway returns with the clerk
    // still logged in, so the session is cleared before the administrator logs in.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void newDocument_data();
    void newDocument();
    void presetCustomerAndLockedNumber();
    void storedDocument();
    void openingChangesNothing();
    void addressPacking_data();
    void addressPacking();
    void pastedAddress_data();
    void pastedAddress();
    void customerBox_data();
    void customerBox();
    void quickAdd();
    void itemCode_data();
    void itemCode();
    void groupExpansion();
    void groupReplaced_data();
    void groupReplaced();
    void taxInclusivePrice_data();
    void taxInclusivePrice();
    void rights_data();
    void rights();
    void webLinks_data();
    void webLinks();
    void paidStatusLine_data();
    void paidStatusLine();
    void customerTermsAndTax_data();
    void customerTermsAndTax();
    void customerCurrencyTakesItsRate_data();
    void customerCurrencyTakesItsRate();
};

// Invoices and sales receipts are stored in the same table, and TxnType tells them apart: 1 is a
// receipt. Orders and estimates have tables of their own and keep 0.
void TestSalesDocument::newDocument_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("txnType");
    QTest::newRow("invoice") << "Invoice" << 0;
    QTest::newRow("receipt") << "SaleReceipt" << 1;
    QTest::newRow("order") << "Order" << 0;
    QTest::newRow("estimate") << "Estimate" << 0;
}

void TestSalesDocument::newDocument()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, txnType);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    // Asked for before the document is opened, so the header must show the very number that was
    // next at that moment.
    const QString next = kindInfo(regim).nextNumber();
    Doc doc(regim);
    QVERIFY(doc.d.Form_Load());
    const SalesDocument &d = doc.d;
    QCOMPARE(d.headerNumber("TxnType"), double(txnType));
    // The date is stored with a time of midnight, not the current time.
    QCOMPARE(d.header("Date").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    QCOMPARE(d.headerNumber("CurrKey"), 1.0);
    QCOMPARE(d.headerNumber("ExchangeRate"), 1.0);
    QCOMPARE(d.headerNumber("Warehouse"), 1.0);
    QCOMPARE(d.headerNumber("Status"), 0.0);
    QCOMPARE(d.headerText("InvNomer"), next);
    // A new document holds this fixed marker in pbInvNomer while the header already shows the real
    // next number, so the two must not be used for one another.
    QCOMPARE(d.pbInvNomer, QStringLiteral("novayanakladnaya"));
    QCOMPARE(d.lineCount(), 1);
    // The blank row's code is a single space and not an empty string, which matters to code that
    // tests a row for being empty.
    QCOMPARE(d.lineValue(0, QStringLiteral("ProductCode")).toString(), QStringLiteral(" "));
    QCOMPARE(d.lineValue(0, QStringLiteral("InvNomer")).toString(), next);
    QVERIFY(!d.changed);
    QVERIFY(!d.numberLocked);
    QVERIFY(!d.customerLocked);
    // Nothing is written before the save.
    QCOMPARE(fx.count(kindInfo(regim).headerTable), qint64(regim == "Invoice" || regim == "SaleReceipt" ? 2 : 0));
}

// A document opened for a given customer shows that customer's number and locks the box. The
// number lock comes from the ini file, where 1 locks and 2 does not.
void TestSalesDocument::presetCustomerAndLockedNumber()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "CompanyForm", "LockNumber", "1");
    Doc doc;
    // Has to be set before Form_Load, which takes the customer into the header and locks the box.
    doc.d.pbCustomer = 12;
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.headerNumber("Customer"), 12.0);
    QCOMPARE(doc.d.customerNumber, QStringLiteral("C-12"));
    QVERIFY(doc.d.customerLocked);
    QVERIFY(doc.d.numberLocked);

    modINI::WriteIniValue(dir.file("Kestrova.ini"), "CompanyForm", "LockNumber", "2");
    // The second document sees the changed value, so the setting is read when a document opens and
    // not kept from the first time.
    Doc other;
    QVERIFY(other.d.Form_Load());
    QVERIFY(!other.d.numberLocked);
}

void TestSalesDocument::storedDocument()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    Doc doc(QStringLiteral("Invoice"), 7);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.pbInvNomer, QStringLiteral("INV-7"));
    QCOMPARE(doc.d.customerNumber, QStringLiteral("C-13"));
    // Lines in key order, whatever order they were stored in.
    QCOMPARE(doc.d.lineCount(), 3);
    // The lines are stored with the keys 3, 1, 2 for X, BOLT and Y, so key order gives BOLT, Y, X.
    QCOMPARE(doc.d.lineValue(0, LineCol::ProductCode).toString(), QStringLiteral("BOLT"));
    QCOMPARE(doc.d.lineValue(2, LineCol::ProductCode).toString(), QStringLiteral("X"));
    // LineCol gives positions in the line recordset, not names. Which field stands at the price
    // position depends on the document, as the tax-inclusive case below shows.
    QCOMPARE(doc.d.rsD->fieldName(LineCol::Price), QStringLiteral("UnitPrice"));
    QVERIFY(!doc.d.changed);

    // Prices including tax swap the price and amount pair.
    fx.exec("UPDATE Invoice SET PricesIncTax = 1 WHERE InvKey = 7");
    // The invoice is opened again, because the document above was loaded before the update and
    // keeps its column order.
    Doc incTax(QStringLiteral("Invoice"), 7);
    QVERIFY(incTax.d.Form_Load());
    QCOMPARE(incTax.d.rsD->fieldName(LineCol::Price), QStringLiteral("PriceWithTax"));
    QCOMPARE(incTax.d.rsD->fieldName(LineCol::Amount2), QStringLiteral("Extention"));

    // A key that matches no row opens a fresh header without a number or lines.
    Doc missing(QStringLiteral("Invoice"), 999);
    QVERIFY(missing.d.Form_Load());
    QCOMPARE(missing.d.lineCount(), 0);
    // This marker is one letter shorter than the one a new document gets, so the two cases can be
    // told apart. There is no blank row either, unlike in a new document.
    QCOMPARE(missing.d.pbInvNomer, QStringLiteral("novayanakladnay"));
}

// A stored invoice whose totals are as its recalculation gives them (8 %
// tax on two lines of 2 at 3.50): opening it changes nothing of its header
// or lines, so that nothing would be written back.
void TestSalesDocument::openingChangesNothing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    // The stored figures must agree with each other to the cent: 2 x 3.50 = 7, 8 % of 7 = 0.56,
    // and 3.50 x 1.08 = 3.78 a piece with tax. Two such lines give 14 + 1.12 = 15.12. A figure
    // that did not fit would be corrected on opening and show up as a change.
    fx.script(QStringLiteral(
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, TaxRate, "
        "CalcTax, SubTotal, Tax, Total, BalanceDue) VALUES (20,'INV-20',0,'2024-02-01 00:00:00',13,0,1,1,1,8,1,14,1.12,15.12,15.12);"
        "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
        "Extention, Tax, PriceWithTax, AmountWithTax, Taxable, ItemType, Warehouse) VALUES "
        "(20,'INV-20',20,1,'BOLT','Bolt',2,3.5,7,0.56,3.78,7.56,'Y',2,1),(21,'INV-20',20,2,'X','Part X',2,3.5,7,0.56,3.78,7.56,'Y',2,1);"));
    Doc doc(QStringLiteral("Invoice"), 20);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.headerNumber("Total"), 15.12);
    // Both recordsets are asked as well as the flag, because a value rewritten while loading would
    // leave a pending edit even with the flag down.
    QVERIFY(!doc.d.rs->hasPendingChanges());
    QVERIFY(!doc.d.rsD->hasPendingChanges());
    QVERIFY(!doc.d.changed);
}

// The eight parts are four street lines, city, state, postal code and country, to be packed into
// five lines. Absent parts leave no gap.
void TestSalesDocument::addressPacking_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two lines, city, state, zip")
        << QStringList{"A", "B", "", "", "C", "D", "E", ""} << QStringList{"A", "B", "C", "D", "E"};
    // When all parts are present they cannot each have a line, so the last two lines join several:
    // the fourth takes the last street line, city and state, the fifth the postal code and
    // country.
    QTest::newRow("all eight")
        << QStringList{"A1", "A2", "A3", "A4", "City", "State", "Zip", "Country"}
        << QStringList{"A1", "A2", "A3", "A4, City, State", "Zip, Country"};
    // Only the first line is written even when there is nothing to put in it. The other lines keep
    // their old text when no part reaches them.
    QTest::newRow("blank first line written, rest kept")
        << QStringList{"", "", "", "", "", "", "", ""} << QStringList{"", "old2", "old3", "old4", "old5"};
    QTest::newRow("three lines and city joins line 4")
        << QStringList{"A", "B", "C", "", "City", "", "Zip", "Land"} << QStringList{"A", "B", "C", "City", "Zip, Land"};
    // Three parts remain once the blanks are dropped, so three lines are written and the old
    // fourth and fifth stay.
    QTest::newRow("blanks only count as absent")
        << QStringList{"A", "  ", "", "", "City", "", "", "Land"} << QStringList{"A", "City", "Land", "old4", "old5"};
}

void TestSalesDocument::addressPacking()
{
    QFETCH(QStringList, parts);
    QFETCH(QStringList, expected);
    // packAddress takes exactly eight parts, so every data row must list all eight, with empty
    // strings for those absent.
    std::array<QString, 8> p;
    for (int i = 0; i < 8; ++i)
        p[size_t(i)] = parts[i];
    // The second argument is the text the five lines held before, which shows through wherever
    // packing writes nothing.
    const auto lines = packAddress(p, {"old1", "old2", "old3", "old4", "old5"});
    QCOMPARE(QStringList(lines.begin(), lines.end()), expected);
}

// Pasted text replaces the whole address, so lines it does not reach become empty, unlike in the
// packing of a customer's address. When there are seven lines the fifth takes "5, 6" and the
// seventh is dropped.
void TestSalesDocument::pastedAddress_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("three") << "A\r\nB\r\nC" << QStringList{"A", "B", "C", "", ""};
    QTest::newRow("seven") << "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7" << QStringList{"1", "2", "3", "4", "5, 6"};
    QTest::newRow("plain line breaks") << "A\nB" << QStringList{"A", "B", "", "", ""};
}

void TestSalesDocument::pastedAddress()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, pasted);
    QFETCH(QStringList, expected);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // The first argument picks the billing address; the check on ShipTo1 at the end makes sure the
    // shipping address was left alone.
    doc.d.pasteAddress(true, pasted);
    QStringList got;
    for (int i = 1; i <= 5; ++i)
        got << doc.d.headerText(QStringLiteral("BillAddress%1").arg(i));
    QCOMPARE(got, expected);
    QCOMPARE(doc.d.headerText("ShipTo1"), QString());
}

// A quickAddKey of 0 means that quick add must not be asked at all, -1 that the user cancels it,
// and 44 that it returns a new customer's key. Bob's discount of 5 comes from CurrBalance, and his
// tax code is expected as 1 although 0 is stored for him.
void TestSalesDocument::customerBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("quickAddKey");
    QTest::addColumn<int>("customer");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("discount");
    QTest::addColumn<int>("taxCode");
    QTest::addColumn<int>("currency");
    QTest::addColumn<QString>("bill1");
    QTest::newRow("by e-mail") << "bob@x.com" << 0 << 12 << "C-12" << 5.0 << 1 << 2 << "A";
    QTest::newRow("by number") << " C-13 " << 0 << 13 << "C-13" << 0.0 << 3 << 1 << "Ann St";
    QTest::newRow("unknown, quick add cancelled") << "nobody" << -1 << -1 << " " << 0.0 << 0 << 1 << "";
    // No customer 44 is stored, so there is nothing to copy from: the box keeps the typed text and
    // the currency stays at 1.
    QTest::newRow("unknown, quick added") << "newbie" << 44 << 44 << "newbie" << 0.0 << 0 << 1 << "";
    // Nothing stands before the at sign, so the text is looked up as a customer number and, when
    // that fails, goes to quick add.
    QTest::newRow("at sign first is a number") << "@home" << -1 << -1 << " " << 0.0 << 0 << 1 << "";
}

void TestSalesDocument::customerBox()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, typed);
    QFETCH(int, quickAddKey);
    QFETCH(int, customer);
    QFETCH(QString, shown);
    QFETCH(double, discount);
    QFETCH(int, taxCode);
    QFETCH(int, currency);
    QFETCH(QString, bill1);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // Set beforehand to see that a customer who is not found leaves the billing lines as they
    // were.
    doc.d.setHeader("BillAddress3", "kept");
    QStringList quickAdds;
    // Stands in for the quick add dialog: it records the text it was given and answers with the
    // key from the data row.
    doc.d.quickAddCustomer = [&](const QString &t) {
        quickAdds << t;
        return quickAddKey;
    };
    // The second argument is what the box held on entering. It is empty here and so differs from
    // the typed text, which makes the call do its work.
    doc.d.customerNumberLeft(typed, QString());
    QCOMPARE(doc.d.headerNumber("Customer"), double(customer));
    QCOMPARE(doc.d.customerNumber, shown);
    QCOMPARE(doc.d.headerNumber("DiscountProc"), discount);
    QCOMPARE(doc.d.headerNumber("TaxCodeCust"), double(taxCode));
    QCOMPARE(doc.d.headerNumber("CurrKey"), double(currency));
    QCOMPARE(doc.d.headerText("BillAddress1"), bill1);
    QCOMPARE(quickAdds.size(), quickAddKey == 0 ? 0 : 1);
    if (quickAddKey != 0) {
        // Quick add receives the text without surrounding blanks.
        QCOMPARE(quickAdds.first(), typed.trimmed());
        // For a customer who was not found the first ship-to line becomes a single space, while
        // the billing line set above survives.
        QCOMPARE(doc.d.headerText("ShipTo1"), QStringLiteral(" "));
        QCOMPARE(doc.d.headerText("BillAddress3"), QStringLiteral("kept"));
    }
    QVERIFY(doc.d.changed);

    // Leaving the box unchanged does nothing.
    doc.d.SetChanged(false);
    doc.d.customerNumberLeft(typed, typed);
    QVERIFY(!doc.d.changed);
}

// Adds customers and vendors directly, without a document. A first argument of false means a
// customer and true a vendor, and a result that is not ok means no row was added.
void TestSalesDocument::quickAdd()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    const qint64 before = fx.count("Customer");

    // Every field is padded with blanks that must not reach the table, and the apostrophe in the
    // name has to survive the way into the database and back.
    QuickAdd::Fields f{"  O'Brien ", " 555 ", " ob@x.com ", " Acme ", " Pat ", " O'Brien "};
    const QuickAdd::Result first = QuickAdd::add(false, f);
    QVERIFY(first.ok);
    QCOMPARE(fx.rows(QStringLiteral("select CustomNomer, FullName, Phone1, Email, CompanyName, FirstName, LastName "
                                     "from Customer where CustomerKey = %1").arg(first.key)),
             QStringList{"O'Brien|O'Brien|555|ob@x.com|Acme|Pat|O'Brien"});
    QCOMPARE(first.email, QStringLiteral("ob@x.com"));

    // Same name and e-mail: nothing; same name, other e-mail: a second row.
    QVERIFY(!QuickAdd::add(false, {"O'Brien", "", "ob@x.com", "", "", ""}).ok);
    // Still one more than at the start: the refused call before this added nothing.
    QCOMPARE(fx.count("Customer"), before + 1);
    const QuickAdd::Result second = QuickAdd::add(false, {"O'Brien", "", "other@x.com", "", "", ""});
    QVERIFY(second.ok);
    QVERIFY(second.key != first.key);
    QCOMPARE(fx.count("Customer"), before + 2);

    // A blank name adds nothing; a vendor matches on its name alone.
    QVERIFY(!QuickAdd::add(false, {"  ", "", "a@b.c", "", "", ""}).ok);
    QVERIFY(QuickAdd::add(true, {"Supplier", "", "s@x.com", "", "", ""}).ok);
    // Phone and e-mail both differ here, yet the vendor is refused because the name is already
    // taken. A customer with another e-mail was accepted above.
    QVERIFY(!QuickAdd::add(true, {"Supplier", "1", "t@x.com", "", "", ""}).ok);
    QCOMPARE(fx.count("Vendor"), qint64(1));
    QVERIFY(QuickAdd::looksLikeEmail("bob@x.com"));
    // The same rule the customer box follows: an at sign in first place does not make an e-mail
    // address.
    QVERIFY(!QuickAdd::looksLikeEmail("@bob"));
}

// Prices are stored in the home currency and divided by the document's rate: 10 / 1.25 = 8. The
// expected taxable letter follows the item's TaxInv, Y for 1 and N for 0.
void TestSalesDocument::itemCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("currency");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("productKey");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("taxable");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("outcome");
    QTest::newRow("home currency") << "BOLT" << 1 << 1.0 << 1 << "BOLT" << "Y" << 1.0 << 10.0 << int(SalesDocument::ItemOutcome::Filled);
    QTest::newRow("foreign currency") << "BOLT" << 2 << 1.25 << 1 << "BOLT" << "Y" << 1.0 << 8.0 << int(SalesDocument::ItemOutcome::Filled);
    // 0.25 / 2 = 0.125 lies exactly between two cents and goes to the even one, 0.12; rounding
    // half up would give 0.13.
    QTest::newRow("half to even") << "HALF" << 2 << 2.0 << 5 << "HALF" << "N" << 1.0 << 0.12 << int(SalesDocument::ItemOutcome::Filled);
    // A rate of 0 cannot be divided by, so the home price of 10 stands.
    QTest::newRow("rate 0 keeps the price") << "BOLT" << 2 << 0.0 << 1 << "BOLT" << "Y" << 1.0 << 10.0 << int(SalesDocument::ItemOutcome::Filled);
    QTest::newRow("case ignored") << " bolt " << 1 << 1.0 << 1 << "BOLT" << "Y" << 1.0 << 10.0 << int(SalesDocument::ItemOutcome::Filled);
    QTest::newRow("not taxable") << "Y" << 1 << 1.0 << 3 << "Y" << "N" << 1.0 << 5.0 << int(SalesDocument::ItemOutcome::Filled);
    // The quote and bracket must be looked up as plain text. An unmatched code stays in the line
    // as typed, with an item key of -1 and no quantity or price.
    QTest::newRow("unmatched") << "nut'); drop" << 1 << 1.0 << -1 << "nut'); drop" << "" << 0.0 << 0.0 << int(SalesDocument::ItemOutcome::Unmatched);
    QTest::newRow("blank") << "  " << 1 << 1.0 << -1 << "  " << "" << 0.0 << 0.0 << int(SalesDocument::ItemOutcome::Cleared);
}

void TestSalesDocument::itemCode()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, typed);
    QFETCH(int, currency);
    QFETCH(double, rate);
    QFETCH(int, productKey);
    QFETCH(QString, code);
    QFETCH(QString, taxable);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(int, outcome);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // Currency and rate are set directly and not by choosing a currency, so that a row can use any
    // rate, including 0.
    doc.d.setHeader("CurrKey", currency);
    doc.d.setHeader("ExchangeRate", rate);
    // The line held another item before: it is filled (or cleared) anew.
    doc.d.setLineValue(0, "Quantity", 7);
    doc.d.setLineValue(0, "UnitPrice", 3);
    // The grid stores the typed text before it reports the edit, so the test does both in that
    // order.
    doc.d.setLineValue(0, "ProductCode", typed);
    QCOMPARE(int(doc.d.itemEdited(0, typed)), outcome);
    QCOMPARE(doc.d.lineCount(), 1);
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, "ProductKey")), double(productKey));
    QCOMPARE(doc.d.lineValue(0, "ProductCode").toString(), code);
    QCOMPARE(doc.d.lineValue(0, "Taxable").toString(), taxable);
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, "Quantity")), quantity);
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, "UnitPrice")), price);
    // Follows from the new quantity and price, so nothing of the earlier 7 x 3 may remain. For
    // unmatched and blank codes it is 0.
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, "Extention")), quantity * price);
    QVERIFY(doc.d.changed);
}

// Typing a group's code turns one line into a block: the group line, its components, then a
// subtotal line. The lines that stood below move down behind the block.
void TestSalesDocument::groupExpansion()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    SalesDocument &d = doc.d;
    // Two lines stand below the line the group code is typed into.
    d.itemEdited(d.addLine(), "BOLT");
    d.itemEdited(d.addLine(), "Y");
    QCOMPARE(int(d.itemEdited(0, "G")), int(SalesDocument::ItemOutcome::Filled));
    // Three lines were there; the group adds its two components and the subtotal, which makes six.
    QCOMPARE(d.lineCount(), 6);
    // The group line carries no price of its own: the 99 stored for G is not used, and the value
    // is in the components.
    QCOMPARE(lineText(d, 0), QStringLiteral("G|  *****|1|0|7"));
    QCOMPARE(lineText(d, 1), QStringLiteral("X|Part X|2|4|2"));
    QCOMPARE(lineText(d, 2), QStringLiteral("Y|Part Y|3|5|2"));
    QCOMPARE(lineText(d, 3), QStringLiteral("* Subtotal *|Group G|0|0|77"));
    // The subtotal line points to the group's item, 4, although its code column holds a caption
    // instead of an item code.
    QCOMPARE(Module1::NzDouble(d.lineValue(3, "ProductKey")), 4.0);
    // Two X at 4 and three Y at 5: 8 + 15 = 23.
    QCOMPARE(Module1::NzDouble(d.lineValue(3, "Extention")), 23.0);
    QCOMPARE(Module1::NzDouble(d.lineValue(0, "PrintItemsGroup")), 1.0);
    QCOMPARE(lineText(d, 4), QStringLiteral("BOLT|Bolt|1|10|2"));
    QCOMPARE(lineText(d, 5), QStringLiteral("Y|Part Y|1|5|2"));
    // Keys stay in their positions: the lines move, not the keys.
    QVERIFY(d.cellLocked(3, LineCol::Quantity));
    QVERIFY(!d.cellLocked(3, LineCol::Description));
    QVERIFY(!d.cellHasButton(3, LineCol::ProductCode));
    QVERIFY(!d.cellLocked(4, LineCol::Quantity));

    // Group quantity 1 -> 2 -> 6 scales the members; 0 becomes 1.
    const QList<QPair<double, QPair<double, double>>> steps = {{2, {4, 6}}, {6, {12, 18}}, {0, {2, 3}}};
    for (const auto &s : steps) {
        // Read before the new quantity overwrites it, because the members are scaled by new over
        // previous. Going from 2 to 6 triples them, 4 and 6 becoming 12 and 18; going from 6 to 0,
        // taken as 1, divides them by 6 and gives 2 and 3.
        const double previous = Module1::NzDouble(d.lineValue(0, "Quantity"));
        d.setLineValue(0, "Quantity", s.first);
        d.quantityEdited(0, previous);
        QCOMPARE(Module1::NzDouble(d.lineValue(1, "Quantity")), s.second.first);
        QCOMPARE(Module1::NzDouble(d.lineValue(2, "Quantity")), s.second.second);
        // BOLT stands below the subtotal, so it is outside the group and must not be scaled.
        QCOMPARE(Module1::NzDouble(d.lineValue(4, "Quantity")), 1.0);
    }
    QCOMPARE(Module1::NzDouble(d.lineValue(0, "Quantity")), 1.0);
    QCOMPARE(Module1::NzDouble(d.lineValue(3, "Extention")), 23.0);
}

// On "no" the group's code comes back in place of the typed one and the block stays whole. On
// "yes" components and subtotal go, and the typed item takes the group's line. BOLT below stays in
// both cases.
void TestSalesDocument::groupReplaced_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("no keeps the group") << false << QStringList{"G", "X", "Y", "* Subtotal *", "BOLT"};
    QTest::newRow("yes replaces it") << true << QStringList{"Y", "BOLT"};
}

void TestSalesDocument::groupReplaced()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, yes);
    QFETCH(QStringList, codes);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    SalesDocument &d = doc.d;
    d.itemEdited(d.addLine(), "BOLT");
    d.itemEdited(0, "G");
    int asked = 0;
    // Counts the questions, because one edit must ask exactly once even though several lines are
    // affected.
    d.askDeleteGroup = [&] {
        ++asked;
        return yes;
    };
    // The typed code is already in the line when the question is asked, so a "no" has to put G
    // back, not merely stop.
    d.setLineValue(0, "ProductCode", "Y");
    d.itemEdited(0, "Y");
    QCOMPARE(asked, 1);
    QStringList got;
    for (int r = 0; r < d.lineCount(); ++r)
        got << d.lineValue(r, "ProductCode").toString();
    QCOMPARE(got, codes);
}

// With 10 % tax included, 110 holds a net price of 110 / 1.10 = 100. A line that is not taxable
// has nothing to take out, and the Y is recognised in either case.
void TestSalesDocument::taxInclusivePrice_data()
{
    QTest::addColumn<QString>("taxable");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("unitPrice");
    QTest::newRow("taxable") << "Y" << 110.0 << 100.0;
    QTest::newRow("taxable, lower case") << "y" << 110.0 << 100.0;
    QTest::newRow("not taxable") << "N" << 110.0 << 110.0;
}

void TestSalesDocument::taxInclusivePrice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, taxable);
    QFETCH(double, typed);
    QFETCH(double, unitPrice);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    // The second rate of 5 % is present but switched off by CalcTax2 = 0. If it were counted, the
    // net price would come out as 110 / 1.15 = 95.65.
    fx.exec("UPDATE Invoice SET PricesIncTax = 1, TaxRate = 10, CalcTax = 1, TaxRate2 = 5, CalcTax2 = 0 WHERE InvKey = 7");
    Doc doc(QStringLiteral("Invoice"), 7);
    QVERIFY(doc.d.Form_Load());
    doc.d.setLineValue(0, "Taxable", taxable);
    // The typed price goes into the tax-inclusive field, and priceEdited then works out UnitPrice
    // from it, so the order of the two calls matters.
    doc.d.setLineValue(0, "PriceWithTax", typed);
    doc.d.priceEdited(0);
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, "UnitPrice")), unitPrice);
}

// Each row grants a single right. INV-7 has status 0, approved, and INV-8 status 1, waiting: the
// waiting one can be saved without the edit right, the approved one cannot.
void TestSalesDocument::rights_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("granted");
    QTest::addColumn<bool>("savable");
    using R = Module1::Right::Id;
    QTest::newRow("stored, approved, no edit right") << "Invoice" << 7 << int(R::InvoiceNew) << false;
    QTest::newRow("stored, waiting, no edit right") << "Invoice" << 8 << int(R::InvoiceNew) << true;
    QTest::newRow("stored, approved, edit right") << "Invoice" << 7 << int(R::InvoiceEdit) << true;
    QTest::newRow("new, no new right") << "Invoice" << -1 << int(R::InvoiceEdit) << false;
    QTest::newRow("new, new right") << "Invoice" << -1 << int(R::InvoiceNew) << true;
    // Rights are kept apart by kind of document: the right to new invoices does not extend to new
    // orders.
    QTest::newRow("new order needs its own right") << "Order" << -1 << int(R::InvoiceNew) << false;
}

void TestSalesDocument::rights()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, key);
    QFETCH(int, granted);
    QFETCH(bool, savable);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    Module1::UserRights rights;
    rights.granted[Module1::Right::index(Module1::Right::Id(granted))] = true;
    // The login comes before Form_Load, because saveAllowed is read right after loading and has to
    // reflect this user.
    Module1::CurrentSession.loginUser(3, QStringLiteral("clerk"), QString(), rights);
    Doc doc(regim, key);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.saveAllowed, savable);
    // The administrator may always save.
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    // Opened anew after the change of login, with the same regime and key, so the only difference
    // from the document above is the user.
    Doc admin(regim, key);
    QVERIFY(admin.d.Form_Load());
    QVERIFY(admin.d.saveAllowed);
}

void TestSalesDocument::webLinks_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("openable");
    QTest::addColumn<QString>("url");
    QTest::newRow("web page") << "see https://shop.example/o?id=5" << true << "https://shop.example/o?id=5";
    QTest::newRow("plain http") << "http://a.example" << true << "http://a.example";
    QTest::newRow("file") << "https: file:///etc/passwd" << false << "";
    QTest::newRow("command") << "https:calc.exe" << false << "";
    QTest::newRow("no host") << "https:///x" << false << "";
    QTest::newRow("script scheme") << "javascript:alert(1) https:" << false << "";
}

void TestSalesDocument::webLinks()
{
    QFETCH(QString, note);
    QFETCH(bool, openable);
    QFETCH(QString, url);
    QString got;
    QCOMPARE(isOpenableWebLink(note, &got), openable);
    // For a note without a usable link the output string stays empty, so a caller is not handed a
    // partial address.
    QCOMPARE(got, url);
}

// The status line of a document with payments, by what is still owed: in
// the direction of the total (a return's total and balance are negative),
// to the amounts' decimals.
void TestSalesDocument::paidStatusLine_data()
{
    // What counts is a balance that, rounded to two decimals, still has the sign of the total.
    // 0.01 is owed, while 0.004 rounds to nothing; -5 on a total of 144 is overpaid, but -50 on a
    // return of -80 is still owed.
    QTest::addColumn<QString>("regim");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("line");
    const QString applied = QStringLiteral("Payments were already applied to this Invoice");
    const QString paid = QStringLiteral("This Invoice was already paid");
    QTest::newRow("part paid") << "Invoice" << 144.0 << 60.0 << applied;
    QTest::newRow("a cent owed") << "Invoice" << 144.0 << 0.01 << applied;
    QTest::newRow("paid in full") << "Invoice" << 144.0 << 0.0 << paid;
    QTest::newRow("less than half a cent owed") << "Invoice" << 144.0 << 0.004 << paid;
    QTest::newRow("overpaid") << "Invoice" << 144.0 << -5.0 << paid;
    QTest::newRow("return, part refunded") << "Invoice" << -80.0 << -50.0 << applied;
    QTest::newRow("return, refunded") << "Invoice" << -80.0 << 0.0 << paid;
    QTest::newRow("sales order part paid") << "Order" << 144.0 << 60.0
                                           << QStringLiteral("Payments were already applied to this Order");
    QTest::newRow("sales order paid") << "Order" << 144.0 << 0.0 << QStringLiteral("This Order was already paid");
}

void TestSalesDocument::paidStatusLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(double, total);
    QFETCH(double, balance);
    QFETCH(QString, line);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    Doc doc(regim);
    QVERIFY(doc.d.Form_Load());
    // Total and balance are set directly and no payment is stored, so the line is tested on these
    // two figures and the regime's name alone.
    doc.d.setHeader(QStringLiteral("Total"), total);
    doc.d.setHeader(QStringLiteral("BalanceDue"), balance);
    QCOMPARE(doc.d.paidStatusLine(), line);
}

void TestSalesDocument::customerTermsAndTax_data()
{
    // The middle columns are what the customer has stored, the last four what the document must
    // then show. Term 3 is "Net 30", item 9 is the tax item at 8.25, and item 1 is the ordinary
    // BOLT.
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("key");         // -1: a new document
    QTest::addColumn<int>("terms");       // Customer.Terms
    QTest::addColumn<QString>("termText"); // Customer.PaymentTerm
    QTest::addColumn<int>("taxItem");     // Customer.ItemSalesTax
    QTest::addColumn<int>("termKey");
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("taxCode");
    QTest::addColumn<double>("taxRate");
    QTest::newRow("term and tax item") << "Invoice" << -1 << 3 << "" << 9 << 3 << "Net 30" << 9 << 8.25;
    // Without a term key the customer's term text is looked up by name, ignoring case, and the
    // document takes the spelling of the stored term.
    QTest::newRow("term by its name") << "Order" << -1 << 0 << "net 30" << 0 << 3 << "Net 30" << 0 << 0.0;
    // A name that matches no stored term leaves both the key and the text empty; the customer's
    // own wording is not copied.
    QTest::newRow("a name that is no term") << "Estimate" << -1 << 0 << "Net 10" << 0 << 0 << "" << 0 << 0.0;
    QTest::newRow("a term key no longer stored") << "Invoice" << -1 << 44 << "" << 0 << 0 << "" << 0 << 0.0;
    QTest::newRow("a tax item that is no tax item") << "Invoice" << -1 << 0 << "" << 1 << 0 << "" << 0 << 0.0;
    // The term is not taken for a receipt, but the customer's tax still is.
    QTest::newRow("sales receipt keeps its payment method") << "SaleReceipt" << -1 << 3 << "" << 9 << 0 << "" << 9 << 8.25;
    // Choosing a customer on an invoice that is already stored must not change its tax, so the
    // code and rate stay at 0.
    QTest::newRow("stored invoice takes the term, not the tax") << "Invoice" << 7 << 3 << "" << 9 << 3 << "Net 30" << 0 << 0.0;
}

// The customer's terms and default sales tax, taken into a document whichever
// way the customer is chosen: typed into the box or picked from the list give
// the document the same values, header and lines.
void TestSalesDocument::customerTermsAndTax()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, key);
    QFETCH(int, terms);
    QFETCH(QString, termText);
    QFETCH(int, taxItem);
    QFETCH(int, termKey);
    QFETCH(QString, term);
    QFETCH(int, taxCode);
    QFETCH(double, taxRate);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    fx.exec("INSERT INTO PaymentTerms (PKey, PaymentTerm, Inactive) VALUES (3,'Net 30',0)");
    // A tax item is an item of type 10 that keeps its percentage in SalesPrice, which is where the
    // expected 8.25 comes from.
    fx.exec("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, ProdType, SalesPrice) "
            "VALUES (9,'StateTax','StateTax','StateTax',10,8.25)");
    fx.exec("UPDATE Customer SET Terms=?, PaymentTerm=?, ItemSalesTax=?, Comments='Call first', PrintNotesInv=1 "
            "WHERE CustomerKey=13",
            {terms, termText, taxItem});
    // Two documents on the same key, one for each way of choosing. Nothing is saved in between, so
    // both start out equal and may differ only by that choice.
    Doc typed(regim, key), picked(regim, key);
    QVERIFY(typed.d.Form_Load());
    QVERIFY(picked.d.Form_Load());
    QVERIFY(typed.d.customerNumberLeft(QStringLiteral("C-13"), QString()));
    picked.d.customerChosen(13);
    // Compares header and lines as a whole, so a field filled by just one of the two ways would
    // show even if no check below names it.
    QCOMPARE(typed.d.contents(), picked.d.contents());
    QCOMPARE(typed.d.customerNumber, picked.d.customerNumber);
    const SalesDocument &d = picked.d;
    QCOMPARE(d.headerNumber("Customer"), 13.0);
    QCOMPARE(d.headerNumber("TermPkey"), double(termKey));
    QCOMPARE(d.headerText("Terms"), term);
    QCOMPARE(d.headerNumber("TaxCode"), double(taxCode));
    QCOMPARE(d.headerNumber("TaxRate"), taxRate);
    // The customer's note is expected on invoices only, although the customer is the same in every
    // row.
    QCOMPARE(d.headerText("Comments"), regim == QLatin1String("Invoice") ? QStringLiteral("Call first") : QString());
}

void TestSalesDocument::customerCurrencyTakesItsRate_data()
{
    // The two columns are crossed: the customer is typed or picked, and the item is entered before
    // or after. All four rows must end at the same price.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("lineFirst");
    QTest::newRow("typed, item after") << "typed" << false;
    QTest::newRow("picked, item after") << "picked" << false;
    QTest::newRow("typed, item before") << "typed" << true;
    QTest::newRow("picked, item before") << "picked" << true;
}

// A customer kept in another currency gives the document that currency with
// its exchange rate, as choosing the currency in its box does: prices are in
// the customer's currency, whether the item was entered before or after the
// customer (BOLT sells at 10.00 in the home currency; a euro is 1.25).
void TestSalesDocument::customerCurrencyTakesItsRate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, how);
    QFETCH(bool, lineFirst);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    // The common rows hold no currencies, so the rate of customer 12's currency, 2, has to be
    // stored here.
    fx.exec("INSERT INTO Currencies (PKey, CurrCode, ExchangeRate) VALUES (1,'USD',1),(2,'EUR',1.25)");
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    SalesDocument &d = doc.d;
    // With the item first, the line stands at 10 and must be converted when the customer arrives.
    // With the item last, the price is already looked up at the customer's rate.
    if (lineFirst)
        d.itemEdited(0, "BOLT");
    if (how == QLatin1String("typed"))
        QVERIFY(d.customerNumberLeft(QStringLiteral("C-12"), QString()));
    else
        d.customerChosen(12);
    if (!lineFirst)
        d.itemEdited(0, "BOLT");
    QCOMPARE(d.headerNumber("CurrKey"), 2.0);
    QCOMPARE(d.headerNumber("ExchangeRate"), 1.25);
    // 10 / 1.25 = 8, and the quantity of 1 makes the amount the same. If the currency came without
    // its rate, the price would stay at 10.
    QCOMPARE(Module1::NzDouble(d.lineValue(0, "UnitPrice")), 8.0);
    QCOMPARE(Module1::NzDouble(d.lineValue(0, "Extention")), 8.0);
}

// As the class is defined in a .cpp file, the moc output is included below it; the meta-object
// that lists the test slots comes from there.
TRO_TEST_GUILESS_MAIN(TestSalesDocument)
#include "tst_salesdocument.moc"
