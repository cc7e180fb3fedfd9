/*
 * Checks the document search from its parts up to the windows that use it. Each test runs once per
 * engine row, and those that need no database skip all but the sqlite row. The data-driven tests
 * compare expected keys with what the in-memory predicate finds, and the database ones also run
 * the generated SQL on the same four invoices. The window tests replace the find prompt with a
 * callback that returns prepared answers, while the last tests drive the real dialog. That
 * callback is shared state, so a test that installs one clears it again.
 */
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/FindPrompt.h"
#include "lists/DocumentListKinds.h"
#include "lists/DocumentSearch.h"
#include "lists/FilterSettings.h"
#include "lists/ListModel.h"
#include "lists/ui/Find.h"
#include "lists/ui/InvoiceList1.h"
#include "platform/Dialogs.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// The document search: the matches in memory, the server condition (checked
// against the rows the engine returns), the repeated search of the list
// window and the find dialog.
class tst_DocumentSearch : public QObject
{
    Q_OBJECT
private slots:
    // These are global rows: Qt Test repeats every test function for each of them, and the tests
    // read the current one through the global "engine" column.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void init();
    void cleanupTestCase()
    {
        // A failing check returns from its test at once, before the test's own reset of the
        // callback. This last reset drops a callback that would still refer to that test's locals.
        FindPrompt::setDialog({});
        SharedConnectionFixture::releaseAll();
    }

    void memoryMatches_data();
    void memoryMatches();
    void nextMatchWraps();
    void smallListScan_data();
    void smallListScan();
    void serverConditionRows_data();
    void serverConditionRows();
    void conditionTable_data();
    void conditionTable();
    void listWindowSearch();
    void pagedSearchKeepsTheKind();
    void findDialog();
    void findQuestionAsksTheDialog();

private:
    // Held for the length of one test and replaced by init() before the next one, so files do not
    // carry over between tests.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

namespace {

// Handed to the fixture by each test that uses a database. InvPay2 is the view the tests here
// select from directly.
const QStringList searchViews = {QStringLiteral("PaymentDetaili2"), QStringLiteral("InvPay2")};

// Four invoices; customer names with an apostrophe and with doubled blanks.
const char *const searchRows = R"SQL(
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES
  (1,'C1','O''Neil'),(2,'C2','Bob  Smith'),(3,'C3','Acme 100%'),(4,'C4','Grey');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ShipTo4, CurrKey, ExchangeRate) VALUES
  (1,'A-100',0,'2015-06-03 00:00:00',1,0,100,'Dock 7',1,1),
  (2,'A-101',0,'2015-06-04 00:00:00',2,0,250.5,'Bob Smith',1,1),
  (3,'B-7',0,'2015-06-03 00:00:00',3,0,7,'',1,1),
  (4,'C-1000',0,'2016-01-01 00:00:00',4,0,1000,'Gate 100',1,1);
)SQL";

// A recordset made in memory: key, number, text, date, flag and a hidden text.
ado::RecordsetPtr fabricated()
{
    auto rs = ado::Recordset::create();
    rs->appendField(QStringLiteral("InvKey"), ado::adInteger);
    rs->appendField(QStringLiteral("Total"), ado::adDouble);
    rs->appendField(QStringLiteral("FullName"), ado::adVarWChar, 50);
    rs->appendField(QStringLiteral("Date"), ado::adDate);
    rs->appendField(QStringLiteral("Paid"), ado::adBoolean);
    rs->appendField(QStringLiteral("Notes"), ado::adVarWChar, 50);
    // The fields come before Open, as ADO asks, and setValue below addresses them by the order in
    // which they were appended.
    rs->Open();
    // The rows are chosen to tell the rules apart. Row 2 has "abc" only in Notes, so a search for
    // "abc" that also returned key 2 would show that a hidden column was read. Row 3 has a date
    // only as text and a null in the date field.
    const QList<QVariantList> rows = {
        {1, 100.0, QStringLiteral("Abc Trading"), QDateTime(QDate(2015, 6, 3), QTime(0, 0)), true, QStringLiteral("zzz")},
        {2, 12.5, QStringLiteral("O'Neil"), QDateTime(QDate(2015, 6, 4), QTime(0, 0)), false, QStringLiteral("abc")},
        {3, 6.0, QStringLiteral("Sold 6/3/15"), QVariant(), false, QString()},
        {4, 1.0, QStringLiteral("50% off"), QDateTime(QDate(2015, 6, 3), QTime(0, 0)), false, QString()},
    };
    for (const QVariantList &r : rows) {
        rs->AddNew();
        for (int i = 0; i < r.size(); ++i)
            rs->setValue(i, r.at(i));
        rs->Update();
    }
    // Leaves the cursor on the first record, the position that memoryMatches expects to find
    // unchanged after the search.
    rs->MoveFirst();
    return rs;
}

// Turns zero-based row numbers into keys. This holds only while the keys run 1, 2, 3 without gaps
// in row order, which is why the database tests open their recordsets ordered by InvKey.
QList<int> keysOf(const QList<int> &rows)
{
    QList<int> keys;
    for (int r : rows)
        keys << r + 1;
    return keys;
}

}

// Runs before every test and every data row, so each one starts with a new directory and a fresh
// Admin login.
void tst_DocumentSearch::init()
{
    // The old directory has to go first. The assignment alone would build the new ProgramDir while
    // the old one still existed.
    m_dir.reset();
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    Module1::CurrentSession.reset();
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
}

void tst_DocumentSearch::memoryMatches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QList<int>>("keys");

    QTest::newRow("text in any case") << "abc" << false << QList<int>{1};
    QTest::newRow("exact text") << "o'neil" << true << QList<int>{2};
    QTest::newRow("exact needs the whole text") << "O'Ne" << true << QList<int>{};
    QTest::newRow("apostrophe is a character") << "O'N" << false << QList<int>{2};
    QTest::newRow("percent is a character") << "%" << false << QList<int>{4};
    // Row 3 qualifies twice, by Total 6 and by the 6 in its text, yet is expected once. Numbers
    // and dates are not searched as text, otherwise the dates in June would bring in the other
    // rows.
    QTest::newRow("number by equality, text by containment") << "6" << false << QList<int>{3};
    QTest::newRow("number equal whatever exact") << "12.5" << true << QList<int>{2};
    // Rows 1 and 4 hold this date. Row 3 has "6/3/15" in its text, which does not contain the
    // four-digit form.
    QTest::newRow("date by equality") << "6/3/2015" << false << QList<int>{1, 4};
    // The reverse case: the text is not taken as a date, so rows 1 and 4 stay out although they
    // hold 3 June 2015.
    QTest::newRow("two-digit year is only text") << "6/3/15" << false << QList<int>{3};
    // Only the key equals 4. The date 6/4/2015 in row 2 contains the digit but is compared as a
    // whole date.
    QTest::newRow("key column searched too") << "4" << false << QList<int>{4};
    QTest::newRow("hidden column left out") << "zzz" << false << QList<int>{};
    QTest::newRow("Boolean column left out") << "true" << false << QList<int>{};
    QTest::newRow("nothing") << "qqq" << false << QList<int>{};
}

void tst_DocumentSearch::memoryMatches()
{
    // Nothing here depends on the engine, so one pass is enough and the other global rows are
    // skipped.
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no database");
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(QList<int>, keys);
    ado::RecordsetPtr rs = fabricated();
    // The flags follow the field order and true means hidden, so only the sixth field, Notes, is
    // left out of the search.
    const QList<DocumentSearch::Column> columns = DocumentSearch::columnsOf(*rs, {false, false, false, false, false, true});
    QCOMPARE(DocumentSearch::groupOf(ado::adBoolean), DocumentSearch::Group::Boolean);
    QCOMPARE(keysOf(DocumentSearch::matchingRows(*rs, columns, text, exact)), keys);
    // The list's own cursor stays where it was.
    QCOMPARE(rs->AbsolutePosition(), qsizetype(1));
}

// The current row counts only if it is itself a match: then its successor is returned, wrapping at
// the end. Otherwise the search starts again from the first match, and -1 means there are no
// matches.
void tst_DocumentSearch::nextMatchWraps()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no database");
    const QList<int> matches = {1, 4, 6};
    QCOMPARE(DocumentSearch::nextMatch(matches, 0), 1);  // current not a match: the first
    QCOMPARE(DocumentSearch::nextMatch(matches, 1), 4);
    QCOMPARE(DocumentSearch::nextMatch(matches, 4), 6);
    QCOMPARE(DocumentSearch::nextMatch(matches, 6), 1);  // after the last: the first again
    // Row 5 lies between the matches 4 and 6, but since it is not a match the answer is 1 and not
    // the nearer 6.
    QCOMPARE(DocumentSearch::nextMatch(matches, 5), 1);
    QCOMPARE(DocumentSearch::nextMatch({}, 0), -1);
    // A single match is its own successor, so repeating the search stays on that row instead of
    // failing.
    QCOMPARE(DocumentSearch::nextMatch({3}, 3), 3);
}

// The list has one record, so the expected row is 0 when it is found and -1 when it is not.
void tst_DocumentSearch::smallListScan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("row");

    QTest::newRow("any case") << "ABC TR" << false << 0;
    QTest::newRow("number as 0.00, exact") << "100.00" << true << 0;
    // This scan compares a number by its written form "100.00", so an exact "100" fails.
    // matchingRows compares the value instead and would accept it.
    QTest::newRow("number needs its decimals when exact") << "100" << true << -1;
    QTest::newRow("number contained") << "100" << false << 0;
    // InvKey is 1 and would match if field 0 were read. The search is exact because a contained
    // "1" would also be found in "100.00".
    QTest::newRow("first field not searched") << "1" << true << -1;
    QTest::newRow("no match") << "xyz" << false << -1;
}

void tst_DocumentSearch::smallListScan()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no database");
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(int, row);
    auto rs = ado::Recordset::create();
    rs->appendField(QStringLiteral("InvKey"), ado::adInteger);
    rs->appendField(QStringLiteral("Total"), ado::adDouble);
    rs->appendField(QStringLiteral("FullName"), ado::adVarWChar, 50);
    rs->Open();
    rs->AddNew();
    rs->setValue(0, 1);
    rs->setValue(1, 100.0);
    rs->setValue(2, QStringLiteral("Abc Trading"));
    rs->Update();
    QCOMPARE(DocumentSearch::scanSmallList(*rs, text, exact), row);
}

void tst_DocumentSearch::serverConditionRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("sameInMemory"); // the list in memory finds the same rows

    // Invoice 1 matches by number and total, invoice 3 by the customer "Acme 100%", and invoice 4
    // by "C-1000" and "Gate 100". Invoice 2 has 101 and 250.5 and stays out.
    QTest::newRow("number and text") << "100" << false << QList<int>{1, 3, 4} << true;
    QTest::newRow("exact text") << "a-101" << true << QList<int>{2} << true;
    QTest::newRow("date") << "6/3/2015" << false << QList<int>{1, 3} << true;
    QTest::newRow("apostrophe") << "O'Neil" << false << QList<int>{1} << true;
    // If the percent sign worked as a wildcard, this would find the same three invoices as "100".
    // As a plain character it is found only in the customer name of invoice 3.
    QTest::newRow("percent is a character") << "100%" << false << QList<int>{3} << true;
    // An underscore read as a wildcard would match the "A-1" in A-100 and A-101, so the empty
    // result shows that it is escaped.
    QTest::newRow("underscore is a character") << "A_1" << false << QList<int>{} << true;
    QTest::newRow("asterisk is a character") << "A*1" << false << QList<int>{} << true;
    QTest::newRow("lone asterisk") << "*" << false << QList<int>{} << true;
    QTest::newRow("hostile text") << "x' OR '1'='1" << false << QList<int>{} << true;
    // On the server names are compared without their blanks.
    QTest::newRow("blanks of a name") << "Bob Smith" << false << QList<int>{2} << true;
    // Without blanks the customer "Bob  Smith" becomes "BobSmith" and contains the text, but in
    // memory the blanks stay and nothing matches. In the row before, memory agrees with the server
    // only through ShipTo4, which holds "Bob Smith" with a single blank.
    QTest::newRow("blanks ignored") << "bobsm" << false << QList<int>{2} << false;
}

// Each search is answered by the plain server condition, by the predicate over the loaded rows
// where the two should agree, and by the condition built with the joined customer column.
void tst_DocumentSearch::serverConditionRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(QList<int>, keys);
    QFETCH(bool, sameInMemory);
    SharedConnectionFixture fx(engine, searchViews);
    fx.script(QString::fromLatin1(searchRows));
    const QString select = QStringLiteral("select InvKey, InvNomer, Date, FullName, Total, ShipTo4 from InvPay2");
    ado::Recordset rs;
    rs.Open(select + QStringLiteral(" order by InvKey"), fx.connection(), ado::adOpenStatic, ado::adLockReadOnly);
    const QList<DocumentSearch::Column> columns = DocumentSearch::columnsOf(rs);
    const SqlCondition c = DocumentSearch::serverCondition(columns, text, exact);
    QVariantList params;
    const QString where = c.sql(&params);
    // The typed text must not appear in the SQL itself, which shows that it travels in params.
    // Only the rows searching for 100 and 6/3/2015 are exempt, because their text is also read as
    // a number or a date.
    QVERIFY(!where.contains(text) || text == QLatin1String("100") || text == QLatin1String("6/3/2015"));
    const ado::QueryResult r = fx.connection()->query(select + QStringLiteral(" where ") + where + QStringLiteral(" order by InvKey"), params);
    QList<int> found;
    for (qsizetype i = 0; i < r.rows; ++i)
        found << r.value(i, 0).toInt();
    QCOMPARE(found, keys);
    if (sameInMemory)
        QCOMPARE(keysOf(DocumentSearch::matchingRows(rs, columns, text, exact)), keys);
    // The paged invoice list tests the customer's name on the customer table:
    // the same rows, the same text form.
    const QList<DocumentSearch::JoinedColumn> joins = DocumentListKinds::kind(QStringLiteral("Invoice")).searchJoins;
    // Without a joined column the second condition would be built like the first, and the
    // comparison below would prove nothing.
    QVERIFY(!joins.isEmpty());
    const SqlCondition joined = DocumentSearch::serverCondition(columns, text, exact, joins);
    QCOMPARE(joined.text(true), c.text(true));
    QCOMPARE(joined.text(false), c.text(false));
    QVariantList joinedParams;
    const QString joinedWhere = joined.sql(&joinedParams);
    const ado::QueryResult rj = fx.connection()->query(
        QStringLiteral("select InvKey from InvPay2 where ") + joinedWhere + QStringLiteral(" order by InvKey"), joinedParams);
    QList<int> foundJoined;
    for (qsizetype i = 0; i < rj.rows; ++i)
        foundJoined << rj.value(i, 0).toInt();
    QCOMPARE(foundJoined, keys);
    // The invoices are all still there.
    QCOMPARE(fx.count(QStringLiteral("Invoice")), 4);
}

// The two conditions of one search over the fields {InvNomer text, Date date,
// Total double, Paid Boolean, FullName text}: the server condition's text
// form, the rows it selects on the engine, and the same rows chosen in memory
// by the search's predicate and by the list filter text F written out.
void tst_DocumentSearch::conditionTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    // Marks the Total column as not shown, which must remove its term from both the server
    // condition and the filter.
    QTest::addColumn<bool>("numberHidden");
    QTest::addColumn<QString>("shown");  // the server condition's text form
    QTest::addColumn<QString>("filter"); // the list filter text F
    QTest::addColumn<QList<int>>("keys");

    QTest::newRow("100")
        << "100" << false << false
        << "InvNomer Like '%100%' OR Total=100 OR  REPLACE(FullName,' ','')  Like '%100%'"
        << "InvNomer Like '*100*' OR Total=100 OR FullName Like '*100*'" << QList<int>{1, 3, 4};
    // Only the total of invoice 1 equals 100. "A-100" and "Acme 100%" contain it but are not equal
    // to it, so the text terms select nothing.
    QTest::newRow("100 exact")
        << "100" << true << false << "InvNomer='100' OR Total=100 OR FullName='100'"
        << "InvNomer='100' OR Total=100 OR FullName='100'" << QList<int>{1};
    // The date adds an equality term beside the text terms. The two forms write it differently, in
    // quotes for the server and between # signs for the recordset filter.
    QTest::newRow("full date")
        << "6/3/2015" << false << false
        << "InvNomer Like '%6/3/2015%' OR Date ='6/3/2015' OR  REPLACE(FullName,' ','')  Like '%6/3/2015%'"
        << "InvNomer Like '*6/3/2015*' OR Date =#6/3/2015# OR FullName Like '*6/3/2015*'" << QList<int>{1, 3};
    // No date term is expected here, so invoices 1 and 3 are not found although they carry that
    // date.
    QTest::newRow("two-digit year")
        << "6/3/15" << false << false
        << "InvNomer Like '%6/3/15%' OR  REPLACE(FullName,' ','')  Like '%6/3/15%'"
        << "InvNomer Like '*6/3/15*' OR FullName Like '*6/3/15*'" << QList<int>{};
    QTest::newRow("letters")
        << "abc" << false << false << "InvNomer Like '%abc%' OR  REPLACE(FullName,' ','')  Like '%abc%'"
        << "InvNomer Like '*abc*' OR FullName Like '*abc*'" << QList<int>{};
    QTest::newRow("Boolean never compared")
        << "3" << false << false << "InvNomer Like '%3%' OR Total=3 OR  REPLACE(FullName,' ','')  Like '%3%'"
        << "InvNomer Like '*3*' OR Total=3 OR FullName Like '*3*'" << QList<int>{};
    // 250.5 is the total of invoice 2 and occurs in no text field, so hiding the column leaves no
    // result. The next row shows the column again and finds the invoice.
    QTest::newRow("hidden column")
        << "250.5" << false << true << "InvNomer Like '%250.5%' OR  REPLACE(FullName,' ','')  Like '%250.5%'"
        << "InvNomer Like '*250.5*' OR FullName Like '*250.5*'" << QList<int>{};
    QTest::newRow("shown again")
        << "250.5" << false << false
        << "InvNomer Like '%250.5%' OR Total=250.5 OR  REPLACE(FullName,' ','')  Like '%250.5%'"
        << "InvNomer Like '*250.5*' OR Total=250.5 OR FullName Like '*250.5*'" << QList<int>{2};
}

void tst_DocumentSearch::conditionTable()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(bool, numberHidden);
    QFETCH(QString, shown);
    QFETCH(QString, filter);
    QFETCH(QList<int>, keys);
    SharedConnectionFixture fx(engine, searchViews);
    fx.script(QString::fromLatin1(searchRows));
    // The customer's key stands in for a Boolean column: 3 would find invoice 3
    // if that column took part.
    const QString select = QStringLiteral("select InvKey, InvNomer, Date, Total, Customer AS Paid, FullName from InvPay2");
    ado::Recordset rs;
    rs.Open(select + QStringLiteral(" order by InvKey"), fx.connection(), ado::adOpenStatic, ado::adLockReadOnly);
    // Written by hand because columnsOf would see the customer key as a number, not as a Boolean.
    // Here true means the column is searched, the opposite of the flags given to columnsOf. InvKey
    // is off, otherwise a search for 3 would find invoice 3 by its key.
    const QList<DocumentSearch::Column> columns = {
        {QStringLiteral("InvKey"), ado::adInteger, false},
        {QStringLiteral("InvNomer"), ado::adVarWChar, true},
        {QStringLiteral("Date"), ado::adDate, true},
        {QStringLiteral("Total"), ado::adDouble, !numberHidden},
        {QStringLiteral("Paid"), ado::adBoolean, true},
        {QStringLiteral("FullName"), ado::adVarWChar, true},
    };
    const SqlCondition s = DocumentSearch::serverCondition(columns, text, exact);
    // The text form begins with one character that the table leaves out, so it is dropped before
    // the comparison.
    QCOMPARE(s.text(true).mid(1), shown);

    QVariantList params;
    const ado::QueryResult r = fx.connection()->query(
        select + QStringLiteral(" where ") + s.sql(&params) + QStringLiteral(" order by InvKey"), params);
    QList<int> onServer;
    for (qsizetype i = 0; i < r.rows; ++i)
        onServer << r.value(i, 0).toInt();
    QCOMPARE(onServer, keys);

    // The predicate over the loaded rows.
    QCOMPARE(keysOf(DocumentSearch::matchingRows(rs, columns, text, exact)), keys);
    // The filter text F on the same rows, read by the recordset's own filter.
    ado::RecordsetPtr copy = rs.Clone();
    // The filter goes on a clone, so rs itself keeps all its rows. Rows that fail the filter are
    // passed over by the loop below, which therefore collects only the matches.
    copy->setFilter(filter);
    QList<int> filtered;
    for (copy->MoveFirst(); !copy->EOF_(); copy->MoveNext())
        filtered << copy->value(0).toInt();
    QCOMPARE(filtered, keys);
}

// The list window's Find: on a database file the next match becomes current
// and repeated searches wrap; on a server the pages hold only the matches
// until a blank search.
void tst_DocumentSearch::listWindowSearch()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, searchViews);
    fx.script(QString::fromLatin1(searchRows));
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(900, 400);
    QVERIFY(w.Form_Load());
    w.show();
    QCOMPARE(w.model()->rowCount(), 4);

    QString typed;
    // Starts as true so that the later check for false passes only if the window has really called
    // the prompt.
    bool offered = true;
    // The lambda holds typed by reference, so each search below only sets a new text. For the same
    // reason it must be removed before the locals go out of scope.
    FindPrompt::setDialog([&](QWidget *, bool offerSeparate) {
        offered = offerSeparate;
        return FindPrompt::Result{true, typed, false, false};
    });
    const auto keyAt = [&](int row) { return w.model()->value(row, QStringLiteral("InvKey")).toInt(); };
    TestSupport::DialogRecorder boxes;

    typed = QStringLiteral("100");
    if (!w.list().pages()) {
        // The expected visits begin at the first match, so this row has to be invoice 2, the only
        // one without a 100.
        w.DataGrid1->setCurrentIndex(w.model()->index(1, 0));
        QList<int> visited;
        // There are three matches, so the fourth key press is the one that shows the wrap back to
        // the first.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(w.DataGrid1, Qt::Key_F7);
            visited << keyAt(w.currentRow());
        }
        // The matches in list order, from the first, wrapping.
        QList<int> order;
        for (int row = 0; row < w.model()->rowCount(); ++row)
            if (QList<int>{1, 3, 4}.contains(keyAt(row)))
                order << keyAt(row);
        QCOMPARE(visited, (QList<int>{order[0], order[1], order[2], order[0]}));
        QVERIFY(boxes.requests().isEmpty());

        // A search without a match must report it and leave the user on the same row.
        const int before = w.currentRow();
        typed = QStringLiteral("x' OR '1'='1");
        w.cmdFind_Click();
        QCOMPARE(boxes.texts(), QStringList{"No match found"});
        QCOMPARE(w.currentRow(), before);
    } else {
        w.cmdFind_Click();
        QVERIFY(!offered); // no search results window to offer
        // On a server the search narrows the list itself: three of the four invoices remain
        // instead of the current row moving.
        QCOMPARE(w.model()->rowCount(), 3);
        typed = QStringLiteral("O'Neil");
        w.cmdFind_Click();
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(keyAt(0), 1);
        // Checked before the next search, which is expected to add the first message.
        QVERIFY(boxes.requests().isEmpty());
        // A list of one row is scanned where it stands.
        typed = QStringLiteral("qqq");
        w.cmdFind_Click();
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(boxes.texts(), QStringList{"No match found"});
    }
    // The engine is part of the name, so the pictures of different engines do not overwrite each
    // other.
    saveWindowShot(&w, QStringLiteral("documentlist-find-") + engine);
    // A blank search shows the whole list again.
    typed = QStringLiteral("   ");
    w.cmdFind_Click();
    QCOMPARE(w.model()->rowCount(), 4);
    QCOMPARE(fx.count(QStringLiteral("Invoice")), 4);
    FindPrompt::setDialog({});
}

// A paged invoice list searches only invoices: the search's condition is
// joined to the kind's own, so sales receipts, work orders and transfers
// that match stay out. A name typed without its blanks still finds it.
void tst_DocumentSearch::pagedSearchKeepsTheKind()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, searchViews);
    fx.script(QString::fromLatin1(searchRows));
    // Invoices 5 to 7 match "100" by number and total but have other TxnType values than 0.
    // Invoices 8 and 9 share customer, date and total and differ in kind, so only the kind can
    // keep 9 out.
    fx.script(QStringLiteral(
        "INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (5,'C5','Blue Hill');"
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) VALUES"
        "  (5,'R-100',1,'2015-06-03 00:00:00',1,0,100,1,1),"
        "  (6,'W-100',2,'2015-06-03 00:00:00',1,0,100,1,1),"
        "  (7,'T-100',3,'2015-06-03 00:00:00',1,0,100,1,1),"
        "  (8,'A-200',0,'2015-06-05 00:00:00',5,0,20,1,1),"
        "  (9,'R-200',1,'2015-06-05 00:00:00',5,0,20,1,1);"));
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(900, 400);
    QVERIFY(w.Form_Load());
    w.show();
    // Known only after the window has loaded. The skip comes before the callback is installed, so
    // nothing has to be undone.
    if (!w.list().pages())
        QSKIP("the invoice list pages on a server database only");
    // The four first invoices and invoice 8; the other four new rows are of other kinds.
    QCOMPARE(w.model()->rowCount(), 5);

    QString typed;
    bool exact = false;
    FindPrompt::setDialog([&](QWidget *, bool) { return FindPrompt::Result{true, typed, exact, false}; });
    // Sorted so that the comparisons do not depend on the order in which the list shows its rows.
    const auto keys = [&] {
        QList<int> k;
        for (int row = 0; row < w.model()->rowCount(); ++row)
            k << w.model()->value(row, QStringLiteral("InvKey")).toInt();
        std::sort(k.begin(), k.end());
        return k;
    };
    TestSupport::DialogRecorder boxes;
    typed = QStringLiteral("100");
    w.cmdFind_Click();
    QCOMPARE(keys(), (QList<int>{1, 3, 4}));
    // The record label must count the matches, not the five invoices of the whole list. Either of
    // its two forms is accepted.
    QVERIFY(w.lblRecord->text().endsWith(QStringLiteral(" /3")) || w.lblRecord->text().contains(QStringLiteral("of 3")));
    // Moving on must keep the search condition; a page read without it would bring back invoices 2
    // and 8.
    w.cmdNext_Click();
    QCOMPARE(keys(), (QList<int>{1, 3, 4}));

    typed = QStringLiteral("BlueHill");
    w.cmdFind_Click();
    QCOMPARE(keys(), QList<int>{8});

    // A blank search: the whole invoice list again, still without the others.
    typed = QStringLiteral(" ");
    w.cmdFind_Click();
    QCOMPARE(keys(), (QList<int>{1, 2, 3, 4, 8}));
    QVERIFY(boxes.requests().isEmpty());
    FindPrompt::setDialog({});
}

// Walks three fresh dialogs through their outcomes: confirmed with options, confirmed with a blank
// text, and cancelled.
void tst_DocumentSearch::findDialog()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no database");
    {
        Find f;
        // Serves in both directions: set before Form_Load it makes the dialog offer the check box,
        // and after confirming it holds the user's choice, which is why it is false at the end of
        // this block.
        f.mbSeparate = true;
        f.Form_Load();
        f.show();
        // Qt reports a widget as visible only once its window is shown, so this can be asked only
        // after show().
        QVERIFY(f.chkShowSeparate->isVisible());
        QVERIFY(f.chkShowSeparate->isChecked());
        QVERIFY(!f.chkExact->isChecked());
        QVERIFY(f.txtFind->text().isEmpty());
        QVERIFY(f.cmdFind->isDefault());
        QTest::keyClicks(f.txtFind, QStringLiteral("Bob's"));
        f.chkExact->setChecked(true);
        f.chkShowSeparate->setChecked(false);
        saveWindowShot(&f, QStringLiteral("find-separate"));
        // Return in the text field works through the default button checked above and must confirm
        // and close the dialog.
        QTest::keyClick(f.txtFind, Qt::Key_Return);
        QVERIFY(f.mbFind);
        QCOMPARE(f.mbSearch, QStringLiteral("Bob's"));
        QVERIFY(!f.mbSeparate);
        QVERIFY(f.exactMatch());
        QVERIFY(!f.isVisible());
    }
    {
        Find f;
        f.Form_Load();
        f.show();
        QVERIFY(!f.chkShowSeparate->isVisible());
        QTest::keyClicks(f.txtFind, QStringLiteral("   "));
        saveWindowShot(&f, QStringLiteral("find-plain"));
        f.cmdFind->click();
        // A blank text still counts as a confirmed search. The list windows rely on this to show
        // the whole list again, so it must not look like a cancel.
        QVERIFY(f.mbFind);
        QCOMPARE(f.mbSearch, QString()); // blank gives the empty text
    }
    {
        Find f;
        f.Form_Load();
        f.show();
        QTest::keyClicks(f.txtFind, QStringLiteral("abc"));
        QTest::keyClick(f.txtFind, Qt::Key_Escape);
        // Escape must leave mbFind false even though a text was already typed.
        QVERIFY(!f.mbFind);
        QVERIFY(!f.isVisible());
    }
}

// Once the lists are registered, the find question of every list and editor
// is asked by the find dialog, which offers the separate form only on request.
void tst_DocumentSearch::findQuestionAsksTheDialog()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no database");
    // Has to come before ask(), since this registration connects the prompt to the Find dialog.
    registerListsCommands(CommandRegistry::instance(), AppContext::current());
    bool separateShown = true;
    // ask() blocks while the modal dialog is open, so the keystrokes are queued first. The timer
    // fires inside the dialog's event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<Find *>(QApplication::activeModalWidget());
        QVERIFY(f);
        separateShown = f->chkShowSeparate->isVisible();
        QTest::keyClicks(f->txtFind, QStringLiteral("50%"));
        f->chkExact->setChecked(true);
        QTest::keyClick(f->txtFind, Qt::Key_Return);
    });
    const FindPrompt::Result r = FindPrompt::ask(nullptr);
    // The variable began as true, so false here was read from the dialog itself. It also lets the
    // second question prove the opposite value.
    QVERIFY(!separateShown);
    QVERIFY(r.mbFind);
    QCOMPARE(r.mbSearch, QStringLiteral("50%"));
    QVERIFY(r.exact);
    QVERIFY(!r.separate);

    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<Find *>(QApplication::activeModalWidget());
        QVERIFY(f);
        separateShown = f->chkShowSeparate->isVisible();
        f->cmdCancel->click();
    });
    // The second argument asks for the separate form, so the check box must now be visible.
    // Cancelling gives a result with mbFind false.
    const FindPrompt::Result cancelled = FindPrompt::ask(nullptr, true);
    QVERIFY(separateShown);
    QVERIFY(!cancelled.mbFind);
    FindPrompt::setDialog({});
}

// The include after this line is needed because a class with Q_OBJECT is defined in a .cpp file,
// so its generated meta-object code must be compiled here.
TRO_TEST_MAIN(tst_DocumentSearch)
#include "tst_documentsearch.moc"
