// The open work order and transfer without a window: totals, a new
// document's state, the assembly's composition and its scaling, the roads
// items take into lines with their stock checks, and the grid's rules.
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Ini.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/tests/WorkOrderFixture.h"

#include <QDate>
#include <QtTest>

using namespace WorkOrders;
using namespace WorkOrderTests;

namespace {

// "q,p,type,taxable[,amount]" per line, lines separated by ";".
std::vector<WoTotalsLine> linesOf(const QString &spec)
{
    // A field left out is read as empty text, which converts to 0. "1,10,2,Y" is thus one piece at
    // 10 of type 2, taxable, with amount 0 until the totals are calculated, and "4,0,2,N,10" is
    // four pieces without a price but with the amount 10.
    std::vector<WoTotalsLine> lines;
    for (const QString &one : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = one.split(QLatin1Char(','));
        WoTotalsLine l;
        l.Quantity = f.value(0).toDouble();
        l.UnitPrice = f.value(1).toDouble();
        l.ItemType = f.value(2).toInt();
        l.Taxable = f.value(3);
        l.Extention = f.value(4).toDouble();
        lines.push_back(l);
    }
    return lines;
}

// The quantities in line order. Compared with a list, they check the number of lines at the same
// time.
QList<double> quantities(const WorkOrderDocument &d)
{
    QList<double> q;
    for (int r = 0; r < d.lineCount(); ++r)
        q << d.lineNumber(r, QStringLiteral("Quantity"));
    return q;
}

}

// Most tests drive a Doc, the fixture's wrapper: its member d is the document itself, its answers
// are used up by the questions the document asks, and what was asked or told is kept in its lists.
// A question without a prepared answer counts as No. The tests of stock and composition share one
// set of rows, in which Main holds four A.
class TestWorkOrderDocument : public QObject
{
    Q_OBJECT
private slots:
    // Global data, so each test function runs once per engine, totals() included, although it uses
    // no database.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // The prices expected as text, such as "0.00" and "50.00", are shown with these two
        // decimals.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        // Reset comes before the login, which it would otherwise undo. Each test and each data row
        // starts with a fresh Admin session.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void totals_data();
    void totals();
    void newDocument_data();
    void newDocument();
    void composition();
    void scaling_data();
    void scaling();
    void assemblyLookupTakesAssembliesOnly();
    void entryRoads();
    void addItemPrices();
    void refusedLineValueAddsNoLine();
    void stockCheck_data();
    void stockCheck();
    void stockCheckWaitsForTheQuantity();
    void compositionCheckedAgainstStock_data();
    void compositionCheckedAgainstStock();
    void linesCheckedAgainWhereTheyLeave_data();
    void linesCheckedAgainWhereTheyLeave();
    void savedDocumentCountsItsOwnQuantity();
    void existingStockAtDestination();
    void gridRules();
    void find_data();
    void find();
};

// Worked cases for the totals. The tax rate is 5 percent in all of them, and a line reads
// quantity, price, type, taxable and, where given, amount.
void TestWorkOrderDocument::totals_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("discountProc");
    QTest::addColumn<bool>("calcTax");
    QTest::addColumn<bool>("priceFromAmount");
    QTest::addColumn<double>("paid");
    // Given as text, with one amount per line, so that a row can hold any number of lines.
    QTest::addColumn<QString>("amounts"); // line amounts after the pass
    QTest::addColumn<double>("subTotal");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("balance");
    // Only the first line is taxable: 5 percent of 10 is 0.5, and 30 + 0.5 makes 30.5.
    QTest::newRow("taxable part") << "1,10,2,Y;1,20,2,N" << "0" << true << false << 0.0 << "10;20" << 30.0 << 0.5 << 30.5 << 30.5;
    // 10 percent off 30 leaves 27. The taxable part is lowered as well: 10 becomes 9, and 5
    // percent of that is 0.45, not 0.5.
    QTest::newRow("discount percent") << "1,10,2,Y;1,20,2,N" << "10" << true << false << 0.0 << "10;20" << 27.0 << 0.45
                                      << 27.45 << 27.45;
    // On a line of type 8 the price is a percentage: -10 on the 50 above it gives the amount -5,
    // so the subtotal is 45 and not 40.
    QTest::newRow("discount line") << "1,50,2,N;1,-10,8,N" << "0" << false << false << 0.0 << "50;-5" << 45.0 << 0.0 << 45.0
                                   << 45.0;
    // Type 7 opens a group and 77 closes it. The closing line's amount is the sum of the members,
    // 4 + 6 = 10, and it is not added a second time: the subtotal is 10, not 20.
    QTest::newRow("group closing line") << "1,0,7,N;1,4,2,N;2,3,2,N;1,10,77,N" << "0" << false << false << 0.0
                                        << "0;4;6;10" << 10.0 << 0.0 << 10.0 << 10.0;
    // The price is worked back from the amount: 10 for 4 pieces is 2.50 each. The second line has
    // quantity 0, so nothing can be divided; its amount 7 stays and still counts, which gives 17.
    QTest::newRow("price from amount") << "4,0,2,N,10;0,5,2,N,7" << "0" << false << true << 0.0 << "10;7" << 17.0 << 0.0
                                       << 17.0 << 17.0;
    // The first case with 12 already paid: the total stays 30.5 and the balance falls to 18.5.
    QTest::newRow("paid") << "1,10,2,Y;1,20,2,N" << "0" << true << false << 12.0 << "10;20" << 30.0 << 0.5 << 30.5 << 18.5;
    // 3 x 0.2 is 0.6000000000000001 in binary: the amount is kept to the cent.
    QTest::newRow("amount to the cent") << "3,0.2,2,N" << "0" << false << false << 0.0 << "0.6" << 0.6 << 0.0 << 0.6 << 0.6;
}

// Calculates on plain values without a document or a database. The lines and the header are
// changed in place, so the results are read from the same objects that were passed in.
void TestWorkOrderDocument::totals()
{
    QFETCH(QString, lines);
    QFETCH(QString, discountProc);
    QFETCH(bool, calcTax);
    QFETCH(bool, priceFromAmount);
    QFETCH(double, paid);
    QFETCH(QString, amounts);
    std::vector<WoTotalsLine> l = linesOf(lines);
    WoTotalsHeader h;
    h.DiscountProcText = discountProc;
    h.TaxRateText = QStringLiteral("5");
    h.CalcTax = calcTax;
    h.PriceFromAmount = priceFromAmount;
    h.Paid = paid;
    CalculateWorkOrderTotals(l, h, 2, 2);
    QStringList got;
    for (const WoTotalsLine &one : l)
        got << QString::number(one.Extention, 'g', 15);
    QCOMPARE(got.join(QLatin1Char(';')), amounts);
    QTEST(h.SubTotal, "subTotal");
    // Without CalcTax the Tax field is not looked at, since the row then stands for "no tax in the
    // total"; the total below shows that none was added.
    QTEST(calcTax ? h.Tax : 0.0, "tax");
    QTEST(h.Total, "total");
    QTEST(h.BalanceDue, "balance");
    // The tag is a plain char pointer. Comparing it with a QByteArray compares the text, where two
    // pointers would compare addresses.
    if (QTest::currentDataTag() == QByteArray("discount percent"))
        QCOMPARE(h.Discount, -3.0);
    if (priceFromAmount) {
        // 10 / 4 = 2.5. The line with quantity 0 gets price 0 instead of a division by zero.
        QCOMPARE(l[0].UnitPrice, 2.5);
        QCOMPARE(l[1].UnitPrice, 0.0);
    }
    if (QTest::currentDataTag() == QByteArray("group closing line")) {
        // The closing line came in with quantity 1 and price 10. Both are cleared, so its amount
        // comes from the members alone.
        QCOMPARE(l[3].Quantity, 0.0);
        QCOMPARE(l[3].UnitPrice, 0.0);
    }
}

// The number ends with the kind's own letters, and on an empty database each kind starts at 1.
void TestWorkOrderDocument::newDocument_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("number");
    QTest::newRow("work order") << "WorkOrder" << "000001wo";
    QTest::newRow("transfer") << "Transfer" << "000001tr";
}

// Checks what Form_Load fills in without a key: a proposed number, today's date, the first
// location and one empty line. The work order rows are not loaded, so none of this depends on
// them.
void TestWorkOrderDocument::newDocument()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    Doc doc(regim);
    // Starts as true, so that finding false at the end proves the document reported its state and
    // did not just stay silent.
    bool lastChanged = true;
    doc.d.changedState = [&](bool c) { lastChanged = c; };
    QVERIFY(doc.d.Form_Load());
    QTEST(doc.d.headerText(QStringLiteral("InvNomer")), "number");
    // The date is stored at midnight, without the time of day.
    QCOMPARE(doc.d.header(QStringLiteral("Date")).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Warehouse")), 1.0);
    // The kind of document is stored as a number: 3 for a transfer, 2 for a work order.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("TxnType")), regim == QLatin1String("Transfer") ? 3.0 : 2.0);
    QCOMPARE(doc.d.lineCount(), 1);
    // The header already shows a proposed number, while pbInvNomer holds the placeholder that
    // marks the document as not saved.
    QCOMPARE(doc.d.pbInvNomer, WoPlaceholderNew);
    QCOMPARE(doc.d.txtQuantity, QStringLiteral("1"));
    QCOMPARE(doc.d.txtPrice, QStringLiteral("0.00"));
    // Filling in the defaults is no change by the user; if it counted as one, an untouched new
    // document would look as if it needed saving.
    QVERIFY(!doc.d.changed);
    QVERIFY(!lastChanged);
    QVERIFY(doc.messages.isEmpty());
}

// ASM, key 6, is made of 2 A at 9, 1 B at 18 and 0.5 C at 4, which is 38 for one. The test goes
// from No to Yes, then scales the lines and ends with an item that has no components.
void TestWorkOrderDocument::composition()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // No: the lines stay as they are.
    QCOMPARE(doc.d.SostavAssembly(6, 1), 0);
    QCOMPARE(doc.questions, QStringList{"Do you want to use composition of the inventory assembly from product properties?"});
    QCOMPARE(doc.questionTitles, QStringList{"Composition of the product"});
    QCOMPARE(doc.d.lineCount(), 1);
    // Yes: one line per component at its cost, taxable "N".
    doc.answers << true;
    QVERIFY(doc.d.takeAssembly(6));
    // The result is the number of component lines. The empty line was used up: three quantities
    // follow, not four.
    QCOMPARE(doc.d.SostavAssembly(6, 1), 3);
    QCOMPARE(quantities(doc.d), (QList<double>{2, 1, 0.5}));
    QCOMPARE(doc.d.lineText(0, QStringLiteral("ProductCode")), QStringLiteral("A"));
    QCOMPARE(doc.d.lineNumber(0, QStringLiteral("UnitPrice")), 9.0);
    QCOMPARE(doc.d.lineText(2, QStringLiteral("Taxable")), QStringLiteral("N"));
    // 18 + 18 + 2 = 38, so the totals were calculated again after the lines were filled.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("SubTotal")), 2 * 9 + 18 + 0.5 * 4.0);
    // Lines equal to the composition times the build quantity ask nothing.
    QVERIFY(!doc.d.compositionDiffers(6, 1));
    // From 1 to 4 the lines become 8, 4 and 2. They equal the composition for four ASM and no
    // longer the one for one, hence the two opposite results below.
    doc.d.scaleLines(QStringLiteral("1"), QStringLiteral("4"));
    QVERIFY(!doc.d.compositionDiffers(6, 4));
    QVERIFY(doc.d.compositionDiffers(6, 1));
    // A composition without components asks nothing and changes nothing.
    doc.questions.clear();
    // Item 1 is A, a plain part. The result 0 means the same as after a No, but here the question
    // was not asked at all.
    QCOMPARE(doc.d.SostavAssembly(1, 1), 0);
    QVERIFY(doc.questions.isEmpty());
    QCOMPARE(doc.d.lineCount(), 3);
}

// The lines are multiplied by after / before. From 3 to 1 the 6 becomes 2. A build quantity of 0
// clears the lines, and from 0 there is no ratio to scale by, so they stay 0: going to 0 and back
// does not bring the quantities back.
void TestWorkOrderDocument::scaling_data()
{
    QTest::addColumn<QList<double>>("lines");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("1 to 4") << QList<double>{2, 1, 0.5} << "1" << "4" << QList<double>{8, 4, 2};
    QTest::newRow("3 to 1") << QList<double>{6, 3, 1.5} << "3" << "1" << QList<double>{2, 1, 0.5};
    QTest::newRow("to 0") << QList<double>{6, 3, 1.5} << "3" << "0" << QList<double>{0, 0, 0};
    QTest::newRow("from 0") << QList<double>{0, 0, 0} << "0" << "2" << QList<double>{0, 0, 0};
    QTest::newRow("unchanged") << QList<double>{2, 1, 0.5} << "2" << "2" << QList<double>{2, 1, 0.5};
}

void TestWorkOrderDocument::scaling()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QList<double>, lines);
    QFETCH(QString, before);
    QFETCH(QString, after);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // Three lines of the same item will do, since scaling looks at the quantities; no composition
    // takes part here.
    for (int i = 0; i < lines.size(); ++i)
        doc.setLine(i, QStringLiteral("A"), lines[i], 9, 1);
    // The two build quantities are handed over as text, the old one first.
    doc.d.scaleLines(before, after);
    QTEST(quantities(doc.d), "expected");
}

// The lookup fills the document's own fields for the item to be built, and leaves the lines to
// takeAssembly and SostavAssembly.
void TestWorkOrderDocument::assemblyLookupTakesAssembliesOnly()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // A code that exists only as another kind of item is not found.
    QVERIFY(!doc.d.assemblyLookup(QStringLiteral("A")));
    QCOMPARE(doc.d.pbProductKey, 0);
    // Blanks around the code and its case do not matter: " asm " finds ASM.
    QVERIFY(doc.d.assemblyLookup(QStringLiteral(" asm ")));
    QCOMPARE(doc.d.pbProductKey, 6);
    QCOMPARE(doc.d.txtProductNomer, QStringLiteral("ASM"));
    QCOMPARE(doc.d.txtProductName, QStringLiteral("Assembly"));
    QCOMPARE(doc.d.txtQuantity, QStringLiteral("1"));
    // The item's price is shown as text with the two decimals set in initTestCase.
    QCOMPARE(doc.d.txtPrice, QStringLiteral("50.00"));
    // Looking up touches no line.
    QCOMPARE(doc.d.lineCount(), 1);
}

// Three ways to enter an item, told apart by price and by how a group is laid out. Typed, B comes
// at its sales price 30. Picked, it comes at its cost 18. Through AddItem without a price name it
// comes at 30 again, and a group is broken up into its members.
void TestWorkOrderDocument::entryRoads()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // Typed: the sales price, quantity 1.
    QCOMPARE(doc.d.itemTyped(0, QStringLiteral("B")), WorkOrderDocument::ItemOutcome::Filled);
    QCOMPARE(doc.d.lineNumber(0, QStringLiteral("UnitPrice")), 30.0);
    QCOMPARE(doc.d.lineNumber(0, QStringLiteral("Quantity")), 1.0);
    QCOMPARE(doc.d.lineText(0, QStringLiteral("Description")), QStringLiteral("Part B"));
    QCOMPARE(doc.d.lineText(0, QStringLiteral("Taxable")), QStringLiteral("N"));
    // A code matching nothing keeps the text with key -1 and no amounts.
    const int r1 = doc.d.addLine();
    QCOMPARE(doc.d.itemTyped(r1, QStringLiteral("nothing")), WorkOrderDocument::ItemOutcome::Unmatched);
    // -1 marks a text that was looked up and not found, where an empty line has 0.
    QCOMPARE(doc.d.lineNumber(r1, QStringLiteral("ProductKey")), -1.0);
    QCOMPARE(doc.d.lineText(r1, QStringLiteral("ProductCode")), QStringLiteral("nothing"));
    // Picked: the cost; a group becomes heading, members indented, closing line.
    const int r2 = doc.d.addLine();
    QVERIFY(doc.d.itemPicked(r2, 5));
    // Item 5 is a group of A and B. Its four lines take the line it was picked on and three more:
    // the heading at r2, the members at r2 + 1 and r2 + 2, and the closing line at r2 + 3.
    QCOMPARE(doc.d.lineCount(), r2 + 4);
    QCOMPARE(doc.d.lineText(r2, QStringLiteral("Description")), WoGroupLineDescription);
    QCOMPARE(doc.d.lineNumber(r2, QStringLiteral("Extention")), 0.0);
    // Members carry three blanks before their code, which shows them indented. A compare with a
    // plain code has to allow for that.
    QCOMPARE(doc.d.lineText(r2 + 1, QStringLiteral("ProductCode")), QStringLiteral("   A"));
    QCOMPARE(doc.d.lineNumber(r2 + 1, QStringLiteral("UnitPrice")), 9.0);
    QCOMPARE(doc.d.lineText(r2 + 2, QStringLiteral("ProductCode")), QStringLiteral("   B"));
    QCOMPARE(doc.d.lineNumber(r2 + 2, QStringLiteral("UnitPrice")), 18.0);
    QCOMPARE(doc.d.lineText(r2 + 3, QStringLiteral("ProductCode")), WoGroupCloseCode);
    // 9 + 18 = 27, the sum of the members. The heading's amount stays 0, so the group is not
    // counted twice.
    QCOMPARE(doc.d.lineNumber(r2 + 3, QStringLiteral("Extention")), 27.0);
    QCOMPARE(doc.d.lineNumber(r2 + 3, QStringLiteral("ItemType")), 77.0);
    // AddItem of a group: its members only, each with the quantity given.
    Doc add;
    QVERIFY(add.d.Form_Load());
    // Key, whether to skip the search for an existing line, quantity and price name. The quantity
    // 2 goes to each member, and there is no heading or closing line.
    QVERIFY(add.d.AddItem(5, false, 2, QString()));
    QCOMPARE(add.d.lineCount(), 2);
    QCOMPARE(quantities(add.d), (QList<double>{2, 2}));
    QCOMPARE(add.d.lineText(0, QStringLiteral("ProductCode")), QStringLiteral("A"));
    QCOMPARE(add.d.lineNumber(1, QStringLiteral("UnitPrice")), 30.0);
    // The same item again raises its line, unless told not to look.
    add.d.currentRow = 1;
    QVERIFY(add.d.AddItem(1, false, 3, QString()));
    QCOMPARE(add.d.lineCount(), 2);
    QCOMPARE(add.d.lineNumber(0, QStringLiteral("Quantity")), 5.0);
    // With the flag set, the same item gets a line of its own.
    QVERIFY(add.d.AddItem(1, true, 1, QString()));
    QCOMPARE(add.d.lineCount(), 3);
}

// A line is added whole: a value its column refuses adds no line, and a
// line added next has the new-line defaults beside the values given.
void TestWorkOrderDocument::refusedLineValueAddsNoLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    const int before = doc.d.lineCount();
    // Quantity is a number column, so "two" is refused with an exception. Description was given
    // first and had nothing wrong with it, which is what makes a half-filled line possible.
    QVERIFY_THROWS_EXCEPTION(ado::Error,
                             doc.d.addLine({{WoCol::Description, QStringLiteral("Bolt")},
                                            {WoCol::Quantity, QStringLiteral("two")}}));
    QCOMPARE(doc.d.lineCount(), before);
    const int r = doc.d.addLine({{WoCol::Description, QStringLiteral("Nut")}, {WoCol::Quantity, QStringLiteral("3")}});
    QCOMPARE(doc.d.lineCount(), before + 1);
    // addLine returns the row of the new line. Rows count from 0, so it equals the number of lines
    // there were before.
    QCOMPARE(r, before);
    QCOMPARE(doc.d.lineText(r, QStringLiteral("Description")), QStringLiteral("Nut"));
    QCOMPARE(doc.d.lineNumber(r, QStringLiteral("Quantity")), 3.0);
    // Fields that were not given keep the defaults of a new line: a single blank as the code and
    // "Y" for taxable.
    QCOMPARE(doc.d.lineText(r, QStringLiteral("ProductCode")), QStringLiteral(" "));
    QCOMPARE(doc.d.lineText(r, QStringLiteral("Taxable")), QStringLiteral("Y"));
    // Looks through all lines, so that "Bolt" cannot have come in late together with the line
    // added after it.
    for (int i = 0; i < doc.d.lineCount(); ++i)
        QVERIFY(doc.d.lineText(i, QStringLiteral("Description")) != QStringLiteral("Bolt"));
}

// The price name chooses which of the item's prices goes into the line.
void TestWorkOrderDocument::addItemPrices()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // The prices of A. An empty or unknown name is no error and falls back to Sales Price 1.
    const QList<QPair<QString, double>> cases = {{"Sales Price 1", 15}, {"Sales Price 2", 14}, {"Vendor Price", 10},
                                                 {"Cost", 9},           {"", 15},              {"anything", 15}};
    for (const auto &[name, price] : cases) {
        // The flag true forces a new line for each case; otherwise the quantity of the first A
        // line would be raised and no new price taken.
        QVERIFY(doc.d.AddItem(1, true, 1, name));
        // After AddItem the current line is the one just added, so its price can be read without
        // keeping an index.
        QCOMPARE(doc.d.lineNumber(doc.d.currentRow, QStringLiteral("UnitPrice")), price);
    }
    // A document in a foreign currency takes the price divided by its rate.
    doc.d.setHeader(QStringLiteral("CurrKey"), 2);
    doc.d.setHeader(QStringLiteral("ExchangeRate"), 1.25);
    // 10 / 1.25 = 8. Both the currency and its rate have to be in the header before the item is
    // added, as lines entered earlier are not part of this check.
    QVERIFY(doc.d.AddItem(1, true, 1, QStringLiteral("Vendor Price")));
    QCOMPARE(doc.d.lineNumber(doc.d.currentRow, QStringLiteral("UnitPrice")), 8.0);
}

// The setting decides what follows the warning: with 0 the typed 10 stays, with 1 it is lowered to
// the 4 in stock.
void TestWorkOrderDocument::stockCheck_data()
{
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<double>("after");
    QTest::newRow("kept") << "0" << 10.0;
    QTest::newRow("lowered") << "1" << 4.0;
}

void TestWorkOrderDocument::stockCheck()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, negativeStock);
    TestSupport::ProgramDir dir;
    // Written before the document is loaded, so that the setting is in place when the check runs.
    writeIni(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("[CompanyForm]\r\nNegativeStock=%1\r\n").arg(negativeStock));
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.itemTyped(0, QStringLiteral("A")), WorkOrderDocument::ItemOutcome::Filled);
    // A typed item starts with quantity 1, and one of four gives no warning.
    QVERIFY(doc.messages.isEmpty());
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 10);
    // Setting the value alone checks nothing. quantityEdited does the work that follows an edit,
    // and its second argument is the quantity before it.
    doc.d.quantityEdited(0, 1);
    // The blanks before the number are part of the text and have to match.
    QCOMPARE(doc.messages.value(0), QStringLiteral("We have only   4 units of this product"));
    QCOMPARE(doc.titles.value(0), QStringLiteral("Product is absent!"));
    QTEST(doc.d.lineNumber(0, QStringLiteral("Quantity")), "after");
    // A second line of the same item takes from the same stock.
    doc.messages.clear();
    // Set without quantityEdited: the first line now takes 3 of the 4, which leaves 1 for the
    // second line.
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 3);
    const int r = doc.d.addLine();
    QCOMPARE(doc.d.itemTyped(r, QStringLiteral("A")), WorkOrderDocument::ItemOutcome::Filled);
    QVERIFY(doc.messages.isEmpty());
    doc.d.setLineValue(r, QStringLiteral("Quantity"), 2);
    doc.d.quantityEdited(r, 1);
    // The second line wants 2 and only 1 is left, so the number told is what remains for this line
    // and not the 4 at the location.
    QCOMPARE(doc.messages.value(0), QStringLiteral("We have only   1 units of this product"));
    // A service moves no stock: no check.
    doc.messages.clear();
    const int s = doc.d.addLine();
    // SRV is a service, so even 100 of it give no warning.
    doc.d.itemTyped(s, QStringLiteral("SRV"));
    doc.d.setLineValue(s, QStringLiteral("Quantity"), 100);
    doc.d.quantityEdited(s, 1);
    QVERIFY(doc.messages.isEmpty());
}

// An item typed on a line is checked for the quantity the line ends with:
// the check waits while the user types the quantity, follows the line when
// lines are inserted or deleted above it, and ends with the line.
void TestWorkOrderDocument::stockCheckWaitsForTheQuantity()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    writeIni(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("[CompanyForm]\r\nNegativeStock=1\r\n"));
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // Four A at Main.
    QCOMPARE(doc.d.itemTyped(0, QStringLiteral("A")), WorkOrderDocument::ItemOutcome::Filled);
    // Holds the row of the line whose check still waits, or -1 for none, so at most one line waits
    // at a time.
    QCOMPARE(doc.d.stockCheckWaiting, 0);
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 10);
    // The quantity is now known, so the waiting check runs at once, warns, cuts 10 to 4 and is
    // done.
    doc.d.quantityEdited(0, 1);
    QCOMPARE(doc.messages, QStringList{QStringLiteral("We have only   4 units of this product")});
    QCOMPARE(doc.d.stockCheckWaiting, -1);
    // The result tells whether a check was waiting; called a second time it does nothing.
    QVERIFY(!doc.d.runWaitingStockCheck());

    const int second = doc.d.addLine();
    // The first line holds all four A, so even this one piece is too many. Nothing is said yet,
    // because the quantity may still be typed.
    QCOMPARE(doc.d.itemTyped(second, QStringLiteral("A")), WorkOrderDocument::ItemOutcome::Filled);
    // A line put in above moves the waiting line down by one, and the index must move with it, or
    // the check would run on the wrong line.
    doc.d.insertLineBefore(second);
    QCOMPARE(doc.d.stockCheckWaiting, second + 1);
    // Lines put in below do not move it.
    doc.d.insertLinesAfter(second + 1, 2);
    QCOMPARE(doc.d.stockCheckWaiting, second + 1);
    // Removes the line inserted above, which brings the waiting line back to its first place.
    doc.d.deleteLine(second);
    QCOMPARE(doc.d.stockCheckWaiting, second);
    QVERIFY(doc.d.runWaitingStockCheck());
    QCOMPARE(doc.messages.value(1), QStringLiteral("We have only   0 units of this product"));
    // With nothing left in stock the line is cut to 0; the line itself stays.
    QCOMPARE(doc.d.lineNumber(second, QStringLiteral("Quantity")), 0.0);

    const int third = doc.d.addLine();
    QCOMPARE(doc.d.itemTyped(third, QStringLiteral("A")), WorkOrderDocument::ItemOutcome::Filled);
    // The line goes while its check waits. The check goes with it, so it cannot fall on another
    // line that later takes this row.
    doc.d.deleteLine(third);
    QCOMPARE(doc.d.stockCheckWaiting, -1);
    QVERIFY(!doc.d.runWaitingStockCheck());
    // Still the two messages from before: the deleted line caused none.
    QCOMPARE(doc.messages.size(), 2);

    // An item entered on the next line while a check still waits (its line
    // left straight for the next item cell): the waiting check runs then,
    // and the new line's waits.
    const int fourth = doc.d.addLine();
    QCOMPARE(doc.d.itemTyped(fourth, QStringLiteral("A")), WorkOrderDocument::ItemOutcome::Filled);
    const int fifth = doc.d.addLine();
    QCOMPARE(doc.d.itemTyped(fifth, QStringLiteral("A")), WorkOrderDocument::ItemOutcome::Filled);
    // Typing the item on the fifth line first finishes the fourth line's check, since one index
    // cannot hold both. The third message belongs to the fourth line.
    QCOMPARE(doc.messages.value(2), QStringLiteral("We have only   0 units of this product"));
    QCOMPARE(doc.d.lineNumber(fourth, QStringLiteral("Quantity")), 0.0);
    QCOMPARE(doc.d.stockCheckWaiting, fifth);
}

// Three ASM need 6 A, 3 B and 1.5 C. Only A runs short, with 4 at Main, so the other two numbers
// are the same in each row.
void TestWorkOrderDocument::compositionCheckedAgainstStock_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("filled for 3, cut to the stock") << "filled" << "1" << QList<double>{4, 3, 1.5};
    QTest::newRow("filled for 3") << "filled" << "0" << QList<double>{6, 3, 1.5};
    QTest::newRow("scaled from 1 to 3, cut to the stock") << "scaled" << "1" << QList<double>{4, 3, 1.5};
    QTest::newRow("scaled from 1 to 3") << "scaled" << "0" << QList<double>{6, 3, 1.5};
}

// Three ASM want six A where Main holds four: the lines filled from the
// composition, or scaled to the build quantity, are checked as typed lines
// are (warned, and cut to the stock when the settings say so).
void TestWorkOrderDocument::compositionCheckedAgainstStock()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, way);
    QFETCH(QString, negativeStock);
    TestSupport::ProgramDir dir;
    writeIni(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("[CompanyForm]\r\nNegativeStock=%1\r\n").arg(negativeStock));
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // Yes to using the composition; without it no lines would be filled.
    doc.answers << true;
    const bool filled = way == QLatin1String("filled");
    // The result is the number of components, 3, whichever quantity is built.
    QCOMPARE(doc.d.SostavAssembly(6, filled ? 3 : 1), 3);
    if (!filled) {
        // One ASM takes 2 of the 4 A, so the warning below can come only from the scaling.
        QVERIFY(doc.messages.isEmpty());
        doc.d.scaleLines(QStringLiteral("1"), QStringLiteral("3"));
    }
    // One message for three lines: B and C are in stock in sufficient quantity.
    QCOMPARE(doc.messages, QStringList{QStringLiteral("We have only   4 units of this product")});
    QCOMPARE(doc.titles, QStringList{QStringLiteral("Product is absent!")});
    QTEST(quantities(doc.d), "expected");
    // The subtotal follows the quantity that is left: 4 x 9 + 54 + 6 = 96 when cut, and 6 x 9 + 54
    // + 6 = 114 when not.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("SubTotal")),
             doc.d.lineNumber(0, QStringLiteral("Quantity")) * 9 + 3 * 18 + 1.5 * 4);
}

void TestWorkOrderDocument::linesCheckedAgainWhereTheyLeave_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("move"); // how the lines come to leave Back
    QTest::addColumn<double>("build");
    // What the check at Main leaves. An empty list means that the lines are not moved afterwards,
    // as in the last row, where the location is chosen before they are filled.
    QTest::addColumn<QList<double>>("cut");      // after the check at Main
    QTest::addColumn<QList<double>>("expected"); // after the move to Back
    QTest::addColumn<QStringList>("messages");
    const QStringList fourAtMain{QStringLiteral("We have only   4 units of this product")};
    // With the source hidden, the receiving location chosen is also where the stock leaves, so
    // choosing it has to check the lines again.
    QTest::newRow("receiving location chosen, the source hidden")
        << "WorkOrder" << "receiving" << 3.0 << QList<double>{4, 3, 1.5} << QList<double>{6, 3, 1.5} << fourAtMain;
    QTest::newRow("source chosen") << "WorkOrder" << "source" << 3.0 << QList<double>{4, 3, 1.5} << QList<double>{6, 3, 1.5}
                                   << fourAtMain;
    // A transfer has no composition: a single line of 6 A is cut to 4 and comes back to 6.
    QTest::newRow("transfer's source chosen") << "Transfer" << "source" << 3.0 << QList<double>{4} << QList<double>{6}
                                              << fourAtMain;
    // Each line at the location it takes its stock from, Main, whatever the
    // header's location (Back, where B and C are missing).
    QTest::newRow("a location per line") << "WorkOrder" << "per line" << 1.0 << QList<double>{} << QList<double>{2, 1, 0.5}
                                         << QStringList{};
}

// Lines checked where they leave and cut to the stock (NegativeStock on):
// six A of the four at Main. When they come to leave Back, which holds
// plenty, the line cut gets its quantity back, and nothing more is told. A
// cut is no change of the composition: three ASM still match it. Lines
// that keep a location each are checked there, not at the header's.
void TestWorkOrderDocument::linesCheckedAgainWhereTheyLeave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, move);
    QFETCH(double, build);
    QFETCH(QList<double>, cut);
    QFETCH(QList<double>, expected);
    QFETCH(QStringList, messages);
    TestSupport::ProgramDir dir;
    writeIni(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("[CompanyForm]\r\nNegativeStock=1\r\n"));
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    // Ten each of A, B and C received at location 2, Back, enough for the three ASM of the moved
    // cases.
    fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, "
                           "ReceivPrice, Costs, ItemType, Warehouse, Status) VALUES (24,'R-1',1,'A',10,9,9,2,2,0),"
                           "(25,'R-1',2,'B',10,18,18,2,2,0),(26,'R-1',3,'C',10,4,4,2,2,0)"));
    // Takes the receipts just added away again, and number 23 with them. If the lines were checked
    // at the header's location, Back, there would now be warnings.
    if (move == QLatin1String("per line"))
        fx.exec(QStringLiteral("DELETE FROM ReceiverDetail WHERE RecDetKey IN (23,24,25,26)"));
    Doc doc(kind);
    // Has to be known before the load; it decides which of the two locations the lines leave from.
    doc.d.sourceShown = move != QLatin1String("receiving");
    QVERIFY(doc.d.Form_Load());
    doc.answers << true;
    if (move == QLatin1String("per line")) {
        // With this set, each line keeps a location of its own. The header then moves to Back
        // before there are lines, and they still take their stock at Main.
        doc.d.setHeader(QStringLiteral("ItemLocation"), 1);
        doc.d.sourceChosen(2);
    }
    if (kind == QLatin1String("Transfer")) {
        QCOMPARE(doc.d.itemTyped(0, QStringLiteral("A")), WorkOrderDocument::ItemOutcome::Filled);
        doc.d.setLineValue(0, QStringLiteral("Quantity"), 6);
        doc.d.quantityEdited(0, 1);
    } else {
        QCOMPARE(doc.d.SostavAssembly(6, build), 3);
    }
    if (!cut.isEmpty()) {
        QCOMPARE(quantities(doc.d), cut);
        // 4 A instead of 6 would look like a changed composition, so a cut made by the check must
        // be told apart from an edit by the user.
        if (kind == QLatin1String("WorkOrder"))
            QVERIFY(!doc.d.compositionDiffers(6, build));
        if (move == QLatin1String("receiving"))
            doc.d.destinationChosen(2);
        else
            doc.d.sourceChosen(2);
    }
    QCOMPARE(quantities(doc.d), expected);
    // Just the one warning from Main at most: giving a quantity back is done without a word.
    QCOMPARE(doc.messages, messages);
    if (kind == QLatin1String("WorkOrder"))
        QVERIFY(!doc.d.compositionDiffers(6, build));
    // The totals follow the restored quantity: 6 A at the sales price 15 give 90 for the transfer,
    // and a work order costs 38 for each ASM, which is 114 for three.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("SubTotal")),
             kind == QLatin1String("Transfer") ? 6 * 15.0 : build * (2 * 9 + 18 + 0.5 * 4));
}

// The stored order's own 3 must not count against it. One A is left at Main, and 1 + 3 = 4 is what
// this document may use: 4 passes, and 5 is told that there are 4. Counted without its own part,
// even 4 would be too many.
void TestWorkOrderDocument::savedDocumentCountsItsOwnQuantity()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    // A stored work order already takes 3 of the 4 A at Main.
    fx.script(QStringLiteral(
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Warehouse, Status, CurrKey, ExchangeRate, OrdKey) "
        "VALUES (30,'W-1',2,1,0,1,1,0);"
        "INSERT INTO InvoiceDetail (InvDetKey, InvKey, InvNomer, ProductKey, ProductCode, Quantity, UnitPrice, Extention, "
        "ItemType, Warehouse, Status) VALUES (40,30,'W-1',1,'A',3,9,27,2,1,0);"));
    // The key opens the stored work order instead of starting a new one.
    Doc doc(QStringLiteral("WorkOrder"), 30);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.lineCount(), 1);
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 4);
    // 3 is the stored quantity, the one before this edit; the next edit starts from 4.
    doc.d.quantityEdited(0, 3);
    QVERIFY2(doc.messages.isEmpty(), qPrintable(doc.messages.join('|')));
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 5);
    doc.d.quantityEdited(0, 4);
    QCOMPARE(doc.messages.value(0), QStringLiteral("We have only   4 units of this product"));
}

void TestWorkOrderDocument::existingStockAtDestination()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    // Turns on the question about stock that is already at the destination.
    writeIni(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("[CompanyForm]\r\nExistedProduct=1\r\n"));
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc(QStringLiteral("Transfer"));
    QVERIFY(doc.d.Form_Load());
    // Chosen before an item is entered, because the question needs to know where to look. The
    // location's address goes into the ShipTo fields and its key into TermPkey.
    doc.d.destinationChosen(2);
    QCOMPARE(doc.d.headerText(QStringLiteral("ShipTo1")), QStringLiteral("1 Back St"));
    QCOMPARE(doc.d.headerText(QStringLiteral("ShipTo4")), QStringLiteral("USA"));
    QCOMPARE(doc.d.headerNumber(QStringLiteral("TermPkey")), 2.0);
    // A at Back: 3 there; No blanks the line.
    QVERIFY(doc.d.itemPicked(0, 1));
    QCOMPARE(doc.questions.value(0),
             QStringLiteral("3 items of the product ID  A Part A exist in this location. Do you want to overwrite?"));
    // The line stays but is emptied: key and quantity are 0 and the code is empty text, so it can
    // take another item, as the next step does.
    QCOMPARE(doc.d.lineNumber(0, QStringLiteral("ProductKey")), 0.0);
    QCOMPARE(doc.d.lineText(0, QStringLiteral("ProductCode")), QString());
    QCOMPARE(doc.d.lineNumber(0, QStringLiteral("Quantity")), 0.0);
    // Yes keeps it; an item without stock there asks nothing.
    doc.questions.clear();
    doc.answers << true;
    QVERIFY(doc.d.itemPicked(0, 1));
    QCOMPARE(doc.questions.size(), 1);
    QCOMPARE(doc.d.lineNumber(0, QStringLiteral("ProductKey")), 1.0);
    doc.questions.clear();
    const int r = doc.d.addLine();
    // B is not in stock at Back, so there is nothing to ask about.
    QVERIFY(doc.d.itemPicked(r, 2));
    QVERIFY(doc.questions.isEmpty());
}

// Which cells are open, and how a group behaves as one block: its members follow the heading's
// quantity, and it is deleted as a whole.
void TestWorkOrderDocument::gridRules()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // No item code: Tax, Quantity, Price and Amount stay.
    for (int c : {WoCol::Taxable, WoCol::Quantity, WoCol::UnitPrice, WoCol::Extention})
        QVERIFY(!doc.d.cellEditable(0, c));
    // The code has to be open on an empty line, since entering it is what opens the others.
    QVERIFY(doc.d.cellEditable(0, WoCol::ProductCode));
    // A group typed in: heading, 1 A, 1 B, closing line.
    QCOMPARE(doc.d.itemTyped(0, QStringLiteral("KIT")), WorkOrderDocument::ItemOutcome::Filled);
    QCOMPARE(doc.d.lineCount(), 4);
    // The closing line, row 3, is calculated from the members and takes no quantity of its own.
    QVERIFY(!doc.d.cellEditable(3, WoCol::Quantity));
    // Heading 1 → 2 → 6: the members follow, the closing line sums them.
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 2);
    // The members are scaled by new over old quantity, so the 1 given here has to be what the
    // heading held before the edit.
    doc.d.quantityEdited(0, 1);
    QCOMPARE(quantities(doc.d).mid(1, 2), (QList<double>{2, 2}));
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 6);
    doc.d.quantityEdited(0, 2);
    QCOMPARE(quantities(doc.d).mid(1, 2), (QList<double>{6, 6}));
    QCOMPARE(doc.d.lineNumber(1, QStringLiteral("Extention")), 90.0);
    // 6 x 15 = 90 and 6 x 30 = 180, together 270: the members have typed-in sales prices, and the
    // closing line is summed again after they change.
    QCOMPARE(doc.d.lineNumber(3, QStringLiteral("Extention")), 6 * 15 + 6 * 30.0);
    // 0 is taken as 1.
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 0);
    doc.d.quantityEdited(0, 6);
    // Scaled from 6 down to 1, not to 0, so the group keeps its members' quantities.
    QCOMPARE(quantities(doc.d).mid(1, 2), (QList<double>{1, 1}));
    // Deleting the closing line removes the whole group.
    const int after = doc.d.addLine();
    doc.d.itemTyped(after, QStringLiteral("C"));
    // First and last row of the group, found here from its closing line. C on the next row is not
    // part of it.
    QCOMPARE(doc.d.groupBlock(3), qMakePair(0, 3));
    doc.d.deleteLineOrGroup(3);
    // Four lines are gone, and C has moved up from row 4 to row 0.
    QCOMPARE(doc.d.lineCount(), 1);
    QCOMPARE(doc.d.lineText(0, QStringLiteral("ProductCode")), QStringLiteral("C"));
}

void TestWorkOrderDocument::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    QTest::newRow("exact ABC") << "abc" << true << -1 << 0;
    QTest::newRow("exact not ABCD") << "abc" << true << 0 << -1;
    QTest::newRow("contains") << "bc" << false << 0 << 1;
    // Numbers are compared as shown, with two decimals: the price 12.5 is found as "12.50".
    QTest::newRow("number as 0.00") << "12.50" << true << -1 << 2;
    QTest::newRow("from the last line") << "abc" << true << 2 << 0;
    QTest::newRow("no wrap") << "abcd" << true << 1 << -1;
}

void TestWorkOrderDocument::find()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.setLine(0, QStringLiteral("X1"), 1, 1, 1);
    doc.d.setLineValue(0, QStringLiteral("Description"), QStringLiteral("ABC"));
    doc.setLine(1, QStringLiteral("X2"), 1, 1, 1);
    doc.d.setLineValue(1, QStringLiteral("Description"), QStringLiteral("ABCD"));
    doc.setLine(2, QStringLiteral("X3"), 1, 12.5, 1);
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(int, from);
    QTEST(doc.d.findLine(from, text, exact), "found");
}

TRO_TEST_MAIN(TestWorkOrderDocument)

#include "tst_workorderdocument.moc"
