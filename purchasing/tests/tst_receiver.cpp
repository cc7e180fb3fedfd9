// The item receipt document without its window: a new receipt, the rights
// that allow its save, the totals with landed costs, rescaling on a new
// rate, and the roads by which items reach its lines (typed, picked, added
// by the search and scan windows) with groups and the stock question.
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "purchasing/ReceiverDocument.h"
#include "purchasing/ReceivingTotals.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "purchasing/tests/ReceiverFixture.h"

#include <QDate>
#include <QtTest>

using namespace Purchasing;
using namespace ReceiverTests;

// Only the new receipt test runs on each engine. The other database tests use SQLite alone, and
// the totals test needs no database because it works on plain values.
class TestReceiver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The document reads its decimals from these process-wide settings, so they are fixed once
        // before any receipt is loaded.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        // The rights test logs in as a clerk with few rights. Resetting and logging in as Admin
        // before each test keeps that login from leaking into the next one.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void totals_data();
    void totals();
    void rescaleHalvesAmounts();
    void newReceipt_data();
    void newReceipt();
    void saveRight_data();
    void saveRight();
    void typedGroupBecomesBlock_data();
    void typedGroupBecomesBlock();
    void foreignCurrencyEntry();
    void scannedTwiceIsOneLine();
    void existingStockQuestion();
    void replacingGroupAskedFirst();
    void columnHeadSortAlternates();
};

// ---- totals on plain values ------------------------------------------------------

void TestReceiver::totals_data()
{
    // Kinds used in the rows: 2 is a plain item, 7 opens a group, 77 closes it and 8 is a
    // percentage line. The lists are read by position, so a new value has to go at the end of its
    // list, and the reading code must follow.
    QTest::addColumn<QList<QList<double>>>("lines"); // price, quantity, kind, taxable (1/0)
    QTest::addColumn<QList<double>>("header");       // percent, shipping, rate, calc tax, tax shipping, tax in cost, tax typed
    QTest::addColumn<QList<double>>("expected");     // Discount, SubTotal, Tax, Total
    QTest::addColumn<QList<double>>("costs");        // per line
    QTest::addColumn<QList<double>>("extensions");   // per line

    // Lines come to 20 + 20 = 40 and 10 percent off gives -4, so 36. Tax is 8 percent of the
    // taxable 20 less its discount, 18, which is 1.44, and 36 + 5 + 1.44 = 42.44. Shipping is
    // shared by amount, 2.5 to each line: the first costs 9 + 2.5 / 2 = 10.25 apiece, the second
    // 18 + 2.5 = 20.5.
    QTest::newRow("discount, shipping, tax")
        << QList<QList<double>>{{10, 2, 2, 1}, {20, 1, 2, 0}} << QList<double>{10, 5, 8, 1, 0, 0, 0}
        << QList<double>{-4, 36, 1.44, 42.44} << QList<double>{10.25, 20.5} << QList<double>{20, 20};
    // The tax of 1.44 belongs to the first line alone, so each of its 2 pieces costs 0.72 more,
    // 10.25 + 0.72 = 10.97. The untaxed line keeps 20.5.
    QTest::newRow("tax counted into cost")
        << QList<QList<double>>{{10, 2, 2, 1}, {20, 1, 2, 0}} << QList<double>{10, 5, 8, 1, 0, 1, 0}
        << QList<double>{-4, 36, 1.44, 42.44} << QList<double>{10.97, 20.5} << QList<double>{20, 20};
    // Shipping joins the taxed amount undiscounted: 18 + 5 = 23, and 8 percent of it is 1.84. The
    // costs stay as in the first row because tax is not counted into them here.
    QTest::newRow("tax on shipping")
        << QList<QList<double>>{{10, 2, 2, 1}, {20, 1, 2, 0}} << QList<double>{10, 5, 8, 1, 1, 0, 0}
        << QList<double>{-4, 36, 1.84, 42.84} << QList<double>{10.25, 20.5} << QList<double>{20, 20};
    // On a line of kind 8 the price is a percentage of what stands before it, so -5 means 5
    // percent of 200, an amount of -10.
    QTest::newRow("discount line after 200")
        << QList<QList<double>>{{100, 2, 2, 0}, {-5, 1, 8, 0}} << QList<double>{0, 0, 0, 0, 0, 0, 0}
        << QList<double>{0, 190, 0, 190} << QList<double>{100, -5} << QList<double>{200, -10};
    // The closing line shows the sum of its group, 30 + 20 = 50, and its own price of 99 is
    // ignored. That 50 must not enter the subtotal again, or it would be 100.
    QTest::newRow("group 30 + 20")
        << QList<QList<double>>{{0, 1, 7, 0}, {30, 1, 2, 0}, {20, 1, 2, 0}, {99, 1, 77, 0}}
        << QList<double>{0, 0, 0, 0, 0, 0, 0} << QList<double>{0, 50, 0, 50} << QList<double>{0, 30, 20, 0}
        << QList<double>{0, 30, 20, 50};
    // Both prices are exact in binary, so they are true halves: 0.125 goes down to 0.12 and 0.375
    // up to 0.38. Rounding halves up would give 0.13 for the first.
    QTest::newRow("prices round half to even")
        << QList<QList<double>>{{0.125, 1, 2, 0}, {0.375, 1, 2, 0}} << QList<double>{0, 0, 0, 0, 0, 0, 0}
        << QList<double>{0, 0.5, 0, 0.5} << QList<double>{0.12, 0.38} << QList<double>{0.12, 0.38};
    // With the tax calculation off the typed 3 stands in spite of the 8 percent rate, and the
    // total is 5 + 3 = 8. Having no lines to share the shipping among must not break the
    // calculation.
    QTest::newRow("typed tax kept, no lines")
        << QList<QList<double>>{} << QList<double>{0, 5, 8, 0, 0, 0, 3}
        << QList<double>{0, 0, 3, 8} << QList<double>{} << QList<double>{};
    // A line with quantity 0 has no amount to weigh and nothing to divide by, so its cost is 0.
    // The other line carries all the shipping, 10 + 5 = 15.
    QTest::newRow("quantity 0 gets no share")
        << QList<QList<double>>{{10, 0, 2, 0}, {10, 1, 2, 0}} << QList<double>{0, 5, 0, 0, 0, 0, 0}
        << QList<double>{0, 10, 0, 15} << QList<double>{0, 15} << QList<double>{0, 10};
}

// Builds the lines and header from the data row, lets the calculation change both in place and
// compares the results. Nothing is stored or loaded on the way.
void TestReceiver::totals()
{
    QFETCH(QList<QList<double>>, lines);
    QFETCH(QList<double>, header);
    QFETCH(QList<double>, expected);
    QFETCH(QList<double>, costs);
    QFETCH(QList<double>, extensions);
    std::vector<ReceivingLine> l;
    for (const QList<double> &v : lines) {
        ReceivingLine r;
        r.ReceivPrice = v[0];
        r.ToDayReceiv = v[1];
        r.ItemType = int(v[2]);
        r.Taxable = v[3] != 0 ? QStringLiteral("Y") : QStringLiteral("N");
        l.push_back(r);
    }
    ReceivingHeader h;
    h.DiscountProc = header[0];
    h.Shipping = header[1];
    h.TaxRate = header[2];
    h.CalcTax = header[3] != 0;
    h.TaxShipping = header[4] != 0;
    h.IncludeTaxInCost = header[5] != 0;
    h.Tax = header[6];
    CalculateReceivingTotals(l, h, 2, 2);
    QCOMPARE(h.Discount, expected[0]);
    QCOMPARE(h.SubTotal, expected[1]);
    QCOMPARE(h.Tax, expected[2]);
    QCOMPARE(h.Total, expected[3]);
    // No payment is set on the header, so the balance due has to equal the total.
    QCOMPARE(h.BalanceDue, expected[3]);
    // Runs over the expected costs, so a data row must list one cost and one extension for each
    // line.
    for (qsizetype i = 0; i < costs.size(); ++i) {
        QCOMPARE(l[size_t(i)].Costs, costs[i]);
        QCOMPARE(l[size_t(i)].Extention, extensions[i]);
    }
}

// Choosing another currency divides the amounts by the change in rate. Typed amounts are scaled,
// while amounts derived from a percentage are worked out again from the new prices; the test goes
// from rate 1 to 2 and back to see both.
void TestReceiver::rescaleHalvesAmounts()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // Two pieces at 10. With the rate doubled the price becomes 5 and the line amount 10, the
    // first figure in the total expected below.
    doc.setLine(0, "A", 2, 10, 1);
    doc.d.setHeader("Shipping", 6);
    // No percentage is set yet, so this discount counts as a typed amount and is halved like the
    // shipping and the tax.
    doc.d.setHeader("Discount", -4);
    doc.d.setHeader("Tax", 3);
    doc.d.currencyChosen(3); // rate 2
    QCOMPARE(doc.d.lineNumber(0, "ReceivPrice"), 5.0);
    QCOMPARE(doc.d.headerNumber("Shipping"), 3.0);
    QCOMPARE(doc.d.headerNumber("Discount"), -2.0);
    QCOMPARE(doc.d.headerNumber("Tax"), 1.5);
    QCOMPARE(doc.d.headerNumber("Total"), 10.0 - 2 + 3 + 1.5);
    QCOMPARE(doc.d.headerNumber("ExchangeRate"), 2.0);
    // A discount percentage and "Calc Tax" recompute instead of scaling.
    doc.d.setHeader("DiscountProc", 10);
    doc.d.setHeader("CalcTax", 1);
    doc.d.setHeader("TaxRate", 10);
    // Back at rate 1 the line is 2 x 10 = 20 again. Ten percent off is -2 and ten percent tax on
    // the remaining 18 is 1.8. Mere scaling would have doubled the discount to -4 and the tax to
    // 3.
    doc.d.currencyChosen(1);
    QCOMPARE(doc.d.lineNumber(0, "ReceivPrice"), 10.0);
    QCOMPARE(doc.d.headerNumber("Discount"), -2.0);
    QCOMPARE(doc.d.headerNumber("Tax"), 1.8);
}

// ---- a new receipt ------------------------------------------------------------------

void TestReceiver::newReceipt_data()
{
    TestSupport::addEngineRows();
}

// Loads three documents from the same rows: a new receipt, a new adjustment and a stored receipt,
// to show which values come from the settings and which from the table.
void TestReceiver::newReceipt()
{
    TRO_FETCH_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    // Written before the form loads, since that is when the defaults are taken. Each kind of
    // document reads its own section: 6.5 goes to the receipt and 2 to the adjustment.
    writeIni(dir.file("Kestrova.ini"), "[Receiver]\nTaxRate=6.5\nCalcTax=1\nTaxShipping=1\n[Adjustment]\nTaxRate=2\n");
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    QCOMPARE(doc.d.header("Date").toDateTime(), today);
    QCOMPARE(doc.d.header("DateReceived").toDateTime(), today);
    QCOMPARE(doc.d.headerNumber("Warehouse"), 1.0);
    QCOMPARE(doc.d.headerNumber("CurrKey"), 1.0);
    QCOMPARE(doc.d.headerNumber("ExchangeRate"), 1.0);
    // Asking for the next number again gives the same one, so loading a new receipt only proposes
    // a number and does not use it up. R-1 is already taken by a stored receipt.
    QCOMPARE(doc.d.headerText("ReceiverNomer"), Module1::NextReceiverNumber());
    QVERIFY(doc.d.headerText("ReceiverNomer") != QLatin1String("R-1"));
    // Until the receipt is saved this field holds the placeholder, while the header already shows
    // the proposed number.
    QCOMPARE(doc.d.pbReceiverNomer, ReceiverPlaceholderNew);
    QCOMPARE(doc.d.lineCount(), 1);
    QVERIFY(doc.d.isEmptyLine(0));
    QCOMPARE(doc.d.headerNumber("TaxRate"), 6.5);
    QVERIFY(Module1::NzBool(doc.d.header("CalcTax")));
    QVERIFY(Module1::NzBool(doc.d.header("TaxShipping")));
    // Filling in the defaults does not count as an edit, so an untouched new receipt has nothing
    // to save.
    QVERIFY(!doc.d.changed);
    QVERIFY(doc.d.FormReady && doc.d.EditsTracked && doc.d.GridReady);

    Doc adj("Adjustment");
    QVERIFY(adj.d.Form_Load());
    QCOMPARE(adj.d.headerNumber("TaxRate"), 2.0);
    QCOMPARE(adj.d.headerNumber("TxnType"), 4.0);
    // A stored receipt reads its lines; its number is its own.
    Doc stored("Receiver", 10);
    QVERIFY(stored.d.Form_Load());
    QCOMPARE(stored.d.pbReceiverNomer, QStringLiteral("R-1"));
    QCOMPARE(stored.d.lineCount(), 1);
    QCOMPARE(stored.d.lineText(0, "ProductCode"), QStringLiteral("A"));
    QCOMPARE(stored.d.vendorNumber, QStringLiteral("V-7"));
}

// Without a right only a waiting receipt may be saved; approved and cancelled ones are closed.
// Each kind of document needs its own right, so the receiving right does not help an adjustment,
// not even a waiting one.
void TestReceiver::saveRight_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("approved, no right") << "Receiver" << 0 << "" << false;
    QTest::newRow("waiting, no right") << "Receiver" << 1 << "" << true;
    QTest::newRow("cancelled, no right") << "Receiver" << 2 << "" << false;
    QTest::newRow("approved, edit right") << "Receiver" << 0 << "ReceivingEdit" << true;
    QTest::newRow("adjustment, receiving right") << "Adjustment" << 1 << "ReceivingEdit" << false;
    QTest::newRow("adjustment, adjusting right") << "Adjustment" << 0 << "AdjustingEdit" << true;
}

void TestReceiver::saveRight()
{
    QFETCH(QString, regim);
    QFETCH(int, status);
    QFETCH(QString, right);
    QFETCH(bool, allowed);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    // No key is given, so every stored receipt gets the status, the one with key 10 that is opened
    // below among them.
    fx.exec("UPDATE Receiver SET Status = ?", {status});
    Module1::UserRights rights;
    // Finds the right by its column name. An empty name grants nothing, so those rows test a user
    // without any rights.
    for (int i = 0; i < Module1::Right::Count; ++i)
        if (!right.isEmpty() && right == QLatin1String(Module1::RightColumns()[i]))
            rights.granted[size_t(i)] = true;
    // Replaces the Admin login made before each test. It has to come before the load, as the
    // document is opened under these rights.
    Module1::CurrentSession.loginUser(3, "clerk", "", rights);
    Doc doc(regim, 10);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.saveAllowed, allowed);
    if (!allowed) {
        // The command itself refuses, whatever key or button ran it.
        const QStringList before = fx.rows("select * from Receiver");
        QCOMPARE(doc.save(), ReceiverSave::Outcome::Refused);
        // The whole table is compared with its state before the attempt, so a refused save that
        // still wrote something would be caught.
        QCOMPARE(fx.rows("select * from Receiver"), before);
    }
}

// ---- item entry ------------------------------------------------------------------------

void TestReceiver::typedGroupBecomesBlock_data()
{
    QTest::addColumn<bool>("picked");
    QTest::newRow("typed") << false;
    QTest::newRow("picked") << true;
}

// A group code entered on one line grows into a block of five: the header line of kind 7, its
// three members and the closing line of kind 77. Both ways of entry must give the same block.
void TestReceiver::typedGroupBecomesBlock()
{
    QFETCH(bool, picked);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // The typed code is in lower case while the stored one is KIT, so the lookup has to ignore
    // case.
    if (picked)
        QVERIFY(doc.d.itemPicked(0, 3));
    else
        QCOMPARE(doc.d.itemTyped(0, "kit"), ReceiverDocument::ItemOutcome::Filled);
    QCOMPARE(doc.d.lineCount(), 5);
    QCOMPARE(doc.d.lineText(0, "Description"), GroupLineDescription);
    QCOMPARE(doc.d.lineNumber(0, "ItemType"), 7.0);
    QCOMPARE(doc.d.lineNumber(0, "ReceivPrice"), 0.0);
    QCOMPARE(doc.d.lineText(1, "ProductCode"), QStringLiteral("A"));
    QCOMPARE(doc.d.lineNumber(1, "ToDayReceiv"), 2.0);
    QCOMPARE(doc.d.lineNumber(2, "ToDayReceiv"), 1.0);
    QCOMPARE(doc.d.lineNumber(3, "ToDayReceiv"), 3.0);
    QCOMPARE(doc.d.lineText(4, "ProductCode"), GroupCloseCode);
    QCOMPARE(doc.d.lineNumber(4, "ItemType"), 77.0);
    // 2 × 10 + 20 + 3 × 5, once.
    QCOMPARE(doc.d.lineNumber(4, "Extention"), 55.0);
    // The members are already counted line by line. If the closing line were added too, the
    // subtotal would be 110.
    QCOMPARE(doc.d.headerNumber("SubTotal"), 55.0);
    // The two ways differ only in the text they take: a picked item brings the selling description
    // and a typed one the purchase description.
    QCOMPARE(doc.d.lineText(1, "Description"), picked ? QStringLiteral("Sell A") : QStringLiteral("Part A"));
}

// Prices are kept in the base currency and divided by the rate when they reach a line, so a rate
// of 1.25 turns a cost of 10 into 8.
void TestReceiver::foreignCurrencyEntry()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // Currency and rate are set straight in the header while the receipt is still blank, so there
    // are no amounts to rescale.
    doc.d.setHeader("CurrKey", 2);
    doc.d.setHeader("ExchangeRate", 1.25);
    QCOMPARE(doc.d.itemTyped(0, "A"), ReceiverDocument::ItemOutcome::Filled);
    QCOMPARE(doc.d.lineNumber(0, "ReceivPrice"), 8.0);
    QCOMPARE(doc.d.lineNumber(0, "UnitPrice"), 12.0);
    // The last argument chooses which price is taken. For the same item the vendor price gives 20
    // / 1.25 = 16 and the cost gives 14.4, that is 18 in the base currency.
    QVERIFY(doc.d.AddItem(2, true, 1, "Vendor Price"));
    QCOMPARE(doc.d.lineNumber(1, "ReceivPrice"), 16.0);
    QVERIFY(doc.d.AddItem(2, true, 1, "Cost"));
    QCOMPARE(doc.d.lineNumber(2, "ReceivPrice"), 14.4);
    // An unknown code stays as typed with no item.
    QCOMPARE(doc.d.itemTyped(3, "NOPE"), ReceiverDocument::ItemOutcome::Unmatched);
    QCOMPARE(doc.d.lineText(3, "ProductCode"), QStringLiteral("NOPE"));
    // An unmatched code is marked with key -1, which tells it apart from the key 0 of a line
    // without an item.
    QCOMPARE(doc.d.lineNumber(3, "ProductKey"), -1.0);
}

// Adding with the search on raises the quantity of a line that already holds the item, so a second
// scan gives one line of 2 x 10 = 20 and not two lines.
void TestReceiver::scannedTwiceIsOneLine()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(doc.d.AddItem(1, false, 1, ""));
    QVERIFY(doc.d.AddItem(1, false, 1, ""));
    QCOMPARE(doc.d.lineCount(), 1);
    QCOMPARE(doc.d.lineNumber(0, "ToDayReceiv"), 2.0);
    QCOMPARE(doc.d.lineNumber(0, "Extention"), 20.0);
    // Without the search a second line is added; a group adds plain lines.
    QVERIFY(doc.d.AddItem(1, true, 1, ""));
    QCOMPARE(doc.d.lineCount(), 2);
    QVERIFY(doc.d.AddItem(3, false, 4, ""));
    // The group adds its three members to the two lines there, with no header and no closing line.
    // Each takes the quantity asked for, as the last one shows with 4 where the typed group gave
    // it 3.
    QCOMPARE(doc.d.lineCount(), 5);
    QCOMPARE(doc.d.lineNumber(4, "ToDayReceiv"), 4.0);
    QCOMPARE(doc.d.lineNumber(4, "ItemType"), 2.0);
    // An item that does not exist and a key of 0 are both refused by the return value.
    QVERIFY(!doc.d.AddItem(999, false, 1, ""));
    QVERIFY(!doc.d.AddItem(0, false, 1, ""));
}

// The question about stock depends on three things: the setting being on, stock of the item in the
// chosen location, and an entry by picking or by choosing a location.
void TestReceiver::existingStockQuestion()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    writeIni(dir.file("Kestrova.ini"), "[CompanyForm]\nExistedProduct=1\n");
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // Answers are queued before the call that asks, and each question takes the next one.
    doc.answers << false;
    QVERIFY(doc.d.itemPicked(0, 1, 1));
    QCOMPARE(doc.questions, QStringList{"5 items of the product ID  A Sell A exist in this location. Do you want to overwrite?"});
    QCOMPARE(doc.questionTitles, QStringList{"Yes or not"});
    // After No the line is emptied, though the pick itself still returns true. A caller has to
    // look at the line to learn the outcome.
    QCOMPARE(doc.d.lineNumber(0, "ProductKey"), 0.0);
    QCOMPARE(doc.d.lineText(0, "ProductCode"), QString());
    // Yes keeps it; a location without stock asks nothing; typing never asks.
    doc.answers << true;
    QVERIFY(doc.d.itemPicked(0, 1, 1));
    QCOMPARE(doc.d.lineNumber(0, "ProductKey"), 1.0);
    QVERIFY(doc.d.itemPicked(0, 1, 2));
    QCOMPARE(doc.d.itemTyped(0, "A"), ReceiverDocument::ItemOutcome::Filled);
    // Still two questions, so neither the location without stock nor the typed code asked
    // anything.
    QCOMPARE(doc.questions.size(), 2);
    // Choosing the line's location asks too.
    QVERIFY(!doc.d.locationChosen(0, 1, "Main"));
    QCOMPARE(doc.questions.size(), 3);
    // Here a refusal is reported by the return value as well, and again the line loses its item.
    QCOMPARE(doc.d.lineNumber(0, "ProductKey"), 0.0);
}

// Overwriting the header line of a group would leave its members without a header, so the document
// asks first and then either keeps the whole block or removes all of it.
void TestReceiver::replacingGroupAskedFirst()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.itemTyped(0, "KIT"), ReceiverDocument::ItemOutcome::Filled);
    doc.answers << false;
    QCOMPARE(doc.d.itemTyped(0, "B"), ReceiverDocument::ItemOutcome::Kept);
    // After No the outcome is Kept and all five lines are still there, with the old code back in
    // the first.
    QCOMPARE(doc.questionTitles, QStringList{"Delete"});
    QCOMPARE(doc.d.lineCount(), 5);
    QCOMPARE(doc.d.lineText(0, "ProductCode"), QStringLiteral("KIT"));
    doc.answers << true;
    QCOMPARE(doc.d.itemTyped(0, "B"), ReceiverDocument::ItemOutcome::Filled);
    // After Yes the five lines shrink to the one now holding B, and the subtotal is its price
    // alone, 20 instead of 55.
    QCOMPARE(doc.d.lineCount(), 1);
    QCOMPARE(doc.d.headerNumber("SubTotal"), 20.0);
    // Deleting from the closing line takes the block back to its header.
    doc.d.addLine();
    QCOMPARE(doc.d.itemTyped(1, "KIT"), ReceiverDocument::ItemOutcome::Filled);
    QCOMPARE(doc.d.lineCount(), 6);
    doc.d.deleteLineOrGroup(5);
    QCOMPARE(doc.d.lineCount(), 1);
    QCOMPARE(doc.d.lineText(0, "ProductCode"), QStringLiteral("B"));
}

// Sorting by the same column again turns the direction round, and a different column starts
// upwards once more.
void TestReceiver::columnHeadSortAlternates()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.setLine(0, "B", 1, 20, 2);
    doc.setLine(1, "C", 1, 5, 4);
    doc.setLine(2, "A", 1, 10, 1);
    // Entering the lines may have raised the flag, so it is cleared here to show that sorting
    // alone counts as a change.
    doc.d.SetChanged(false);
    // Reads the codes in their present order and is called again after each sort.
    auto codes = [&] {
        QStringList c;
        for (int r = 0; r < doc.d.lineCount(); ++r)
            c << doc.d.lineText(r, "ProductCode");
        return c;
    };
    doc.d.sortBy(RecvCol::ProductCode);
    QCOMPARE(codes(), QStringList({"A", "B", "C"}));
    QVERIFY(doc.d.changed);
    doc.d.sortBy(RecvCol::ProductCode);
    QCOMPARE(codes(), QStringList({"C", "B", "A"}));
    doc.d.sortBy(RecvCol::ProductCode);
    QCOMPARE(codes(), QStringList({"A", "B", "C"}));
    doc.d.sortBy(RecvCol::ReceivPrice);
    // Prices run 5, 10, 20. The last sort by code was upwards, so a direction simply flipped
    // without regard to the column would give B, A, C here.
    QCOMPARE(codes(), QStringList({"C", "A", "B"}));
}

// No test here opens a window, so the main function without a GUI is enough.
TRO_TEST_GUILESS_MAIN(TestReceiver)

#include "tst_receiver.moc"
