// The list panels as the main window shows them: one panel at a time, open
// lists that follow the documents saved elsewhere, the navigator's label,
// the find's answer and mark, and the captions and options of the columns.
#include "core/AppContext.h"
#include "core/DocumentChanges.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/FindPrompt.h"
#include "database/tests/ViewTestDb.h"
#include "database/views/ViewCatalogue.h"
#include "lists/DocumentList.h"
#include "lists/FilterSettings.h"
#include "lists/ListColumns.h"
#include "lists/ListModel.h"
#include "templates/ListOptions.h"
#include "lists/ui/InvoiceList1.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"
#include "database/RecordsetModel.h"
#include "mainwindow/ui/frmMain.h"
#include "masterdata/ui/CustomerList1.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace {

// Does nothing unless TRO_SHOT_DIR is set, so ordinary runs write no pictures.
void panelShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TRO_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The shown widgets of a kind inside the main window's client area.
template<typename T>
int shownInside(QWidget *area)
{
    int n = 0;
    // findChildren searches all levels below the area. A panel that is hidden but still alive
    // keeps its children, so they are found too, and isVisibleTo leaves them out of the count.
    for (T *w : area->findChildren<T *>())
        if (w->isVisibleTo(area))
            ++n;
    return n;
}

// Sets up the global context and commands for a main window and clears them again, even when a
// failed check returns early. Declare it before the window: locals are destroyed in reverse order,
// so the window goes first, while its commands are still registered.
struct MainFixture
{
    MainFixture()
    {
        AppContext::current().reset();
        // Both connection hooks report success, and ending the program becomes a no-op, so the
        // window neither needs a login nor can stop the test run through that hook.
        AppContext::current().database.CheckmConn = [] { return true; };
        AppContext::current().database.OpenConnection = [] { return true; };
        AppContext::current().shell.endProgram = [] {};
        CommandRegistry::instance().clear();
        registerListsCommands(CommandRegistry::instance(), AppContext::current());
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
    }
    ~MainFixture()
    {
        CommandRegistry::instance().clear();
        AppContext::current().reset();
    }
};

}

class TestListPanels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void init();
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void onePanelAtATime();
    void openListFollowsSaves();
    void emptyListLabel();
    void customerListFind();
    void captionsAndOptions();

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

void TestListPanels::init()
{
    // The old directory is released before the new one is made. Assigning directly would build the
    // new one while the old still exists.
    m_dir.reset();
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    Module1::CurrentSession.reset();
    // Set after the session reset, so that the reset cannot undo it.
    Module1::IsAdmin = true;
}

void TestListPanels::onePanelAtATime()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // The lists read from database views, so the fixture is given the view names and then filled
    // from the shared script.
    SharedConnectionFixture fx(engine, ModuleSQL::viewNames());
    fx.script(ViewTestDb::fixtureSql());
    MainFixture main;
    frmMain w;
    w.resize(1200, 760);
    w.show();
    w.ChangeTab(ListKind::Invoices);
    // Lets queued show and layout events run before visibility is examined.
    QCoreApplication::processEvents();
    QWidget *invoices = w.panel(ListKind::Invoices);
    QVERIFY(invoices && invoices->isVisible());
    w.ChangeTab(ListKind::Customers);
    QCoreApplication::processEvents();
    QWidget *customers = w.panel(ListKind::Customers);
    QVERIFY(customers && customers->isVisible());
    // The invoice list is gone from under the customer list: one grid, one
    // navigator label, no quick filter box left over.
    QVERIFY(!invoices->isVisible());
    // The panels' common parent is searched, because leftovers of the invoice list would lie
    // beside the customer panel and not inside it.
    QWidget *area = customers->parentWidget();
    QCOMPARE(shownInside<QTableView>(area), 1);
    // Equal counts mean that the shown combo boxes in the area belong to the customer panel. The
    // number itself is free to change with that panel.
    QCOMPARE(shownInside<QComboBox>(area), shownInside<QComboBox>(customers));
    int labels = 0;
    for (QLabel *l : area->findChildren<QLabel *>(QStringLiteral("lblRecord")))
        labels += l->isVisibleTo(area) ? 1 : 0;
    QCOMPARE(labels, 1);
    panelShot(&w, QStringLiteral("panels-customers-after-invoices-") + engine);
    // And back: the invoice list again, alone.
    w.ChangeTab(ListKind::Invoices);
    QCoreApplication::processEvents();
    // The pointer taken before the switch is used again, so this relies on the panel being hidden
    // and kept, not deleted, when another tab comes up.
    QVERIFY(invoices->isVisible());
    QVERIFY(!customers->isVisible());
}

void TestListPanels::openListFollowsSaves()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, ModuleSQL::viewNames());
    fx.script(ViewTestDb::fixtureSql());
    AppContext::current().reset();
    AppContext::current().database.CheckmConn = [] { return true; };
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    const int before = w.model()->rowCount();
    // The test stands on row 1, so at least two invoices are needed.
    QVERIFY(before >= 2);
    // On the second invoice.
    w.DataGrid1->setCurrentIndex(w.model()->index(1, 1));
    // The key is remembered because the row number will change: after the insert the same invoice
    // should be found one row lower.
    const qint64 key = w.model()->value(1, QStringLiteral("InvKey")).toLongLong();
    // A new invoice saved elsewhere, with a key before every other: the rows move down.
    fx.exec(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Total, Status, CurrKey, ExchangeRate) "
                           "VALUES (-5, 'INV-0', 0, ?, 1, 7, 0, 1, 1)"),
            {QDateTime(QDate(2024, 2, 1), QTime(0, 0))});
    // Another kind's save leaves the list alone,
    DocumentChanges::notify(QStringLiteral("POrder"));
    QCOMPARE(w.model()->rowCount(), before);
    // its own kind's save shows the new invoice and stays on the same one.
    DocumentChanges::notify(QStringList{QStringLiteral("Invoice"), QStringLiteral("Order")});
    QCOMPARE(w.model()->rowCount(), before + 1);
    QCOMPARE(w.model()->value(w.currentRow(), QStringLiteral("InvKey")).toLongLong(), key);
    QCOMPARE(w.lblRecord->text(), QStringLiteral("%1 of %2").arg(w.currentRow() + 1).arg(before + 1));
    // A deleted document: the list keeps the row position.
    fx.exec(QStringLiteral("DELETE FROM Invoice WHERE InvKey = ?"), {key});
    const int row = w.currentRow();
    DocumentChanges::notify(QStringLiteral("Invoice"));
    QCOMPARE(w.model()->rowCount(), before);
    // The key is gone, so the position is kept but limited to the last row. With two invoices at
    // the start, row 2 is deleted, rows 0 and 1 remain, and min(2, 1) gives row 1.
    QCOMPARE(w.currentRow(), std::min(row, before - 1));
    AppContext::current().reset();
}

void TestListPanels::emptyListLabel()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, ModuleSQL::viewNames());
    fx.script(ViewTestDb::fixtureSql());
    AppContext::current().reset();
    AppContext::current().database.CheckmConn = [] { return true; };
    InvoiceList1 w;
    w.regim = QStringLiteral("Receiver");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    const int rows = w.model()->rowCount();
    QVERIFY(rows > 1);
    QCOMPARE(w.lblRecord->text(), QStringLiteral("1 of %1").arg(rows));
    // A quick keyword that matches nothing empties the list and its label.
    w.cmbQuickFilter->setEditText(QStringLiteral("no such vendor"));
    w.cmbQuickFilter_Click();
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(w.lblRecord->text(), QStringLiteral("0 of 0"));
    // A find in the empty list answers.
    TestSupport::DialogRecorder boxes;
    // The stub answers at once with the search text, so no prompt waits for a user.
    FindPrompt::setDialog([](QWidget *, bool) { return FindPrompt::Result{true, QStringLiteral("x"), false}; });
    w.cmdFind_Click();
    // The stub is global. It is removed before the check, because a failing QCOMPARE leaves the
    // function and would pass the stub on to later tests.
    FindPrompt::setDialog({});
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("No match found")});
    AppContext::current().reset();
}

void TestListPanels::customerListFind()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, ModuleSQL::viewNames());
    fx.script(ViewTestDb::fixtureSql());
    AppContext::current().reset();
    AppContext::current().database.CheckmConn = [] { return true; };
    CustomerList1 w;
    w.regim = QStringLiteral("Customer");
    w.resize(1100, 500);
    w.show();
    QVERIFY(w.Form_Load());
    QCoreApplication::processEvents();
    QCOMPARE(w.model()->rowCount(), 3);
    QCOMPARE(w.lblRecord->text(), QStringLiteral("%1 of 3").arg(w.currentRow() + 1));
    // The recorder collects message texts for the rest of the test: none after the successful
    // find, exactly one after the failed one.
    TestSupport::DialogRecorder boxes;
    FindPrompt::setDialog([](QWidget *, bool) { return FindPrompt::Result{true, QStringLiteral("Bolt"), false}; });
    w.cmdFind_Click();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(w.lblRecord->text(), QStringLiteral("%1 of 3").arg(w.currentRow() + 1));
    const QString found = w.model()->data(w.model()->index(w.currentRow(), 1), Qt::DisplayRole).toString();
    QCOMPARE(found, QStringLiteral("Bolt"));
    // The row found is drawn marked: its cells take the highlight colour.
    QCoreApplication::processEvents();
    // The viewport is grabbed and not the whole table, because visualRect gives viewport
    // coordinates; headers would shift the sampled point.
    const QImage image = w.DataGrid1->viewport()->grab().toImage();
    const QRect cell = w.DataGrid1->visualRect(w.model()->index(w.currentRow(), 1));
    const QColor mark = w.DataGrid1->palette().color(QPalette::Active, QPalette::Highlight);
    // Sampled close to the left edge at mid-height, to hit the cell's background and not its text.
    // Each colour channel may differ by up to 11: a highlight red of 48 accepts 37 to 59.
    const QColor drawn = image.pixelColor(cell.left() + 2, cell.center().y());
    QVERIFY2(std::abs(drawn.red() - mark.red()) < 12 && std::abs(drawn.green() - mark.green()) < 12
                 && std::abs(drawn.blue() - mark.blue()) < 12,
             qPrintable(drawn.name()));
    panelShot(&w, QStringLiteral("customers-find-") + engine);
    // No match: said so, and the list stays where it was.
    const int row = w.currentRow();
    FindPrompt::setDialog([](QWidget *, bool) { return FindPrompt::Result{true, QStringLiteral("nobody here"), false}; });
    w.cmdFind_Click();
    FindPrompt::setDialog({});
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("No match found")});
    QCOMPARE(w.currentRow(), row);
    AppContext::current().reset();
}

// Works on column rules and options alone, without a database fixture.
void TestListPanels::captionsAndOptions()
{
    // The sales orders' two dates have two captions.
    const QStringList orderFields = DocumentListKinds::sourceFields(QStringLiteral("Order"));
    // The caption rules take the source fields as input, and positions in the result match grid
    // columns.
    const QList<ListColumns::Column> cols = ListColumns::rules(ListColumns::RuleSet::FullLoad, QStringLiteral("Order"),
                                                               QStringLiteral("Customer"), orderFields);
    QCOMPARE(cols.at(2).caption, QStringLiteral("Date"));
    QCOMPARE(cols.at(3).caption, QStringLiteral("Ship Date"));
    // The payment lists' deposit (column 9) has its options row 8, which shows it.
    for (const char *kind : {"Payment", "PaymentVen"}) {
        const QString regim = QString::fromLatin1(kind);
        ListOptions::Options o;
        o.pbRegim = regim + QStringLiteral("List");
        // Form_Activate is called without Form_Load: captions and visibility follow from the form
        // name, with no stored row needed.
        o.Form_Activate();
        // row() returns a pointer, so it is checked before the lines below use it.
        QVERIFY(o.row(8));
        QVERIFY2(o.row(8)->visible, kind);
        QCOMPARE(o.row(8)->caption, regim == QLatin1String("Payment") ? QStringLiteral("Deposit") : QStringLiteral("Credit"));
        QVERIFY(!o.row(9)->visible);
        QList<ListColumns::Column> pay = ListColumns::rules(ListColumns::RuleSet::FullLoad, regim, QStringLiteral("Customer"),
                                                            DocumentListKinds::sourceFields(regim));
        QCOMPARE(pay.at(9).caption, regim == QLatin1String("Payment") ? QStringLiteral("Deposit") : QStringLiteral("Credit"));
        // The same offset as in the grid applies: the line for options row 8 acts on column 8 + 1
        // = 9.
        ListColumns::applyOptions(pay, QStringLiteral("scrHead,check,8,1,Deposit\r\n"));
        QVERIFY(!pay.at(9).hidden);
    }
}

TRO_TEST_MAIN(TestListPanels)

#include "tst_listpanels.moc"
