// Price calculation methods: the rounding rules, the order of the five
// prices, the back-computed cost and the steps that cannot be computed;
// the company command that stamps methods and recalculates a department.

#include "core/Module1.h"
#include "items/PriceMethods.h"
#include "items/PriceRecalculation.h"
#include "items/tests/ItemEditorTestDb.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QtTest>
#include <cmath>

using namespace modFunctions;

namespace {

// Checks the price calculation first in memory and then through the company command. The in-memory
// tests build an ItemPrices with prices(), pass it to CalculateItemPrices, which changes it in
// place and returns a message that is empty on success, and compare the resulting prices. The
// company command tests store items in a database, run PriceRecalculation::Run with answers
// scripted by HostLog, and read the Product rows back together with the logged messages.
ItemPrices prices(double cost, double vendor, const QString &vendorMethod, double vendorPct,
                  const QStringList &methods, const QList<double> &pcts, const QList<double> &sales = {0, 0, 0, 0})
{
    ItemPrices p;
    p.cost = cost;
    p.vendor = vendor;
    p.vendorMethod = vendorMethod;
    p.vendorPercent = vendorPct;
    for (int i = 0; i < 4; ++i) {
        // value() falls back to its second argument past the end of a list, so a test that gives
        // one method leaves the other levels on manual with percentage 0 and price 0.
        p.salesMethod[i] = methods.value(i, MethodManual);
        p.salesPercent[i] = pcts.value(i, 0);
        p.sales[i] = sales.value(i, 0);
    }
    return p;
}

}

class tst_PriceMethods : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { ItemEditorTestDb::Fixture::releaseAll(); }
    void roundPrice_data();
    void roundPrice();
    void markupFromSales2UsesOldLevel1();
    void backComputedCost();
    void methodsAndFlags_data();
    void methodsAndFlags();
    void marginOfHundredPercent();
    void emptyPriceStaysEmpty();
    void defaultsFromSettings();

    // The engine rows are attached to the database tests alone, so the tests that calculate in
    // memory run once and not once for each engine.
    void companyCommand_data() { ItemEditorTestDb::engineRows(); }
    void companyCommand();
    void companyCommandStopsOnDivision_data() { ItemEditorTestDb::engineRows(); }
    void companyCommandStopsOnDivision();
    void companyCommandDeclined();
};

void tst_PriceMethods::roundPrice_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("expected");
    // This rule goes up to the next multiple of 5: 121 becomes 125 and 126 becomes 130. A price
    // already on a multiple stays.
    QTest::newRow("0 or 5: 121") << "0 or 5" << 2 << 121.0 << 125.0;
    QTest::newRow("0 or 5: 126") << "0 or 5" << 2 << 126.0 << 130.0;
    // The small fraction does not count as a step: 120.4 is taken as 120, which already ends in 0,
    // and does not go up to 125.
    QTest::newRow("0 or 5: 120.4") << "0 or 5" << 2 << 120.4 << 120.0;
    QTest::newRow("0 or 5: 120") << "0 or 5" << 2 << 120.0 << 120.0;
    QTest::newRow("0 or 5: negative keeps") << "0 or 5" << 2 << -121.0 << -121.0;
    // The same upward step in halves: 12.34 goes to 12.5 and 12.76 to 13.0, even though 12.5 is
    // nearer to 12.76.
    QTest::newRow("0.0 or 0.5: 12.34") << "0.0 or 0.5" << 2 << 12.34 << 12.5;
    QTest::newRow("0.0 or 0.5: 12.76") << "0.0 or 0.5" << 2 << 12.76 << 13.0;
    QTest::newRow("0.00 or 0.05: 12.37") << "0.00 or 0.05" << 2 << 12.37 << 12.4;
    QTest::newRow("0.00 or 0.05: 12.34") << "0.00 or 0.05" << 2 << 12.34 << 12.35;
    // The price becomes a whole number before its last digit is set to 9: 129.6 counts as 130 and
    // so ends at 139, not 129.
    QTest::newRow("9: 129.6") << "9" << 2 << 129.6 << 139.0;
    QTest::newRow("9: 123.4") << "9" << 2 << 123.4 << 129.0;
    QTest::newRow("9.99: 123.4") << "9.99" << 2 << 123.4 << 129.99;
    // This rule can lower a price: the digits after the point are replaced, so 12.95 becomes 12.9.
    QTest::newRow("0.9: 12.95") << "0.9" << 2 << 12.95 << 12.9;
    QTest::newRow("0.99: 12.5") << "0.99" << 2 << 12.5 << 12.99;
    // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Ordinary rounding half up
    // would give 3 for the first.
    QTest::newRow("none, 0 decimals: 2.5") << "" << 0 << 2.5 << 2.0;
    QTest::newRow("none, 0 decimals: 3.5") << "" << 0 << 3.5 << 4.0;
    QTest::newRow("none, 2 decimals") << "" << 2 << 10.126 << 10.13;
    QTest::newRow("unknown rule rounds to decimals") << "7" << 1 << 10.26 << 10.3;
}

void tst_PriceMethods::roundPrice()
{
    QFETCH(QString, rule);
    QFETCH(int, decimals);
    QFETCH(double, price);
    QFETCH(double, expected);
    // QCOMPARE allows a tiny relative difference between doubles, so results such as 12.4 need not
    // match to the last bit.
    QCOMPARE(RoundPrice(price, rule, decimals), expected);
}

// Level 1 "Markup from Sales 2", level 2 "% Markup from Sales": level 2 is
// computed from the old level 1, then level 1 from the new level 2.
void tst_PriceMethods::markupFromSales2UsesOldLevel1()
{
    // The old level 2 is 0, which makes the order visible: computing level 1 first would give 0 ×
    // 1.1 = 0 instead of 132. Level 3 comes after both, 132 × 1.5 = 198, and the manual level 4
    // keeps its 7.
    ItemPrices p = prices(50, 0, MethodManual, 0, {MethodMarkupFromSales2, MethodMarkupFromSales, MethodMarkupFromSales, MethodManual},
                          {10, 20, 50, 0}, {100, 0, 0, 7});
    // The flags are, in order, whether "from vendor price" is honoured and whether a zero cost is
    // computed back from the vendor price. The braces hold the rounding rule, here none, and the
    // number of decimals.
    QVERIFY(CalculateItemPrices(p, true, false, {QString(), 2}).isEmpty());
    QCOMPARE(p.sales[1].toDouble(), 120.0);   // old level 1 (100) + 20 %
    QCOMPARE(p.sales[0].toDouble(), 132.0);   // new level 2 (120) + 10 %
    QCOMPARE(p.sales[2].toDouble(), 198.0);   // level 3 from the new level 1
    QCOMPARE(p.sales[3].toDouble(), 7.0);
}

// Company command: vendor 110, PercentList 10, "% Markup from Cost", cost 0
// gives cost 100 and level 1 from 100; the vendor price stays.
void tst_PriceMethods::backComputedCost()
{
    // The markup is undone by division: 110 / 1.10 = 100. Level 1 then adds 25 % to that new cost,
    // so the cost has to be settled before the sales levels.
    ItemPrices p = prices(0, 110, MethodMarkupFromCost, 10, {MethodMarkupFromCost}, {25});
    QVERIFY(CalculateItemPrices(p, true, true, {QString(), 2}, OnFailure::Stop).isEmpty());
    QCOMPARE(p.cost.toDouble(), 100.0);
    QCOMPARE(p.vendor.toDouble(), 110.0);
    QCOMPARE(p.sales[0].toDouble(), 125.0);

    // Without back-computing the zero cost gives a zero vendor price and level 1.
    ItemPrices q = prices(0, 110, MethodMarkupFromCost, 10, {MethodMarkupFromCost}, {25});
    // With the flag off the calculation runs the other way, from cost to vendor price, and the 110
    // is overwritten by 0 × 1.10 = 0.
    CalculateItemPrices(q, true, false, {QString(), 2});
    QCOMPARE(q.cost.toDouble(), 0.0);
    QCOMPARE(q.vendor.toDouble(), 0.0);
    QCOMPARE(q.sales[0].toDouble(), 0.0);

    // "Margin from Cost" back-computes cost = vendor × (100 − p) / 100.
    ItemPrices m = prices(0, 200, MethodMarginFromCost, 25, {}, {});
    // 200 × 75 / 100 = 150, the reverse of the margin formula that divides the cost by 75 %.
    CalculateItemPrices(m, true, true, {QString(), 2});
    QCOMPARE(m.cost.toDouble(), 150.0);
}

void tst_PriceMethods::methodsAndFlags_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("useVendor");
    QTest::addColumn<double>("expected");
    // cost 80, vendor 100, percentage 25, old level 1 = 1
    QTest::newRow("markup from cost") << MethodMarkupFromCost << true << 100.0;
    // A margin is a share of the selling price, so the cost is divided: 80 / 0.75 = 106.666…,
    // rounded to 106.67. The markup above multiplies instead, 80 × 1.25 = 100.
    QTest::newRow("margin from cost") << MethodMarginFromCost << true << 106.67;
    QTest::newRow("from vendor price") << MethodFromVendorPrice << true << 125.0;
    // The old level 1 of 1 differs from the computed results, so an expected 1 proves that the
    // price was left alone.
    QTest::newRow("from vendor price not honoured") << MethodFromVendorPrice << false << 1.0;
    // The discount is taken from the vendor price: 100 × 0.75 = 75.
    QTest::newRow("discount from list") << MethodDiscountFromList << true << 75.0;
    QTest::newRow("manual") << MethodManual << true << 1.0;
    QTest::newRow("blanks around are trimmed") << QStringLiteral("  % Markup from Cost ") << true << 100.0;
    QTest::newRow("unknown text leaves it") << QStringLiteral("Other") << true << 1.0;
}

void tst_PriceMethods::methodsAndFlags()
{
    QFETCH(QString, method);
    QFETCH(bool, useVendor);
    QFETCH(double, expected);
    // The trailing blank is deliberate: the vendor method has to be recognised as manual after
    // trimming, just like the sales method with blanks around it.
    ItemPrices p = prices(80, 100, QStringLiteral("Manual "), 0, {method}, {25}, {1, 0, 0, 0});
    CalculateItemPrices(p, useVendor, false, {QString(), 2});
    QCOMPARE(p.sales[0].toDouble(), expected);
    QCOMPARE(p.vendor.toDouble(), 100.0);   // "Manual " leaves the vendor price
}

// The editors skip a "Margin from Cost" of 100 %; the company command stops.
void tst_PriceMethods::marginOfHundredPercent()
{
    // A margin of 100 % makes the divisor 100 − 100 = 0. Without a stop request that one price
    // keeps its old value, the remaining levels are still computed, and the message is returned
    // all the same.
    ItemPrices p = prices(40, 0, MethodManual, 0, {MethodMarginFromCost, MethodMarginFromCost}, {100, 50}, {9, 0, 0, 0});
    QCOMPARE(CalculateItemPrices(p, true, false, {QString(), 2}), QStringLiteral("Division by zero"));
    QCOMPARE(p.sales[0].toDouble(), 9.0);
    QCOMPARE(p.sales[1].toDouble(), 80.0);   // 50 % doubles the cost
    // Floating-point division by zero raises no error by itself but yields infinity, so the
    // calculation has to catch the case before it stores a result.
    QVERIFY(std::isfinite(p.sales[0].toDouble()));

    // Here the vendor price is the one that fails. It has to keep its old value too when the
    // calculation is told to stop.
    ItemPrices v = prices(40, 5, MethodMarginFromCost, 100, {}, {});
    QCOMPARE(CalculateItemPrices(v, true, false, {QString(), 2}, OnFailure::Stop), QStringLiteral("Division by zero"));
    QCOMPARE(v.vendor.toDouble(), 5.0);
}

void tst_PriceMethods::emptyPriceStaysEmpty()
{
    ItemPrices p = prices(10, 0, MethodManual, 0, {MethodManual}, {0});
    p.sales[0] = QVariant();
    p.vendor = QVariant();
    QVERIFY(CalculateItemPrices(p, true, true, {QStringLiteral("9"), 2}, OnFailure::Stop).isEmpty());
    QVERIFY(!p.sales[0].isValid());
    QVERIFY(!p.vendor.isValid());
    QCOMPARE(p.sales[1].toDouble(), 9.0);   // an existing 0 is rounded by the rule
}

void tst_PriceMethods::defaultsFromSettings()
{
    TestSupport::ProgramDir dir;
    // Read before this test writes a setting, so these are the values that apply without one.
    PriceDefaults d = ReadPriceDefaults();
    QCOMPARE(d.method[0], QStringLiteral("Manual"));
    QCOMPARE(d.method[4], MethodMarkupFromCost);
    QCOMPARE(d.percent[1], 10.0);
    QCOMPARE(d.percent[4], 30.0);
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    modINI::WriteIniValue(ini, QStringLiteral("CompanyForm"), QStringLiteral("CalcMethod2"), MethodMarginFromCost);
    // A percentage that is not a number reads as 0 and does not fall back to a default. The
    // company command treats such text differently and stops.
    modINI::WriteIniValue(ini, QStringLiteral("CompanyForm"), QStringLiteral("Perc2"), QStringLiteral("abc"));
    d = ReadPriceDefaults();
    QCOMPARE(d.method[2], MethodMarginFromCost);
    QCOMPARE(d.percent[2], 0.0);
}

namespace {
// Index 0 is the vendor price and 1 to 4 are the sales levels. Levels 2 to 4 get 20, 30 and 40 %
// on top of level 1. The percentages are text because the command takes them as typed and checks
// them itself.
PriceRecalculation::Defaults companyDefaults()
{
    PriceRecalculation::Defaults d;
    d.method[0] = MethodMarkupFromCost;
    d.percentText[0] = QStringLiteral("10");
    d.method[1] = MethodMarkupFromCost;
    d.percentText[1] = QStringLiteral("25");
    for (int i = 2; i < 5; ++i) {
        d.method[i] = MethodMarkupFromSales;
        d.percentText[i] = QString::number(i * 10);
    }
    d.roundRule = QStringLiteral("0 or 5");
    return d;
}

// Stands in for the user interface of the command: it answers the questions and records what the
// command reports. The callbacks made by host() keep a pointer to this object, so it must outlive
// them.
struct HostLog
{
    QStringList questions;
    QStringList statuses;
    QStringList failures;
    QString roundSales;
    PriceRecalculation::Host host(std::optional<QString> department, bool yes1 = true, bool yes2 = true)
    {
        PriceRecalculation::Host h;
        int asked = 0;
        // The counter is captured by value and lives inside the callback, which therefore has to
        // be mutable. The first question gets yes1 and later ones yes2.
        h.askYesNo = [this, asked, yes1, yes2](const QString &q, const QString &) mutable {
            questions << q;
            return ++asked == 1 ? yes1 : yes2;
        };
        // An empty optional means that the user cancelled the choice.
        h.chooseDepartment = [department] { return department; };
        h.status = [this](const QString &t, bool) { statuses << t; };
        h.setRoundSales = [this](const QString &r) { roundSales = r; };
        h.fail = [this](const QString &t) { failures << t; };
        return h;
    }
};
}

// A department's items are stamped and recalculated; its sub-department and
// other departments are left alone; the root takes every item.
void tst_PriceMethods::companyCommand()
{
    TRO_FETCH_ENGINE(engine);
    ItemEditorTestDb::Fixture db(engine);
    const int tools = db.item(QStringLiteral("Hammer"));
    const int drills = db.item(QStringLiteral("Drill"));
    const int garden = db.item(QStringLiteral("Rake"));
    // Cost 0 with a vendor price of 110 sets up the back-computation. The two other items have a
    // cost and old prices that a wrong department match would overwrite.
    db.exec(QStringLiteral("UPDATE Product SET KeyCode='Tools', YourCost=0, ListPrice=110 WHERE ProductKey=?"), {tools});
    // The department name starts with "Tools" as well, so matching by prefix would wrongly include
    // this item.
    db.exec(QStringLiteral("UPDATE Product SET KeyCode='Tools:Drills', YourCost=40, ListPrice=0, SalesPrice=3 WHERE ProductKey=?"), {drills});
    db.exec(QStringLiteral("UPDATE Product SET KeyCode='Garden', YourCost=8, ListPrice=0, SalesPrice=5 WHERE ProductKey=?"), {garden});

    HostLog log;
    QVERIFY(PriceRecalculation::Run(companyDefaults(), 2, log.host(QStringLiteral("Tools"))));
    QCOMPARE(log.roundSales, QStringLiteral("0 or 5"));
    QCOMPARE(log.statuses.last(), QStringLiteral("Price is changed"));
    // One item from one: neither the sub-department nor the other department is counted.
    QVERIFY(log.statuses.contains(QStringLiteral("Recalculating of prices - 1 item from 1 time:0sec")));
    // Cost back-computed 100, level 1 125, level 2 125 × 1.2 = 150, level 3 162.5 → 165, level 4 175.
    QCOMPARE(db.rows(QStringLiteral("select YourCost, ListPrice, SalesPrice, SalesPrice2, SalesPrice3, SalesPrice4, "
                                    "MethodSales2, PercentSales4 from Product where ProductKey=?"), {tools}),
             QStringList{QStringLiteral("100|110|125|150|165|175|% Markup from Sales|40")});
    // MethodSales is still NULL, so these items were not even stamped.
    QCOMPARE(db.rows(QStringLiteral("select SalesPrice, MethodSales from Product where ProductKey in (?,?) order by ProductKey"),
                     {drills, garden}),
             (QStringList{QStringLiteral("3|NULL"), QStringLiteral("5|NULL")}));

    HostLog all;
    // Hammer now starts from the stored cost of 100 and reaches 125 again. The others get 25 % on
    // their own cost: 40 × 1.25 = 50 and 8 × 1.25 = 10.
    QVERIFY(PriceRecalculation::Run(companyDefaults(), 2, all.host(QStringLiteral("AllDepartment"))));
    QCOMPARE(db.rows(QStringLiteral("select SalesPrice from Product order by ProductKey")),
             (QStringList{QStringLiteral("125"), QStringLiteral("50"), QStringLiteral("10")}));
}

// A "Margin from Cost" of 100 % stops the recalculation with a message after
// the methods were stamped; no price is written.
void tst_PriceMethods::companyCommandStopsOnDivision()
{
    TRO_FETCH_ENGINE(engine);
    ItemEditorTestDb::Fixture db(engine);
    const int a = db.item(QStringLiteral("A"));
    const int b = db.item(QStringLiteral("B"));
    db.exec(QStringLiteral("UPDATE Product SET YourCost=10, SalesPrice=1"));
    PriceRecalculation::Defaults d = companyDefaults();
    d.method[1] = MethodMarginFromCost;
    d.percentText[1] = QStringLiteral("100");
    HostLog log;
    QVERIFY(!PriceRecalculation::Run(d, 2, log.host(QStringLiteral("AllDepartment"))));
    // Both items have the faulty method, yet one message is logged, so the run ends at the first
    // failure.
    QCOMPARE(log.failures, QStringList{QStringLiteral("Division by zero")});
    // The method is stamped but SalesPrice stays 1. ListPrice stays 0 as well, although 10 % on
    // the cost of 10 would give 11 before rounding.
    QCOMPARE(db.rows(QStringLiteral("select MethodSales, SalesPrice, ListPrice from Product where ProductKey in (?,?) order by ProductKey"), {a, b}),
             (QStringList{QStringLiteral("Margin from Cost|1|0"), QStringLiteral("Margin from Cost|1|0")}));

    // A percentage box that is not a number stops before anything is stamped.
    db.exec(QStringLiteral("UPDATE Product SET MethodSales='Manual'"));
    // An empty text is not a number. The methods were set back to Manual just before, so a count
    // of 2 afterwards shows that neither item was stamped.
    d.percentText[3] = QString();
    HostLog blank;
    QVERIFY(!PriceRecalculation::Run(d, 2, blank.host(QStringLiteral("AllDepartment"))));
    QCOMPARE(blank.failures.size(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product where MethodSales='Manual'")).toInt(), 2);
}

// Covers the two ways a user can back out. Both return true, since false is what the tests above
// get for a failure, but they differ in the status: declining still reports the final text,
// cancelling reports nothing.
void tst_PriceMethods::companyCommandDeclined()
{
    HostLog log;
    bool chosen = false;
    PriceRecalculation::Host h = log.host(QStringLiteral("AllDepartment"), false);
    // Replaces the scripted answer with one that records the call, to prove that the department
    // tree is not opened after a No to the first question.
    h.chooseDepartment = [&chosen] { chosen = true; return std::optional<QString>(); };
    QVERIFY(PriceRecalculation::Run(companyDefaults(), 2, h));
    QVERIFY(!chosen);
    QCOMPARE(log.statuses, QStringList{QStringLiteral("Price is changed")});
    QCOMPARE(log.questions.size(), 1);

    // Cancelling the department tree ends the command at once.
    HostLog cancel;
    QVERIFY(PriceRecalculation::Run(companyDefaults(), 2, cancel.host(std::nullopt)));
    QVERIFY(cancel.statuses.isEmpty());
}

TRO_TEST_GUILESS_MAIN(tst_PriceMethods)
#include "tst_pricemethods.moc"
