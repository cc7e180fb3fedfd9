#include "core/Module1.h"
#include "core/Session.h"
#include "lists/DocumentList.h"
#include "lists/FilterShared.h"
#include "lists/ListColumns.h"
#include "lists/ListModel.h"
#include "lists/ListPaging.h"
#include "lists/ui/Filter.h"
#include "lists/ui/InvoiceList1.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"
#include "core/AppContext.h"
#include "mainwindow/RecordsetModel.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/Ini.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The document list window and its rules: the load's condition and query,
// the quick keyword, the columns, the navigator, the sorting and the rights.
class tst_DocumentList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void init();
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void invoiceLoadCondition();
    void quickKeyword();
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
    void optionsPerKind_data();
    void optionsPerKind();

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

namespace {

const QStringList kViews = {QStringLiteral("PaymentDetaili2"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetailO2"),
                            QStringLiteral("ShippedOrder"), QStringLiteral("OrderSale0"), QStringLiteral("PaymentDetailVenO"),
                            QStringLiteral("POrderPay"), QStringLiteral("PaymentDetailVenR"), QStringLiteral("ReceivPay"),
                            QStringLiteral("PaymentApply0"), QStringLiteral("PaymentAppVen0")};

const char *const kCustomers = R"SQL(
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, Email) VALUES
  (1,'C1','O''Neil','O''Neil Ltd','on@x.ie'),(2,'C2','Smith','Smith Co','x@o''neil.ie'),(3,'C3','Brown','Brown Co','b@x'),
  (4,'C4','Grey','Grey Co','g@x');
)SQL";

// n invoices of customers 1 to 4, numbered from 1000, totals 10, 20, ...
void invoices(SharedConnectionFixture &fx, int n)
{
    fx.exec(QStringLiteral(
                "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i < ?) "
                "INSERT INTO Invoice (InvNomer, TxnType, Date, Customer, Status, Total, KeyCode, CurrKey, ExchangeRate) "
                "SELECT CAST(1000+i AS varchar(20)), 0, ?, 1 + (i % 4), 0, i*10, 'G', 1, 1 FROM s"),
            {n, QDateTime(QDate(2015, 6, 1), QTime(0, 0))});
}

QStringList visibleCaptions(const QList<ListColumns::Column> &cols, int upTo)
{
    QStringList out;
    for (int i = 1; i <= upTo && i < cols.size(); ++i)
        out << (cols[i].hidden ? QStringLiteral("-") : cols[i].caption);
    return out;
}

void shot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("TRO_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}

void tst_DocumentList::init()
{
    m_dir.reset();
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    FilterShared::pbFilterIni = false;
    FilterShared::pbFilter.clear();
    Module1::CurrentSession.reset();
}

void tst_DocumentList::invoiceLoadCondition()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 8);
    const QString ini = FilterShared::iniFile();
    modINI::WriteIniValue(ini, QStringLiteral("InvoiceList"), QStringLiteral("chkGroup"), QStringLiteral("1"));
    modINI::WriteIniValue(ini, QStringLiteral("InvoiceList"), QStringLiteral("cmbGroup"), QStringLiteral("="));
    modINI::WriteIniValue(ini, QStringLiteral("InvoiceList"), QStringLiteral("txtGroup"), QStringLiteral("g"));
    DocumentList list(QStringLiteral("Invoice"));
    QVERIFY(list.buildBaseCondition());
    QCOMPARE(FilterShared::pbFilter_String().left(1), QStringLiteral(" "));
    QVERIFY(FilterShared::pbFilterIni);
    list.open();
    QCOMPARE(list.loadCondition().text(fx.isServer()), QStringLiteral(" KeyCode ='g' AND TxnType=0 "));
    QVERIFY(list.sqlText().startsWith(QStringLiteral("select * from InvPay2 Where  KeyCode =? AND TxnType=0 ")));
    QVERIFY(!list.sqlText().contains(QStringLiteral("Invoice.")));
    QVERIFY(list.recordset());
    if (!list.pages()) {
        QCOMPARE(list.recordset()->RecordCount(), qsizetype(8));
    } else {
        list.pageSize = 5;
        list.First();
        QCOMPARE(list.pageLabel(), QStringLiteral("1 to 5 /8"));
    }
    // With the dialog's condition current, a reload keeps it and adds the kind's condition again.
    list.open();
    QVERIFY(list.loadCondition().text(false).endsWith(QStringLiteral("AND TxnType=0 ")));
}

void tst_DocumentList::quickKeyword()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 8);
    fx.exec(QStringLiteral("UPDATE Invoice SET KeyCode=? WHERE InvNomer=?"), {QStringLiteral("x O'Neil"), QStringLiteral("1003")});
    fx.exec(QStringLiteral("UPDATE Customer SET Email=? WHERE CustomerKey=3"), {QStringLiteral("nobody@x")});
    DocumentList list(QStringLiteral("Invoice"));
    list.buildBaseCondition();
    list.setQuickKeyword(QStringLiteral("o'neil"));
    list.open();
    QVERIFY(list.loadCondition().text(false).contains(
        QStringLiteral("(FullName LIKE '%o''neil%' OR KeyCode LIKE '%o''neil%' OR Email LIKE '%o''neil%')  ")));
    const qint64 n = list.pages() ? ListPaging::CountRows(QStringLiteral("InvPay2"), list.loadCondition())
                                  : list.recordset()->RecordCount();
    // Invoice i belongs to customer 1 + (i % 4): O'Neil by name has 1004 and 1008, the customer with
    // her name in the e-mail 1001 and 1005, and 1003 carries it in its group.
    QCOMPARE(n, qint64(5));
}

void tst_DocumentList::navigator_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("100 by 50") << 100 << 50 << "FNNPL"
                               << QStringList{"1 to 50 /100", "51 to 100 /100", "51 to 100 /100", "1 to 50 /100", "49 to 100 /100"}
                               << QList<int>{50, 50, 50, 50, 52};
    QTest::newRow("empty") << 0 << 50 << "F" << QStringList{"1 to 0 /0"} << QList<int>{0};
    QTest::newRow("20 by 200") << 20 << 200 << "L" << QStringList{"1 to 20 /20"} << QList<int>{20};
}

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
    if (rows > 0)
        invoices(fx, rows);
    DocumentList list(QStringLiteral("Invoice"));
    list.buildBaseCondition();
    list.open();
    list.pageSize = pageSize;
    for (int i = 0; i < commands.size(); ++i) {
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

void tst_DocumentList::pagedFetchOnServerTable()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 12);
    SqlCondition c;
    c.addSql(QStringLiteral("TxnType=0 "));
    QCOMPARE(ListPaging::CountRows(QStringLiteral("InvPay2"), c), qint64(12));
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
    for (; !rs->EOF_(); rs->MoveNext())
        last << rs->value(u"InvNomer").toString();
    QCOMPARE(last, (QStringList{"1003", "1002", "1001"}));
    // A failing count gives 0 without a message.
    TestSupport::DialogRecorder boxes;
    QCOMPARE(ListPaging::CountRows(QStringLiteral("NoSuchTable"), c), qint64(0));
    QVERIFY(boxes.requests().isEmpty());
}

void tst_DocumentList::defaultInvoiceColumns()
{
    const QStringList fields = DocumentListKinds::sourceFields(QStringLiteral("Invoice"));
    QList<ListColumns::Column> cols = ListColumns::rules(ListColumns::RuleSet::FullLoad, QStringLiteral("Invoice"),
                                                         QStringLiteral("Customer"), fields);
    ListColumns::applyOptions(cols, QVariant());
    QCOMPARE(visibleCaptions(cols, 7),
             (QStringList{"Invoice #", "Date", "Customer", "Balance", "Total", "Currency", "-"}));
    QCOMPARE(cols[1].widthTwips, 900);
    QCOMPARE(cols[2].widthTwips, 900);
    QCOMPARE(cols[3].widthTwips, 1500);
    QCOMPARE(cols[4].widthTwips, 1000);
    QCOMPARE(cols[4].alignment, Qt::Alignment(Qt::AlignRight));
    QCOMPARE(cols[4].format, RecordsetModel::Amount);
    QCOMPARE(cols[5].format, RecordsetModel::Amount);
    QVERIFY(cols[0].hidden);
    // The second rule set gives keys a small width and other names a description caption.
    const QList<ListColumns::Column> second = ListColumns::rules(
        ListColumns::RuleSet::SecondSet, QStringLiteral("CustomerRMA"), QStringLiteral("Customer"),
        DocumentListKinds::sourceFields(QStringLiteral("CustomerRMA")));
    QCOMPARE(second[0].widthTwips, 200);
    QCOMPARE(second[1].caption, QStringLiteral("CustomerRMA #"));
}

void tst_DocumentList::columnOptions_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("empty text") << "" << QStringList{"Invoice #", "Date", "Customer", "Balance", "Total", "-", "-"};
    QTest::newRow("balance renamed") << "scrHead,check,3,1,Balance\r\nscrHead,check,0,1,No" << QStringList{"No", "-", "-", "Balance", "-", "-", "-"};
    QTest::newRow("balance hidden") << "scrHead,check,3,0,Balance" << QStringList{"-", "-", "-", "-", "-", "-", "-"};
    QTest::newRow("caption cut at comma") << "scrHead,check,2,1,Name, first" << QStringList{"-", "-", "Name", "-", "-", "-", "-"};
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

void tst_DocumentList::pagedHeadClick()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 30);
    const int prevKind = Module1::DbKind;
    Module1::DbKind = 2;  // the paged path runs on both engines
    DocumentList list(QStringLiteral("Invoice"));
    list.buildBaseCondition();
    list.open();
    list.pageSize = 10;
    list.First();
    QCOMPARE(list.sortText(), QStringLiteral("InvKey"));
    const int total = list.recordset()->fieldIndex(u"Total");
    const QStringList expected = {"Total Desc", "Total", "Total Desc"};
    const QStringList first = {"1030", "1001", "1030"};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!list.DataGrid1_HeadClick(total));
        QCOMPARE(list.sortText(), expected[i]);
        QCOMPARE(list.recordset()->value(u"InvNomer").toString(), first[i]);
        QCOMPARE(list.sortSettings().sortString(list.fields()), expected[i]);
    }
    Module1::DbKind = prevKind;
}

void tst_DocumentList::unpagedHeadClick()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 3);
    DocumentList list(QStringLiteral("Payment"));
    list.buildBaseCondition();
    list.open();
    const ListPaging::SortSettings s = list.sortSettings();
    s.setSortOrder(QStringLiteral("Desc"));
    QVERIFY(list.DataGrid1_HeadClick(4));
    QCOMPARE(s.sortKey(), 4);
    QCOMPARE(s.sortOrder(), QStringLiteral("Desc"));
    QVERIFY(list.DataGrid1_HeadClick(4));
    QCOMPARE(s.sortOrder(), QStringLiteral("Asc"));
    // The reload sorts by the column's field with the tie-break.
    list.open();
    QVERIFY2(list.sqlText().endsWith(QStringLiteral(" Order by Total,InvKey")), qPrintable(list.sqlText()));
}

void tst_DocumentList::receiverSortKeyFive()
{
    QCOMPARE(ListPaging::sortForKey(QStringLiteral("Receiver"), 5, {}, false, QString()), QStringLiteral("Total"));
    QCOMPARE(ListPaging::sortForKey(QStringLiteral("Receiver"), 5, {}, true, QString()), QStringLiteral("Total Desc"));
    QCOMPARE(ListPaging::orderByClause(QStringLiteral("Receiver"), QStringLiteral("Total Desc")),
             QStringLiteral(" Order by Total Desc,InvKey Desc"));
    QCOMPARE(ListPaging::sortForKey(QStringLiteral("Invoice"), 8, DocumentListKinds::sourceFields(QStringLiteral("Invoice")),
                                    false, QString()),
             QStringLiteral("Invoice.KeyCode"));
    QCOMPARE(ListPaging::orderByClause(QStringLiteral("Invoice"), QStringLiteral("Invoice.KeyCode")),
             QStringLiteral(" Order by InvPay2.KeyCode,InvKey"));
    // A saved key before the grid has columns leaves the list unsorted.
    QCOMPARE(ListPaging::sortForKey(QStringLiteral("Payment"), 3, {}, false, QString()), QString());
}

void tst_DocumentList::savedSortIsChecked()
{
    const QStringList fields = DocumentListKinds::sourceFields(QStringLiteral("Invoice"));
    QCOMPARE(ListPaging::checkedSort(QStringLiteral("Total Desc"), fields, QStringLiteral("InvKey")), QStringLiteral("Total Desc"));
    QCOMPARE(ListPaging::checkedSort(QStringLiteral("InvPay2.Date,InvKey"), fields, QStringLiteral("InvKey")),
             QStringLiteral("InvPay2.Date,InvKey"));
    for (const char *bad : {"Total; drop table Invoice", "(select 1)", "NoSuchColumn", "Total Desc Desc", "1"})
        QCOMPARE(ListPaging::checkedSort(QString::fromLatin1(bad), fields, QStringLiteral("InvKey")), QStringLiteral("InvKey"));
}

void tst_DocumentList::deleteNeedsEditRight_data()
{
    QTest::addColumn<bool>("editRight");
    QTest::newRow("without") << false;
    QTest::newRow("with") << true;
}

void tst_DocumentList::deleteNeedsEditRight()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, editRight);
    SharedConnectionFixture fx(engine, kViews);
    fx.script(QString::fromLatin1(kCustomers));
    invoices(fx, 3);
    AppContext::current().reset();
    AppContext::current().database.CheckmConn = [] { return true; };
    AppContext::current().database.OpenConnection = [] { return true; };
    AppContext::current().shell.endProgram = [] {};
    CommandRegistry::instance().clear();
    registerListsCommands(CommandRegistry::instance(), AppContext::current());
    int deletes = 0;
    CommandRegistry::instance().registerCommand(QStringLiteral("DocumentDelete:Invoice"), [&deletes] { ++deletes; });
    Module1::UserRights rights;
    rights.granted[Module1::Right::index(Module1::Right::InvoiceList)] = true;
    rights.granted[Module1::Right::index(Module1::Right::InvoiceNew)] = true;
    rights.granted[Module1::Right::index(Module1::Right::InvoiceEdit)] = editRight;
    Module1::CurrentSession.loginUser(3, QStringLiteral("clerk"), QString(), rights);
    {
        frmMain w;
        w.resize(1100, 700);
        w.ChangeTab(ListKind::Invoices);
        QCoreApplication::processEvents();
        auto *panel = qobject_cast<InvoiceList1 *>(w.panel(ListKind::Invoices));
        QVERIFY(panel);
        QCOMPARE(panel->button(QStringLiteral("cmdDelete"))->isHidden(), !editRight);
        QCOMPARE(w.isCommandVisible(QStringLiteral("mnuLDelete")), editRight);
        QTest::keyClick(panel->DataGrid1, Qt::Key_F8);
        QMetaObject::invokeMethod(panel, "cmdDelete_Click");
        QCOMPARE(deletes, editRight ? 2 : 0);
        shot(&w, QStringLiteral("mainwindow-invoices-") + engine);
    }
    Module1::CurrentSession.reset();
    CommandRegistry::instance().clear();
    AppContext::current().reset();
}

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
            TestSupport::DialogRecorder boxes;
            FilterShared::pbFilterIni = false;
            InvoiceList1 w;
            w.regim = regim;
            w.resize(1000, 500);
            const bool ok = w.Form_Load();
            w.show();
            QCoreApplication::processEvents();
            if (regim == QLatin1String("VendorRMA")) {
                QVERIFY(!ok);
                QVERIFY(boxes.texts().value(0).startsWith(QStringLiteral("InvoiceList1_Load: ")));
                continue;
            }
            QVERIFY2(ok, qPrintable(regim + QLatin1Char(' ') + boxes.texts().join(QLatin1Char('|'))));
            QCOMPARE(w.windowTitle(), DocumentListKinds::kind(regim).caption);
            if (full && regim == QLatin1String("Invoice"))
                QCOMPARE(w.model()->rowCount(), 60);
            // The navigator stays over the grid's lower right corner.
            QVERIFY(w.DataGrid1->geometry().contains(w.pctNavigator->geometry()));
            shot(&w, QStringLiteral("list-%1-%2-%3").arg(regim, full ? QStringLiteral("full") : QStringLiteral("empty"), engine));
        }
    }
}

void tst_DocumentList::filterDialogPages()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the dialog reads only the status list");
    SharedConnectionFixture fx(engine, kViews);
    for (const char *page : {"InvoiceList", "WorkOrderList", "TransferList", "PaymentList", "CustomerRMA", "ProductList",
                             "CustomerList", "Statement"}) {
        FilterShared::pbCurrent_Form = QString::fromLatin1(page);
        Filter f;
        f.Form_Load();
        f.show();
        QCoreApplication::processEvents();
        shot(&f, QStringLiteral("filter-") + QString::fromLatin1(page));
    }
    // OK builds the invoice page's condition, saves it and marks it current.
    FilterShared::pbCurrent_Form = QStringLiteral("InvoiceList");
    FilterShared::pbFilterIni = false;
    Filter f;
    f.Form_Load();
    QVERIFY(!f.txtName->isEnabled());
    f.chkName->setChecked(true);
    QVERIFY(f.txtName->isEnabled());
    f.cmbName->setEditText(QStringLiteral("="));
    f.txtName->setText(QStringLiteral("O'Brien"));
    f.chkNumber->setChecked(true);
    f.txtNumberFrom->setText(QStringLiteral("100"));
    QVERIFY(f.cmdOK_Click());
    QCOMPARE(FilterShared::pbFilter_String(),
             QStringLiteral(" InvNomer  Between '100' AND '999999999999999' AND FullName ='O''Brien'"));
    QCOMPARE(f.txtNumber->text(), QStringLiteral("999999999999999"));
    QVERIFY(FilterShared::pbFilterIni);
    QCOMPARE(modINI::ReadIniValue(FilterShared::iniFile(), QStringLiteral("InvoiceList"), QStringLiteral("txtName"), {}),
             QStringLiteral("O'Brien"));
}

void tst_DocumentList::optionsPerKind_data()
{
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
    for (const bool registered : {false, true}) {
        QStringList ran;
        if (registered) {
            for (const QString &name : {QStringLiteral("frmProperties:") + regim, QStringLiteral("frmPropPay:") + regim,
                                        QStringLiteral("frmPOSOption")})
                registry.registerCommand(name, [&ran, name] { ran << name; });
        }
        FilterShared::pbFilterIni = false;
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
        QVERIFY(options->geometry().right() < columns->geometry().left());
        options->click();
        QCOMPARE(ran, registered ? QStringList{command} : QStringList{});
        if (regim == QLatin1String("Invoice"))
            shot(&w, QStringLiteral("list-invoice-options"));
    }
    registry.clear();
}

TRO_TEST_MAIN(tst_DocumentList)
#include "tst_documentlist.moc"
