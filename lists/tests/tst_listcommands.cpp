#include "core/AppContext.h"
#include "core/Session.h"
#include "lists/ListModel.h"
#include "lists/ui/InvoiceList1.h"
#include "mainwindow/CommandRegistry.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The document list's commands on its rows: Select and Delete as the user
// reaches them (F5, F8 and the buttons).
class tst_ListCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void init();
    void cleanup();
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void selectPicksRows();
    void deleteFromTheList();

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

namespace {

const QStringList kCommandViews = {QStringLiteral("PaymentDetaili2"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetailO2"),
                            QStringLiteral("ShippedOrder"), QStringLiteral("PaymentDetaili")};

void invoiceRows(SharedConnectionFixture &fx, int n)
{
    fx.exec(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (1,'C1','Smith','Smith Co')"));
    for (int i = 1; i <= n; ++i) {
        fx.exec(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) "
                               "VALUES (?,0,?,1,0,?,1,1)"),
                {QString::number(1000 + i), QDateTime(QDate(2015, 6, 1), QTime(0, 0)), i * 10});
        fx.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductCode, Quantity) VALUES (?,'A',1)"), {QString::number(1000 + i)});
    }
}

void loginAdministrator()
{
    Module1::CurrentSession.loginAdmin(QStringLiteral("admin"));
}

}

void tst_ListCommands::init()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    AppContext::current().reset();
    AppContext::current().database.CheckmConn = [] { return true; };
    CommandRegistry::instance().clear();
    registerListsCommands(CommandRegistry::instance(), AppContext::current());
    loginAdministrator();
}

void tst_ListCommands::cleanup()
{
    Module1::CurrentSession.reset();
    CommandRegistry::instance().clear();
    AppContext::current().reset();
    m_dir.reset();
}

void tst_ListCommands::selectPicksRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kCommandViews);
    invoiceRows(fx, 10);
    TestSupport::DialogRecorder boxes;
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    w.show();
    w.Form_Activate();
    QCOMPARE(w.model()->rowCount(), 10);
    QVERIFY(w.button(QStringLiteral("cmdSelect"))->isEnabled());
    const auto at = [&](int row) { w.DataGrid1->setCurrentIndex(w.model()->index(row, 0)); };
    at(5);
    QTest::keyClick(w.DataGrid1, Qt::Key_F5);
    QCOMPARE(w.currentRow(), 6);
    at(2);
    w.button(QStringLiteral("cmdSelect"))->click();
    at(9);
    QTest::keyClick(w.DataGrid1, Qt::Key_F5);
    // The last row is picked and stays current.
    QCOMPARE(w.currentRow(), 9);
    QCOMPARE(w.selectedRows(), (QList<int>{5, 2, 9}));
    QVERIFY(w.model()->isMarked(2) && !w.model()->isMarked(3));
    // A picked row is taken out again, and the cursor stays on it.
    at(2);
    QTest::keyClick(w.DataGrid1, Qt::Key_F5);
    QCOMPARE(w.currentRow(), 2);
    QCOMPARE(w.selectedRows(), (QList<int>{5, 9}));
    QVERIFY(!w.model()->isMarked(2));
    // A reload has other rows: nothing stays picked.
    w.cmdRefresh_Click();
    QVERIFY(w.selectedRows().isEmpty());
    QVERIFY(boxes.texts().isEmpty());
}

void tst_ListCommands::deleteFromTheList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kCommandViews);
    invoiceRows(fx, 3);
    TestSupport::DialogRecorder boxes;
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    w.show();
    w.Form_Activate();
    QVERIFY(w.button(QStringLiteral("cmdDelete"))->isEnabled());
    const int row = [&] {
        for (int r = 0; r < w.model()->rowCount(); ++r)
            if (w.model()->value(r, QStringLiteral("InvNomer")).toString() == QLatin1String("1002"))
                return r;
        return -1;
    }();
    QVERIFY(row >= 0);
    w.DataGrid1->setCurrentIndex(w.model()->index(row, 0));
    // No keeps everything.
    boxes.answer(Dialogs::No);
    QTest::keyClick(w.DataGrid1, Qt::Key_F8);
    QCOMPARE(fx.count(QStringLiteral("Invoice")), 3);
    QCOMPARE(boxes.requests().value(0).text, QStringLiteral("Are you sure you want to delete this record?"));
    QCOMPARE(boxes.requests().value(0).title, QStringLiteral("Delete 1002"));
    boxes.answer(Dialogs::Yes);
    w.button(QStringLiteral("cmdDelete"))->click();
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer from Invoice order by 1")), (QStringList{QStringLiteral("1001"), QStringLiteral("1003")}));
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer from InvoiceDetail order by 1")), (QStringList{QStringLiteral("1001"), QStringLiteral("1003")}));
    QCOMPARE(fx.rows(QStringLiteral("select DocNumber,UserAction from LogEvent")), QStringList{QStringLiteral("1002|Deleted")});
    // The list shows what is stored.
    QCOMPARE(w.model()->rowCount(), 2);
}

TRO_TEST_MAIN(tst_ListCommands)
#include "tst_listcommands.moc"
