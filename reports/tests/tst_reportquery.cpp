/*
 * Runs the report queries on small seeded data and checks the rows, filter text, groups, order,
 * stock per location and CSV export. Except for two tests that only look at the built query, each
 * test loads the same sales script through a shared connection, changes some slots of a
 * ReportSetup and calls runReport, buildExportQuery or both. The results are compared with
 * hand-written rows or with a plain select on the view. The tests repeat for each engine, and the
 * last one compares the engines with each other, for which the sqlite run has to come first.
 */
#include "reports/ReportQuery.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using namespace Reports;

namespace {

// The sources come along with the views because the script below inserts into the tables they
// read.
QStringList reportViews()
{
    return viewsWithTheirSources({QStringLiteral("InvReport"), QStringLiteral("SalesReport")});
}

// Customers O'Brien, Obrien and apple (lower case); three invoices around
// 15 March 2024, one at 23:59 that day and one at midnight the next; items
// 1 and 2 sold, item 3 kept at two locations.
const char *const sales = R"SQL(
INSERT INTO Customer (CustomerKey, FullName, CompanyName) VALUES (1,'O''Brien','OB Ltd'),(2,'Zobrien','Zo Co'),(3,'apple','Apple Inc');
INSERT INTO Warehouse (PKey, WarehouseName, FullName, Inactive) VALUES (1,'Main','Main',0),(2,'Back','Back',0);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, YourCost, NonDepleting) VALUES
  (1,'A','Alpha','Alpha','Item A',2,2,0),(2,'B','Beta','Beta','Item B',2,1,0),(3,'C','Gamma','Gamma','Item C',2,10,0),
  (4,'D','Delta','Delta','Item D',2,1,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status) VALUES
  (1,'I-1',0,'2024-03-15 23:59:00',1,0),(2,'I-2',0,'2024-03-16 00:00:00',2,0),(3,'I-3',0,'2024-03-14 10:00:00',3,0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductKey, ProductCode, Quantity, UnitPrice, Extention, Warehouse, Status, ItemType) VALUES
  (1,'I-1',1,1,'A',5,2,10,1,0,2),(2,'I-1',1,2,'B',1,3,3,1,0,2),(3,'I-2',2,1,'A',2,2,4,1,0,2),(4,'I-3',3,2,'B',3,3,9,1,0,2),
  (5,'I-3',3,3,'C',1,20,20,2,0,2),(6,'I-3',3,3,'C',7,20,140,2,2,2);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, ReceivPrice, Warehouse, Status, Transfer) VALUES
  (1,'R-1',1,20,1,1,0,0),(2,'R-1',2,10,1,1,0,0),(3,'R-1',3,5,1,1,0,0),(4,'R-2',3,4,1,2,0,0),(5,'R-2',3,50,1,2,2,0),
  (6,'R-3',4,1,1,1,null,0);
)SQL";

// The result of reportByName is dereferenced at once, so the name has to be one from the report
// list.
ReportSetup setupFor(const QString &report)
{
    return ReportSetup::forReport(*reportByName(report));
}

// The rows of a report as "InvNomer|ProductCode" (or the named columns), sorted.
QStringList rowTexts(const ReportData &d, const QStringList &columns)
{
    QStringList out;
    for (qsizetype r = 0; r < d.rowCount(); ++r) {
        QStringList v;
        for (const QString &c : columns)
            v << d.value(r, c).toString();
        out << v.join(QLatin1Char('|'));
    }
    // Sorting takes the row order out of the comparison; rowOrder and exportOrder check the order
    // itself.
    out.sort();
    return out;
}

// Rows of a hand-written select, sorted the same way as rowTexts so that the two lists can be
// compared directly.
QStringList oracle(const SharedConnectionFixture &fx, const QString &sql)
{
    QStringList rows = fx.rows(sql);
    rows.sort();
    return rows;
}

}

class TestReportQuery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void conditions_data();
    void conditions();
    void filterTextJoinsSlots();
    void grouped_data();
    void grouped();
    void sortOrder();
    void locationColumn();
    void locationReport_data();
    void locationReport();
    void exportQuery_data();
    void exportQuery();
    void exportNothing();
    void rowOrder_data();
    void rowOrder();
    void exportOrder_data();
    void exportOrder();
    void everyReportInOneOrder();
    void pricesLeftOutWithoutTheRight_data();
    void pricesLeftOutWithoutTheRight();
};

// The counts come from six invoice lines: two of I-1, one of I-2 and three of I-3. The line with
// status 2 is among them, because the sales view lists it, although it does not count in the stock
// figures further down.
void TestReportQuery::conditions_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("where"); // hand-written condition on the view
    QTest::addColumn<int>("count");

    const QString s = QStringLiteral("Sales Report");
    // The apostrophe has to be matched as part of the value and to appear undoubled in the filter
    // text. O'Brien has the two lines of I-1.
    QTest::newRow("like apostrophe") << s << 11 << "Like" << "O'Brien" << "" << "Customer Like O'Brien; "
                                     << "CustomerName = 'O''Brien'" << 2;
    // Like finds the part anywhere in the name: BRI is in O'Brien with two lines and in Zobrien
    // with one, so 3.
    QTest::newRow("like part, any case") << s << 11 << "Like" << "BRI" << "" << "Customer Like BRI; "
                                         << "CustomerName in ('O''Brien', 'Zobrien')" << 3;
    // The typed percent sign stands for any run of characters, so an O followed later by an n
    // matches both names but not apple.
    QTest::newRow("like percent is a wildcard as typed") << s << 11 << "Like" << "O%n" << "" << "Customer Like O%n; "
                                                         << "CustomerName in ('O''Brien', 'Zobrien')" << 3;
    QTest::newRow("equal ignores case") << s << 11 << "=" << "o'brien" << "" << "Customer = 'o'brien'; "
                                        << "CustomerName = 'O''Brien'" << 2;
    // Up to "Z": a name that starts with Z and goes on sorts after it.
    QTest::newRow("from blank to blank") << s << 11 << "From" << "" << " " << "Customer Between ' ' And 'Z'; "
                                         << "CustomerName <> 'Zobrien'" << 5;
    // apple sorts before b and Zobrien after p, which leaves the two lines of O'Brien.
    QTest::newRow("from b to p") << s << 11 << "From" << "b" << "p" << "Customer Between 'b' And 'p'; "
                                 << "CustomerName = 'O''Brien'" << 2;
    // A text that is no number counts as 0, in the filter text too. All six quantities are above
    // 0.
    QTest::newRow("number not a number") << s << 5 << ">" << "abc" << "" << "Quantity > 0; " << "Quantity > 0" << 6;
    // The blanks around the number are dropped. The quantities 5, 3 and 7 are above 2.
    QTest::newRow("number greater") << s << 5 << ">" << " 2 " << "" << "Quantity > 2; " << "Quantity > 2" << 3;
    // 0x10 is read as 0 and not as 16, and no quantity lies below 0.
    QTest::newRow("number hex is no number") << s << 5 << "<" << "0x10" << "" << "Quantity < 0; " << "Quantity < 0" << 0;
    QTest::newRow("number not equal") << s << 5 << "<>" << "1" << "" << "Quantity <> 1; " << "Quantity <> 1" << 4;
    // Both ends belong to the range: 2 and 5 are in, and so is 3.
    QTest::newRow("number from") << s << 5 << "From" << "2" << "5" << "Quantity Between 2 And 5; " << "Quantity >= 2 and Quantity <= 5" << 3;
    // An empty lower bound counts as 0, which leaves the two lines with quantity 1.
    QTest::newRow("number from with a blank") << s << 5 << "From" << "" << "1" << "Quantity Between 0 And 1; " << "Quantity <= 1" << 2;
    // I-1 at 23:59 matches and I-2 at the following midnight does not, so the condition has to
    // span exactly the day.
    QTest::newRow("date equal is the whole day") << s << 10 << "=" << "03/15/2024" << "" << "Date = 03/15/24; "
                                                 << "InvNomer = 'I-1'" << 2;
    // A two-digit year and a month without its zero are read as the same date.
    QTest::newRow("date before") << s << 10 << "<" << "3/15/24" << "" << "Date < 03/15/24; " << "InvNomer = 'I-3'" << 3;
    // The comparison is with the beginning of the 15th, so I-1 at 23:59 that day counts as after
    // it. With the line of I-2 that makes 3.
    QTest::newRow("date after midnight") << s << 10 << ">" << "03/15/2024" << "" << "Date > 03/15/24; "
                                         << "InvNomer in ('I-1', 'I-2')" << 3;
    // Empty bounds turn into two far dates, which take in every line and still show in the filter
    // text.
    QTest::newRow("date from blank to blank") << s << 10 << "From" << "" << "" << "Date Between 01/01/1961 And 01/01/2161; "
                                              << "1=1" << 6;
    // The invoice dated midnight on the 16th is inside the range.
    QTest::newRow("date from to") << s << 10 << "From" << "03/14/2024" << "03/16/2024" << "Date Between 03/14/24 And 03/16/24; "
                                  << "1=1" << 6;
    // Unlike a number, a missing or unreadable date does not become a default in a comparison: the
    // condition is dropped, the filter text stays empty and all six lines come back.
    QTest::newRow("date comparison without a date") << s << 10 << ">" << "" << "" << "" << "1=1" << 6;
    QTest::newRow("date comparison with no date") << s << 10 << "<" << "soon" << "" << "" << "1=1" << 6;
    // All switches the slot's condition off, even with a value typed in.
    QTest::newRow("all") << s << 11 << "All" << "O'Brien" << "" << "" << "1=1" << 6;
    // The same rule for numbers on another view; all four items have stock.
    QTest::newRow("inventory on hand not a number") << "Inventory Report" << 5 << ">" << "abc" << "" << "On Hand > 0; "
                                                    << "OnHand > 0" << 4;
}

void TestReportQuery::conditions()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, report);
    QFETCH(int, entry);
    QFETCH(QString, op);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, piece);
    QFETCH(QString, where);
    QFETCH(int, count);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(sales));

    // Slot 1 takes the entry under test and the other slots keep their defaults, so the filter
    // text must consist of this one piece.
    ReportSetup s = setupFor(report);
    s.columnSlots[1].field = entry;
    s.columnSlots[1].op = op;
    s.columnSlots[1].from = from;
    s.columnSlots[1].to = to;
    const ReportData d = runReport(s, fx.connection());
    QCOMPARE(d.filterText, piece);
    const bool inventory = report == QLatin1String("Inventory Report");
    // The quantity is part of a sales row because I-3 sells item C twice, with 1 and with 7, and
    // the other two columns could not tell those lines apart.
    const QStringList columns = inventory ? QStringList{"ProductCode"} : QStringList{"InvNomer", "ProductCode", "Quantity"};
    const QString view = inventory ? QStringLiteral("InvReport") : QStringLiteral("SalesReport");
    QCOMPARE(rowTexts(d, columns), oracle(fx, QStringLiteral("select %1 from %2 where %3").arg(columns.join(','), view, where)));
    // The fixed count is needed beside the comparison: a view that returned nothing would make
    // both lists equal.
    QCOMPARE(d.rowCount(), qsizetype(count));
}

void TestReportQuery::filterTextJoinsSlots()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(sales));
    ReportSetup s = setupFor(QStringLiteral("Sales Report"));
    s.columnSlots[0].op = QStringLiteral("="); // "Nothing" takes part in nothing
    s.columnSlots[0].from = QStringLiteral("x");
    s.columnSlots[5].op = QStringLiteral(">");
    s.columnSlots[5].from = QStringLiteral("1");
    s.columnSlots[11].op = QStringLiteral("Like");
    s.columnSlots[11].from = QStringLiteral("brien");
    const ReportData d = runReport(s, fx.connection());
    // The pieces stand in slot order and both conditions must hold. Four lines have a quantity
    // above 1, but only those of I-1 and I-2 belong to a customer with brien in the name.
    QCOMPARE(d.filterText, QStringLiteral("Quantity > 1; Customer Like brien; "));
    QCOMPARE(rowTexts(d, {"InvNomer", "Quantity"}), (QStringList{"I-1|5", "I-2|2"}));
}

void TestReportQuery::grouped_data()
{
    QTest::addColumn<int>("groupEntry");
    QTest::addColumn<QString>("groupOp");
    QTest::addColumn<QString>("groupValue");
    QTest::addColumn<QString>("quantityOver"); // "" for no condition
    QTest::addColumn<QStringList>("groups");   // "value:InvNomer,InvNomer …"

    // Each text is the group's value and then one invoice number per line, so three lines of I-3
    // give the number three times.
    QTest::newRow("every customer") << 11 << "All" << "" << "" << QStringList{"apple:I-3,I-3,I-3", "O'Brien:I-1,I-1", "Zobrien:I-2"};
    QTest::newRow("filter on the grouping slot limits the groups")
        << 11 << "Like" << "brien" << "" << QStringList{"O'Brien:I-1,I-1", "Zobrien:I-2"};
    // Over 2 leaves the quantities 5, 3 and 7. Zobrien's only line has 2, so that group goes with
    // it.
    QTest::newRow("a group without rows disappears") << 11 << "All" << "" << "2" << QStringList{"apple:I-3,I-3", "O'Brien:I-1"};
    QTest::newRow("group on Nothing is flat") << 0 << "All" << "" << "" << QStringList{};
}

void TestReportQuery::grouped()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, groupEntry);
    QFETCH(QString, groupOp);
    QFETCH(QString, groupValue);
    QFETCH(QString, quantityOver);
    QFETCH(QStringList, groups);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(sales));

    ReportSetup s = setupFor(QStringLiteral("Sales Report"));
    // Slot 4 gets the entry to group on, so the grouping and its condition come from the same
    // slot.
    s.columnSlots[4].field = groupEntry;
    s.columnSlots[4].op = groupOp;
    s.columnSlots[4].from = groupValue;
    s.groupSlot = 4;
    if (!quantityOver.isEmpty()) {
        s.columnSlots[5].op = QStringLiteral(">");
        s.columnSlots[5].from = quantityOver;
    }
    s.sortSlot = 9; // invoice number
    const ReportData d = runReport(s, fx.connection());
    // Entry 0 names no column, so although a group slot is set, the report has to come out flat
    // with all six rows.
    QCOMPARE(d.grouped, groupEntry != 0);
    if (!d.grouped) {
        QCOMPARE(d.rowCount(), qsizetype(6));
        return;
    }
    QCOMPARE(d.groupColumn, QStringLiteral("CustomerName"));
    QCOMPARE(d.groupCaption, QStringLiteral("Customer"));
    QStringList got;
    // A group holds row indices into the one common result, so the values are looked up through d.
    for (const ReportData::Group &g : d.groups) {
        QStringList numbers;
        for (qsizetype r : g.rows)
            numbers << d.value(r, QStringLiteral("InvNomer")).toString();
        got << g.value.toString() + QLatin1Char(':') + numbers.join(QLatin1Char(','));
    }
    // The groups come in the engine's order of the grouping column, which
    // ignores case on both engines.
    QCOMPARE(got, groups);
}

void TestReportQuery::sortOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(sales));
    ReportSetup s = setupFor(QStringLiteral("Sales Report"));
    s.sortSlot = 5; // quantity
    const ReportData d = runReport(s, fx.connection());
    QStringList q;
    // Converted to a number first, so the text does not depend on the type an engine returns.
    for (qsizetype r = 0; r < d.rowCount(); ++r)
        q << QString::number(d.value(r, QStringLiteral("Quantity")).toDouble());
    QCOMPARE(q, (QStringList{"1", "1", "2", "3", "5", "7"}));
}

void TestReportQuery::locationColumn()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(sales));
    // Item 3: 5 received at Main; 4 received and 1 sold at Back (the
    // cancelled receipt of 50 and sale of 7 do not count). Main is the
    // first Warehouse row, though "Back" sorts first.
    ReportSetup s = setupFor(QStringLiteral("Inventory Report"));
    s.columnSlots[1].show = true;
    // Entry 18 is the Comments column, which a run fills with the stock per location while the
    // slot is shown.
    s.columnSlots[2].field = 18;
    s.columnSlots[2].show = true;
    s.sortSlot = 3;
    const ReportData d = runReport(s, fx.connection());
    // A has 20 received less 5 and 2 sold, so 13; B has 10 less 1 and 3, so 6. The receipt of D
    // has no status and counts. A location where an item has no stock is not named.
    QCOMPARE(rowTexts(d, {"ProductCode", "Comments"}),
             (QStringList{"A|Main: 13", "B|Main: 6", "C|Main: 5, Back: 3", "D|Main: 1"}));

    // Not shown: the item's own Comments stay.
    s.columnSlots[2].show = false;
    fx.exec(QStringLiteral("UPDATE Product SET Comments='own' WHERE ProductKey=1"));
    // The sort on slot 3 still holds, so row 0 is item A, the one whose Comments were just set.
    const ReportData plain = runReport(s, fx.connection());
    QCOMPARE(plain.locationColumn, -1);
    QCOMPARE(plain.value(0, QStringLiteral("Comments")).toString(), QStringLiteral("own"));

    // Grouped rows get it as well.
    s.columnSlots[2].show = true;
    // The groups now come by name: Alpha, Beta, Delta, Gamma. Item C is therefore the last one, at
    // index 3.
    s.columnSlots[1].field = 1;
    s.groupSlot = 1;
    const ReportData grouped = runReport(s, fx.connection());
    QVERIFY(grouped.grouped);
    QCOMPARE(grouped.groups.size(), std::size_t(4));
    QCOMPARE(grouped.groups[3].value.toString(), QStringLiteral("Gamma"));
    QCOMPARE(grouped.value(grouped.groups[3].rows.front(), QStringLiteral("Comments")).toString(),
             QStringLiteral("Main: 5, Back: 3"));
}

void TestReportQuery::locationReport_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QStringList>("rows"); // ProductCode|OnHandL|CostValueL

    // Live lines are those of status 0 or none; every location when none is chosen.
    QTest::newRow("main") << 1 << QStringList{"A|13|26", "B|6|6", "C|5|50", "D|1|1"};
    // Items without stock at Back are still listed, with 0. Item C has 4 received less 1 sold, so
    // 3, which at a cost of 10 is worth 30.
    QTest::newRow("back") << 2 << QStringList{"A|0|0", "B|0|0", "C|3|30", "D|0|0"};
    // The locations are added up: item C has 5 and 3, so 8, worth 80.
    QTest::newRow("none chosen is every location") << 0 << QStringList{"A|13|26", "B|6|6", "C|8|80", "D|1|1"};
}

void TestReportQuery::locationReport()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, location);
    QFETCH(QStringList, rows);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(sales));
    ReportSetup s = setupFor(QStringLiteral("Inventory Location Report"));
    s.location = location;
    s.groupSlot = 1; // never grouped
    const ReportData d = runReport(s, fx.connection());
    QVERIFY(!d.grouped);
    QStringList got;
    for (qsizetype r = 0; r < d.rowCount(); ++r)
        got << QStringLiteral("%1|%2|%3")
                   .arg(d.value(r, QStringLiteral("ProductCode")).toString())
                   .arg(d.value(r, QStringLiteral("OnHandL")).toDouble())
                   .arg(d.value(r, QStringLiteral("CostValueL")).toDouble());
    // The expected rows are written in code order, so sorting brings both lists in line.
    got.sort();
    QCOMPARE(got, rows);

    // The computed columns filter and sort, and the editing user comes along.
    s.columnSlots[5].op = QStringLiteral(">");
    s.columnSlots[5].from = QStringLiteral("4");
    s.columnSlots[6].field = 15; // cost value
    s.sortSlot = 6;
    const ReportData f = runReport(s, fx.connection());
    QVERIFY(f.column(QStringLiteral("UserName")) >= 0);
    QStringList over;
    for (qsizetype r = 0; r < f.rowCount(); ++r)
        over << f.value(r, QStringLiteral("ProductCode")).toString();
    // The expected codes are worked out from the same test row. For Main, A with 13, B with 6 and
    // C with 5 are over 4, and their values 26, 6 and 50 give the order B, A, C. For Back nothing
    // is over 4, so both lists are empty.
    QStringList expected;
    for (const QString &row : rows)
        if (row.section(QLatin1Char('|'), 1, 1).toDouble() > 4)
            expected << row.section(QLatin1Char('|'), 0, 0);
    std::sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
        // Looks up the value at cost of a code. The bar in the prefix keeps a code from matching a
        // longer one that begins with it.
        auto cost = [&](const QString &code) {
            for (const QString &row : rows)
                if (row.startsWith(code + QLatin1Char('|')))
                    return row.section(QLatin1Char('|'), 2, 2).toDouble();
            return 0.0;
        };
        return cost(a) < cost(b);
    });
    // over is left unsorted, so this checks the sort on the computed value as well as the
    // condition.
    QCOMPARE(over, expected);
    QCOMPARE(f.filterText, QStringLiteral("On Hand > 4; "));
}

void TestReportQuery::exportQuery_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("showGroup");
    QTest::addColumn<bool>("oneDay");
    QTest::addColumn<QString>("captions");
    QTest::addColumn<QStringList>("rows");

    // The condition on the location takes out the two lines of item C, which leaves four of the
    // six.
    QTest::newRow("flat") << false << false << false << "Quantity,Invoice No,Customer"
                          << QStringList{"1|I-1|O'Brien", "2|I-2|Zobrien", "3|I-3|apple", "5|I-1|O'Brien"};
    // "=" on a date is the whole day, as on the screen: the invoice at 23:59 counts.
    QTest::newRow("one day") << false << false << true << "Quantity,Invoice No,Customer"
                             << QStringList{"1|I-1|O'Brien", "5|I-1|O'Brien"};
    // The grouping column comes first; its condition filters the rows before grouping.
    QTest::newRow("grouped") << true << true << false << "Customer,Quantity,Invoice No"
                             << QStringList{"O'Brien|1|I-1", "O'Brien|5|I-1", "Zobrien|2|I-2"};
    // Hiding the grouping column removes it from the captions and the rows, but its condition
    // still keeps apple out.
    QTest::newRow("grouped, group not shown") << true << false << false << "Quantity,Invoice No"
                                              << QStringList{"1|I-1", "2|I-2", "5|I-1"};
}

void TestReportQuery::exportQuery()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, grouped);
    QFETCH(bool, showGroup);
    QFETCH(bool, oneDay);
    QFETCH(QString, captions);
    QFETCH(QStringList, rows);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(sales));

    ReportSetup s = setupFor(QStringLiteral("Sales Report"));
    s.columnSlots[1].op = QStringLiteral("="); // location Main: item C sold at Back is out
    s.columnSlots[1].from = QStringLiteral("Main");
    s.columnSlots[5].show = true;
    s.columnSlots[9].show = true;
    // A flat export shows the customer in every case; only a grouped one follows the flag.
    s.columnSlots[11].show = grouped ? showGroup : true;
    if (oneDay) {
        s.columnSlots[10].op = QStringLiteral("=");
        s.columnSlots[10].from = QStringLiteral("03/15/2024");
    }
    if (grouped) {
        s.groupSlot = 11;
        s.columnSlots[11].op = QStringLiteral("Like");
        s.columnSlots[11].from = QStringLiteral("brien");
    }
    s.sortSlot = 5;
    // The query is built for the engine it runs on below, and its params have to be passed along
    // with the text.
    const ExportQuery q = buildExportQuery(s, fx.connection()->engine());
    QCOMPARE(q.status, ExportQuery::Ok);
    QCOMPARE(q.captionLine(), captions);
    const ado::QueryResult r = fx.connection()->query(q.sql, q.params);
    QStringList got;
    for (qsizetype i = 0; i < r.rows; ++i) {
        QStringList v;
        for (std::size_t c = 0; c < r.columns.size(); ++c) {
            const QVariant x = r.value(i, int(c));
            v << (x.typeId() == QMetaType::Double ? QString::number(x.toDouble()) : x.toString());
        }
        got << v.join(QLatin1Char('|'));
    }
    // Only the content counts here, so the sort on the quantity is undone; exportOrder compares
    // the order.
    got.sort();
    QCOMPARE(got, rows);
}

void TestReportQuery::exportNothing()
{
    // No connection is needed, because only the status of the built query is read.
    ReportSetup s = setupFor(QStringLiteral("Sales Report"));
    QCOMPARE(buildExportQuery(s, ado::Engine::SQLite).status, ExportQuery::Empty); // fields but no shown column
    s.columnSlots[4].show = true;
    s.groupSlot = 4; // only the grouping column shown
    QCOMPARE(buildExportQuery(s, ado::Engine::SQLite).status, ExportQuery::Empty);
    for (ReportSlot &slot : s.columnSlots)
        slot.field = 0;
    // Slot 4 is still shown and grouped on, but with every entry at 0 the answer is NoFields and
    // no longer Empty.
    QCOMPARE(buildExportQuery(s, ado::Engine::SQLite).status, ExportQuery::NoFields);
}

// entry is a number in the report's field list and column the name expected behind it, which the
// test checks before anything else.
void TestReportQuery::pricesLeftOutWithoutTheRight_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("shownToClerk");
    QTest::newRow("inventory cost") << "Inventory Report" << 8 << "YourCost" << false;
    QTest::newRow("inventory value at cost") << "Inventory Report" << 9 << "CostValue" << false;
    // The clerk in this test holds the VendorPrice right, and the column is left out all the same:
    // that right alone does not open it.
    QTest::newRow("inventory vendor price") << "Inventory Report" << 23 << "ListPrice" << false;
    QTest::newRow("location value at cost") << "Inventory Location Report" << 15 << "CostValueL" << false;
    QTest::newRow("receipt price") << "Receiving Report" << 4 << "ReceivPrice" << false;
    QTest::newRow("receipt amount") << "Receiving Report" << 6 << "Extention" << false;
    QTest::newRow("sales cost amount") << "Sales Report" << 25 << "CostExtention" << false;
    QTest::newRow("sales vendor amount") << "Sales Report" << 23 << "ListExtention" << false;
    QTest::newRow("reorder amount") << "Reorder Report" << 16 << "ReorderAmount" << false;
    QTest::newRow("ordered line price") << "Ordered Product Report" << 6 << "UnitPrice" << false;
    // The Receiving Report above has a column of the same name that is left out, so the name alone
    // does not decide.
    QTest::newRow("sales amount") << "Sales Report" << 7 << "Extention" << true;
    QTest::newRow("sales price") << "Inventory Report" << 10 << "SalesPrice" << true;
}

// A slot on a cost or purchase price, shown, summed, filtered, grouped and
// sorted: for a clerk who may see vendor prices but not costs the run has
// none of it (no column, condition, filter text, grouping or sort); for the
// administrator all of it. The slot keeps its entry number.
void TestReportQuery::pricesLeftOutWithoutTheRight()
{
    QFETCH(QString, report);
    QFETCH(int, entry);
    QFETCH(QString, column);
    QFETCH(bool, shownToClerk);
    ReportSetup s = setupFor(report);
    // Stops at once if the entry number stands for another column, since the checks below would
    // then look at the wrong field.
    QCOMPARE(s.fields.value(entry).column, column);
    ReportSlot &slot = s.columnSlots[3];
    slot.field = entry;
    slot.op = QStringLiteral(">");
    slot.from = QStringLiteral("1");
    slot.show = true;
    slot.sum = true;
    // Another shown column leaves something to export when the price slot falls away.
    s.columnSlots[1].show = true;
    s.groupSlot = 3;
    s.sortSlot = 3;
    Module1::UserRights clerk;
    clerk.isAdmin = false;
    clerk.granted[Module1::Right::index(Module1::Right::VendorPrice)] = true;
    clerk.granted[Module1::Right::index(Module1::Right::SalesPrice)] = true;
    // This report is not grouped even when a group slot is set, so the grouping check below has to
    // expect false for both users.
    const bool location = s.report->code == CodeInventoryLocation;
    // Rights as constructed stand for the administrator, who gets everything. Both users start
    // from the same setup s.
    for (const auto &[rights, shown] : {std::pair{Module1::UserRights{}, true}, std::pair{clerk, shownToClerk}}) {
        const ReportSetup run = shownTo(s, rights);
        const QueryPlan plan = planQuery(run, ado::Engine::SQLite);
        const ExportQuery q = buildExportQuery(run, ado::Engine::SQLite);
        QCOMPARE(q.columns.contains(column), shown);
        // Slot 3 is the one slot given a condition, so a greater sign in the filter text can only
        // be its own.
        QCOMPARE(plan.filterText.contains(QLatin1Char('>')), shown);
        // The condition of a grouping slot may stand in groupCondition and not among the others,
        // so both places are searched.
        QCOMPARE(plan.conditions.join(u' ').contains(column) || plan.groupCondition.contains(column), shown);
        QCOMPARE(plan.grouped, shown && !location);
        QCOMPARE(plan.sortColumn == column, shown);
        QCOMPARE(run.columnSlots[3].sum, shown);
        // What the settings file keeps is the setup as it stands.
        QCOMPARE(s.columnSlots[3].field, entry);
    }
}

namespace {

// The rows of a run as "InvNomer|ProductCode|Quantity", in the run's order.
QStringList orderedSalesRows(const ReportData &d)
{
    QStringList out;
    // An empty quantity becomes an empty text and not 0, so a line without a quantity can be told
    // from one that sold nothing.
    auto flat = [&](qsizetype r) {
        const QVariant q = d.value(r, QStringLiteral("Quantity"));
        out << d.value(r, QStringLiteral("InvNomer")).toString() + QLatin1Char('|')
                   + d.value(r, QStringLiteral("ProductCode")).toString() + QLatin1Char('|')
                   + (q.isNull() ? QString() : QString::number(q.toDouble()));
    };
    for (qsizetype r = 0; r < d.rowCount(); ++r)
        flat(r);
    return out;
}

// Every value of every row, in order, for comparing engines.
QStringList everyValue(const ado::QueryResult &r)
{
    QStringList out;
    for (qsizetype i = 0; i < r.rows; ++i) {
        QStringList v;
        for (std::size_t c = 0; c < r.columns.size(); ++c) {
            // Engines may return different types for the same value, so each value is brought to
            // one form: numbers with 12 significant digits, times to the second. A missing value
            // is written as NULL to keep it apart from an empty text.
            const QVariant x = r.value(i, int(c));
            if (x.isNull() || !x.isValid())
                v << QStringLiteral("NULL");
            else if (x.typeId() == QMetaType::Double)
                v << QString::number(x.toDouble(), 'g', 12);
            else if (x.typeId() == QMetaType::QDateTime)
                v << x.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else
                v << x.toString();
        }
        out << v.join(QLatin1Char('|'));
    }
    return out;
}

}

// Without a sort the columns decide from the left. Back comes before Main, so the two lines of
// item C lead, 1 before 7; then follow item A with 2 and 5 and item B with 1 and 3.
void TestReportQuery::rowOrder_data()
{
    QTest::addColumn<int>("sortEntry"); // 0: no sort chosen
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QStringList>("rows");
    // The report's columns in field-list order: location, item type, item,
    // description, quantity …
    QTest::newRow("no sort") << 0 << ""
                             << QStringList{"I-3|C|1", "I-3|C|7", "I-2|A|2", "I-1|A|5", "I-1|B|1", "I-3|B|3"};
    // Sorted on the invoice number. Within I-3 the columns decide again: item C at Back comes
    // before item B at Main, because the location is compared before the item.
    QTest::newRow("ties on the sort") << 9 << ""
                                      << QStringList{"I-1|A|5", "I-1|B|1", "I-2|A|2", "I-3|C|1", "I-3|C|7", "I-3|B|3"};
    // The extra line has no quantity and comes first. The two lines with quantity 1 tie, and the
    // location settles it, Back before Main.
    QTest::newRow("empty value first")
        << 5
        << "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductKey, ProductCode, Quantity, UnitPrice, Extention, "
           "Warehouse, Status, ItemType) VALUES (7,'I-2',2,4,'D',NULL,1,0,1,0,2);"
        << QStringList{"I-2|D|", "I-3|C|1", "I-1|B|1", "I-2|A|2", "I-3|B|3", "I-1|A|5", "I-3|C|7"};
}

// The rows come in one defined order on every engine: the chosen sort, then
// the report's columns; an empty value sorts first.
void TestReportQuery::rowOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, sortEntry);
    QFETCH(QString, extra);
    QFETCH(QStringList, rows);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(sales) + extra);
    ReportSetup s = setupFor(QStringLiteral("Sales Report"));
    // The entry number doubles as the slot number here, and -1 stands for no sort.
    s.sortSlot = sortEntry ? sortEntry : -1;
    QCOMPARE(orderedSalesRows(runReport(s, fx.connection())), rows);
}

// Without a sort the lines come in the same order as in rowOrder, by location and item first,
// although neither is exported. With a group and a sort the quantity leads, so the lines of one
// customer are not kept together.
void TestReportQuery::exportOrder_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<int>("sortSlot");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("flat, no sort") << false << -1
                                   << QStringList{"1|I-3|apple", "7|I-3|apple", "2|I-2|Zobrien", "5|I-1|O'Brien",
                                                  "1|I-1|O'Brien", "3|I-3|apple"};
    // Grouped by customer and sorted by quantity: the ties on the quantity
    // follow the exported columns.
    QTest::newRow("grouped, sorted") << true << 5
                                     << QStringList{"apple|1|I-3", "O'Brien|1|I-1", "Zobrien|2|I-2", "apple|3|I-3",
                                                    "O'Brien|5|I-1", "apple|7|I-3"};
}

// The CSV save's rows come in one defined order on every engine.
void TestReportQuery::exportOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, grouped);
    QFETCH(int, sortSlot);
    QFETCH(QStringList, rows);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(sales));
    ReportSetup s = setupFor(QStringLiteral("Sales Report"));
    s.columnSlots[5].show = true;
    s.columnSlots[9].show = true;
    s.columnSlots[11].show = true;
    if (grouped)
        s.groupSlot = 11;
    s.sortSlot = sortSlot;
    const ExportQuery q = buildExportQuery(s, fx.connection()->engine());
    QCOMPARE(q.status, ExportQuery::Ok);
    // Compared without sorting, because the order is what is tested.
    QCOMPARE(everyValue(fx.connection()->query(q.sql, q.params)), rows);
}

// Every report of the list, run and exported with its fields as first
// chosen and no sort, lists the same rows in the same order on both engines.
void TestReportQuery::everyReportInOneOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // Static because each engine is a separate call of this function. The sqlite call fills it and
    // a later call for another engine compares with it; without an earlier sqlite call nothing is
    // compared.
    static QHash<QString, QStringList> onDatabaseFile;
    QStringList sources;
    // A source used by several reports is taken once, and a report without one adds nothing.
    for (const ReportInfo &r : reportList())
        if (!r.source.isEmpty() && !sources.contains(r.source))
            sources << r.source;
    SharedConnectionFixture fx(engine, viewsWithTheirSources(sources));
    fx.script(QString::fromLatin1(sales));
    for (const ReportInfo &r : reportList()) {
        ReportSetup s = ReportSetup::forReport(r);
        // Every slot is shown, so the export covers all the chosen fields and not just those shown
        // by default.
        for (ReportSlot &slot : s.columnSlots)
            slot.show = true;
        const ReportData d = runReport(s, fx.connection());
        const ExportQuery q = buildExportQuery(s, fx.connection()->engine());
        QStringList got = everyValue(d.rows);
        // A report whose export is Empty or NoFields is compared by its run alone. The marker
        // separates the rows of the run from those of the export within the one list.
        if (q.status == ExportQuery::Ok)
            got << QStringLiteral("export:") << everyValue(fx.connection()->query(q.sql, q.params));
        if (engine == QLatin1String("sqlite"))
            onDatabaseFile.insert(r.name, got);
        else if (onDatabaseFile.contains(r.name))
            QCOMPARE(got.join(QLatin1Char('\n')), onDatabaseFile.value(r.name).join(QLatin1Char('\n')));
    }
}

TRO_TEST_MAIN(TestReportQuery)
#include "tst_reportquery.moc"
