// Items onto a point-of-sale receipt: adding and subtracting, the stock check
// at the receipt's location, bar codes, the item list's sort, find,
// department jump and range entry, on both engines.
#include "core/Module1.h"
#include "core/Session.h"
#include "core/SqlCondition.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "pos/PosReceipt.h"
#include "pos/tests/PosFixture.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using namespace PosTests;
using Pos::PosReceipt;

// Each test fetches its engine, then builds a program folder, the fixture, its rows and a receipt,
// in that order. Anything that shapes the item list, such as a filter, has to be set before
// openReceipt(), because that call reads the list.
class TestPosEntry : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test takes the rows of initTestCase_data() as global data, so each test function runs
    // once for every engine row.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // The expected figures below, such as the price text 10.00, are written with two decimals.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Qt Test calls init() before each test function and each data row, so every run starts logged
    // in as Admin.
    void init() { Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void addingAgainRaisesOneLine();
    void subtractingAnAbsentItem();
    void stockCheckAtTheReceiptsLocation_data();
    void stockCheckAtTheReceiptsLocation();
    void barCodes();
    void sortByHeader();
    void sortKeepsFilterAndTaxFlag();
    void findExactAndContained();
    void departmentJump();
    void rangeEntrySkipsItemsOutsideTheList();
};

void TestPosEntry::addingAgainRaisesOneLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    PosReceipt r;
    openReceipt(r);
    // AddItem takes both arguments by reference and writes the quantity it used back, so they are
    // set afresh in every pass; otherwise the second pass would send 1 instead of 0. Three adds of
    // 1 give one line of 3, and 3 × 2.50 makes the total 7.5.
    for (int i = 0; i < 3; ++i) {
        double q = 0;
        int key = 2;
        r.AddItem(q, key);
        QCOMPARE(q, 1.0); // 0 stands for the default quantity
    }
    QCOMPARE(r.lines.size(), 1);
    QCOMPARE(r.lines[0].Quantity, 3.0);
    QCOMPARE(r.lines[0].ProductCode, QStringLiteral("Nut"));
    QCOMPARE(r.lines[0].Description, QStringLiteral("Nut M8"));
    QCOMPARE(r.lines[0].Taxable, QStringLiteral("N"));
    QCOMPARE(r.lines[0].Warehouse, 1);
    QCOMPARE(r.mTotal, 7.5);
    QCOMPARE(sounds.played, QStringList({"add.wav", "add.wav", "add.wav"}));
    // Key 0 adds the current item of the list.
    r.currentItem = int(std::find_if(r.items.begin(), r.items.end(), [](const Pos::PosItem &i) { return i.ProductKey == 1; })
                        - r.items.begin());
    double q = 1;
    int key = 0;
    r.AddItem(q, key);
    // The key comes back through the reference as well: 0 went in and the current item's key is
    // returned.
    QCOMPARE(key, 1);
    QCOMPARE(r.lines.size(), 2);
    // A key that is not in the list changes nothing.
    key = 999;
    r.AddItem(q, key);
    QCOMPARE(r.lines.size(), 2);
}

void TestPosEntry::subtractingAnAbsentItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    PosReceipt r;
    openReceipt(r);
    TestSupport::DialogRecorder boxes;
    // The first pass creates a line of -1 and the second lowers the same line to -2. At a price of
    // 10 the total becomes -20.
    for (double expected : {-1.0, -2.0}) {
        double q = -1;
        int key = 4;
        r.AddItem(q, key);
        QCOMPARE(r.lines.size(), 1);
        QCOMPARE(r.lines[0].Quantity, expected);
    }
    QCOMPARE(r.mTotal, -20.0);
    QVERIFY(boxes.requests().isEmpty());
}

void TestPosEntry::stockCheckAtTheReceiptsLocation_data()
{
    // Every row asks for 5 of a product; "quantity" is what the line holds afterwards, and an
    // empty "message" means that no box may appear.
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<int>("product");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("message");

    // Location 1 holds 2 of item 1, so with the flag at "1" the 5 asked for are cut to 2.
    QTest::newRow("negative stock refused") << 1 << "1" << 1 << 2.0 << "We have only  2 units of this product";
    // With the flag at "0" the same shortage is still reported, but the line keeps its 5.
    QTest::newRow("negative stock allowed") << 1 << "0" << 1 << 5.0 << "We have only  2 units of this product";
    // Location 2 holds 10 of item 1, so 5 pass there. Together with the first row this shows that
    // the stock is counted per location.
    QTest::newRow("enough at the other location") << 2 << "1" << 1 << 5.0 << "";
    // Item 2 has its 100 at location 1 and none here. The line is cut to 0 but stays on the
    // receipt, since the test expects one line in every case.
    QTest::newRow("nothing at the location") << 2 << "1" << 2 << 0.0 << "We have only  0 units of this product";
    // Items 3 and 6 have no received stock in the fixture, so a check would find 0 and complain;
    // their product types exempt them.
    QTest::newRow("a service is never checked") << 1 << "1" << 3 << 5.0 << "";
    QTest::newRow("a non-inventory part is never checked") << 1 << "1" << 6 << 5.0 << "";
}

void TestPosEntry::stockCheckAtTheReceiptsLocation()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, location);
    QFETCH(QString, negativeStock);
    QFETCH(int, product);
    QFETCH(double, quantity);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    // The flag is in section CompanyForm, not in the point-of-sale section, and has to be written
    // before AddItem runs the stock check.
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), negativeStock);
    SoundRecorder sounds;
    PosReceipt r;
    Pos::PosSettings s;
    s.Warehouse = location;
    openReceipt(r, s);
    // This receipt has no lineNotices set, so a shortage is shown at once as a box, which the
    // recorder catches.
    TestSupport::DialogRecorder boxes;
    double q = 5;
    int key = product;
    r.AddItem(q, key);
    QCOMPARE(r.lines.size(), 1);
    QCOMPARE(r.lines[0].Quantity, quantity);
    if (message.isEmpty()) {
        QVERIFY(boxes.requests().isEmpty());
    } else {
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(boxes.requests()[0].text, message);
        QCOMPARE(boxes.requests()[0].title, QStringLiteral("Product is absent!"));
    }
    // The quantity typed for a line is checked the same way.
    boxes.clear();
    // 4 fits every row: it is above the stock of 2 or 0 where a message is expected, and below the
    // 10 at location 2.
    r.changeQuantity(0, 4);
    QCOMPARE(boxes.requests().isEmpty(), message.isEmpty());
}

void TestPosEntry::barCodes()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    PosReceipt r;
    openReceipt(r);
    // Both outputs start with leftover values, so the checks prove that a hit and a miss each
    // overwrite them.
    int key = -1;
    QString description = QStringLiteral("old");
    QCOMPARE(r.GetItem(QStringLiteral(" 4010 "), key, description), QStringLiteral("Washer"));
    QCOMPARE(key, 4);
    QCOMPARE(description, QStringLiteral("Washer 8 mm"));
    QCOMPARE(r.items[size_t(r.currentItem)].ProductKey, 4);
    // An apostrophe is a character of the code like any other.
    QCOMPARE(r.GetItem(QStringLiteral("40' OR '1'='1"), key, description), QString());
    QCOMPARE(key, 0);
    QCOMPARE(description, QString());
    // A code that is not found leaves the current row on the item found before.
    QCOMPARE(r.items[size_t(r.currentItem)].ProductKey, 4);
}

void TestPosEntry::sortByHeader()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    PosReceipt r;
    openReceipt(r);
    // Joins the prices in list order. Two items cost 10, so the text does not fix which of them
    // comes first.
    auto prices = [&r] {
        QStringList out;
        for (const Pos::PosItem &i : r.items)
            out << QString::number(i.SalesPrice);
        return out.join(QLatin1Char(','));
    };
    QCOMPARE(r.items.front().KeyCode, QStringLiteral("Hardware"));
    // Column 4 is SalesPrice; repeated clicks on it go ascending, descending, ascending.
    r.sortBy(4);
    QCOMPARE(r.mSortOrder, QStringLiteral("asc"));
    QCOMPARE(prices(), QStringLiteral("1.1,2.5,4.75,10,10,12.4"));
    r.sortBy(4);
    QCOMPARE(r.mSortOrder, QStringLiteral("desc"));
    QCOMPARE(prices(), QStringLiteral("12.4,10,10,4.75,2.5,1.1"));
    r.sortBy(4);
    QCOMPARE(r.mSortOrder, QStringLiteral("asc"));
    QCOMPARE(prices(), QStringLiteral("1.1,2.5,4.75,10,10,12.4"));
    // The last sort was ascending, yet another column starts ascending too: only a repeated click
    // on the same column reverses the order.
    r.sortBy(2);
    QCOMPARE(r.mSortOrder, QStringLiteral("asc"));
    QCOMPARE(r.items.front().FullName, QStringLiteral("Bolt"));
    QCOMPARE(r.items.back().FullName, QStringLiteral("Washer"));
}

void TestPosEntry::sortKeepsFilterAndTaxFlag()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    PosReceipt r;
    // Set before openReceipt() so that the first read is already filtered; three of the six items
    // are in Hardware.
    r.mFilter.addTerm({SqlCondition::sqlPiece(QStringLiteral("KeyCode = ")), SqlCondition::textPiece(QStringLiteral("Hardware"))});
    openReceipt(r);
    QCOMPARE(int(r.items.size()), 3);
    // Column 4 comes twice to cover both directions, and each sort reads the list again under the
    // filter.
    for (int column : {4, 4, 2, 1}) {
        r.sortBy(column);
        QCOMPARE(int(r.items.size()), 3);
        for (const Pos::PosItem &i : r.items) {
            QCOMPARE(i.KeyCode, QStringLiteral("Hardware"));
            // Only item 2 is untaxed among the three. A filtered list is read from the Stock view
            // instead of Product, and the flag has to come out the same.
            QCOMPARE(i.Taxable, i.ProductKey == 2 ? QStringLiteral("N") : QStringLiteral("Y"));
        }
    }
    double q = 1;
    int key = 1;
    r.AddItem(q, key);
    QCOMPARE(r.lines[0].Taxable, QStringLiteral("Y"));
}

void TestPosEntry::findExactAndContained()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    PosReceipt r;
    openReceipt(r);
    // Passes -1 through, so a failed search can be compared like a found key.
    auto keyAt = [&r](int row) { return row < 0 ? -1 : r.items[size_t(row)].ProductKey; };
    r.currentItem = 0;
    // An exact search needs the whole text: "10" does not match "10.00", and the current row stays
    // where it was.
    QCOMPARE(keyAt(r.find(QStringLiteral("10"), true)), -1);
    QCOMPARE(r.currentItem, 0);
    // Repair and Washer both cost 10, so either may be found first; the second search must give
    // the other one, and the third returns to the first.
    const int first = r.find(QStringLiteral("10.00"), true);
    QVERIFY(keyAt(first) == 4 || keyAt(first) == 3);
    // The next search starts after the row found and wraps to the top.
    const int second = r.find(QStringLiteral("10.00"), true);
    QVERIFY(second != first);
    QVERIFY(keyAt(second) == 4 || keyAt(second) == 3);
    QCOMPARE(r.find(QStringLiteral("10.00"), true), first);
    // Contained, ignoring case.
    QCOMPARE(keyAt(r.find(QStringLiteral("WOOD"), false)), 5);
    QVERIFY(r.find(QStringLiteral("10"), false) >= 0);
    QCOMPARE(r.find(QStringLiteral("nothing like it"), false), -1);
}

void TestPosEntry::departmentJump()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    PosReceipt r;
    openReceipt(r);
    // Hardware is listed once although three items belong to it.
    QCOMPARE(PosReceipt::departments(), QStringList({"Hardware", "Joiner's", "Service"}));
    QVERIFY(r.jumpToDepartment(QStringLiteral("Joiner's"), true));
    QCOMPARE(r.items[size_t(r.currentItem)].KeyCode, QStringLiteral("Joiner's"));
    const int at = r.currentItem;
    // The quotes in this name are compared as plain characters, so no department matches and the
    // current row is kept.
    QVERIFY(!r.jumpToDepartment(QStringLiteral("x' OR '1'='1"), true));
    QCOMPARE(r.currentItem, at);
    // After a sort by a later column the list is sorted by department first.
    r.sortBy(4);
    // Price is column 4, after the department in column 1, so the resort flag puts the list back
    // in department order before the jump.
    QVERIFY(r.jumpToDepartment(QStringLiteral("Service"), true));
    QCOMPARE(r.mSortColumn, 1);
    QCOMPARE(r.items.front().KeyCode, QStringLiteral("Hardware"));
    QCOMPARE(r.items[size_t(r.currentItem)].FullName, QStringLiteral("Repair"));
}

void TestPosEntry::rangeEntrySkipsItemsOutsideTheList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    PosReceipt r;
    r.mFilter.addTerm({SqlCondition::sqlPiece(QStringLiteral("KeyCode = ")), SqlCondition::textPiece(QStringLiteral("Hardware"))});
    openReceipt(r);
    TestSupport::DialogRecorder boxes;
    // The range covers 4002, 4010 and 5001, but Glue (5001) is in another department and so not in
    // the filtered list. One Nut and one Washer remain: 2.50 + 10 = 12.5.
    r.rangeEntry(QStringLiteral("4002"), QStringLiteral("5001"));
    QStringList names;
    for (const Pos::PosLine &l : r.lines)
        names << l.ProductCode + QLatin1Char('=') + QString::number(l.Quantity);
    QCOMPARE(names, QStringList({"Nut=1", "Washer=1"}));
    QCOMPARE(r.mTotal, 12.5);
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here as well.
TRO_TEST_MAIN(TestPosEntry)
#include "tst_posentry.moc"
