/*
 * Checks what a login leaves visible, enabled and listed in frmMain for a given set of rights. A
 * test builds a UserRow, runs MainLogin::install on a window and logs in through the session
 * first, then frmLogin::onLogin. The outcome is read from command visibility, the numbers held by
 * the navigation entries and the editor requests gathered in m_opened. Session, login state and
 * command registry are shared by the process, so init and cleanup reset them around each test. The
 * last test leaves logins aside and follows the caption file from its editor to the main window.
 */
#include "testsupport/EditorRecorder.h"
#include "core/Session.h"
#include "database/ui/frmLogin.h"
#include "database/login/Login.h"
#include "core/CommandRegistry.h"
#include "mainwindow/ui/MainLogin.h"
#include "core/AppContext.h"
#include "mainwindow/ui/frmMain.h"
#include "mainwindow/ui/frmMainOptions.h"
#include "platform/Ini.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// Every rights column of table Users.
QStringList allColumns()
{
    QStringList c;
    for (const char *n : Module1::RightColumns())
        c << QString::fromLatin1(n);
    return c;
}

// Builds a row that holds an entry for every rights column, true for the granted ones and false
// for the rest. The loop runs over the columns and not over granted, so a misspelled name in
// granted adds nothing and the user simply lacks that right.
Login::UserRow userWith(const QStringList &granted)
{
    Login::UserRow row;
    row.key = 7;
    row.name = QStringLiteral("clerk");
    for (const QString &c : allColumns())
        row.rights.insert(c, granted.contains(c));
    return row;
}

// Items whose own state is checked only while the New menu is shown. When the login hides that
// menu, oneRight expects all of them to stay visible, because the items themselves are left as
// they were.
const QStringList underNew = {"mnuNewVendor", "mnuNewPOrder", "mnuNewReceiver", "mnuNewPay", "mnuNewCustomer",
                              "mnuNewEstimate", "mnuNewOrder", "mnuNewInvoice", "mnuNewPayment", "mnuNewProduct",
                              "mnuNewSalesReceipt", "mnuNewWorkOrder", "mnuNewTransfer", "mnuNewRMA"};
// The same rule as for underNew, applied to the Actions menu.
const QStringList underActions = {"mnuListInvoices", "mnuListSalesOrders", "mnuListPOrders", "mnuListReceiving",
                                  "mnuListEstimates", "mnuListSalesReceipts", "mnuRMA", "mnuListCustPayments",
                                  "mnuListPayVendors", "mnuListReports", "mnuListTransfers", "mnuListAdjusting",
                                  "mnuListWorkOrders"};
// These follow their right directly, whatever the state of the New and Actions menus, so oneRight
// compares them in every row together with others.
const QStringList onlyHidden = {"mnuImportMorlen", "mnuFileNew", "mnuNewSQL", "mnuFileOpen"};
const QStringList others = {"cmdPOS", "cmdNewPorder", "cmdnewReceive", "cmdNewCustomer", "cmdNewOrder",
                            "cmdnewInvoice", "cmdNewPayment", "cmdSaleReceipt", "cmdNewManufacture",
                            "mnuListCustomer", "mnuListVendor", "mnuListProduct", "cmdInvoice", "cmdOrder",
                            "cmdPayment", "mnuListCompany", "mnuOurCompany", "mnuBackup", "mnuRestore",
                            "cmdNewProduct", "cmdNewVendor"};

// A user's login as the login window makes it: the session, then the window.
void logIn(const Login::UserRow &user)
{
    // applyUser has to come first, since onLogin takes no argument and finds the user in the
    // session. The window must have gone through MainLogin::install before this call, as cleanup
    // leaves onLogin empty.
    Login::applyUser(user);
    frmLogin::onLogin();
}

// Everything a login decides in the main window: each menu, menu item and
// button with whether it is shown and enabled, and the navigation entries.
QStringList viewOf(const frmMain &w)
{
    // Actions without an object name are skipped because their lines could not be told apart.
    // isCommandVisible is recorded next to the action's own flags, so a difference between the two
    // shows up as well.
    QStringList view;
    for (const QAction *a : w.findChildren<QAction *>())
        if (!a->objectName().isEmpty())
            view << QStringLiteral("%1 %2 %3 %4").arg(a->objectName()).arg(a->isVisible()).arg(a->isEnabled())
                        .arg(w.isCommandVisible(a->objectName()));
    // The tests mostly never show the window, and isVisible() is false for every child of a window
    // that is not shown. isHidden() tells only whether the button itself was hidden, which is what
    // a login decides.
    for (const QPushButton *b : w.findChildren<QPushButton *>())
        view << QStringLiteral("%1 %2 %3").arg(b->objectName()).arg(!b->isHidden()).arg(b->isEnabled());
    for (const QLabel *l : w.findChildren<QLabel *>())
        if (l->property("homeCommand").isValid())
            view << QStringLiteral("%1 %2").arg(l->objectName()).arg(l->isEnabled());
    // An entry gives a line such as "List1_0: Home 303": the list's name, the caption and the
    // number stored under Qt::UserRole.
    for (const QListWidget *list : w.List1)
        for (int i = 0; i < list->count(); ++i)
            view << QStringLiteral("%1: %2 %3").arg(list->objectName(), list->item(i)->text())
                        .arg(list->item(i)->data(Qt::UserRole).toInt());
    // Sorting makes two views comparable as sets of lines, so the order of entries within a list
    // is not compared here. kinds() keeps that order and serves the tests that depend on it.
    view.sort();
    return view;
}

// Takes the administrator's path, which needs no UserRow and leaves Module1::CurrentUserKey at 0,
// where userWith gives 7.
void logInAdmin()
{
    Login::applyAdmin(QStringLiteral("Boss"));
    frmLogin::onLogin();
}

QList<int> kinds(const QListWidget *list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->data(Qt::UserRole).toInt();
    return out;
}

}

class tst_LoginRights : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void oneRight_data();
    void oneRight();
    void noRightsRefusesCommands();
    void nextUserReplacesLists();
    void eachLoginRebuildsTheView();
    void loginWithoutRightLeavesList();
    void captionEditorFile();

private:
    // Held by pointer so that init can make a new directory for each test and cleanup can drop it
    // at a chosen moment. InvCaption.ini lives in it, so captions written by one test do not reach
    // the next.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    std::unique_ptr<TestSupport::DialogRecorder> m_boxes;
    // Editor requests as "editor/pbRegim", for example "Invoice/Estimate". A test that checks a
    // second stage clears the list first.
    QStringList m_opened;
};

void tst_LoginRights::init()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    m_boxes = std::make_unique<TestSupport::DialogRecorder>();
    AppContext::current().reset();
    // With these replacements ending the program does nothing and both connection calls report
    // success, so logins run here without a database.
    AppContext::current().shell.endProgram = [] {};
    AppContext::current().database.CheckmConn = [] { return true; };
    AppContext::current().database.OpenConnection = [] { return true; };
    CommandRegistry::instance().clear();
    Module1::CurrentSession.reset();
    Login::resetState();
    m_opened.clear();
    // Every editor request ends in m_opened instead of a real editor. The callback returns false,
    // so the caller is not told that something was saved.
    TestSupport::recordEditors(CommandRegistry::instance(), [this](const TestSupport::OpenedEditor &r) {
        m_opened << r.editor + QLatin1Char('/') + r.pbRegim;
        return false;
    });
    // The panel is an empty widget owned by the parent given in the request. Two list panels are
    // registered, matching the invoice and customer lists that loginWithoutRightLeavesList opens.
    auto panel = [](const CommandRegistry::PanelRequest &r) -> QWidget * { return new QWidget(r.parent); };
    CommandRegistry::instance().registerPanel("InvoiceList1", panel);
    CommandRegistry::instance().registerPanel("CustomerList1", panel);
}

void tst_LoginRights::cleanup()
{
    CommandRegistry::instance().clear();
    AppContext::current().reset();
    Module1::CurrentSession.reset();
    Login::resetState();
    // The windows are locals of the tests and already destroyed when cleanup runs. Emptying the
    // handler keeps a later login from reaching a window that no longer exists.
    frmLogin::onLogin = {};
    m_boxes.reset();
    m_dir.reset();
}

// One row per rights column: a user with only that right. What it shows in
// the main window, whether it counts for the New and Actions menus, and the
// navigation entries it gives.
void tst_LoginRights::oneRight_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("newMenu");
    QTest::addColumn<bool>("actionsMenu");
    QTest::addColumn<QList<int>>("list0");
    QTest::addColumn<QList<int>>("list1");
    // The entries that end the second list for every user, whatever the rights. The first, 12, is
    // Payment Terms, as noRightsRefusesCommands checks.
    const QList<int> reference = {12, 19, 13, 17, 18};
    // Entries that a right adds go before the fixed ones: Company with {1} expects {1, 12, 19, 13,
    // 17, 18}, and a right that adds none expects the five fixed numbers alone. Leaving out l0
    // means that the first list must be empty.
    auto row = [&](const char *column, QStringList shown, bool n, bool a, QList<int> l0 = {}, QList<int> l1 = {}) {
        QTest::newRow(*column ? column : "every right No")
            << QString::fromLatin1(column) << shown << n << a << l0 << (l1.isEmpty() ? reference : l1 + reference);
    };
    row("", {}, false, false);
    row("VendorNew", {"mnuNewVendor", "cmdNewVendor"}, true, false);
    // A right with nothing in its row must leave the view as it is with no rights at all.
    // VendorEdit, Cost, AllowExport and AssignSalesPerson are such rights.
    row("VendorEdit", {}, false, false);
    row("POrderNew", {"cmdNewPorder", "mnuNewPOrder"}, true, false);
    row("ReceiveNew", {"cmdnewReceive", "mnuNewReceiver"}, true, false);
    row("PayNew", {"mnuNewPay"}, true, false);
    row("CustomerNew", {"cmdNewCustomer", "mnuNewCustomer"}, true, false);
    row("EstimateNew", {"mnuNewEstimate"}, true, false);
    row("OrderNew", {"cmdNewOrder", "mnuNewOrder"}, true, false);
    row("InvoiceNew", {"cmdnewInvoice", "mnuNewInvoice"}, true, false);
    row("PaymentNew", {"cmdNewPayment", "mnuNewPayment"}, true, false);
    row("ProductNew", {"mnuNewProduct", "cmdNewProduct"}, true, false);
    row("SalesReceiptNew", {"cmdPOS", "cmdSaleReceipt", "mnuNewSalesReceipt"}, true, false);
    row("WorkOrderNew", {"cmdNewManufacture", "mnuNewWorkOrder"}, true, false);
    row("TransferNew", {"mnuNewTransfer"}, true, false);
    // AdjustingNew and LocationNew bring up the New menu although no item in underNew belongs to
    // them, so with either right alone all items of underNew must be hidden.
    row("AdjustingNew", {}, true, false);
    row("LocationNew", {}, true, false);
    row("RMANew", {"mnuNewRMA"}, true, false);
    row("Cost", {}, false, false);
    row("AllowImport", {"mnuImportMorlen"}, false, false);
    row("AllowExport", {}, false, false);
    // The customer, vendor and product lists go to the second navigation list and do not count for
    // the Actions menu. One right may add several entries, here 6, 15 and 16.
    row("CustomerList", {"mnuListCustomer"}, false, false, {}, {6, 15, 16});
    row("VendorList", {"mnuListVendor"}, false, false, {}, {2, 20});
    row("ProductList", {"mnuListProduct"}, false, false, {}, {10});
    // From here the document lists add one entry each to the first navigation list and bring up
    // the Actions menu. AssignSalesPerson, among them, does neither.
    row("InvoiceList", {"cmdInvoice", "mnuListInvoices"}, false, true, {8});
    row("OrderList", {"mnuListSalesOrders"}, false, true, {7});
    row("POrderList", {"cmdOrder", "mnuListPOrders"}, false, true, {3});
    row("ReceiveList", {"mnuListReceiving"}, false, true, {4});
    row("EstimateList", {"mnuListEstimates"}, false, true, {25});
    row("SalesReceiptList", {"mnuListSalesReceipts"}, false, true, {21});
    row("RMAList", {"mnuRMA"}, false, true, {40});
    row("AssignSalesPerson", {}, false, false);
    row("PaymentList", {"cmdPayment", "mnuListCustPayments"}, false, true, {9});
    row("PayList", {"mnuListPayVendors"}, false, true, {5});
    row("Report", {"mnuListReports"}, false, true, {11});
    row("TransferList", {"mnuListTransfers"}, false, true, {23});
    row("AdjustingList", {"mnuListAdjusting"}, false, true, {24});
    row("WorkOrderList", {"mnuListWorkOrders"}, false, true, {22});
    row("Company", {"mnuListCompany", "mnuOurCompany"}, false, false, {}, {1});
    row("DbBackup", {"mnuBackup"}, false, false);
    row("DbRestore", {"mnuRestore"}, false, false);
    row("AllowNew", {"mnuFileNew", "mnuNewSQL"}, false, false);
    row("AllowOpen", {"mnuFileOpen"}, false, false);
}

void tst_LoginRights::oneRight()
{
    QFETCH(QString, column);
    QFETCH(QStringList, shown);
    QFETCH(bool, newMenu);
    QFETCH(bool, actionsMenu);
    QFETCH(QList<int>, list0);
    QFETCH(QList<int>, list1);
    frmMain w;
    MainLogin::install(&w);
    const Login::UserRow user = userWith(column.isEmpty() ? QStringList() : QStringList{column});
    logIn(user);

    QCOMPARE(w.isCommandVisible("mnuNew"), newMenu);
    QCOMPARE(w.isCommandVisible("mnuActions"), actionsMenu);
    QVERIFY(w.isCommandVisible("mnuLogout"));
    // With InvoiceNew the New menu is shown, so mnuNewInvoice must be visible and mnuNewPay must
    // not. With Report the New menu is hidden and every item in it must still count as visible.
    for (const QString &n : underNew)
        QCOMPARE(w.isCommandVisible(n), newMenu ? shown.contains(n) : true);
    for (const QString &n : underActions)
        QCOMPARE(w.isCommandVisible(n), actionsMenu ? shown.contains(n) : true);
    // The name is passed as the message because a failure inside the loop would otherwise not tell
    // which command was wrong.
    for (const QString &n : onlyHidden + others)
        QVERIFY2(w.isCommandVisible(n) == shown.contains(n), qPrintable(n));
    QCOMPARE(kinds(w.List1[0]), list0);
    QCOMPARE(kinds(w.List1[1]), list1);
}

void tst_LoginRights::noRightsRefusesCommands()
{
    frmMain w;
    MainLogin::install(&w);
    // Before any login (administrator): the command runs.
    w.runCommand("mnuNewInvoice");
    // This also proves that the recorder is connected, so the empty lists expected further down
    // mean a refusal and not a missed request.
    QCOMPARE(m_opened, QStringList({"Invoice/Invoice"}));
    m_opened.clear();

    const Login::UserRow user = userWith({});
    logIn(user);
    QCOMPARE(w.List1[1]->item(0)->text(), QStringLiteral("  Payment Terms"));
    // The New menu is hidden but its items keep their state: the command
    // itself must refuse.
    QVERIFY(w.isCommandVisible("mnuNewInvoice"));
    for (const char *name : {"mnuNewInvoice", "mnuNewEstimate", "cmdnewInvoice", "cmdSaleReceipt", "mnuNewPay",
                             "mnuNewRMA"})
        w.runCommand(name);
    // Function keys and the click handlers below reach the commands without passing through a
    // menu, so hiding items does not stop them and each route has to be refused by itself.
    for (int key : {Qt::Key_F6, Qt::Key_F9, Qt::Key_F11, Qt::Key_F12})
        w.functionKey(key);
    w.cmdSaleReceipt_Click();
    w.cmdNewPayment_Click();
    QCOMPARE(m_opened, QStringList());
    // PrevTabNumber holds the number of the list on show. If it is unchanged, both the menu
    // command and the direct ChangeTab call were refused.
    const int before = w.PrevTabNumber;
    w.runCommand("mnuListInvoices");
    w.ChangeTab(ListKind::Invoices);
    QCOMPARE(w.PrevTabNumber, before);
    // Items and vendors are added with their own rights too.
    w.runCommand("cmdNewProduct");
    w.runCommand("cmdNewVendor");
    QCOMPARE(m_opened, QStringList());
    // Payment Terms is open to every user. Reaching it shows that ChangeTab still works and that
    // the refusal above came from the missing right.
    w.ChangeTab(ListKind::PaymentTerms);
    QCOMPARE(w.PrevTabNumber, 12);
}

void tst_LoginRights::nextUserReplacesLists()
{
    // The file must be in place before the window is made and the user logs in, so that the entry
    // for invoices reads "Bills".
    modINI::WriteIniValue(m_dir->file("InvCaption.ini"), "MainForm", "Invoices", "Bills");
    frmMain w;
    MainLogin::install(&w);
    logIn(userWith({"InvoiceList", "Company"}));
    QCOMPARE(kinds(w.List1[0]), QList<int>({8}));
    QCOMPARE(w.List1[0]->item(0)->text(), QStringLiteral("Bills"));
    QCOMPARE(w.List1[1]->item(0)->text(), QStringLiteral("Company & Locations"));
    // Below the Company entry this caption has three leading blanks, while in
    // noRightsRefusesCommands, where it comes first, it has two.
    QCOMPARE(w.List1[1]->item(1)->text(), QStringLiteral("   Payment Terms"));
    // The second login uses the same window. Entry 8 and the Company entry must be gone, which
    // would fail if a login only added its entries to the lists.
    logIn(userWith({"POrderList"}));
    QCOMPARE(kinds(w.List1[0]), QList<int>({3}));
    QCOMPARE(kinds(w.List1[1]), QList<int>({12, 19, 13, 17, 18}));
}

// Logout and a new login: the view is that login's alone, whoever was
// logged in before.
void tst_LoginRights::eachLoginRebuildsTheView()
{
    const Login::UserRow clerk = userWith({"InvoiceList", "CustomerList", "InvoiceNew"});
    QStringList adminView;
    QStringList clerkView;
    {
        // Each reference view comes from a window that has seen a single login, so nothing from
        // another user can be in it.
        frmMain w;
        MainLogin::install(&w);
        logInAdmin();
        adminView = viewOf(w);
    }
    {
        frmMain w;
        MainLogin::install(&w);
        logIn(clerk);
        clerkView = viewOf(w);
    }
    // If both views were equal, the comparisons below would hold even when a login changed
    // nothing.
    QVERIFY(adminView != clerkView);
    // The administrator's view shows the full lists and menus.
    QVERIFY(adminView.contains(QStringLiteral("List1_0: Home 303")));
    QVERIFY(adminView.contains(QStringLiteral("mnuFileOpen 1 1 1")));

    frmMain w;
    MainLogin::install(&w);
    // The user without rights in between leaves the window at its barest, so the administrator's
    // login has to bring back everything that was taken away.
    logIn(clerk);
    logIn(userWith({}));
    logInAdmin();
    QCOMPARE(viewOf(w), adminView);
    QCOMPARE(Module1::CurrentUserKey, 0);
    w.runCommand("mnuNewEstimate");
    QCOMPARE(m_opened, QStringList({"Invoice/Estimate"}));
    // And the reverse: the clerk after the administrator.
    logIn(clerk);
    QCOMPARE(viewOf(w), clerkView);
    // Saves a picture of the clerk's window when TRO_SHOTS names a directory. Otherwise the window
    // is never shown.
    if (!qEnvironmentVariableIsEmpty("TRO_SHOTS")) {
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grab().save(qEnvironmentVariable("TRO_SHOTS") + QStringLiteral("/main-clerk.png"));
    }
    m_opened.clear();
    w.runCommand("mnuNewEstimate");
    QCOMPARE(m_opened, QStringList());
}

// A login that may not see the list shown gets Home instead.
void tst_LoginRights::loginWithoutRightLeavesList()
{
    frmMain w;
    MainLogin::install(&w);
    w.runCommand("mnuListInvoices");
    QCOMPARE(w.PrevTabNumber, int(ListKind::Invoices));
    logIn(userWith({"CustomerList"}));
    QCOMPARE(w.PrevTabNumber, int(ListKind::Home));
    // isVisibleTo answers whether the widget would show if the window did, which is needed because
    // this window is never shown.
    QVERIFY(w.Picture5->isVisibleTo(&w));
    QCOMPARE(w.Label5->text(), QStringLiteral("Home"));
    // A list the user may see stays.
    logInAdmin();
    w.runCommand("mnuListCustomer");
    QCOMPARE(w.PrevTabNumber, int(ListKind::Customers));
    logIn(userWith({"CustomerList"}));
    QCOMPARE(w.PrevTabNumber, int(ListKind::Customers));
    // The login fills the list again, so the entry of the list on show has to be selected anew.
    QCOMPARE(w.List1[1]->currentItem()->data(Qt::UserRole).toInt(), int(ListKind::Customers));
}

void tst_LoginRights::captionEditorFile()
{
    const QString file = CaptionFile::path();
    QCOMPARE(file, m_dir->file("InvCaption.ini"));
    {
        // The editor is closed at the end of this block, before the file is read. Emptying the
        // Invoices box shows below that a blank caption is still written under its key.
        frmMainOptions editor;
        QCOMPARE(editor.box("CustomerRMA")->text(), QStringLiteral("Customer RMA"));
        QCOMPARE(editor.box("VendorTypes")->text(), QStringLiteral(" Vendor Types"));
        QCOMPARE(editor.box("TaxCodeList")->text(), QStringLiteral("Tax Code List"));
        editor.box("Invoices")->setText(QString());
        editor.cmdOK_Click();
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList written;
    // Takes the key in front of "=" from each line; lines without "=", such as a section header,
    // drop out. The comparison covers the order of the keys too.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.contains('='))
            written << QString::fromUtf8(line.left(line.indexOf('=')).trimmed());
    QCOMPARE(written, QStringList({"Home", "Overview", "PurchaseOrders", "Receiving", "VendorPayments", "Estimates",
                                   "SalesOrders", "Invoices", "CustomerPayments", "CustomerRMA", "VendorRMA",
                                   "SalesReceipts", "WorkOrders", "Transfers", "AdjustInventory", "Reports", "Items",
                                   "Vendors", "VendorTypes", "Customers", "CustomerTypes", "JobTypes", "Company",
                                   "PaymentTerms", "PaymentMethods", "CustomerMessages", "TaxCodeList", "ShipViaList",
                                   "SalesReceiptNew", "ReceivingNew", "PurchaseOrderNew", "SalesOrderNew", "InvoiceNew",
                                   "WorkOrderNew", "CustomerPaymentNew"}));
    // A stored value loses its leading blanks on reading; the main window
    // puts two blanks before a sub entry.
    const QHash<QString, QString> values = CaptionFile::load(file);
    QCOMPARE(values.value("VendorTypes"), QStringLiteral("Vendor Types"));
    // A missing key would give an empty string as well, so it is the key list above that proves
    // Invoices was written.
    QCOMPARE(values.value("Invoices"), QString());
    // The window is made after the save and no one logs in, so its captions come from the file
    // just written.
    frmMain w;
    QStringList captions;
    for (int i = 0; i < w.List1[1]->count(); ++i)
        captions << w.List1[1]->item(i)->text();
    QVERIFY(captions.contains(QStringLiteral("  Vendor Types")));
    QVERIFY(captions.contains(QStringLiteral("Vendors:Contracts")));
}

TRO_TEST_MAIN(tst_LoginRights)
#include "tst_loginrights.moc"
