// The purchase order document on both engines: the roads a new order opens
// by (plain, reorder rows, chosen items), a stored order with its received
// and paid amounts, the vendor by number and by picker, taxes and currency,
// the four ways an item reaches a line, groups, and the line commands.
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/ado/AdoTypes.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/tests/POrderFixture.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using namespace Purchasing;

namespace {

// The main window's reorder rows: preferred vendor, item, price, quantity.
ado::RecordsetPtr reorderRows(const QList<QStringList> &rows)
{
    auto rs = ado::Recordset::create();
    rs->appendField(QStringLiteral("PrefVendor"), ado::adVarWChar, 50);
    rs->appendField(QStringLiteral("ItemName"), ado::adVarWChar, 50);
    rs->appendField(QStringLiteral("ListPrice"), ado::adDouble);
    rs->appendField(QStringLiteral("Reord"), ado::adDouble);
    rs->appendField(QStringLiteral("PODescription"), ado::adVarWChar, 50);
    rs->Open();
    for (const QStringList &r : rows) {
        rs->AddNew();
        rs->setValue(0, r[0]);
        rs->setValue(1, r[1]);
        rs->setValue(2, r[2].toDouble());
        rs->setValue(3, r[3].toDouble());
        rs->setValue(4, r[1].toLower());
        rs->Update();
    }
    return rs;
}

}

// Drives the purchase order document without its window. Each test loads the fixture's data, opens
// a document with Form_Load, calls the methods the window would call, and reads header fields,
// lines and state flags back. The expected amounts follow from the fixture's items: BOLT costs 10,
// NUT 0.5 and WASHER 0.2, and one KIT holds 2, 4 and 10 of them. A changed price or group quantity
// in the fixture therefore moves sums in many tests at once.
class TestPOrderDocument : public QObject
{
    Q_OBJECT
private slots:
    // These are global data rows: Qt Test runs each test function once per engine, and for every
    // engine again through the function's own rows. Two rows in newOrder_data thus give two runs
    // on each engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // The decimals are process-wide settings, so they are fixed once before the first test
        // instead of depending on whatever value they start with.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        // Runs before every data row. The session is process-wide, and rightsAtLoading leaves a
        // clerk with few rights logged in; without the reset and the new admin login the next test
        // would run with those rights.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void newOrder_data();
    void newOrder();
    void reorderFill_data();
    void reorderFill();
    void selectedItemsSkipMissingKeys();
    void storedOrderShowsEachLineOnce();
    void paidOrderLocksVendor_data();
    void paidOrderLocksVendor();
    void rightsAtLoading_data();
    void rightsAtLoading();
    void vendorByNumberAndPicker_data();
    void vendorByNumberAndPicker();
    void unknownVendorNumber();
    void taxItemAndCurrency();
    void groupTyped();
    void groupThroughAddItem();
    void groupQuantity_data();
    void groupQuantity();
    void groupReplacement_data();
    void groupReplacement();
    void entryPrices_data();
    void entryPrices();
    void lineTaxFollowsTaxPo_data();
    void lineTaxFollowsTaxPo();
    void scanTwiceRaisesQuantity();
    void typedCodeNotFound();
    void addRowReusesEmptyLines();
    void findRow_data();
    void findRow();
    void deleteAndInsert();
};

// An empty number makes the document choose one itself. The fixture's orders include PO-30 and
// PO-31, so the next free number is PO-32.
void TestPOrderDocument::newOrder_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("number");
    QTest::newRow("next free number") << QString() << "PO-32";
    QTest::newRow("number handed over") << "SPLIT-1" << "SPLIT-1";
}

// Opens an order by the plain road and checks what it starts with: one empty line, the ship-to
// address, currency 1 at rate 1 and today's date.
void TestPOrderDocument::newOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, given);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    // The number has to be in place before Form_Load, which either keeps it or fills in the next
    // free one.
    doc.d.pbPOrdNomer = given;
    QVERIFY(doc.d.Form_Load());
    // QTEST compares with the named column of the current data row, which is why "number" is not
    // fetched above.
    QTEST(doc.d.headerText(QStringLiteral("POrdNomer")), "number");
    QCOMPARE(doc.d.lineCount(), 1);
    // The empty first line starts as taxable. Lines filled from an item take the item's own
    // setting instead, as lineTaxFollowsTaxPo shows.
    QCOMPARE(doc.d.lineValue(0, POLineCol::Taxable).toString(), QStringLiteral("Y"));
    QCOMPARE(doc.d.headerText(QStringLiteral("ShipTo1")), QStringLiteral("1 Main St"));
    QCOMPARE(doc.d.headerText(QStringLiteral("ShipTo4")), QStringLiteral("IL 62701"));
    QCOMPARE(doc.d.headerNumber(QStringLiteral("CurrKey")), 1.0);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("ExchangeRate")), 1.0);
    QCOMPARE(doc.d.header(QStringLiteral("Date")).toDate(), QDate::currentDate());
    QVERIFY(!doc.d.changed); // a plain new order opens with Save off
    QVERIFY(doc.d.GridReady && doc.d.EditsTracked && doc.d.FormReady);
}

// The column "current" is the zero-based index of the reorder row the user stands on. Its
// preferred vendor decides which rows come along: index 1 is an Acme row and brings both Acme
// rows, while index 0 has no vendor and brings only itself.
void TestPOrderDocument::reorderFill_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QList<double>>("quantities");
    // Rows in the reorder list's order: preferred vendor, then item.
    QTest::newRow("every row of the vendor, in order") << 1 << QStringList{"BOLT", "WASHER"} << QList<double>{12, 40};
    QTest::newRow("empty preferred vendor: one line") << 0 << QStringList{"NUT"} << QList<double>{7};
}

// Opens a new order from the reorder list. The four rows cover a row without a vendor, two rows of
// one vendor, and a row of another vendor that must stay out in both cases.
void TestPOrderDocument::reorderFill()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, current);
    QFETCH(QStringList, codes);
    QFETCH(QList<double>, quantities);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    doc.d.pbAutoRs1 = true;
    doc.d.pbVendor = 7;
    doc.d.reorderRows = reorderRows({{"", "NUT", "0.5", "7"},
                                     {"Acme", "BOLT", "10", "12"},
                                     {"Acme", "WASHER", "0.2", "40"},
                                     {"Bolt Bros", "LABOR", "30", "1"}});
    // Absolute positions in a recordset count from 1, hence the added one. Form_Load reads the
    // vendor from the row the cursor stands on, so the cursor is set before the call.
    doc.d.reorderRows->setAbsolutePosition(current + 1);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.lineCount(), int(codes.size()));
    for (int r = 0; r < codes.size(); ++r) {
        QCOMPARE(doc.code(r), codes[r]);
        QCOMPARE(doc.num(r, "Quantity"), quantities[r]);
        // A positive key shows that the item was found by its name; a line without a product
        // carries -1.
        QVERIFY(doc.num(r, "ProductKey") > 0);
        QCOMPARE(doc.num(r, "Extention"), doc.num(r, "Quantity") * doc.num(r, "UnitPrice"));
    }
    if (current == 1) {
        QCOMPARE(doc.num(0, "UnitPrice"), 10.0);
        QCOMPARE(doc.d.lineValue(1, POLineCol::Taxable).toString(), QStringLiteral("N")); // WASHER's TaxPo
        // 12 BOLT at 10 make 120 and 40 WASHER at 0.2 make 8, together 128.
        QCOMPARE(doc.d.headerNumber(QStringLiteral("SubTotal")), 128.0);
    }
    QVERIFY(doc.d.changed); // Save enabled
    // The fill leaves the caller's recordset at its end, so a caller that needs the current row
    // afterwards has to position it again.
    QVERIFY(doc.d.reorderRows->EOF_());
}

// Opens a new order from chosen items. An item key that no longer exists is left out together with
// its quantity, and the items after it keep theirs.
void TestPOrderDocument::selectedItemsSkipMissingKeys()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    doc.d.pbSelectedItems = true;
    // The two lists are parallel. Key 999 has no product, so its 5 must vanish too: if only the
    // key were skipped, BOLT would get 5 instead of 4.
    doc.d.printKeys = {2, 999, 1};
    doc.d.printQuantities = {3, 5, 4};
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.lineCount(), 2);
    QCOMPARE(doc.code(0), QStringLiteral("NUT"));
    QCOMPARE(doc.num(0, "Quantity"), 3.0);
    QCOMPARE(doc.d.lineValue(0, POLineCol::Taxable).toString(), QStringLiteral("N"));
    QCOMPARE(doc.code(1), QStringLiteral("BOLT"));
    QCOMPARE(doc.num(1, "Quantity"), 4.0);
    QCOMPARE(doc.num(1, "UnitPrice"), 10.0);
    // 3 NUT at 0.5 make 1.5 and 4 BOLT at 10 make 40, together 41.5.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("SubTotal")), 41.5);
    QVERIFY(doc.d.changed);
}

void TestPOrderDocument::storedOrderShowsEachLineOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // A voided receipt line counts nowhere.
    fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, POrdDetKey, ToDayReceiv, Status) "
                           "VALUES (63,'R-50',1,41,100,1)"));
    POrderFixture::Doc doc(30);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.lineCount(), 5);
    // The added receipt line of 100 has status 1 and is left out; counted, it would give 107 here.
    QCOMPARE(doc.num(0, "ToDayReceiv"), 7.0);
    QCOMPARE(doc.num(1, "ToDayReceiv"), 0.0);
    // The amount is valued at the line's price: 7 received at 10 each.
    QCOMPARE(doc.d.receivedAmount, 70.0);
    // Goods already received tie the order to its vendor, so the document locks the vendor and
    // gives the reason in the status line.
    QVERIFY(doc.d.vendorLocked);
    QCOMPARE(doc.d.statusLine, QStringLiteral("You already have received under this POrder"));
    QCOMPARE(doc.d.header(QStringLiteral("DateReceived")).toDate(), QDate(2024, 3, 5));
    QCOMPARE(doc.d.vendorNumber, QStringLiteral("V-7"));
    QCOMPARE(doc.d.companyName, QStringLiteral("Acme Supply"));
    QCOMPARE(doc.d.pbPOrdNomer, QStringLiteral("PO-30"));
    // Filling the document from the database must not count as an edit, or opening an order would
    // already offer to save it.
    QVERIFY(!doc.d.changed);
    // Loading a stored order recalculates nothing.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Total")), 116.0);
}

// The order's total is 50. With 25 paid, 25 is left; a further 25 brings the paid amount to 50 and
// the balance to 0, which also switches the status text.
void TestPOrderDocument::paidOrderLocksVendor_data()
{
    QTest::addColumn<double>("later"); // a payment applied after the order's last save
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("status");
    QTest::newRow("part paid") << 0.0 << 25.0 << 25.0 << "Payments were already applied to this POrder";
    QTest::newRow("paid in full since the last save") << 25.0 << 50.0 << 0.0 << "This POrder was already paid";
}

// PO-31 (50.00, 25.00 owed when it was saved) with its vendor payment of
// 25.00 and, in a row, a later one: the vendor stays, the balance due is the
// total less what is paid, and the status line says whether anything is owed.
void TestPOrderDocument::paidOrderLocksVendor()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(double, later);
    QFETCH(double, paid);
    QFETCH(double, balance);
    QFETCH(QString, status);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // A later payment needs both a payment and its detail row, tied to the order by InvKey 31 and
    // the kind 'POrder'. The marker %1 stands in both statements, and arg() replaces every
    // occurrence with the same amount.
    if (later != 0)
        fx.script(QStringLiteral("INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Customer, PaidAmount, Status, CurrKey, "
                                 "ExchangeRate) VALUES (72,'PV-72',7,%1,0,1,1);"
                                 "INSERT INTO PaymentDetailVen (PayDetKey, PaymentNomer, InvKey, Payment, PaidAmount, Status) "
                                 "VALUES (73,'PV-72',31,'POrder',%1,0)")
                      .arg(later));
    POrderFixture::Doc doc(31);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.paidAmount, paid);
    QVERIFY(doc.d.vendorLocked);
    // The balance comes from the payments found now and not from the stored field, which still
    // says 25 in the second row.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("BalanceDue")), balance);
    QCOMPARE(doc.d.statusLine, status);
    QVERIFY(!doc.d.changed);
    QVERIFY(doc.d.header(QStringLiteral("DateReceived")).isNull()); // no receipts
    // Recalculating has to subtract the paid amount again. Without that the balance would jump
    // back to the full 50 on the first edit.
    doc.d.CalculateTotals();
    QCOMPARE(doc.d.headerNumber(QStringLiteral("BalanceDue")), balance);
}

// Key -1 opens a new order, 30 is approved and 31 still waits for approval. A new order needs
// POrderNew and an approved one POrderEdit; a waiting order can be saved without either.
void TestPOrderDocument::rightsAtLoading_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("granted");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("new without POrderNew") << -1 << QStringList{"POrderEdit"} << false;
    QTest::newRow("new with POrderNew") << -1 << QStringList{"POrderNew"} << true;
    QTest::newRow("approved without POrderEdit") << 30 << QStringList{"POrderNew"} << false;
    QTest::newRow("waiting without POrderEdit") << 31 << QStringList{} << true;
    QTest::newRow("approved with POrderEdit") << 30 << QStringList{"POrderEdit"} << true;
}

// Logs in a clerk who holds just the rights of the data row. Missing rights do not stop the order
// from opening: Form_Load succeeds in all rows and only saveAllowed differs.
void TestPOrderDocument::rightsAtLoading()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, key);
    QFETCH(QStringList, granted);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    Module1::UserRights rights;
    // Admin is switched off so that the outcome rests on the granted list alone. The loop below
    // finds each right by its column name, and a name that matches no column grants nothing and
    // raises no error.
    rights.isAdmin = false;
    for (const QString &g : granted)
        for (int i = 0; i < Module1::Right::Count; ++i)
            if (QLatin1String(Module1::RightColumns()[size_t(i)]) == g)
                rights.granted[size_t(i)] = true;
    // The login comes before the document is opened, because the rights are looked at while
    // loading.
    Module1::CurrentSession.loginUser(5, QStringLiteral("clerk"), QString(), rights);
    POrderFixture::Doc doc(key);
    QVERIFY(doc.d.Form_Load());
    QTEST(doc.d.saveAllowed, "allowed");
}

void TestPOrderDocument::vendorByNumberAndPicker_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("number typed") << true;
    QTest::newRow("picked") << false;
}

// The vendor's number typed (and the box left) takes the vendor as the
// picker does: addresses, terms, discount, notes and currency alike.
void TestPOrderDocument::vendorByNumberAndPicker()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, typed);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    // A priced line is entered first, so that the change of vendor has a price to convert and an
    // amount to discount.
    doc.d.setLineValue(0, QStringLiteral("UnitPrice"), 10);
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 3);
    // The typed number carries a trailing blank, which must not keep it from matching V-7.
    if (typed)
        doc.d.vendorNumberLeft(QStringLiteral("V-7 "), QStringLiteral(" "));
    else
        doc.d.vendorChosen(7);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Vendor")), 7.0);
    // Both roads end with the stored number in the box, without the typed blank.
    QCOMPARE(doc.d.vendorNumber, QStringLiteral("V-7"));
    QCOMPARE(doc.d.companyName, QStringLiteral("Acme Supply"));
    QCOMPARE(doc.d.headerText(QStringLiteral("Salesperson")), QStringLiteral("Bob"));
    QCOMPARE(doc.d.headerText(QStringLiteral("BillAddress1")), QStringLiteral("PO Box 1"));
    QCOMPARE(doc.d.headerText(QStringLiteral("BillAddress3")), QStringLiteral("Building C"));
    QCOMPARE(doc.d.headerText(QStringLiteral("BillAddress4")), QStringLiteral("Unit 4, Dayton"));
    QCOMPARE(doc.d.headerText(QStringLiteral("BillAddress5")), QStringLiteral("OH USA 45402"));
    QCOMPARE(doc.d.headerNumber(QStringLiteral("TermPkey")), 3.0);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("DiscountProc")), 5.0);
    QCOMPARE(doc.d.headerText(QStringLiteral("Comments")), QStringLiteral("Deliver by noon"));
    // The vendor's currency (rate 2) converts the order's prices.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("CurrKey")), 3.0);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("ExchangeRate")), 2.0);
    QCOMPARE(doc.num(0, "UnitPrice"), 5.0);
    // 3 at the converted price of 5 make 15. The discount is kept as a negative amount, so it can
    // be added into the total.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Discount")), -0.75); // 5 % of 15
    QVERIFY(doc.messages.isEmpty());

    doc.d.vendorChosen(8); // on hold: said, and taken
    QCOMPARE(doc.messages, QStringList{QStringLiteral("This Vendor is placed on inactivite status!")});
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Vendor")), 8.0);
    // The new vendor's address replaces the old one completely: a line that is empty for vendor 8
    // must not keep vendor 7's "Unit 4, Dayton".
    QCOMPARE(doc.d.headerText(QStringLiteral("BillAddress4")), QString());
}

// A number no vendor has is handed to the quickAddVendor callback. Its result decides what
// follows: 0 means no vendor was added, while a key means that vendor is taken.
void TestPOrderDocument::unknownVendorNumber()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    QString asked;
    // Records the text and returns 0, as if the user had declined to add a vendor.
    doc.d.quickAddVendor = [&](const QString &t) {
        asked = t;
        return 0;
    };
    // The text contains a quote, so the lookup has to treat it as plain data. It must find no
    // vendor and reach the callback unaltered.
    doc.d.vendorNumberLeft(QStringLiteral("NOPE' OR 1=1"), QString());
    QCOMPARE(asked, QStringLiteral("NOPE' OR 1=1"));
    // Without a vendor the header goes back to -1 and the box to a single blank, so the unmatched
    // text does not stay behind.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Vendor")), -1.0);
    QCOMPARE(doc.d.vendorNumber, QStringLiteral(" "));
    // Now the callback returns key 8, and the box shows that vendor's own number V-8 and not the
    // typed "NEW".
    doc.d.quickAddVendor = [](const QString &) { return 8; };
    doc.d.vendorNumberLeft(QStringLiteral("NEW"), QString());
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Vendor")), 8.0);
    QCOMPARE(doc.d.vendorNumber, QStringLiteral("V-8"));
}

// Follows one order through a tax choice, a change of currency and a typed rate. Prices, shipping
// and the typed second tax are converted, while the first tax is calculated afresh from the
// converted lines.
void TestPOrderDocument::taxItemAndCurrency()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    int current = 0;
    QVERIFY(doc.d.AddItem(1, false, 10, QString(), current)); // BOLT 10 x 10, taxable
    doc.d.setHeader(QStringLiteral("CalcTax"), 1);
    doc.d.setHeader(QStringLiteral("Shipping"), 8);
    doc.d.setHeader(QStringLiteral("Tax2"), 4); // typed
    // The first argument picks which of the taxes is meant, the second is the key of the tax,
    // which brings the rate of 8.25.
    doc.d.taxChosen(1, 5);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("TaxCode")), 5.0);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("TaxRate")), 8.25);
    // 8.25 % of the 100 on the line. Shipping is not taxed here; with its 8 included the tax would
    // be 8.91.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Tax")), 8.25);
    // 100 for the line, 8 shipping, 4 for the typed second tax and 8.25 tax.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Total")), 120.25);
    doc.d.currencyChosen(3); // rate 1 to 2
    QCOMPARE(doc.num(0, "UnitPrice"), 5.0);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Shipping")), 4.0);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Tax2")), 2.0);
    // 8.25 % of 50. The value is kept with three decimals although AmountDecimals is 2, so the
    // header field is not rounded to it.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Tax")), 4.125); // calculated again
    // A typed rate, back to 1: prices double.
    doc.d.setHeader(QStringLiteral("ExchangeRate"), 1);
    // The argument is the rate before the edit. The header already holds the new one, so the
    // document needs the old rate to convert: 5 times 2 divided by 1 is 10.
    doc.d.exchangeRateLeft(2);
    QCOMPARE(doc.num(0, "UnitPrice"), 10.0);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Shipping")), 8.0);
}

// Typing a group's code fills several lines: a header, one line per component and a subtotal line.
// The code is typed in lower case to show that case does not matter.
void TestPOrderDocument::groupTyped()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.itemEdited(0, QStringLiteral("kit")), POrderDocument::EntryOutcome::Filled);
    QCOMPARE(doc.d.lineCount(), 5);
    QCOMPARE(doc.code(0), QStringLiteral("KIT"));
    QCOMPARE(doc.d.lineValue(0, POLineCol::Description).toString(), QStringLiteral("  *****"));
    QCOMPARE(doc.num(0, "Quantity"), 1.0);
    QCOMPARE(doc.num(0, "UnitPrice"), 0.0);
    // Type 7 marks the header of a group and 77 its subtotal line. These two types tell the ends
    // of a group from ordinary lines.
    QCOMPARE(doc.num(0, "ItemType"), 7.0);
    QCOMPARE(doc.d.lineValue(0, POLineCol::Taxable).toString(), QStringLiteral("N")); // KIT's TaxPo
    const QStringList codes{"BOLT", "NUT", "WASHER"};
    const QList<double> quantities{2, 4, 10};
    // The components stand between header and subtotal, so component i is on line i + 1.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(doc.code(i + 1), codes[i]);
        QCOMPARE(doc.num(i + 1, "Quantity"), quantities[i]);
    }
    QCOMPARE(doc.code(4), QStringLiteral("* Subtotal *"));
    QCOMPARE(doc.num(4, "ItemType"), 77.0);
    // 2 BOLT make 20, 4 NUT make 2 and 10 WASHER make 2, together 24.
    QCOMPARE(doc.num(4, "Extention"), 24.0);
    // The order's subtotal is also 24: the group's subtotal line only displays a sum and must not
    // be added a second time, which would give 48.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("SubTotal")), 24.0);
    QVERIFY(doc.d.changed);
}

// Adding a group through AddItem differs from typing it: only the components arrive, without
// header or subtotal line.
void TestPOrderDocument::groupThroughAddItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    int current = 0;
    QVERIFY(doc.d.AddItem(4, false, 2, QString(), current));
    QCOMPARE(doc.d.lineCount(), 3);
    // Each component gets the quantity passed in, 2, and not a multiple of its quantity in the
    // group.
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(doc.num(r, "Quantity"), 2.0);
        QVERIFY(doc.num(r, "ItemType") != 7 && doc.num(r, "ItemType") != 77);
    }
    // A blank purchase description falls back to the sales one.
    QCOMPARE(doc.d.lineValue(2, POLineCol::Description).toString(), QStringLiteral("Washer (sales)"));
    // 2 times the sum of 10, 0.5 and 0.2.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("SubTotal")), 21.4);
}

// The components scale with the header. At 3 they are 6, 12 and 30, worth 60, 6 and 6, which is
// 72. A header of 0 is raised to 1, since scaling by 0 would lose the proportions.
void TestPOrderDocument::groupQuantity_data()
{
    QTest::addColumn<double>("header");
    QTest::addColumn<double>("headerAfter");
    QTest::addColumn<QList<double>>("components");
    QTest::addColumn<double>("groupSum");
    QTest::newRow("1 to 3 triples") << 3.0 << 3.0 << QList<double>{6, 12, 30} << 72.0;
    QTest::newRow("0 becomes 1") << 0.0 << 1.0 << QList<double>{2, 4, 10} << 24.0;
}

void TestPOrderDocument::groupQuantity()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(double, header);
    QFETCH(QList<double>, components);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.d.itemEdited(0, QStringLiteral("KIT"));
    doc.d.setLineValue(0, QStringLiteral("Quantity"), header);
    // The second argument is the header's quantity before the edit. The line already holds the new
    // one, and the components are scaled by the ratio of the two, here 3 to 1.
    doc.d.groupQuantityEdited(0, 1);
    // The group's sum and the order's subtotal are compared after this explicit recalculation.
    doc.d.CalculateTotals();
    QTEST(doc.num(0, "Quantity"), "headerAfter");
    for (int i = 0; i < 3; ++i)
        QCOMPARE(doc.num(i + 1, "Quantity"), components[i]);
    QTEST(doc.num(4, "Extention"), "groupSum");
    QTEST(doc.d.headerNumber(QStringLiteral("SubTotal")), "groupSum");
}

// Crosses the answer to the question with the two ways an item can be put over a group header.
void TestPOrderDocument::groupReplacement_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("picker");
    QTest::newRow("typed, No keeps the group") << false << false;
    QTest::newRow("typed, Yes replaces it") << true << false;
    QTest::newRow("picked, No keeps the group") << false << true;
    QTest::newRow("picked, Yes replaces it") << true << true;
}

// Putting another item on a group's header line would orphan its components, so the document asks
// first. Yes removes the whole group, No leaves everything as it was.
void TestPOrderDocument::groupReplacement()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, yes);
    QFETCH(bool, picker);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.d.itemEdited(0, QStringLiteral("KIT"));
    int current = 5;
    doc.d.AddItem(6, true, 1, QString(), current); // LABOR below the group
    doc.deleteGroupAnswer = yes;
    if (picker)
        QCOMPARE(doc.d.fillFromPicker(0, 2), yes);
    else
        QCOMPARE(doc.d.itemEdited(0, QStringLiteral("NUT")),
                 yes ? POrderDocument::EntryOutcome::Filled : POrderDocument::EntryOutcome::Kept);
    // The question comes exactly once, not once for each line of the group.
    QCOMPARE(doc.groupQuestions, 1);
    if (yes) {
        // Five group lines have become the one NUT line, and LABOR has moved up behind it.
        QCOMPARE(doc.d.lineCount(), 2);
        QCOMPARE(doc.code(0), QStringLiteral("NUT"));
        QCOMPARE(doc.num(0, "ItemType"), 2.0);
        QCOMPARE(doc.code(1), QStringLiteral("LABOR"));
    } else {
        QCOMPARE(doc.d.lineCount(), 6);
        QCOMPARE(doc.code(0), QStringLiteral("KIT")); // the group's ProductName is back
        QCOMPARE(doc.num(0, "ItemType"), 7.0);
    }
}

// Only the kind "Cost" changes the source of the price, to 6; other kinds take the vendor price of
// 10. In a foreign currency the price is divided by the rate: 10 / 1.25 is 8 and 6 / 1.25 is 4.8.
// Currency 1 is the home currency, where the rate has no effect.
void TestPOrderDocument::entryPrices_data()
{
    QTest::addColumn<int>("currKey");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("price");
    QTest::newRow("vendor price") << 1 << 1.0 << "Vendor Price" << 10.0;
    QTest::newRow("cost") << 1 << 1.0 << "Cost" << 6.0;
    QTest::newRow("any other kind") << 1 << 1.0 << "Sales Price 1" << 10.0;
    QTest::newRow("foreign currency") << 2 << 1.25 << "" << 8.0;
    QTest::newRow("foreign currency, cost") << 2 << 1.25 << "Cost" << 4.8;
    QTest::newRow("home currency ignores the rate") << 1 << 1.25 << "" << 10.0;
}

void TestPOrderDocument::entryPrices()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, currKey);
    QFETCH(double, rate);
    QFETCH(QString, kind);
    QFETCH(double, price);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    // Currency and rate are written straight into the header before any item is added, so this
    // tests the pricing of new lines and not the conversion of existing ones.
    doc.d.setHeader(QStringLiteral("CurrKey"), currKey);
    doc.d.setHeader(QStringLiteral("ExchangeRate"), rate);
    int current = 0;
    QVERIFY(doc.d.AddItem(1, false, 1, kind, current));
    QCOMPARE(doc.num(0, "UnitPrice"), price);
    // Only AddItem is given a price kind, so the typed and picked roads are compared just in the
    // rows where the kind is empty.
    if (kind.isEmpty()) {
        // Typed and picked entries take the vendor price too.
        const int row = doc.d.addRow();
        doc.d.itemEdited(row, QStringLiteral("BOLT"));
        QCOMPARE(doc.num(row, "UnitPrice"), price);
        // The row passed is one past the last line, and the picker then appends a line for the
        // item.
        QVERIFY(doc.d.fillFromPicker(doc.d.lineCount(), 1));
        QCOMPARE(doc.num(doc.d.lineCount() - 1, "UnitPrice"), price);
    }
}

void TestPOrderDocument::lineTaxFollowsTaxPo_data()
{
    QTest::addColumn<QString>("road");  // typed, picked, added (a scan, a list's Add)
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("taxable"); // of every line, in order

    // WASHER: "Tax Invoice" on, "Tax PO" off; CLAMP: the other way round;
    // KIT (Tax Invoice on, Tax PO off) of BOLT (both on), NUT (both off) and
    // WASHER: header, components, subtotal.
    const QStringList kit{"N", "Y", "N", "N", "N"};
    // Three roads times three items give nine rows, each repeated on every engine. The road is
    // part of the row name, so a failure names both.
    for (const char *road : {"typed", "picked", "added"}) {
        QTest::addRow("%s WASHER", road) << road << 3 << QStringList{"N"};
        QTest::addRow("%s CLAMP", road) << road << 9 << QStringList{"Y"};
        // Added, a group brings its components alone.
        QTest::addRow("%s KIT", road) << road << 4
                                       << (qstrcmp(road, "added") == 0 ? QStringList{"Y", "N", "N"} : kit);
    }
}

// A purchase order line is taxed by its item's "Tax PO" whichever way the
// item came in: its code typed, picked from the item list, or added.
void TestPOrderDocument::lineTaxFollowsTaxPo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, road);
    QFETCH(int, item);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // CLAMP has its two tax settings the opposite way round from WASHER. With both items in the
    // test, a line that followed TaxInv by mistake would fail in either direction.
    fx.script(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, ProdType, "
                             "TaxInv, TaxPo, ListPrice) VALUES (9,'CLAMP','CLAMP','CLAMP','Clamp',2,0,1,3)"));
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    // The code is read from the table by key, so one data column serves all roads: typing needs
    // the code, picking and adding need the key.
    const QString code = fx.scalar(QStringLiteral("SELECT FullName FROM Product WHERE ProductKey = %1").arg(item)).toString();
    if (road == QLatin1String("typed")) {
        QCOMPARE(doc.d.itemEdited(0, code.toLower()), POrderDocument::EntryOutcome::Filled);
    } else if (road == QLatin1String("picked")) {
        QVERIFY(doc.d.fillFromPicker(0, item));
    } else {
        int current = 0;
        QVERIFY(doc.d.AddItem(item, false, 1, QString(), current));
    }
    // Lines without a code are passed over, because an empty line carries the default "Y" and
    // would add an entry the expected list does not have.
    QStringList taxable;
    for (int r = 0; r < doc.d.lineCount(); ++r)
        if (!doc.code(r).isEmpty())
            taxable << doc.d.lineValue(r, POLineCol::Taxable).toString();
    QTEST(taxable, "taxable");
}

// With the second argument false, AddItem first looks for a line that already has the item and
// raises its quantity; with true it always makes a line of its own.
void TestPOrderDocument::scanTwiceRaisesQuantity()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    int current = 0;
    QVERIFY(doc.d.AddItem(1, false, 1, QString(), current));
    QVERIFY(doc.d.AddItem(1, false, 1, QString(), current));
    QCOMPARE(doc.d.lineCount(), 1);
    QCOMPARE(doc.num(0, "Quantity"), 2.0);
    QCOMPARE(doc.num(0, "Extention"), 20.0);
    // Without the find each addition is a line of its own.
    QVERIFY(doc.d.AddItem(1, true, 1, QString(), current));
    QCOMPARE(doc.d.lineCount(), 2);
    // An "Add row" line (key -1) is no empty line here: the item goes below it.
    current = doc.d.addRow();
    QVERIFY(doc.d.AddItem(2, false, 1, QString(), current));
    // Two BOLT lines, the added row and the new NUT line below it.
    QCOMPARE(doc.d.lineCount(), 4);
    QCOMPARE(doc.code(3), QStringLiteral("NUT"));
    // An unknown key and key 0 are both refused by a false result.
    QVERIFY(!doc.d.AddItem(999, false, 1, QString(), current));
    QVERIFY(!doc.d.AddItem(0, false, 1, QString(), current));
}

// Typing a code that matches nothing keeps the text but strips the line of the item it had before,
// so no price or quantity of the old item can be saved under the new text.
void TestPOrderDocument::typedCodeNotFound()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    // The line is filled with BOLT first, so that there is a key, a quantity and a price to clear.
    doc.d.itemEdited(0, QStringLiteral("BOLT"));
    QCOMPARE(doc.d.itemEdited(0, QStringLiteral("GADGET' --")), POrderDocument::EntryOutcome::Unmatched);
    QCOMPARE(doc.code(0), QStringLiteral("GADGET' --"));
    QCOMPARE(doc.num(0, "ProductKey"), -1.0);
    QCOMPARE(doc.num(0, "Quantity"), 0.0);
    QCOMPARE(doc.num(0, "UnitPrice"), 0.0);
    QCOMPARE(doc.d.lineValue(0, POLineCol::Taxable).toString(), QStringLiteral("Y"));
    // The typed text contains a quote and a comment mark; the product table still has its six
    // rows, none added and none lost.
    QCOMPARE(fx.count(QStringLiteral("Product")), 6);
}

// Here a line with key -1 does count as empty and is used again, unlike in AddItem. Repeated calls
// therefore do not pile up blank lines.
void TestPOrderDocument::addRowReusesEmptyLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.addRowReusingEmpty(0), 0); // the new order's empty line
    QCOMPARE(doc.d.lineCount(), 1);
    doc.d.itemEdited(0, QStringLiteral("BOLT"));
    QCOMPARE(doc.d.addRowReusingEmpty(0), 1); // a new "Add row" line
    QCOMPARE(doc.d.lineCount(), 2);
    QCOMPARE(doc.num(1, "ProductKey"), -1.0);
    QCOMPARE(doc.d.addRowReusingEmpty(2), 1); // past the end: the last line is empty
    QCOMPARE(doc.d.addRowReusingEmpty(0), 1);
    QCOMPARE(doc.d.lineCount(), 2);
}

void TestPOrderDocument::findRow_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    QTest::newRow("quantity 12 as 12.00") << "12" << false << -1 << 1;
    QTest::newRow("serial holding 12, after the current row") << "12" << false << 1 << 2;
    QTest::newRow("exact text ignores case") << "nut" << true << -1 << 1;
    QTest::newRow("exact needs the whole text") << "NU" << true << -1 << -1;
    QTest::newRow("blank finds nothing") << " " << false << -1 << -1;
}

void TestPOrderDocument::findRow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, search);
    QFETCH(bool, exact);
    QFETCH(int, from);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    int current = 0;
    // The true argument keeps each item on its own line. "current" is passed by reference and
    // carries the position from one call to the next.
    doc.d.AddItem(1, true, 3, QString(), current);
    doc.d.AddItem(2, true, 12, QString(), current);
    doc.d.AddItem(3, true, 1, QString(), current);
    // "SN-4125" holds 12 in its middle, which a search for the start of the text would miss.
    doc.d.setLineValue(2, QStringLiteral("Serial"), QStringLiteral("SN-4125"));
    QTEST(doc.d.findRow(search, exact, from), "found");
}

// Deletes and inserts lines in a stored order and checks that each remaining line still knows the
// stored row it came from.
void TestPOrderDocument::deleteAndInsert()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc(30);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.deleteRow(4), 3);
    QCOMPARE(doc.d.lineCount(), 4);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("SubTotal")), 115.0);
    QCOMPARE(doc.d.insertRow(1), 1);
    QCOMPARE(doc.d.lineCount(), 5);
    QVERIFY(doc.code(1).isEmpty());
    QCOMPARE(doc.code(2), QStringLiteral("NUT"));
    // lineOrigin runs parallel to the lines and holds the key of the stored detail row, with 0 for
    // a line that has none yet. The insert has to shift it along with the lines, or the later
    // lines would be tied to the wrong stored rows.
    QCOMPARE(doc.d.lineOrigin, (QList<int>{41, 0, 42, 43, 44}));
    // A row outside the grid deletes nothing and is reported as -1.
    QCOMPARE(doc.d.deleteRow(7), -1);
    QVERIFY(doc.d.changed);
}

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it, under this file's own name.
TRO_TEST_MAIN(TestPOrderDocument)
#include "tst_porderdocument.moc"
