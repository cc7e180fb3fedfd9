// Every list kind, every filter criterion, the quick filter, the find and
// the sorts, on both engines, over a database with documents of every kind:
// none of them may fail with an SQL error. Then what they find: a typed
// wildcard matches itself only, and every list comes back in a defined order.
#include "core/Module1.h"
#include "core/Session.h"
#include "database/tests/ViewTestDb.h"
#include "database/views/ViewCatalogue.h"
#include "lists/DocumentList.h"
#include "lists/DocumentListKinds.h"
#include "lists/DocumentSearch.h"
#include "lists/FilterConditions.h"
#include "lists/FilterSettings.h"
#include "lists/ListPaging.h"
#include "masterdata/MasterList.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

namespace {

// Documents the view fixture lacks: an estimate and an RMA ticket, and
// names with the LIKE wildcards in them.
const char *const kMoreRows = R"SQL(
INSERT INTO Estimate (InvKey, InvNomer, Date, Customer, Total, KeyCode, Status, CurrKey) VALUES
  (1, 'E-1', '2015-06-02 00:00:00', 1, 12.5, 'G', 0, 1);
INSERT INTO StatusRMA (StatusCode, StatusName) VALUES (0, 'Open');
INSERT INTO CustomerRMA (InvKey, InvNomer, IssuedDate, Customer, KeyCode, StatusRMA) VALUES
  (1, 'R-1', '2015-06-03 00:00:00', 1, 'G', 0);
)SQL";

// The criteria of the filter dialog, one at a time and all together.
QList<QPair<QString, FilterChoices>> criteria()
{
    // Entries keep the order of the add calls, and the merged entry goes in last because it is
    // built from the ones before it.
    QList<QPair<QString, FilterChoices>> out;
    auto add = [&](const char *name, const std::function<void(FilterChoices &)> &set) {
        // Each entry starts from fresh choices, so a failure under its name points to that one
        // criterion.
        FilterChoices c;
        set(c);
        out << qMakePair(QString::fromLatin1(name), c);
    };
    add("location", [](FilterChoices &c) { c.chkLocation = true; c.cmbLocation = QStringLiteral("Like"); c.txtLocation = QStringLiteral("o"); });
    add("date", [](FilterChoices &c) { c.chkDate = true; c.txtDateFrom = QStringLiteral("2000-01-01"); c.txtDateTo = QStringLiteral("2040-12-31"); });
    add("date paid", [](FilterChoices &c) { c.chkDatePaid = true; c.txtDatePaidFrom = QStringLiteral("2000-01-01"); c.txtDatePaidTo = QStringLiteral("2040-12-31"); });
    add("number", [](FilterChoices &c) { c.chkNumber = true; c.txtNumberFrom = QStringLiteral("0"); });
    // The apostrophe would end a quoted SQL literal early if the text were pasted into the
    // statement unescaped.
    add("name =", [](FilterChoices &c) { c.chkName = true; c.cmbName = QStringLiteral("="); c.txtName = QStringLiteral("O'Neil"); });
    add("name like", [](FilterChoices &c) { c.chkName = true; c.cmbName = QStringLiteral("Like"); c.txtName = QStringLiteral("e"); });
    add("total", [](FilterChoices &c) { c.chkTotal = true; c.cmbTotal = QStringLiteral(">"); c.txtTotal = QStringLiteral("0"); });
    add("balance", [](FilterChoices &c) { c.chkBalance = true; c.cmbBalance = QStringLiteral(">="); c.txtBalance = QStringLiteral("0"); });
    add("group", [](FilterChoices &c) { c.chkGroup = true; c.cmbGroup = QStringLiteral("Like"); c.txtGroup = QStringLiteral("G"); });
    add("status", [](FilterChoices &c) { c.chkStatus = true; c.cmbStatus = 0; c.statusName = QStringLiteral("Approved"); });
    add("item", [](FilterChoices &c) { c.chkItem = true; c.cmbItem = QStringLiteral("Like"); c.txtItem = QStringLiteral("B,N"); });
    add("address", [](FilterChoices &c) { c.chkAddress = true; c.txtAddress = QStringLiteral("Main"); });
    add("pref vendor", [](FilterChoices &c) { c.chkPrefVendor = true; c.cmbPrefVendor = QStringLiteral("Wholesale"); });
    FilterChoices all;
    // The merge copies a criterion's switch together with its operands. A criterion added above
    // joins the combined case only if it gets its own line here.
    for (const auto &one : std::as_const(out)) {
        const FilterChoices &c = one.second;
        if (c.chkLocation) { all.chkLocation = true; all.cmbLocation = c.cmbLocation; all.txtLocation = c.txtLocation; }
        if (c.chkDate) { all.chkDate = true; all.txtDateFrom = c.txtDateFrom; all.txtDateTo = c.txtDateTo; }
        if (c.chkDatePaid) { all.chkDatePaid = true; all.txtDatePaidFrom = c.txtDatePaidFrom; all.txtDatePaidTo = c.txtDatePaidTo; }
        if (c.chkNumber) { all.chkNumber = true; all.txtNumberFrom = c.txtNumberFrom; }
        if (c.chkTotal) { all.chkTotal = true; all.cmbTotal = c.cmbTotal; all.txtTotal = c.txtTotal; }
        if (c.chkBalance) { all.chkBalance = true; all.cmbBalance = c.cmbBalance; all.txtBalance = c.txtBalance; }
        if (c.chkGroup) { all.chkGroup = true; all.cmbGroup = c.cmbGroup; all.txtGroup = c.txtGroup; }
        if (c.chkStatus) { all.chkStatus = true; all.cmbStatus = c.cmbStatus; all.statusName = c.statusName; }
    }
    // Two entries above set the name, one with = and one with Like, so the loop leaves it out and
    // the combined case settles on Like here.
    all.chkName = true;
    all.cmbName = QStringLiteral("Like");
    all.txtName = QStringLiteral("e");
    // masterListsRunEveryCriterion compares against this exact label. If it changed, the reference
    // lists would match no entry and would never be loaded there.
    out << qMakePair(QStringLiteral("all"), all);
    return out;
}

QStringList documentKinds()
{
    // A kind with an empty query is left out. The tests that loop over document lists take their
    // kinds from here, so a new kind with a query is covered without touching them.
    QStringList out;
    for (const QString &regim : DocumentListKinds::regims())
        if (!DocumentListKinds::kind(regim).query.isEmpty())
            out << regim;
    return out;
}

// The keys of a loaded list in its order.
QList<qint64> listKeys(const ado::RecordsetPtr &rs, const QString &field)
{
    QList<qint64> out;
    // A missing or empty recordset gives an empty list before the cursor is moved at all.
    if (!rs || rs->RecordCount() == 0)
        return out;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        out << rs->value(field).toLongLong();
    // The loop ends with the cursor past the last row, so it is put back on the first one for
    // whoever reads the recordset next.
    rs->MoveFirst();
    return out;
}

}

// Runs the lists against a filled database. The first three tests mainly ask whether the SQL runs
// at all; the last two check which rows come back and in what order.
class TestEveryList : public QObject
{
    Q_OBJECT
private slots:
    // QtTest treats these as global data, so each test function runs once per engine row, and a
    // function with its own data runs for every combination of the two.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // QtTest calls this before every test function and again for every data row, so no run
    // inherits the program state of the one before.
    void init();
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void documentListsRunEveryCriterion();
    void masterListsRunEveryCriterion();
    void quickKeywordPerKind_data();
    void quickKeywordPerKind();
    void wildcardsMatchThemselves();
    void definedOrder();

private:
    void fill(SharedConnectionFixture &fx);
    // Owned by the fixture and replaced in init, so one directory object lives through the whole
    // of a test run.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

void TestEveryList::init()
{
    // The old directory must go first. Assigning straight from make_unique would construct the new
    // one while the old one still exists.
    m_dir.reset();
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    // The session and the admin flag are static and outlive a test, so both are put into a known
    // state here.
    Module1::CurrentSession.reset();
    Module1::IsAdmin = true;
}

void TestEveryList::fill(SharedConnectionFixture &fx)
{
    // The view fixture goes in first, since the extra rows refer to customer 1 and currency 1,
    // which they do not insert themselves.
    fx.script(ViewTestDb::fixtureSql());
    fx.script(QString::fromLatin1(kMoreRows));
}

void TestEveryList::documentListsRunEveryCriterion()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, ModuleSQL::viewNames());
    fill(fx);
    for (const QString &regim : documentKinds()) {
        // The filter builder is addressed by the list name, not by the regim.
        const QString page = DocumentListKinds::kind(regim).listName;
        for (auto [name, choices] : criteria()) {
            // A new list for each criterion keeps the previous filter out of the next statement.
            DocumentList list(regim);
            list.setFilterCondition(FilterConditions::build(page, choices));
            try {
                list.open();
            } catch (const std::exception &e) {
                // QFAIL leaves the function, so the first bad statement ends the run for this
                // engine. The message carries the SQL text to show which statement it was.
                QFAIL(qPrintable(QStringLiteral("%1, %2: %3\n%4").arg(regim, name, QString::fromUtf8(e.what()), list.sqlText())));
            }
        }
        // Every column as the sort, both ways, and the find over every column.
        DocumentList list(regim);
        // The field names are known only from an open list, so one plain load comes before the
        // sort loops.
        list.open();
        const QStringList fields = list.fields();
        QVERIFY2(!fields.isEmpty(), qPrintable(regim));
        for (int column = 0; column < fields.size(); ++column) {
            for (const bool descending : {false, true}) {
                // The direction is set before the column is clicked, and the list is then opened
                // again to run that sort. A list with 5 fields is opened 10 times here.
                list.sortSettings().setSortOrder(descending ? QStringLiteral("Desc") : QStringLiteral("Asc"));
                list.DataGrid1_HeadClick(column);
                try {
                    list.open();
                } catch (const std::exception &e) {
                    QFAIL(qPrintable(QStringLiteral("%1 sorted by %2: %3\n%4").arg(regim, fields.at(column), QString::fromUtf8(e.what()), list.sqlText())));
                }
            }
        }
        // The loops leave the last column sorted descending. The sort key goes back to 0 and the
        // list is reopened before the find takes its recordset.
        list.sortSettings().setSortKey(0);
        list.open();
        const QList<DocumentSearch::Column> columns = DocumentSearch::columnsOf(*list.recordset(), QList<bool>(fields.size(), false));
        // A number, a name with an apostrophe, a date and a wildcard are each tried against
        // columns of whatever type the list has, so most pairings do not fit and must still run.
        for (const QString &text : {QStringLiteral("1"), QStringLiteral("O'Neil"), QStringLiteral("2015-06-01"), QStringLiteral("%")}) {
            for (const bool exact : {false, true}) {
                // The result is dropped on purpose: the search over the loaded rows only has to
                // get through without an exception.
                DocumentSearch::matchingRows(*list.recordset(), columns, text, exact);
                // The server's page search reads the page table.
                const SqlCondition c = DocumentSearch::serverCondition(columns, text, exact);
                // An empty condition would leave the statement ending in a bare where, and a kind
                // without a page table has nothing to count from.
                if (c.isEmpty() || list.kind().pageTable.isEmpty())
                    continue;
                QVariantList params;
                // The call returns the text and fills params with the values that belong to it, so
                // it has to come before the query that uses both.
                const QString where = c.sql(&params);
                try {
                    fx.connection()->scalar(QStringLiteral("select count(*) from ") + list.kind().pageTable
                                                + QStringLiteral(" where ") + where, params);
                } catch (const std::exception &e) {
                    QFAIL(qPrintable(QStringLiteral("%1 find %2: %3").arg(regim, text, QString::fromUtf8(e.what()))));
                }
            }
        }
    }
}

void TestEveryList::masterListsRunEveryCriterion()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, ModuleSQL::viewNames());
    fill(fx);
    for (const MasterData::MasterKind &k : MasterData::masterKinds()) {
        MasterData::MasterList list;
        list.regim = k.regim;
        const bool filtered = !list.isReference();
        for (auto [name, choices] : criteria()) {
            // A reference list takes no filter, so repeating it for each criterion would run the
            // same statements again. It runs once, under the last label.
            if (!filtered && name != QLatin1String("all"))
                continue;
            // One list object serves all criteria here, unlike in the document test, so the old
            // condition and its values are cleared before each round.
            list.filter = {};
            if (filtered) {
                const SqlCondition c = FilterConditions::build(list.listName(), choices);
                list.filter.condition = c.sql(&list.filter.params);
            }
            try {
                // Counting and loading are separate calls under the same filter, and either may
                // fail on its own.
                list.countRows();
                list.load({});
            } catch (const std::exception &e) {
                QFAIL(qPrintable(QStringLiteral("%1, %2: %3").arg(k.regim, name, QString::fromUtf8(e.what()))));
            }
        }
    }
    // The item list's own criteria find their items.
    MasterData::MasterList items;
    items.regim = QStringLiteral("Product");
    FilterChoices c;
    c.chkName = true;
    c.cmbName = QStringLiteral("=");
    c.txtName = QStringLiteral("no such description");
    items.filter.condition = FilterConditions::build(QStringLiteral("ProductList"), c).sql(&items.filter.params);
    items.load({});
    // definedOrder requires more than one product in the fixture, so zero rows here shows that the
    // condition took effect and was not ignored.
    QCOMPARE(items.rs->RecordCount(), 0);
    QCOMPARE(items.countRows(), qsizetype(0));
}

void TestEveryList::quickKeywordPerKind_data()
{
    QTest::addColumn<QString>("regim");
    // One row per kind, named after it. With 3 kinds and 2 engines the test would run 6 times.
    for (const QString &regim : documentKinds())
        QTest::newRow(qPrintable(regim)) << regim;
}

void TestEveryList::quickKeywordPerKind()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    SharedConnectionFixture fx(engine, ModuleSQL::viewNames());
    fill(fx);
    QVERIFY(!DocumentListKinds::quickColumns(regim).isEmpty());
    // The texts e, O'Neil and _ only have to run; % and zz must also find nothing. A percent sign
    // passed on as a wildcard would match any text and give a count above zero.
    for (const QString &keyword : {QStringLiteral("e"), QStringLiteral("O'Neil"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("zz")}) {
        DocumentList list(regim);
        list.buildBaseCondition();
        list.setQuickKeyword(keyword);
        try {
            list.open();
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("%1: %2\n%3").arg(keyword, QString::fromUtf8(e.what()), list.sqlText())));
        }
        // The recordset of a paged list need not hold every matching row, so the total is counted
        // in the page table under the condition the list loads with.
        const qint64 rows = list.pages() ? ListPaging::CountRows(list.kind().pageTable, list.loadCondition())
                                         : list.recordset()->RecordCount();
        // No name or group of the fixture holds a percent sign.
        if (keyword == QLatin1String("%") || keyword == QLatin1String("zz"))
            QCOMPARE(rows, qint64(0));
    }
}

void TestEveryList::wildcardsMatchThemselves()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, ModuleSQL::viewNames());
    fill(fx);
    // MIN picks exactly one invoice. In C++ source the double backslash is a single one, so the
    // stored group is 50% off_a\b, holding both wildcards and a backslash.
    fx.exec(QStringLiteral("UPDATE Invoice SET KeyCode = ? WHERE InvKey = (SELECT MIN(InvKey) FROM Invoice WHERE TxnType = 0)"),
            {QStringLiteral("50% off_a\\b")});
    const qint64 invoices = fx.scalar(QStringLiteral("select count(*) from Invoice where TxnType = 0")).toLongLong();
    // With a single invoice, a count of 1 could not tell a literal match from a wildcard that
    // matches everything.
    QVERIFY(invoices > 1);
    struct Case { const char *text; qint64 rows; };
    // The last case tells the two readings apart: as a pattern, 5_% would match the stored 50%
    // because _ stands for the 0, giving 1. Taken literally, 5_% does not occur in the text,
    // giving 0.
    for (const Case &c : {Case{"%", 1}, Case{"_", 1}, Case{"0% o", 1}, Case{"f_a", 1}, Case{"\\", 1}, Case{"5_%", 0}}) {
        // The quick filter,
        DocumentList list(QStringLiteral("Invoice"));
        list.setQuickKeyword(QString::fromLatin1(c.text));
        list.open();
        const qint64 quick = list.pages() ? ListPaging::CountRows(QStringLiteral("InvPay2"), list.loadCondition())
                                          : list.recordset()->RecordCount();
        // The searched text serves as the failure message, since the counts alone would not say
        // which case broke.
        QVERIFY2(quick == c.rows, c.text);
        // and the filter dialog's group criterion.
        FilterChoices choices;
        choices.chkGroup = true;
        choices.cmbGroup = QStringLiteral("Like");
        choices.txtGroup = QString::fromLatin1(c.text);
        DocumentList filtered(QStringLiteral("Invoice"));
        // This path builds its condition from the dialog's choices instead of the quick keyword,
        // so its escaping is checked separately against the same expected counts.
        filtered.setFilterCondition(FilterConditions::build(QStringLiteral("InvoiceList"), choices));
        filtered.open();
        const qint64 byGroup = filtered.pages() ? ListPaging::CountRows(QStringLiteral("InvPay2"), filtered.loadCondition())
                                                : filtered.recordset()->RecordCount();
        QVERIFY2(byGroup == c.rows, c.text);
    }
}

void TestEveryList::definedOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, ModuleSQL::viewNames());
    fill(fx);
    // Without a saved sort every document list runs in key order, filtered
    // by date or not.
    for (const QString &regim : documentKinds()) {
        // An engine may read rows by another route once a date range is added, so an order that
        // came about by chance could hold in one case and not in the other.
        for (const bool byDate : {false, true}) {
            DocumentList list(regim);
            if (byDate) {
                FilterChoices c;
                c.chkDate = true;
                c.txtDateFrom = QStringLiteral("2000-01-01");
                c.txtDateTo = QStringLiteral("2040-12-31");
                list.setFilterCondition(FilterConditions::build(list.listName(), c));
            }
            list.open();
            const QList<qint64> k = listKeys(list.recordset(), QStringLiteral("InvKey"));
            // The keys are compared with a sorted copy of themselves: 1, 3, 2 fails against 1, 2,
            // 3. A kind with no rows or one row passes.
            QList<qint64> sorted = k;
            std::sort(sorted.begin(), sorted.end());
            QVERIFY2(k == sorted, qPrintable(regim));
        }
    }
    // The master lists: key order without a sort.
    for (const char *regim : {"Customer", "Vendor", "Product", "Warehouse"}) {
        MasterData::MasterList list;
        list.regim = QString::fromLatin1(regim);
        list.load({});
        // All four master lists are read through the same key field name.
        const QList<qint64> k = listKeys(list.rs, QStringLiteral("CustomerKey"));
        QList<qint64> sorted = k;
        std::sort(sorted.begin(), sorted.end());
        // A list of one row is in order whatever the query does, so at least two are demanded.
        QVERIFY2(k.size() > 1, regim);
        QVERIFY2(k == sorted, regim);
    }
    QCOMPARE(ListPaging::orderByClause(QStringLiteral("POrder"), QString()), QStringLiteral(" Order by InvKey"));
    // The key is added as a tie-breaker and follows the direction of the chosen column. This kind
    // uses ReceiverKey where the one above uses InvKey.
    QCOMPARE(ListPaging::orderByClause(QStringLiteral("Adjustment"), QStringLiteral("Date Desc")),
             QStringLiteral(" Order by Date Desc,ReceiverKey Desc"));
    // Without a unique last column, rows sharing a date could change places between two page
    // queries and show up twice or not at all.
    QCOMPARE(ListPaging::pageOrder(QStringLiteral("Date")), QStringLiteral("Date,InvKey"));
    // An order that already runs by the key needs no tie-breaker and stays as it is.
    QCOMPARE(ListPaging::pageOrder(QStringLiteral("InvKey Desc")), QStringLiteral("InvKey Desc"));
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it, at the end.
TRO_TEST_MAIN(TestEveryList)

#include "tst_everylist.moc"
