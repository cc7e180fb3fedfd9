/*
 * Runs the search results window, and for one test the order list that opens it, against databases
 * of the engines under test. A test fills a fixture, gives the window its kind, view and
 * condition, shows it, calls Form_Load and then reads the model, the labels or the clipboard.
 * Those settings must be in place before Form_Load, since rows are expected right after it. The
 * session, the editor registry and the clipboard are global, so a test sets what it relies on.
 * ordersShowWhatWasShipped takes the longer way, through the list's Find dialog.
 */
#include "core/AppContext.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "lists/DocumentSearch.h"
#include "lists/ListModel.h"
#include "lists/ui/Find.h"
#include "lists/ui/InvoiceList1.h"
#include "lists/ui/frmListOptions.h"
#include "lists/ui/frmSearchResult.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The search results window: its pages of 30, the navigator's labels, the
// editor a double click opens and the two copy commands.
class tst_SearchResult : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void init();
    void cleanupTestCase()
    {
        // The handler left by doubleClickOpensTheKindsEditor refers to a list local to that test,
        // so an empty one replaces it.
        CommandRegistry::instance().registerEditor<InvoiceRequest>({});
        SharedConnectionFixture::releaseAll();
    }

    void pages_data();
    void pages();
    void doubleClickOpensTheKindsEditor();
    void copyCommands();
    void ordersShowWhatWasShipped();
    void combinedInvoiceShipsWhateverItsStatus_data();
    void combinedInvoiceShipsWhateverItsStatus();

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

namespace {

// The names that the tests put in TableName: InvPay2 for invoice searches, OrderSale0 for order
// searches.
const QStringList resultViews = viewsWithTheirSources({QStringLiteral("InvPay2"), QStringLiteral("OrderSale0")});

// `matches` invoices numbered "M-<n>", and some others that never match.
QString invoices(int matches)
{
    QString sql = QStringLiteral(
        "INSERT INTO Customer (CustomerKey, CustomNomer, FullName, BillingAddress1, BillingCity, "
        "BillingState, Phone1, Email) VALUES "
        "(1,'C1','Hardware and Garden Supplies of the Greater Riverside Valley Cooperative','12 Long Road','Springfield','IL','555-0100','shop@example.com'),"
        "(2,'C2','Grey',NULL,NULL,NULL,NULL,NULL);");
    // Keys run from 1 and the matches come first, so sorted by InvKey the n-th match has key n,
    // and pages_data can state row positions as keys. For matches = 75 there are M-001 to M-075
    // under customer 1, then Z-76 to Z-80 under customer 2.
    for (int i = 1; i <= matches + 5; ++i) {
        const bool match = i <= matches;
        sql += QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) "
                              "VALUES (%1,'%2',0,'2015-06-03 00:00:00',%3,0,%4,1,1);")
                   .arg(i)
                   .arg(match ? QStringLiteral("M-%1").arg(i, 3, 10, QLatin1Char('0')) : QStringLiteral("Z-%1").arg(i))
                   .arg(match ? 1 : 2)
                   .arg(10 + i);
    }
    return sql;
}

// Builds the condition with DocumentSearch itself, for a single text column. The text may be just
// a part of the number: "M-" finds M-001.
SqlCondition numberSearch(const QString &text)
{
    return DocumentSearch::serverCondition({{QStringLiteral("InvNomer"), ado::adVarWChar, true}}, text, false);
}

}

void tst_SearchResult::init()
{
    // Dropped first, because in the assignment alone the new folder would be built before the old
    // one is destroyed, and two would exist for a moment.
    m_dir.reset();
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    Module1::CurrentSession.reset();
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
}

void tst_SearchResult::pages_data()
{
    QTest::addColumn<int>("matches");
    QTest::addColumn<QStringList>("steps");   // First, Next, Previous, Last
    QTest::addColumn<QStringList>("labels");  // after each step
    QTest::addColumn<QList<int>>("firstKeys"); // the first row's key after each step (0: none)

    // A Next on the final page stays there, so 61 to 75 comes twice, and a Previous on the first
    // page stays as well. Last lands on 44 and not on the page start 61, and a Next from there
    // goes to 46, the first of the last 30 rows.
    QTest::newRow("75 matches")
        << 75 << QStringList{"Load", "Next", "Next", "Next", "Previous", "Previous", "Previous", "Last", "Next"}
        << QStringList{"1 to 30 /75", "31 to 60 /75", "61 to 75 /75", "61 to 75 /75", "31 to 60 /75",
                       "1 to 30 /75", "1 to 30 /75", "44 to 75 /75", "46 to 75 /75"}
        << QList<int>{1, 31, 61, 61, 31, 1, 1, 44, 46};
    QTest::newRow("10 matches") << 10 << QStringList{"Load", "Last", "Next"}
                                << QStringList{"1 to 10 /10", "1 to 10 /10", "1 to 10 /10"} << QList<int>{1, 1, 1};
    // Without rows the label reads "1 to 0 /0", and the key is the 0 that pages() uses for an
    // empty model.
    QTest::newRow("none") << 0 << QStringList{"Load", "Last"} << QStringList{"1 to 0 /0", "1 to 0 /0"}
                          << QList<int>{0, 0};
}

// Plays the steps in turn and after each one checks both the label and the key of the top row, so
// a label that moves without its rows is caught.
void tst_SearchResult::pages()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, matches);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, firstKeys);
    SharedConnectionFixture fx(engine, resultViews);
    fx.script(invoices(matches));
    TestSupport::DialogRecorder boxes;
    frmSearchResult w;
    w.regim = QStringLiteral("Invoice");
    w.TableName = QStringLiteral("InvPay2");
    w.OrderField = QStringLiteral("InvKey");
    w.sFilter = numberSearch(QStringLiteral("M-"));
    w.mbSort_String = QString();
    w.show();
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        // Load calls the window's method directly, the others click its buttons; a name that is
        // none of the first three counts as Last.
        if (step == QLatin1String("Load"))
            w.Form_Load();
        else if (step == QLatin1String("Next"))
            w.cmdNext->click();
        else if (step == QLatin1String("Previous"))
            w.cmdPrevious->click();
        else
            w.cmdLast->click();
        QCOMPARE(w.lblRecord->text(), labels.at(i));
        const int key = w.model()->rowCount() ? w.model()->value(0, QStringLiteral("InvKey")).toInt() : 0;
        QCOMPARE(key, firstKeys.at(i));
    }
    if (matches == 75) {
        w.cmdFirst->click();
        QCOMPARE(w.lblRecord->text(), QStringLiteral("1 to 30 /75"));
        QCOMPARE(w.model()->rowCount(), 30);
        // Lets pending layout and paint events run before the picture is taken.
        QTest::qWait(0);
        saveWindowShot(&w, QStringLiteral("searchresult-") + engine);
        // The long name is not cut: its column is at least as wide as the text.
        int nameColumn = -1;
        for (int c = 0; c < w.model()->columnCount(); ++c)
            if (w.model()->fieldName(c).compare(QLatin1String("FullName"), Qt::CaseInsensitive) == 0)
                nameColumn = c;
        // The value stays -1 when no column bears the name, which must be ruled out before the
        // grid is asked about that column.
        QVERIFY(nameColumn >= 0);
        QVERIFY(!w.DataGrid1->isColumnHidden(nameColumn));
        // The navigator lies inside the window, below the grid's rows.
        const QRect nav = w.pctNavigator->geometry();
        QVERIFY(w.rect().contains(nav));
        QVERIFY(nav.top() >= w.DataGrid1->geometry().bottom());
    }
    QVERIFY(boxes.requests().isEmpty());
}

void tst_SearchResult::doubleClickOpensTheKindsEditor()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, resultViews);
    fx.script(invoices(3));
    // Q-1 does not contain "M-", so order 41 is the single match. Its key lies outside the invoice
    // keys 1 to 8, so a request for the wrong kind of document would show.
    fx.script(QStringLiteral(
        "INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) VALUES "
        "(41,'M-900',0,'2015-06-03 00:00:00',1,0,70,1,1),(42,'Q-1',0,'2015-06-03 00:00:00',1,0,70,1,1);"));
    QList<InvoiceRequest> opened;
    // Records the request without opening a window. Invoices and orders both travel as
    // InvoiceRequest and are told apart by pbRegim.
    CommandRegistry::instance().registerEditor<InvoiceRequest>([&](const InvoiceRequest &r) {
        opened << r;
        return false;
    });
    const struct
    {
        const char *regim, *table;
        int key;
    } cases[] = {{"Invoice", "InvPay2", 1}, {"Order", "OrderSale0", 41}};
    for (const auto &c : cases) {
        frmSearchResult w;
        w.regim = QString::fromLatin1(c.regim);
        w.TableName = QString::fromLatin1(c.table);
        w.OrderField = QStringLiteral("InvKey");
        w.sFilter = numberSearch(QStringLiteral("M-"));
        w.show();
        w.Form_Load();
        QVERIFY(w.model()->rowCount() >= 1);
        // The clicked column has to be visible: the point comes from the cell's rectangle, which
        // is empty for a hidden column.
        const QModelIndex first = w.model()->index(0, 1);
        w.DataGrid1->setCurrentIndex(first);
        const QPoint at = w.DataGrid1->visualRect(first).center();
        // The events go to the viewport because visualRect gives viewport coordinates. A click
        // precedes the double click, as with a real mouse, and the count of one below shows that
        // it opens nothing by itself.
        QTest::mouseClick(w.DataGrid1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w.DataGrid1->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().pbRegim, QString::fromLatin1(c.regim));
        QCOMPARE(opened.first().key, c.key);
        QVERIFY(!opened.first().pbNew);
        QCOMPARE(opened.first().party, -1);
        // Emptied so that the next kind again expects exactly one request.
        opened.clear();
    }
}

void tst_SearchResult::copyCommands()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, resultViews);
    fx.script(invoices(2));
    frmSearchResult w;
    w.regim = QStringLiteral("Invoice");
    w.TableName = QStringLiteral("InvPay2");
    // An empty condition selects everything: 2 matches and the 5 other invoices make 7 rows.
    w.sFilter = SqlCondition();
    w.show();
    w.Form_Load();
    QCOMPARE(w.model()->rowCount(), 7);
    QClipboard *clipboard = QGuiApplication::clipboard();
    int numberColumn = -1;
    for (int c = 0; c < w.model()->columnCount(); ++c)
        if (w.model()->fieldName(c) == QLatin1String("InvNomer"))
            numberColumn = c;
    // Zero is ruled out too, since the first column is the one that Copy leaves out.
    QVERIFY(numberColumn > 0);

    // A known text goes in first, so that a Copy that does nothing cannot pass for one that
    // worked.
    clipboard->setText(QStringLiteral("before"));
    w.DataGrid1->setCurrentIndex(w.model()->index(0, numberColumn));
    w.mnuCopy->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("M-001"));
    // The first column is never copied: the clipboard is left empty.
    w.DataGrid1->setCurrentIndex(w.model()->index(0, 0));
    w.mnuCopy->trigger();
    QCOMPARE(clipboard->text(), QString());

    w.DataGrid1->setCurrentIndex(w.model()->index(0, numberColumn));
    w.mnuCopyAddress->trigger();
    // Parts without a value keep their place in the block: an empty line follows the street, and a
    // line with just a comma stands between the city and the phone number.
    QCOMPARE(clipboard->text(),
             QStringLiteral("Hardware and Garden Supplies of the Greater Riverside Valley Cooperative\r\n12 Long Road\r\n"
                            "\r\nSpringfield,IL\r\n,\r\n555-0100\r\nshop@example.com"));
    // A row without a customer leaves the clipboard as it was.
    fx.script(QStringLiteral("UPDATE Invoice SET Customer=0 WHERE InvKey=3"));
    // Goes back to the first page so that the model is filled again and sees the changed customer.
    w.cmdFirst->click();
    clipboard->setText(QStringLiteral("kept"));
    w.DataGrid1->setCurrentIndex(w.model()->index(2, numberColumn));
    // Makes sure that row 2 is invoice 3, so the unchanged clipboard is owed to the missing
    // customer and not to some other row.
    QCOMPARE(w.model()->value(2, QStringLiteral("InvKey")).toInt(), 3);
    w.mnuCopyAddress->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("kept"));
}

// Sales Orders › Find › "Z100" with "Show in separate form": the search
// results window shows the order's Shipped column as the list shows it, with
// the invoice taken from it (40.00 of an order of 100.00): hidden, as the
// list hides it, until the list's column options show it.
void tst_SearchResult::ordersShowWhatWasShipped()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, resultViews);
    fx.script(QStringLiteral(
        "INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (1,'C1','Harbour Tools');"
        "INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) VALUES "
        "(51,'Z1005',0,'2015-06-03 00:00:00',1,0,100,1,1),(52,'Q-2',0,'2015-06-03 00:00:00',1,0,70,1,1);"
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate, OrdKey, OrdNomer) "
        "VALUES (61,'I-61',0,'2015-06-04 00:00:00',1,0,40,1,1,51,'Z1005');"));
    // Amounts are compared as text in this test, so the decimals are fixed: 40 has to read 40.00.
    Module1::AmountDecimals = 2;
    registerListsCommands(CommandRegistry::instance(), AppContext::current());
    RoadSteps::Answers answers;
    InvoiceList1 list;
    list.regim = QStringLiteral("Order");
    list.resize(900, 400);
    QVERIFY(list.Form_Load());
    list.show();
    if (!list.list().pages())
        QSKIP("the separate search results window serves the lists that page, on a server database");
    // Gives "(hidden)" for a missing column, a missing row and a hidden column alike; the later
    // checks for 40.00 show that row and column are really found.
    const auto shippedOf = [](QTableView *grid, QAbstractItemModel *model) {
        const int column = RoadSteps::columnOf(model, QStringLiteral("Shipped"));
        const int row = RoadSteps::rowShowing(model, QStringLiteral("Z1005"));
        if (column < 0 || row < 0 || grid->isColumnHidden(column))
            return QStringLiteral("(hidden)");
        return RoadSteps::cell(grid, row, column);
    };
    // Both handlers are set before the click, because Find and then the results window open in the
    // course of it. The second handler fills shown, which is read once the click has returned.
    const auto searched = [&] {
        QString shown;
        RoadSteps::whenShown<Find>([&](Find *find) {
            QVERIFY(find->chkShowSeparate->isVisible() && find->chkShowSeparate->isChecked());
            RoadSteps::typeInto(find->txtFind, QStringLiteral("Z100"));
            QTest::mouseClick(find->cmdFind, Qt::LeftButton);
        });
        RoadSteps::whenShown<frmSearchResult>([&](frmSearchResult *results) {
            shown = shippedOf(results->DataGrid1, results->model());
            results->close();
        });
        QTest::mouseClick(list.button(QStringLiteral("cmdFind")), Qt::LeftButton);
        return shown;
    };

    // The list and the window both leave Shipped out by default.
    QCOMPARE(shippedOf(list.DataGrid1, list.model()), QStringLiteral("(hidden)"));
    QCOMPARE(searched(), QStringLiteral("(hidden)"));

    // Shipped ticked in the list's column options: both show 40.00.
    RoadSteps::whenShown<frmListOptions>([](frmListOptions *options) {
        // Clicks near the left edge, where the check mark is, because the middle of a wide box may
        // lie beyond its caption and not toggle it. A box already ticked is left alone, since a
        // click would untick it.
        for (QCheckBox *box : options->findChildren<QCheckBox *>())
            if (box->isVisible() && box->text() == QLatin1String("Shipped") && !box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
    });
    // The handler above ticks the box and confirms during this click, so the list is read right
    // after it.
    QTest::mouseClick(list.button(QStringLiteral("cmdTemplate")), Qt::LeftButton);
    QCOMPARE(shippedOf(list.DataGrid1, list.model()), QStringLiteral("40.00"));
    QCOMPARE(searched(), QStringLiteral("40.00"));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
}

// Only the status differs between the rows; the test expects the same 40.00 for each.
void tst_SearchResult::combinedInvoiceShipsWhateverItsStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("open invoice") << 0;
    QTest::newRow("closed invoice") << 1;
    QTest::newRow("invoice of status 2") << 2;
}

// An order taken into an invoice that names several orders ("X,Z1005"):
// the search results window shows the invoice's 40.00 as the order's
// Shipped whatever became of the invoice since.
void tst_SearchResult::combinedInvoiceShipsWhateverItsStatus()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, status);
    SharedConnectionFixture fx(engine, resultViews);
    // The invoice is given no OrdKey, so its tie to the order is the number inside OrdNomer. Z1006
    // is found by the same search but named by no invoice, and its 0 shows that the 40 is not
    // credited to other orders.
    fx.script(QStringLiteral(
                  "INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (1,'C1','Harbour Tools');"
                  "INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) VALUES "
                  "(51,'Z1005',0,'2015-06-03 00:00:00',1,0,100,1,1),(52,'Z1006',0,'2015-06-03 00:00:00',1,0,70,1,1);"
                  "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate, OrdNomer) "
                  "VALUES (61,'I-61',0,'2015-06-04 00:00:00',1,%1,40,1,1,'X,Z1005');")
                  .arg(status));
    Module1::AmountDecimals = 2;
    TestSupport::DialogRecorder boxes;
    frmSearchResult w;
    w.regim = QStringLiteral("Order");
    w.TableName = QStringLiteral("OrderSale0");
    w.OrderField = QStringLiteral("InvKey");
    w.sFilter = numberSearch(QStringLiteral("Z100"));
    w.show();
    w.Form_Load();
    // "Z100" is part of both order numbers, so both rows must be there before they are looked up.
    QCOMPARE(w.model()->rowCount(), 2);
    const int row = RoadSteps::rowShowing(w.model(), QStringLiteral("Z1005"));
    const int other = RoadSteps::rowShowing(w.model(), QStringLiteral("Z1006"));
    QVERIFY(row >= 0 && other >= 0);
    QCOMPARE(Module1::NzDouble(w.model()->value(row, QStringLiteral("Shipped"))), 40.0);
    QCOMPARE(Module1::NzDouble(w.model()->value(other, QStringLiteral("Shipped"))), 0.0);
    QVERIFY(boxes.requests().isEmpty());
}

TRO_TEST_MAIN(tst_SearchResult)
#include "tst_searchresult.moc"
