/*
 * Checks the document list with QtTest, from its SQL text and paging up to its windows and filter
 * dialog, once for each engine row added in initTestCase_data. A database test makes a
 * SharedConnectionFixture with the views, fills tables through invoices or manyDocuments, then
 * drives a bare DocumentList or a whole window. A bare list is usually taken through
 * buildBaseCondition, open, and then the navigator or a head click. Saved choices, the session,
 * the command registry and AppContext outlive a single list, so set-up order matters and several
 * tests put them back. The long-list tests compare a list read piece by piece with the same list
 * read whole.
 */
#include "core/Module1.h"
#include "core/Session.h"
#include "lists/DocumentList.h"
#include "lists/DocumentSearch.h"
#include "lists/FilterSettings.h"
#include "lists/ListColumns.h"
#include "lists/ListModel.h"
#include "lists/ListPaging.h"
#include "lists/ui/Filter.h"
#include "lists/ui/InvoiceList1.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"
#include "core/AppContext.h"
#include "database/RecordsetModel.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/Ini.h"
#include "testsupport/RecordsetRows.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"
#include "testsupport/WindowShot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// The document list window and its rules: the load's condition and query,
// the quick keyword, the columns, the navigator, the sorting and the rights.
class tst_DocumentList : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs the test functions once per row of this global table, combined with a function's
    // own rows. A test that needs the engine name takes it with TRO_FETCH_GLOBAL_ENGINE; the tests
    // of pure rules are repeated without using it.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void init();
    // Runs once after the last test, so fixtures can share connections between tests until then.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void invoiceLoadCondition();
    void quickKeyword();
    // QtTest pairs a test with its rows by name: navigator gets the rows of navigator_data.
    // Renaming one of the two without the other breaks the pair, and QFETCH then finds no data.
    void navigator_data();
    void navigator();
    void pagedFetchOnServerTable();
    void defaultInvoiceColumns();
    void columnOptions_data();
    void columnOptions();
    void pagedHeadClick();
    void unpagedHeadClick();
    void receiverSortKeyFive();
    void savedSortIsChecked();
    void deleteNeedsEditRight_data();
    void deleteNeedsEditRight();
    void everyKindLoads();
    void filterDialogPages();
    void costFilterNeedsTheCostRight();
    void filterKeptByItsList();
    void filterDialogResult();
    void optionsPerKind_data();
    void optionsPerKind();
    void streamedAsWhole_data();
    void streamedAsWhole();
    void windowShowsFirstRowsFirst();
    void reloadEndsOldRead();

private:
    // Owned here and replaced by init, so what a test leaves in its program directory does not
    // reach the next test.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

namespace {

// Handed to each fixture in these tests. The invoice list selects from InvPay2, and the paging
// tests count and page that view directly, so it has to stay in the list.
const QStringList kViews = {QStringLiteral("PaymentDetaili2"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetailO2"),
                            QStringLiteral("ShippedOrder"), QStringLiteral("OrderSale0"), QStringLiteral("PaymentDetailVenO"),
                            QStringLiteral("POrderPay"), QStringLiteral("PaymentDetailVenR"), QStringLiteral("ReceivPay"),
                            QStringLiteral("PaymentApply0"), QStringLiteral("PaymentAppVen0")};

// The doubled quotes are SQL escapes for one quote. Customer 1 has O'Neil in the name and customer
// 2 only in the e-mail, which quickKeyword relies on. Keys 1 to 4 must exist because invoices
// hands out just these customers.
const char *const kCustomers = R"SQL(
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, Email) VALUES
  (1,'C1','O''Neil','O''Neil Ltd','on@x.ie'),(2,'C2','Smith','Smith Co','x@o''neil.ie'),(3,'C3','Brown','Brown Co','b@x'),
  (4,'C4','Grey','Grey Co','g@x');
)SQL";

// n invoices of customers 1 to 4, numbered from 1000, totals 10, 20, ...
void invoices(SharedConnectionFixture &fx, int n)
{
    // The series starts at i = 1, so the first number is 1001 and invoice i has the total i*10.
    // The starting SELECT gives its row whatever n is, so n = 0 would still insert one invoice;
    // callers that want an empty table must not call this. The invoices share one date, so sorting
    // by date alone cannot order them.
    fx.exec(QStringLiteral(
                "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i < ?) "
                "INSERT INTO Invoice (InvNomer, TxnType, Date, Customer, Status, Total, KeyCode, CurrKey, ExchangeRate) "
                "SELECT CAST(1000+i AS varchar(20)), 0, ?, 1 + (i % 4), 0, i*10, 'G', 1, 1 FROM s"),
            {n, QDateTime(QDate(2015, 6, 1), QTime(0, 0))});
}

// Gives one entry per column from 1 to upTo, with "-" for a hidden one, so an entry's position
// still tells its column: entry 0 is column 1. Column 0 is left out. With fewer columns than upTo
// the result is shorter, and a comparison with seven captions then fails.
QStringList visibleCaptions(const QList<ListColumns::Column> &cols, int upTo)
{
    QStringList out;
    for (int i = 1; i <= upTo && i < cols.size(); ++i)
        out << (cols[i].hidden ? QStringLiteral("-") : cols[i].caption);
    return out;
}

}

void tst_DocumentList::init()
{
    // The old directory must be gone before the new one is made. Assigning the new one directly
    // would construct it first and destroy the old one afterwards.
    m_dir.reset();
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    // Rights of a user logged in by an earlier test must not decide what this test is shown.
    Module1::CurrentSession.reset();
}

// Follows a saved group filter through the load: buildBaseCondition turns the saved choice into a
// condition, and open appends the kind's own TxnType=0 and writes the query.
void tst_DocumentList::invoiceLoadCondition()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 8);
    const QString ini = FilterSettings::iniFile();
    // The saved choice has to be written before buildBaseCondition, which reads it. It asks for
    // "g" while the invoices hold "G", so the eight rows expected below also show that the
    // comparison ignores case.
    modINI::WriteIniValue(ini, QStringLiteral("InvoiceList"), QStringLiteral("chkGroup"), QStringLiteral("1"));
    modINI::WriteIniValue(ini, QStringLiteral("InvoiceList"), QStringLiteral("cmbGroup"), QStringLiteral("="));
    modINI::WriteIniValue(ini, QStringLiteral("InvoiceList"), QStringLiteral("txtGroup"), QStringLiteral("g"));
    DocumentList list(QStringLiteral("Invoice"));
    // A new list has no filter of its own until buildBaseCondition runs, even with a choice
    // already saved.
    QVERIFY(!list.filterBuilt());
    QVERIFY(list.buildBaseCondition());
    QCOMPARE(list.filterCondition().text(fx.isServer()).left(1), QStringLiteral(" "));
    QVERIFY(list.filterBuilt());
    list.open();
    QCOMPARE(list.loadCondition().text(fx.isServer()), QStringLiteral(" KeyCode ='g' AND TxnType=0 "));
    // text() writes the value into the condition, while the SQL keeps a ? for it and passes the
    // value as a parameter. The two spaces after Where come from the condition's own leading
    // space.
    QVERIFY(list.sqlText().startsWith(QStringLiteral("select * from InvPay2 Where  KeyCode =? AND TxnType=0 ")));
    // The query reads from the view InvPay2, so a column still qualified with the table name
    // Invoice would not resolve.
    QVERIFY(!list.sqlText().contains(QStringLiteral("Invoice.")));
    QVERIFY(list.recordset());
    // A paged list holds just one page in its recordset, so there the total of 8 is checked
    // through the label instead of RecordCount.
    if (!list.pages()) {
        QCOMPARE(list.recordset()->RecordCount(), qsizetype(8));
    } else {
        // The new page size takes effect with the next navigator command, here First: rows 1 to 5
        // of 8.
        list.pageSize = 5;
        list.First();
        QCOMPARE(list.pageLabel(), QStringLiteral("1 to 5 /8"));
    }
    // With the dialog's condition current, a reload keeps it and adds the kind's condition again.
    list.open();
    QVERIFY(list.loadCondition().text(false).endsWith(QStringLiteral("AND TxnType=0 ")));
}

// Checks that the quick keyword searches name, group and e-mail, that a quote in it is escaped,
// and that open joins it to the condition.
void tst_DocumentList::quickKeyword()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 8);
    // Invoice 1003 belongs to customer 4 (1 + 3 % 4), whose name and e-mail do not match. It can
    // be found only by its group.
    fx.exec(QStringLiteral("UPDATE Invoice SET KeyCode=? WHERE InvNomer=?"), {QStringLiteral("x O'Neil"), QStringLiteral("1003")});
    // Gives customer 3 an address that does not match either, so 1002 and 1006 must stay out of
    // the count.
    fx.exec(QStringLiteral("UPDATE Customer SET Email=? WHERE CustomerKey=3"), {QStringLiteral("nobody@x")});
    DocumentList list(QStringLiteral("Invoice"));
    list.buildBaseCondition();
    // Set before open, because open is what builds the load condition with the keyword in it.
    list.setQuickKeyword(QStringLiteral("o'neil"));
    list.open();
    // The brackets keep the three alternatives together; without them an AND beside them would
    // bind to one alternative only. The keyword is lower case and the stored names are not, so the
    // expected count also needs a match that ignores case.
    QVERIFY(list.loadCondition().text(false).contains(
        QStringLiteral("(FullName LIKE '%o''neil%' OR KeyCode LIKE '%o''neil%' OR Email LIKE '%o''neil%')  ")));
    // The recordset of a paged list would give the size of its page, not the number of matches.
    // Counting on the view with the same condition gives the total for both ways of loading.
    const qint64 n = list.pages() ? ListPaging::CountRows(QStringLiteral("InvPay2"), list.loadCondition())
                                  : list.recordset()->RecordCount();
    // Invoice i belongs to customer 1 + (i % 4): O'Neil by name has 1004 and 1008, the customer with
    // her name in the e-mail 1001 and 1005, and 1003 carries it in its group.
    QCOMPARE(n, qint64(5));
}

// Each letter of commands is one navigator step: F First, N Next, P Previous, L Last. labels and
// counts need one entry per letter, since navigator indexes them with the position of the step.
void tst_DocumentList::navigator_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("counts");
    // The second Next finds no further page and stays at 51 to 100. Last is not the same page: it
    // starts at 100 - 50 - 1 = 49 and so holds 52 rows.
    QTest::newRow("100 by 50") << 100 << 50 << "FNNPL"
                               << QStringList{"1 to 50 /100", "51 to 100 /100", "51 to 100 /100", "1 to 50 /100", "49 to 100 /100"}
                               << QList<int>{50, 50, 50, 50, 52};
    // Next after Last: the page from end − P to the last row.
    QTest::newRow("100 by 50, last then next") << 100 << 50 << "LN" << QStringList{"49 to 100 /100", "51 to 100 /100"}
                                               << QList<int>{52, 50};
    // With no rows the label keeps its start at 1 and has 0 as the end and the total.
    QTest::newRow("empty") << 0 << 50 << "F" << QStringList{"1 to 0 /0"} << QList<int>{0};
    // The last page would start before the first row (20 - 200 - 1), so it starts at row 1
    // instead.
    QTest::newRow("20 by 200") << 20 << 200 << "L" << QStringList{"1 to 20 /20"} << QList<int>{20};
    // The first page is read before the count: a page one row short holds
    // every row, a full one is counted.
    QTest::newRow("49 by 50") << 49 << 50 << "FNL" << QStringList{"1 to 49 /49", "1 to 49 /49", "1 to 49 /49"}
                              << QList<int>{49, 49, 49};
    // A full first page does not yet mean that more rows follow. The count gives 50 here, so Next
    // has nowhere to go.
    QTest::newRow("50 by 50") << 50 << 50 << "FNL" << QStringList{"1 to 50 /50", "1 to 50 /50", "1 to 50 /50"}
                              << QList<int>{50, 50, 50};
    // Next shows the one row left over. For Last, 51 - 50 - 1 = 0 is raised to 1, so its page
    // holds all 51 rows, one more than the page size.
    QTest::newRow("51 by 50") << 51 << 50 << "FNPL"
                              << QStringList{"1 to 50 /51", "51 to 51 /51", "1 to 50 /51", "1 to 51 /51"}
                              << QList<int>{50, 1, 50, 51};
}

// Plays the row's letters on one list and checks label and row count after each step, so a wrong
// step is caught where it happens. The expected values are the same for each engine: the navigator
// commands page the list whether or not open loaded it in pages.
void tst_DocumentList::navigator()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, rows);
    QFETCH(int, pageSize);
    QFETCH(QString, commands);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, counts);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    // invoices would insert one row even for 0, so the empty case must skip it.
    if (rows > 0)
        invoices(fx, rows);
    DocumentList list(QStringLiteral("Invoice"));
    list.buildBaseCondition();
    list.open();
    // open has already run with the default size. The first command in each row is F or L, which
    // reads again with this size.
    list.pageSize = pageSize;
    for (int i = 0; i < commands.size(); ++i) {
        // Other letters would fall through without a command and be compared with the state of the
        // step before.
        switch (commands[i].toLatin1()) {
        case 'F': list.First(); break;
        case 'N': list.Next(); break;
        case 'P': list.Previous(); break;
        case 'L': list.Last(); break;
        }
        QCOMPARE(list.pageLabel(), labels[i]);
        QCOMPARE(int(list.recordset()->RecordCount()), counts[i]);
    }
}

// Calls the ListPaging functions directly on InvPay2, without a DocumentList, to fix their row
// limits and order.
void tst_DocumentList::pagedFetchOnServerTable()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 12);
    SqlCondition c;
    c.addSql(QStringLiteral("TxnType=0 "));
    QCOMPARE(ListPaging::CountRows(QStringLiteral("InvPay2"), c), qint64(12));
    // The end row is exclusive: from 1 to 4 gives rows 1, 2 and 3. With the highest total first,
    // the first row is invoice 1012 with 12 * 10 = 120.
    ado::RecordsetPtr rs = ListPaging::OpenRSpage(QStringLiteral("InvPay2"), QString(), QStringLiteral("Total Desc"), c, 1, 4);
    QVERIFY(rs);
    QCOMPARE(rs->RecordCount(), qsizetype(3));
    QCOMPARE(rs->value(u"InvNomer").toString(), QStringLiteral("1012"));
    // The last rows, read from the end of the order, stand in the order.
    QCOMPARE(ListPaging::reversedOrder(QStringLiteral("Total Desc,InvPay2.Date, InvKey Asc")),
             QStringLiteral("Total,InvPay2.Date Desc,InvKey Desc"));
    rs = ListPaging::OpenRSlastPage(QStringLiteral("InvPay2"), QStringLiteral("Total Desc"), c, 3);
    QVERIFY(rs);
    QStringList last;
    // Totals fall from 120 to 10, so the last three rows are 30, 20 and 10, the invoices 1003,
    // 1002 and 1001. In the reversed order used for reading they would come as 1001 first, which
    // this comparison would catch.
    for (; !rs->EOF_(); rs->MoveNext())
        last << rs->value(u"InvNomer").toString();
    QCOMPARE(last, (QStringList{"1003", "1002", "1001"}));
    // A failing count gives 0 without a message.
    TestSupport::DialogRecorder boxes;
    // The recorder has to exist before this call to catch a message box. The 0 therefore cannot be
    // told apart from an empty table by the result alone.
    QCOMPARE(ListPaging::CountRows(QStringLiteral("NoSuchTable"), c), qint64(0));
    QVERIFY(boxes.requests().isEmpty());
}

// Fixes the invoice columns that a user without saved options sees. No database is needed: the
// column rules work on the list of source fields.
void tst_DocumentList::defaultInvoiceColumns()
{
    const QStringList fields = DocumentListKinds::sourceFields(QStringLiteral("Invoice"));
    QList<ListColumns::Column> cols = ListColumns::rules(ListColumns::RuleSet::FullLoad, QStringLiteral("Invoice"),
                                                         QStringLiteral("Customer"), fields);
    // A null variant means that no options are saved and leaves the default columns as they are. A
    // text with option lines hides the columns it does not name, as columnOptions shows.
    ListColumns::applyOptions(cols, QVariant());
    QCOMPARE(visibleCaptions(cols, 7),
             (QStringList{"Invoice #", "Date", "Customer", "Balance", "Total", "Currency", "-"}));
    // The captions above start at column 1, so cols[1] is the number, cols[2] the date, cols[3]
    // the customer, cols[4] the balance and cols[5] the total.
    QCOMPARE(cols[1].widthTwips, 900);
    QCOMPARE(cols[2].widthTwips, 900);
    QCOMPARE(cols[3].widthTwips, 1500);
    QCOMPARE(cols[4].widthTwips, 1000);
    QCOMPARE(cols[4].alignment, Qt::Alignment(Qt::AlignRight));
    QCOMPARE(cols[4].format, RecordsetModel::Amount);
    QCOMPARE(cols[5].format, RecordsetModel::Amount);
    // The hidden column 0 is the reason why visibleCaptions starts at 1.
    QVERIFY(cols[0].hidden);
    // The second rule set gives keys a small width and other names a description caption.
    const QList<ListColumns::Column> second = ListColumns::rules(
        ListColumns::RuleSet::SecondSet, QStringLiteral("CustomerRMA"), QStringLiteral("Customer"),
        DocumentListKinds::sourceFields(QStringLiteral("CustomerRMA")));
    // Column 0 of the second set gets a width of 200, and the number in column 1 takes its caption
    // from the kind's name.
    QCOMPARE(second[0].widthTwips, 200);
    QCOMPARE(second[1].caption, QStringLiteral("CustomerRMA #"));
}

// An option line reads scrHead,check,number,shown,caption, and the lines are separated by CR LF.
// The number counts from the first column after column 0, so number 3 is cols[4], the balance.
void tst_DocumentList::columnOptions_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("empty text") << "" << QStringList{"Invoice #", "Date", "Customer", "Balance", "Total", "-", "-"};
    // The lines need not be in column order. Number 0 renames the first visible column to "No",
    // number 3 shows the balance, and the columns without a line are hidden.
    QTest::newRow("balance renamed") << "scrHead,check,3,1,Balance\r\nscrHead,check,0,1,No" << QStringList{"No", "-", "-", "Balance", "-", "-", "-"};
    // The flag 0 hides the balance. The others have no line at all, so nothing stays visible.
    QTest::newRow("balance hidden") << "scrHead,check,3,0,Balance" << QStringList{"-", "-", "-", "-", "-", "-", "-"};
    // The caption ends at the next comma: "Name, first" becomes "Name". A caption saved with a
    // comma therefore loses its rest.
    QTest::newRow("caption cut at comma") << "scrHead,check,2,1,Name, first" << QStringList{"-", "-", "Name", "-", "-", "-", "-"};
    // A number past the last column must be passed over without touching the list's bounds. The
    // text still counts as saved options, so the remaining columns are hidden.
    QTest::newRow("beyond the grid") << "scrHead,check,99,1,Far" << QStringList{"-", "-", "-", "-", "-", "-", "-"};
}

void tst_DocumentList::columnOptions()
{
    QFETCH(QString, options);
    QFETCH(QStringList, shown);
    QList<ListColumns::Column> cols = ListColumns::rules(ListColumns::RuleSet::FullLoad, QStringLiteral("Invoice"),
                                                         QStringLiteral("Customer"),
                                                         DocumentListKinds::sourceFields(QStringLiteral("Invoice")));
    ListColumns::applyOptions(cols, QVariant(options));
    QCOMPARE(visibleCaptions(cols, 7), shown);
}

// A head click on a paged list sorts in the database and reads the page again at once, so it
// returns false: the caller has nothing to reload.
void tst_DocumentList::pagedHeadClick()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 30);
    // DbKind is shared by the whole program. Its value is kept here and put back at the end, so
    // later tests run with their own engine's kind.
    const ado::Engine prevKind = Module1::DbKind;
    Module1::DbKind = ado::Engine::PostgreSQL;  // the paged path runs on both engines
    DocumentList list(QStringLiteral("Invoice"));
    list.buildBaseCondition();
    list.open();
    list.pageSize = 10;
    list.First();
    QCOMPARE(list.sortText(), QStringLiteral("InvKey"));
    // Looked up by name, so the click reaches the right column even if the view's columns move.
    const int total = list.recordset()->fieldIndex(u"Total");
    // The first click on a new column sorts downwards, and further clicks switch between the two
    // directions. With 30 invoices the first row is then 1030 (total 300) or 1001 (total 10).
    const QStringList expected = {"Total Desc", "Total", "Total Desc"};
    const QStringList first = {"1030", "1001", "1030"};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!list.DataGrid1_HeadClick(total));
        QCOMPARE(list.sortText(), expected[i]);
        QCOMPARE(list.recordset()->value(u"InvNomer").toString(), first[i]);
        // The saved setting must follow the shown order, as the next load starts from it.
        QCOMPARE(list.sortSettings().sortString(list.fields()), expected[i]);
    }
    Module1::DbKind = prevKind;
}

// A head click on a list loaded whole only saves the key and the direction and returns true; the
// caller has to call open to see the new order.
void tst_DocumentList::unpagedHeadClick()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 3);
    DocumentList list(QStringLiteral("Payment"));
    list.buildBaseCondition();
    list.open();
    // The object reads and writes the stored setting instead of holding a copy: the checks below
    // see the clicks through it without fetching it again, and it can be changed although it is
    // const.
    const ListPaging::SortSettings s = list.sortSettings();
    s.setSortOrder(QStringLiteral("Desc"));
    // Column 4 was not the sort column before, so the click takes over the saved direction Desc.
    // The second click is on the same column and turns it to Asc.
    QVERIFY(list.DataGrid1_HeadClick(4));
    QCOMPARE(s.sortKey(), 4);
    QCOMPARE(s.sortOrder(), QStringLiteral("Desc"));
    QVERIFY(list.DataGrid1_HeadClick(4));
    QCOMPARE(s.sortOrder(), QStringLiteral("Asc"));
    // The reload sorts by the column's field with the tie-break.
    list.open();
    QVERIFY2(list.sqlText().endsWith(QStringLiteral(" Order by Total,InvKey")), qPrintable(list.sqlText()));
}

// Covers how a saved sort key becomes a field and then an ORDER BY clause.
void tst_DocumentList::receiverSortKeyFive()
{
    // An empty field list is passed on purpose: for receivers key 5 gives Total without looking at
    // the fields.
    QCOMPARE(ListPaging::sortForKey(QStringLiteral("Receiver"), 5, {}, false, QString()), QStringLiteral("Total"));
    QCOMPARE(ListPaging::sortForKey(QStringLiteral("Receiver"), 5, {}, true, QString()), QStringLiteral("Total Desc"));
    // InvKey is added as the tie-break and takes the direction of the sort, so equal totals also
    // run downwards. Without a tie-break, rows with equal values could change places between two
    // page reads.
    QCOMPARE(ListPaging::orderByClause(QStringLiteral("Receiver"), QStringLiteral("Total Desc")),
             QStringLiteral(" Order by Total Desc,InvKey Desc"));
    QCOMPARE(ListPaging::sortForKey(QStringLiteral("Invoice"), 8, DocumentListKinds::sourceFields(QStringLiteral("Invoice")),
                                    false, QString()),
             QStringLiteral("Invoice.KeyCode"));
    // The sort is kept with the table name Invoice, but the query reads from InvPay2, so the
    // qualifier is exchanged when the clause is written.
    QCOMPARE(ListPaging::orderByClause(QStringLiteral("Invoice"), QStringLiteral("Invoice.KeyCode")),
             QStringLiteral(" Order by InvPay2.KeyCode,InvKey"));
    // A saved key before the grid has columns leaves the list unsorted.
    QCOMPARE(ListPaging::sortForKey(QStringLiteral("Payment"), 3, {}, false, QString()), QString());
}

// The sort text goes into the ORDER BY itself, where no parameter can stand for a column.
// checkedSort therefore passes only known fields, with an optional view name and direction, and
// falls back to the key otherwise.
void tst_DocumentList::savedSortIsChecked()
{
    const QStringList fields = DocumentListKinds::sourceFields(QStringLiteral("Invoice"));
    QCOMPARE(ListPaging::checkedSort(QStringLiteral("Total Desc"), fields, QStringLiteral("InvKey")), QStringLiteral("Total Desc"));
    QCOMPARE(ListPaging::checkedSort(QStringLiteral("InvPay2.Date,InvKey"), fields, QStringLiteral("InvKey")),
             QStringLiteral("InvPay2.Date,InvKey"));
    // In turn: a second statement, a subquery, an unknown column, a doubled direction and a column
    // position. One bad part rejects the whole text; nothing of "Total Desc Desc" is kept.
    for (const char *bad : {"Total; drop table Invoice", "(select 1)", "NoSuchColumn", "Total Desc Desc", "1"})
        QCOMPARE(ListPaging::checkedSort(QString::fromLatin1(bad), fields, QStringLiteral("InvKey")), QStringLiteral("InvKey"));
}

void tst_DocumentList::deleteNeedsEditRight_data()
{
    QTest::addColumn<bool>("editRight");
    QTest::newRow("without") << false;
    QTest::newRow("with") << true;
}

// Opens the invoice tab of the main window as a clerk and tries to delete by key and by handler,
// with and without the edit right. Button, menu command and the delete itself must agree.
void tst_DocumentList::deleteNeedsEditRight()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, editRight);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 3);
    // Set up before the window exists: the database hooks report an open connection, and ending
    // the program does nothing, so the test process goes on.
    AppContext::current().reset();
    AppContext::current().database.CheckmConn = [] { return true; };
    AppContext::current().database.OpenConnection = [] { return true; };
    AppContext::current().shell.endProgram = [] {};
    CommandRegistry::instance().clear();
    registerListsCommands(CommandRegistry::instance(), AppContext::current());
    int deletes = 0;
    // Counts instead of deleting, so the three invoices stay and only the way to the command is
    // tested.
    CommandRegistry::instance().registerCommand(QStringLiteral("DocumentDelete:Invoice"), [&deletes] { ++deletes; });
    Module1::UserRights rights;
    // Viewing and creating are granted in both rows. The edit right is the only difference, so a
    // different result can come only from it.
    rights.granted[Module1::Right::index(Module1::Right::InvoiceList)] = true;
    rights.granted[Module1::Right::index(Module1::Right::InvoiceNew)] = true;
    rights.granted[Module1::Right::index(Module1::Right::InvoiceEdit)] = editRight;
    Module1::CurrentSession.loginUser(3, QStringLiteral("clerk"), QString(), rights);
    {
        // The window lives in a block of its own, so it is destroyed before the session, the
        // registry and the context are reset.
        frmMain w;
        w.resize(1100, 700);
        w.ChangeTab(ListKind::Invoices);
        QCoreApplication::processEvents();
        auto *panel = qobject_cast<InvoiceList1 *>(w.panel(ListKind::Invoices));
        QVERIFY(panel);
        // isHidden tells whether the button itself was hidden. isVisible would also be false while
        // a parent is not on the screen.
        QCOMPARE(panel->button(QStringLiteral("cmdDelete"))->isHidden(), !editRight);
        QCOMPARE(w.isCommandVisible(QStringLiteral("mnuLDelete")), editRight);
        QTest::keyClick(panel->DataGrid1, Qt::Key_F8);
        // Calls the handler directly, past the hidden button, so the right must be checked there
        // as well and not only in what is shown. F8 and this call each count once, which gives the
        // expected 2.
        QMetaObject::invokeMethod(panel, "cmdDelete_Click");
        QCOMPARE(deletes, editRight ? 2 : 0);
        saveWindowShot(&w, QStringLiteral("mainwindow-invoices-") + engine);
    }
    Module1::CurrentSession.reset();
    CommandRegistry::instance().clear();
    AppContext::current().reset();
}

// Loads each kind's window twice, first on empty tables and then with 60 invoices, and checks
// title, messages and the navigator's place.
void tst_DocumentList::everyKindLoads()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    AppContext::current().database.CheckmConn = [] { return true; };
    for (const bool full : {false, true}) {
        if (full) {
            fx.script(QString::fromLatin1(kCustomers));
            invoices(fx, 60);
        }
        for (const QString &regim : DocumentListKinds::regims()) {
            // A new recorder for each kind, so its first text belongs to this load.
            TestSupport::DialogRecorder boxes;
            InvoiceList1 w;
            // The kind must be set before Form_Load, which builds the list from it.
            w.regim = regim;
            w.resize(1000, 500);
            const bool ok = w.Form_Load();
            w.show();
            QCoreApplication::processEvents();
            // This kind is expected to fail: Form_Load returns false and reports it in a message
            // box. There is no list to check after that, so the loop goes on.
            if (regim == QLatin1String("VendorRMA")) {
                QVERIFY(!ok);
                QVERIFY(boxes.texts().value(0).startsWith(QStringLiteral("InvoiceList1_Load: ")));
                continue;
            }
            QVERIFY2(ok, qPrintable(regim + QLatin1Char(' ') + boxes.texts().join(QLatin1Char('|'))));
            QCOMPARE(w.windowTitle(), DocumentListKinds::kind(regim).caption);
            // The full round adds rows to the Invoice table alone, so a row count is checked for
            // this kind only.
            if (full && regim == QLatin1String("Invoice"))
                QCOMPARE(w.model()->rowCount(), 60);
            // The navigator stands under the grid's lower right corner, inside
            // the window, and covers no row of the list.
            const QRect nav = w.pctNavigator->geometry();
            // Geometry is taken after show and processEvents, when the layout has placed the
            // widgets. QRect::bottom is the last row of pixels that still belongs to the grid, so
            // > means fully below it.
            QVERIFY(w.rect().contains(nav));
            QVERIFY(nav.top() > w.DataGrid1->geometry().bottom());
            QVERIFY(nav.right() > w.DataGrid1->geometry().center().x());
            saveWindowShot(&w, QStringLiteral("list-%1-%2-%3").arg(regim, full ? QStringLiteral("full") : QStringLiteral("empty"), engine));
        }
    }
}

// Opens each page of the filter dialog once, then follows one OK on the invoice page from the
// widgets to the condition and the saved settings.
void tst_DocumentList::filterDialogPages()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the dialog reads only the status list");
    SharedConnectionFixture fx(engine, kViews);
    for (const char *page : {"InvoiceList", "WorkOrderList", "TransferList", "PaymentList", "CustomerRMA", "ProductList",
                             "CustomerList", "Statement"}) {
        Filter f(QString::fromLatin1(page));
        f.Form_Load();
        f.show();
        QCoreApplication::processEvents();
        saveWindowShot(&f, QStringLiteral("filter-") + QString::fromLatin1(page));
    }
    // OK builds the invoice page's condition, saves it and hands it over.
    Filter f(QStringLiteral("InvoiceList"));
    f.Form_Load();
    // A value field can be used only while its check box is set.
    QVERIFY(!f.txtName->isEnabled());
    f.chkName->setChecked(true);
    QVERIFY(f.txtName->isEnabled());
    f.cmbName->setEditText(QStringLiteral("="));
    f.txtName->setText(QStringLiteral("O'Brien"));
    f.chkNumber->setChecked(true);
    f.txtNumberFrom->setText(QStringLiteral("100"));
    // The upper end of the number range was left empty, so OK fills it with fifteen nines, in the
    // field as well as in the condition.
    QVERIFY(f.cmdOK_Click());
    // The order of the parts is fixed by the page, not by the order of input: the number stands
    // first although the name was entered first. The quote is doubled in the SQL text.
    QCOMPARE(f.result().condition.text(false),
             QStringLiteral(" InvNomer  Between '100' AND '999999999999999' AND FullName ='O''Brien'"));
    QCOMPARE(f.txtNumber->text(), QStringLiteral("999999999999999"));
    QVERIFY(f.result().accepted);
    // The settings keep the name as typed, with a single quote; escaping belongs to the condition
    // text.
    QCOMPARE(modINI::ReadIniValue(FilterSettings::iniFile(), QStringLiteral("InvoiceList"), QStringLiteral("txtName"), {}),
             QStringLiteral("O'Brien"));
}

// The item-with-cost page's balance row filters on the item's cost. The
// administrator is offered it and a saved choice on it applies; a clerk
// without the Cost right is not offered it and the same saved choice is
// dropped, whether the dialog builds it or the list rebuilds it silently.
void tst_DocumentList::costFilterNeedsTheCostRight()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    const QString page = QStringLiteral("ProductWListL");
    // Saves the choice "cost above 5". It is called before each of the two ways of building the
    // condition, because OK saves the dialog's own state and could leave no choice behind for
    // rebuild.
    const auto saveCost = [&] {
        const QString ini = FilterSettings::iniFile();
        modINI::WriteIniValue(ini, page, QStringLiteral("chkBalance"), QStringLiteral("1"));
        modINI::WriteIniValue(ini, page, QStringLiteral("cmbBalance"), QStringLiteral(">"));
        modINI::WriteIniValue(ini, page, QStringLiteral("txtBalance"), QStringLiteral("5"));
    };
    // What one user gets: whether the balance row is shown, the condition after OK, and the
    // condition rebuilt from the saved choice without a dialog.
    struct Seen
    {
        bool offered;
        QString dialog, rebuilt;
    };
    const auto run = [&] {
        saveCost();
        Filter f(page);
        f.Form_Load();
        f.show();
        QCoreApplication::processEvents();
        // isVisible is true only for a widget on a shown window, so the dialog has to be shown
        // before this line.
        Seen s{f.chkBalance->isVisible(), {}, {}};
        f.cmdOK_Click();
        s.dialog = f.result().condition.text(false);
        saveCost();
        s.rebuilt = FilterSettings::rebuild(page).text(false);
        return s;
    };
    Module1::CurrentSession.reset();
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    const Seen boss = run();
    QVERIFY(boss.offered);
    // On this page the balance row stands for the field YourCost, and the number is written
    // without quotes.
    QCOMPARE(boss.dialog, QStringLiteral(" YourCost  >5"));
    QCOMPARE(boss.rebuilt, QStringLiteral(" YourCost  >5"));

    Module1::UserRights rights;
    rights.isAdmin = false;
    // The clerk may see products and even vendor prices, but has no Cost right. The neighbouring
    // right must not open the cost filter.
    rights.granted[size_t(Module1::Right::index(Module1::Right::ProductList))] = true;
    rights.granted[size_t(Module1::Right::index(Module1::Right::VendorPrice))] = true;
    Module1::CurrentSession.loginUser(5, QStringLiteral("clerk"), QString(), rights);
    const Seen clerk = run();
    // The clerk's results are already held as plain values, so the session can be changed back
    // before the checks. A failing check leaves the function at once and would skip anything after
    // it.
    Module1::CurrentSession.reset();
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    QVERIFY(!clerk.offered);
    QCOMPARE(clerk.dialog, QString());
    QCOMPARE(clerk.rebuilt, QString());
}

// Each list keeps its own filter: built once from the saved choices, kept
// until the list resets it, never taken from another list or dialog.
void tst_DocumentList::filterKeptByItsList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    const QString ini = FilterSettings::iniFile();
    // Changes just the settings file. A list that has built its filter must not notice it, which
    // the steps below show with the groups a and b.
    auto saveGroup = [&ini](const QString &group) {
        modINI::WriteIniValue(ini, QStringLiteral("InvoiceList"), QStringLiteral("chkGroup"), QStringLiteral("1"));
        modINI::WriteIniValue(ini, QStringLiteral("InvoiceList"), QStringLiteral("cmbGroup"), QStringLiteral("="));
        modINI::WriteIniValue(ini, QStringLiteral("InvoiceList"), QStringLiteral("txtGroup"), group);
    };
    saveGroup(QStringLiteral("a"));
    DocumentList first(QStringLiteral("Invoice"));
    QVERIFY(first.buildBaseCondition());
    QVERIFY(first.filterCondition().text(false).contains(QStringLiteral("'a'")));
    saveGroup(QStringLiteral("b"));
    // Built already: the next load keeps it.
    first.buildBaseCondition();
    QVERIFY(first.filterCondition().text(false).contains(QStringLiteral("'a'")));
    // Another list builds its own from the saved choices.
    DocumentList second(QStringLiteral("Invoice"));
    second.buildBaseCondition();
    QVERIFY(second.filterCondition().text(false).contains(QStringLiteral("'b'")));
    // Reset: built again.
    first.resetFilter();
    // Resetting only drops the built filter; the saved choices are read by the next
    // buildBaseCondition.
    QVERIFY(!first.filterBuilt());
    first.buildBaseCondition();
    QVERIFY(first.filterCondition().text(false).contains(QStringLiteral("'b'")));
    // A condition handed by the dialog is kept by the next load.
    SqlCondition handed;
    // The number 7 does not occur in the saved choices, so a condition rebuilt from them could not
    // equal this one.
    handed.addSql(QStringLiteral(" InvNomer ='7'"));
    first.setFilterCondition(handed);
    QVERIFY(first.buildBaseCondition());
    QVERIFY(first.filterCondition() == handed);
}

// The list's Filter button: OK applies the dialog's condition; Cancel leaves
// the list as it was, whatever an earlier OK on another page built.
void tst_DocumentList::filterDialogResult()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the dialog's result does not depend on the engine");
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 8);
    AppContext::current().database.CheckmConn = [] { return true; };
    // An earlier OK on another page.
    {
        // Leaves a condition of another page behind before the window opens. If results were
        // shared between dialogs, the Cancel below would bring it into the invoice list.
        Filter other(QStringLiteral("OrderList"));
        other.Form_Load();
        other.chkNumber->setChecked(true);
        other.txtNumberFrom->setText(QStringLiteral("5000"));
        QVERIFY(other.cmdOK_Click());
        QVERIFY(!other.result().condition.isEmpty());
    }
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    // Taken as a copy, so it can be compared after the dialog has closed.
    const SqlCondition before = w.list().filterCondition();
    QCOMPARE(w.model()->rowCount(), 8);
    // The timer must be started before cmdFilter_Click, which does not return while the modal
    // dialog is open. It fires inside the dialog's own event loop, enters a filter and presses
    // Cancel.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<Filter *>(QApplication::activeModalWidget())) {
            dialog->chkNumber->setChecked(true);
            dialog->txtNumberFrom->setText(QStringLiteral("1005"));
            dialog->cmdCancel->click();
        }
    });
    w.cmdFilter_Click();
    // The number was entered but not accepted, so both the condition and the eight rows must be
    // unchanged.
    QVERIFY(w.list().filterCondition() == before);
    QCOMPARE(w.model()->rowCount(), 8);
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<Filter *>(QApplication::activeModalWidget())) {
            dialog->chkNumber->setChecked(true);
            dialog->txtNumberFrom->setText(QStringLiteral("1005"));
            dialog->cmdOK->click();
        }
    });
    w.cmdFilter_Click();
    QVERIFY(w.list().filterCondition().text(false).contains(QStringLiteral("InvNomer")));
    // The numbers run from 1001 to 1008; those below 1005 fall out.
    QVERIFY(w.model()->rowCount() < 8);
    // The list works with the dialog's condition here, yet filterBuilt is false. The flag alone
    // does not tell whether a filter is in force.
    QVERIFY(!w.list().filterBuilt());
}

void tst_DocumentList::optionsPerKind_data()
{
    // The command is the one that the Options button must run for this kind once the dialogs are
    // registered.
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("command");
    QTest::newRow("invoice") << "Invoice" << "frmProperties:Invoice";
    QTest::newRow("sales order") << "Order" << "frmProperties:Order";
    QTest::newRow("purchase order") << "POrder" << "frmProperties:POrder";
    QTest::newRow("item receipt") << "Receiver" << "frmProperties:Receiver";
    QTest::newRow("work order") << "WorkOrder" << "frmProperties:WorkOrder";
    QTest::newRow("customer payment") << "Payment" << "frmPropPay:Payment";
    QTest::newRow("vendor payment") << "PaymentVen" << "frmPropPay:PaymentVen";
    QTest::newRow("sales receipt") << "SaleReceipt" << "frmPOSOption";
}

// Options opens the print settings of the kind's family, placed before
// the column options; sales receipts keep their point-of-sale options. A
// kind whose dialog is not registered has no Options button.
void tst_DocumentList::optionsPerKind()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, command);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the button does not depend on the engine");
    SharedConnectionFixture fx(engine, kViews);
    AppContext::current().database.CheckmConn = [] { return true; };
    CommandRegistry &registry = CommandRegistry::instance();
    // The round without registered dialogs comes first, while the registry has none of them. There
    // only the sales receipt shows its button, and a click on it runs nothing.
    for (const bool registered : {false, true}) {
        // The registered commands write into this list by reference, so it must outlive the clicks
        // of its round. The registry is cleared after the loop to drop them.
        QStringList ran;
        if (registered) {
            // Registers the candidates of both families and the point-of-sale one, so the single
            // entry in ran shows which of them the button chose.
            for (const QString &name : {QStringLiteral("frmProperties:") + regim, QStringLiteral("frmPropPay:") + regim,
                                        QStringLiteral("frmPOSOption")})
                registry.registerCommand(name, [&ran, name] { ran << name; });
        }
        InvoiceList1 w;
        w.regim = regim;
        w.resize(1100, 500);
        QVERIFY(w.Form_Load());
        w.show();
        QCoreApplication::processEvents();
        auto *options = w.findChild<QPushButton *>(QStringLiteral("cmdOptions"));
        QVERIFY(options);
        const bool receipt = regim == QLatin1String("SaleReceipt");
        QCOMPARE(options->isVisible(), registered || receipt);
        if (!options->isVisible())
            continue;
        auto *columns = w.findChild<QPushButton *>(QStringLiteral("cmdTemplate"));
        // Compared by position on the shown window: Options must end before the column button
        // begins.
        QVERIFY(options->geometry().right() < columns->geometry().left());
        options->click();
        QCOMPARE(ran, registered ? QStringList{command} : QStringList{});
        if (regim == QLatin1String("Invoice"))
            saveWindowShot(&w, QStringLiteral("list-invoice-options"));
    }
    registry.clear();
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc source is included
// right after this line. The tests for long lists are defined further down but belong to the same
// class.
TRO_TEST_MAIN(tst_DocumentList)
#include "tst_documentlist.moc"

namespace {

// 1,800 documents of every kind, numbered and dated in a scrambled order
// (dates repeat, so a sort by date falls back on the key),
// for customers 1 to 4 and vendor 1.
void manyDocuments(SharedConnectionFixture &fx)
{
    fx.script(QStringLiteral("INSERT INTO Vendor (VendorKey, FullName, CompanyName) VALUES (1, 'Vend', 'Vend Co')"));
    // Both forms give a table s with a column n from 1 to 1800, so the INSERT statements below can
    // be shared by the engines.
    const QString series = fx.isServer() ? QStringLiteral("generate_series(1,1800) AS s(n)")
                                         : QStringLiteral("(WITH RECURSIVE q(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM q WHERE n<1800) SELECT n FROM q) AS s");
    // 1811 is a prime above 1800, so the numbers are scrambled but do not repeat within a table: n
    // = 1, 2, 3 gives 100675, 101350 and 100214. Sorting by number thus has one correct order.
    const QString number = QStringLiteral("CAST(100000 + (n * 7919) % 1811 AS varchar(20))");
    // There are 700 different dates for 1,800 rows; n and n + 700 fall on the same day. Equal
    // dates are what makes the tie-break by key matter.
    const QString date = fx.isServer() ? QStringLiteral("DATE '2020-01-01' + ((n * 104729) % 700)")
                                       : QStringLiteral("date('2020-01-01', '+' || ((n * 104729) % 700) || ' days')");
    // Written for tables that share this column order; the caller supplies the table and its
    // names. The three texts are put in together, so a marker inside one of them would not be
    // filled again.
    const QString head = QStringLiteral("SELECT n, %1, %2, 1 + (n % 4), 0, (n % 97) * 10 + 0.25, 'K' || (n % 7), 1, 1 FROM %3")
                             .arg(number, date, series);
    // Four times as many invoices: 1,800 of each of their four kinds.
    QString four = series;
    // Works by text, as 1800 occurs once in either form of the series. TxnType is n % 4, which
    // gives 7200 / 4 = 1800 invoices of each type. The number needs the larger prime 7211 to stay
    // unique over 7,200 rows.
    four.replace(QStringLiteral("1800"), QStringLiteral("7200"));
    fx.script(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, Date, Customer, Status, Total, KeyCode, CurrKey, ExchangeRate, TxnType) "
                             "SELECT n, %1, %2, 1 + (n % 4), 0, (n % 97) * 10 + 0.25, 'K' || (n % 7), 1, 1, n % 4 FROM %3")
                  .arg(QStringLiteral("CAST(100000 + (n * 7919) % 7211 AS varchar(20))"), date, four));
    for (const QString &table : {QStringLiteral("SOrder"), QStringLiteral("Estimate")})
        fx.script(QStringLiteral("INSERT INTO %1 (InvKey, InvNomer, Date, Customer, Status, Total, KeyCode, CurrKey, ExchangeRate) %2")
                      .arg(table, head));
    // Has its own names for date and status and no total, so it cannot use the shared SELECT.
    fx.script(QStringLiteral("INSERT INTO CustomerRMA (InvKey, InvNomer, IssuedDate, Customer, StatusRMA, KeyCode) "
                             "SELECT n, %1, %2, 1 + (n % 4), 0, 'K' || (n % 7) FROM %3")
                  .arg(number, date, series));
    fx.script(QStringLiteral("INSERT INTO POrder (POrdKey, POrdNomer, Date, Vendor, Status, Total, KeyCode, CurrKey, ExchangeRate) "
                             "SELECT n, %1, %2, 1, 0, (n % 97) * 10 + 0.25, 'K' || (n % 7), 1, 1 FROM %3")
                  .arg(number, date, series));
    // Twice as many receipts: 1,800 receiving lists and 1,800 adjustments.
    QString two = series;
    // Even keys get type 4 and odd ones type 0, so 3,600 rows give 1,800 of each. The prime 3607
    // again lies just above the row count and keeps the numbers unique.
    two.replace(QStringLiteral("1800"), QStringLiteral("3600"));
    fx.script(QStringLiteral("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Vendor, Status, Total, KeyCode, CurrKey, ExchangeRate, TxnType) "
                             "SELECT n, %1, %2, 1, 0, (n % 97) * 10 + 0.25, 'K' || (n % 7), 1, 1, CASE WHEN n % 2 = 0 THEN 4 ELSE 0 END FROM %3")
                  .arg(QStringLiteral("CAST(100000 + (n * 7919) % 3607 AS varchar(20))"), date, two));
    // The shared SELECT fits here too; its total goes into PaidAmount.
    fx.script(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Date, Customer, Status, PaidAmount, KeyCode, CurrKey, ExchangeRate) %1")
                  .arg(head));
    fx.script(QStringLiteral("INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Date, Customer, Status, PaidAmount, KeyCode, CurrKey, ExchangeRate) "
                             "SELECT n, %1, %2, 1, 0, (n % 97) * 10 + 0.25, 'K' || (n % 7), 1, 1 FROM %3")
                  .arg(number, date, series));
}

}

void tst_DocumentList::streamedAsWhole_data()
{
    QTest::addColumn<QString>("regim");
    // Kinds without a query have no list to read and get no row.
    for (const QString &regim : DocumentListKinds::regims())
        if (!DocumentListKinds::kind(regim).query.isEmpty())
            QTest::newRow(qPrintable(regim)) << regim;
}

// A list read a piece at a time shows the same first screenful, count, order
// after a sort and found rows as the list read whole, for every kind.
void tst_DocumentList::streamedAsWhole()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    manyDocuments(fx);
    // Opens a list the way the window does, with firstRows deciding how it is read: 0 reads it
    // whole, 1000 stops after a first piece and leaves the rest for later. Both sizes must be set
    // before open, which does the reading.
    const auto open = [&](qsizetype firstRows) {
        auto l = std::make_unique<DocumentList>(regim);
        l->firstRows = firstRows;
        l->pageSize = 200;
        l->buildBaseCondition();
        l->open();
        return l;
    };
    const auto whole = open(0);
    const auto streamed = open(1000);
    const ado::RecordsetPtr all = whole->recordset(), some = streamed->recordset();
    QVERIFY(!all->isFetching());
    // Only a list held whole on a database file reads a piece at a time; the
    // sales orders are read whole for their shipped amounts.
    const bool streams = !fx.isServer() && regim != QLatin1String("Order");
    QCOMPARE(some->isFetching(), streams);
    if (streams)
        QVERIFY(some->fetchedCount() < all->RecordCount());
    // A paged list holds one page of 200, the others the 1,800 documents of their kind.
    QCOMPARE(all->RecordCount(), qsizetype(streamed->pages() ? 200 : 1800));
    // The first screenful, before the rest is read.
    QCOMPARE(TestSupport::fetchedRowTexts(some, 40), TestSupport::fetchedRowTexts(all, 40));
    ListModel model;
    model.setRecordset(some);
    // The model starts with the rows already read and offers more only while the recordset is
    // still reading.
    QCOMPARE(model.rowCount(), int(some->fetchedCount()));
    QCOMPARE(model.canFetchMore({}), streams);
    // The count, once the rest is read in the background.
    QTRY_COMPARE(model.rowCount(), int(all->RecordCount()));
    // Compares the label of the last row, which contains the count, so both position and total
    // must agree.
    QCOMPARE(streamed->rowLabel(model.rowCount() - 1, model.rowCount()),
             whole->rowLabel(int(all->RecordCount()) - 1, int(all->RecordCount())));
    // 5000 lies above any row count here, so this compares the complete lists in their order.
    QCOMPARE(TestSupport::fetchedRowTexts(some, 5000), TestSupport::fetchedRowTexts(all, 5000));
    for (int c = 0; c < model.columnCount(); ++c)
        QCOMPARE(model.value(model.rowCount() - 1, model.fieldName(c)), all->valueAt(all->RecordCount() - 1, c));
    // The found rows: a list still reading its rows searches all of them.
    for (const QString &text : {QStringLiteral("1003"), QStringLiteral("k3"), QStringLiteral("no such")}) {
        // The list above has been read to its end by now. A new one is opened for each text, so on
        // a database file the search starts while rows are still missing and has to fetch them.
        const auto again = open(1000);
        const QList<DocumentSearch::Column> columns = DocumentSearch::columnsOf(*all);
        QCOMPARE(DocumentSearch::matchingRows(*again->recordset(), columns, text, false),
                 DocumentSearch::matchingRows(*all, columns, text, false));
    }
    // The order after a sort by a column head (the date, then the number).
    for (const QString &field : {QStringLiteral("Date"), QStringLiteral("InvNomer")}) {
        // Not each kind has a field of this name; those without it skip the round.
        const int column = int(whole->fields().indexOf(field));
        if (column < 0)
            continue;
        // The click saves the sort. The two lists opened after it start from the saved order, one
        // whole and one in pieces, and must agree on the first rows, the count and the full order.
        whole->DataGrid1_HeadClick(column);
        const auto sortedWhole = open(0);
        const auto sortedStreamed = open(1000);
        QCOMPARE(TestSupport::fetchedRowTexts(sortedStreamed->recordset(), 40), TestSupport::fetchedRowTexts(sortedWhole->recordset(), 40));
        QCOMPARE(sortedStreamed->recordset()->RecordCount(), sortedWhole->recordset()->RecordCount());
        QCOMPARE(TestSupport::fetchedRowTexts(sortedStreamed->recordset(), 5000), TestSupport::fetchedRowTexts(sortedWhole->recordset(), 5000));
    }
}

// The window shows the first rows of a long list on a database file before
// the rest are read: nothing the load reads besides the list reads them all.
// Find, Last and the count then take every row.
void tst_DocumentList::windowShowsFirstRowsFirst()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    AppContext::current().database.CheckmConn = [] { return true; };
    fx.script(QString::fromLatin1(kCustomers));
    manyDocuments(fx);
    // Counted in the table itself, to make sure that the list is long enough for the checks below
    // to mean something.
    const qsizetype total = fx.count(QStringLiteral("Estimate"));
    InvoiceList1 w;
    w.regim = QStringLiteral("Estimate");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    QCOMPARE(int(total), 1800);
    // No event loop has run since the load, so the background reading has not gone on yet. A load
    // step that read the list to its end would show up here as 1,800 rows.
    if (!fx.isServer()) {
        QVERIFY(w.model()->rowCount() < 1800);
        QVERIFY(w.model()->recordset()->isFetching());
    }
    // Enough rows to fill the first screen at once, on either engine.
    QVERIFY(w.model()->rowCount() >= 40);
    w.show();
    // Waits with the event loop running, which is what lets the window read the remaining rows.
    QTRY_COMPARE(w.model()->rowCount(), 1800);
    QCOMPARE(w.lblRecord->text(), QStringLiteral("1 of 1800"));
    // Last on a list still reading its rows goes to the list's last row.
    QVERIFY(w.Form_Load());
    // Follows the load directly, so on a database file Last itself has to fetch the rest. The
    // current row counts from 0, hence 1799 for the 1,800th row.
    w.cmdLast_Click();
    QCOMPARE(w.model()->rowCount(), 1800);
    QCOMPARE(w.DataGrid1->currentIndex().row(), 1799);
}

// A reload while the list is still reading its rows does not read the rest of
// the old list first: the old read ends where it stood before the reload's
// first statement. The new list's count, order and found rows are then those
// of a list read whole, even when it is reloaded again while reading.
void tst_DocumentList::reloadEndsOldRead()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    AppContext::current().database.CheckmConn = [] { return true; };
    fx.script(QString::fromLatin1(kCustomers));
    manyDocuments(fx);
    InvoiceList1 w;
    w.regim = QStringLiteral("Estimate");
    w.resize(1000, 500);
    // Set before Form_Load and well below 1,800, so that the list is still reading when each
    // reload begins.
    w.list().firstRows = 300;
    QVERIFY(w.Form_Load());
    // The window's statement read whole, on a connection of its own (a
    // statement on the window's connection would read the rest of its list).
    const ado::ConnectionPtr other = ado::Connection::create();
    other->Open(fx.connection()->ConnectionString());
    // Takes the window's SQL and parameters at the time of the call, so after a reload it gives
    // the new order.
    const auto whole = [&] {
        auto rs = ado::Recordset::create();
        rs->Open(w.list().sqlText(), other, ado::adOpenStatic, ado::adLockBatchOptimistic, w.list().params());
        return rs;
    };

    // Each reload: the rows of the list before it read when each statement
    // of the reload ran, and at its end.
    for (const QString &how : {QStringLiteral("refresh"), QStringLiteral("sort by date"), QStringLiteral("sort by number")}) {
        // Holding the pointer keeps the old recordset alive after the window has changed to the
        // new one; its counts can still be asked then.
        const ado::RecordsetPtr old = w.model()->recordset();
        const qsizetype read = old->fetchedCount();
        // Makes sure the case under test exists: on a database file the old list must be only
        // partly read. A server list is read whole, so there is nothing to end.
        if (!fx.isServer()) {
            QVERIFY2(old->isFetching(), qPrintable(how));
            QVERIFY2(read < 1800, qPrintable(how));
        }
        QList<qsizetype> readAtStatement;
        // Notes, for each statement that runs during the reload, how far the old list had been
        // read. The log refers to local variables and is taken off right after the reload.
        fx.connection()->setStatementLog([&](const QString &) { readAtStatement << old->fetchedCount(); });
        if (how == QLatin1String("refresh"))
            w.cmdRefresh_Click();
        else
            w.DataGrid1_HeadClick(int(w.list().fields().indexOf(how.endsWith(QLatin1String("date")) ? QStringLiteral("Date")
                                                                                                      : QStringLiteral("InvNomer"))));
        fx.connection()->setStatementLog({});
        QVERIFY2(!readAtStatement.isEmpty(), qPrintable(how));
        // Were the old list read to its end to free the connection, this first count would already
        // be higher than before the reload.
        QCOMPARE(readAtStatement.first(), read);
        QCOMPARE(old->fetchedCount(), read);
        // The read is over although rows are missing: it was given up, not finished.
        QVERIFY(!old->isFetching());
        const ado::RecordsetPtr now = w.model()->recordset();
        QVERIFY(now != old);
        // The new list reads a piece at a time on a file.
        QVERIFY2(now->isFetching() == !fx.isServer(), qPrintable(how));
        const QStringList first = TestSupport::fetchedRowTexts(now, 40);
        // The first two rounds compare just 40 rows and leave the list still reading, so the next
        // round can reload it in that state. Only the last round reads it to the end.
        if (how != QLatin1String("sort by number")) {
            QCOMPARE(first, TestSupport::fetchedRowTexts(whole(), 40));
            continue;
        }
        // Find and count right after the reload, on the list still reading: every row.
        const QString text = QStringLiteral("1003");
        // Runs before Last, while the list is still reading, so the search has to bring in the
        // remaining rows itself.
        const QList<int> found = DocumentSearch::matchingRows(*now, DocumentSearch::columnsOf(*now), text, false);
        w.cmdLast_Click();
        QCOMPARE(w.model()->rowCount(), 1800);
        QCOMPARE(w.lblRecord->text(), QStringLiteral("1800 of 1800"));
        const ado::RecordsetPtr all = whole();
        // The first rows were taken right after the reload and are compared only now, with the
        // statement read whole on the other connection.
        QCOMPARE(first, TestSupport::fetchedRowTexts(all, 40));
        QCOMPARE(found, DocumentSearch::matchingRows(*all, DocumentSearch::columnsOf(*all), text, false));
        QCOMPARE(TestSupport::fetchedRowTexts(now, 5000), TestSupport::fetchedRowTexts(all, 5000));
    }
}
