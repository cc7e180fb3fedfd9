// Every command of the main window as the program installs them at start-up
// (every folder's registrations, MainWiring::registerEverything, and the
// login installed into the main window): a control is enabled only when what
// it runs is registered and the user may run it, and each enabled one, driven
// on an empty database file after the administrator logged in, opens a window
// or a panel or says something. The buttons of every list panel run something
// when they are enabled.
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"
#include "mainwindow/MenuState.h"
#include "mainwindow/ui/frmMain.h"
#include "database/login/PasswordHash.h"
#include "database/ui/frmLogin.h"
#include "testsupport/ControlWalk.h"
#include "testsupport/ProgramStart.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QtTest>

namespace {

// A menu item the user can reach: it and every menu holding it are shown.
bool reachable(QAction *a)
{
    if (!a->isVisible())
        return false;
    for (QObject *o : a->associatedObjects())
        if (auto *m = qobject_cast<QMenu *>(o))
            if (!reachable(m->menuAction()))
                return false;
    return true;
}

// How many slots a button's click reaches (QObject keeps the count protected).
struct Receivers : QObject
{
    static int ofClick(QPushButton *b)
    {
        auto *o = static_cast<Receivers *>(static_cast<QObject *>(b));
        return o->receivers(SIGNAL(clicked(bool))) + o->receivers(SIGNAL(clicked())) + o->receivers(SIGNAL(pressed()));
    }
};

}

class TestCommandWalk : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void everyFolderRegisters();
    void enabledOnlyWhenRegisteredAndPermitted();
    void everyEnabledCommandDoesSomething();
    void listButtonsRunSomething();
};

// The list start-up registers reaches every folder: the payment and layout
// editors and the commands of their menus are there, and so are the login's.
void TestCommandWalk::everyFolderRegisters()
{
    TestSupport::ProgramStart start;
    CommandRegistry &registry = CommandRegistry::instance();
    for (const char *editor : {"Payment", "frmNewProperties", "Invoice", "POrder", "Receiver", "InvoiceO", "CustDet",
                               "ProduDet", "frmExport", "frmImport"})
        QVERIFY2(registry.hasEditor(QLatin1String(editor)), editor);
    for (const char *panel : {"InvoiceList1", "CustomerList1", "ReportListDin"})
        QVERIFY2(registry.hasPanel(QLatin1String(panel)), panel);
    frmMain w;
    start.install(w);
    for (const char *command : {"mnuLogout", "mnuSecurity", "frmMainOptions"})
        QVERIFY2(registry.hasCommand(QLatin1String(command)), command);
}

// A user without rights: nothing that needs a right is enabled, and every
// enabled control has a handler.
void TestCommandWalk::enabledOnlyWhenRegisteredAndPermitted()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    TestSupport::ProgramStart start;
    CommandRegistry &registry = CommandRegistry::instance();
    {
        frmMain w;
        start.install(w);
        Module1::CurrentSession.loginUser(7, QStringLiteral("clerk"), QString(), Module1::UserRights{});
        w.refreshEnabled();
        int checked = 0;
        for (QAction *a : w.findChildren<QAction *>()) {
            const QString name = a->objectName();
            if (name.isEmpty() || a->isSeparator() || a->menu())
                continue;
            ++checked;
            // Enabled only when what it runs is there and the user may run it
            // (a window may disable more, never less).
            if (a->isEnabled()) {
                QVERIFY2(registry.isAvailable(name) && CommandRegistry::permitted(name), qPrintable(name));
                QVERIFY2(registry.isBound(name) || registry.hasCommand(name), qPrintable(name));
            }
            if (CommandRegistry::rightOf(name))
                QVERIFY2(!a->isEnabled(), qPrintable(name + QStringLiteral(" needs a right the clerk lacks")));
        }
        for (QPushButton *b : w.findChildren<QPushButton *>()) {
            const QString name = b->objectName();
            if (!registry.isBound(name) && !registry.hasCommand(name))
                continue;
            if (b->isEnabled())
                QVERIFY2(registry.isAvailable(name) && CommandRegistry::permitted(name), qPrintable(name));
        }
        QVERIFY(checked > 50);
        Module1::CurrentSession.reset();
        Module1::IsAdmin = true;
    }
}

// Every enabled menu item of the main window, driven on an empty database
// file after the administrator logged in, opens a window or a list, or shows
// a message; Logout shows the login again.
void TestCommandWalk::everyEnabledCommandDoesSomething()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    TestSupport::ProgramStart start;
    CommandRegistry &registry = CommandRegistry::instance();
    AppContext &context = start.context;
    // The database of the fixture is the one open; nothing leaves the test.
    context.database.OpenConnection = [] { return true; };
    context.database.CheckmConn = [] { return true; };
    context.database.connectionExists = [] { return true; };
    context.database.closeConnection = [] {};
    context.database.ConfigureConnection = [](const QString &) {};
    int outside = 0;
    context.shell.endProgram = [&outside] { ++outside; };
    context.shell.openUrl = [&outside](const QUrl &) { ++outside; return true; };
    context.shell.startProgram = [&outside](const QString &) { ++outside; return true; };
    context.shell.OpenMailtoLink = [&outside](const QString &, const QString &, const QString &) { ++outside; };
    const auto endProgram = frmLogin::endProgram;
    frmLogin::endProgram = [&outside] { ++outside; };
    Module1::CurrentSession.reset();
    Module1::IsAdmin = true;
    fx.exec(QStringLiteral("Delete From Company"));
    fx.exec(QStringLiteral("Insert Into Company (CompanyKey, CompanyName, AdminName, AdminPwd) Values (1, 'Walk', ?, ?)"),
            {QString::fromLatin1(ControlWalk::Watcher::adminName), PasswordHash::hash(QString::fromLatin1(ControlWalk::Watcher::adminPassword))});
    // Commands that end the run or replace the database are left out: they
    // close the connection of the fixture.
    const QSet<QString> &leaves = ControlWalk::leavingCommands();
    {
        frmMain w;
        start.install(w);
        w.resize(1024, 700);
        w.show();
        ControlWalk::Watcher closer;
        // The administrator logs in as the connection routine asks.
        {
            TestSupport::DialogRecorder boxes;
            context.database.login(QString::fromLatin1(ControlWalk::Watcher::adminName),
                                   PasswordHash::hash(QString::fromLatin1(ControlWalk::Watcher::adminPassword)));
        }
        QVERIFY(w.isCommandVisible(QStringLiteral("mnuLogout")));
        w.refreshEnabled();
        QStringList silent, reached;
        int driven = 0;
        for (QAction *a : w.findChildren<QAction *>()) {
            const QString name = a->objectName();
            if (name.isEmpty() || a->isSeparator() || a->menu() || !reachable(a) || !a->isEnabled()
                || leaves.contains(name))
                continue;
            TestSupport::DialogRecorder boxes;
            closer.remember();
            const int kindBefore = w.PrevTabNumber;
            const QString titleBefore = w.windowTitle();
            const int outsideBefore = outside;
            const bool checkedBefore = a->isChecked();
            a->trigger();
            QTest::qWait(50);
            closer.closeNew();
            ++driven;
            reached << name;
            const bool something = !boxes.requests().isEmpty() || !closer.opened.isEmpty()
                || w.PrevTabNumber != kindBefore || w.windowTitle() != titleBefore || outside != outsideBefore
                || a->isChecked() != checkedBefore;
            if (!something)
                silent << name;
            w.refreshEnabled();
        }
        QVERIFY(driven > 20);
        // The login's commands are among them.
        for (const char *name : {"mnuLogout", "mnuSecurity", "mnuMainOptions"})
            QVERIFY2(reached.contains(QLatin1String(name)), name);
        QVERIFY2(silent.isEmpty(), qPrintable(QStringLiteral("did nothing: ") + silent.join(QStringLiteral(", "))));
        // Every command registered for a menu item or a button of this window
        // has its control here, so the walk above reaches it.
        QStringList homeless;
        for (const CommandRegistry::Command &c : registry.commands())
            if ((c.place == CommandRegistry::Place::Menu || c.place == CommandRegistry::Place::Button)
                && !w.action(c.id) && !w.findChild<QPushButton *>(c.id))
                homeless << c.id;
        QVERIFY2(homeless.isEmpty(), qPrintable(QStringLiteral("no control: ") + homeless.join(QStringLiteral(", "))));
    }
    frmLogin::endProgram = endProgram;
    Module1::CurrentSession.reset();
    Module1::IsAdmin = true;
}

// On every list kind the main window offers, each visible, enabled button of
// the panel is connected to something.
void TestCommandWalk::listButtonsRunSomething()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    TestSupport::DialogRecorder boxes;
    TestSupport::ProgramStart start;
    AppContext &context = start.context;
    context.database.OpenConnection = [] { return true; };
    context.database.CheckmConn = [] { return true; };
    Module1::CurrentSession.reset();
    Module1::IsAdmin = true;
    {
        frmMain w;
        start.install(w);
        w.resize(1024, 700);
        w.show();
        ControlWalk::Watcher closer;
        QStringList dead;
        int panels = 0;
        for (int kind : {int(ListKind::PurchaseOrders), int(ListKind::Receiving), int(ListKind::VendorPayments),
                         int(ListKind::Estimates), int(ListKind::SalesOrders), int(ListKind::Invoices),
                         int(ListKind::CustomerPayments), int(ListKind::SalesReceipts), int(ListKind::WorkOrders),
                         int(ListKind::Transfers), int(ListKind::Adjustments), int(ListKind::Items),
                         int(ListKind::Vendors), int(ListKind::Customers)}) {
            w.ChangeTab(ListKind::Kind(kind));
            QTest::qWait(20);
            QWidget *panel = w.panel(kind);
            if (!panel)
                continue;
            ++panels;
            for (QPushButton *b : panel->findChildren<QPushButton *>()) {
                if (!b->isVisibleTo(panel) || !b->isEnabled())
                    continue;
                if (Receivers::ofClick(b) == 0)
                    dead << QString::number(kind) + QLatin1Char(':') + b->objectName();
            }
            // The per-list menu offers only what the panel can run.
            w.refreshEnabled();
            for (const QString &item : {QStringLiteral("mnuLNew"), QStringLiteral("mnuLEdit"),
                                        QStringLiteral("mnuLDelete"), QStringLiteral("mnuCustomerData"),
                                        QStringLiteral("mnuPrintInvoice"), QStringLiteral("mnuPrintList"),
                                        QStringLiteral("mnuCopy"), QStringLiteral("mnuCopyAddress")}) {
                QAction *a = w.action(item);
                if (!a || !a->isEnabled())
                    continue;
                const QString routine = MenuState::panelCommand(item, ListKind::Kind(kind));
                QVERIFY2(!routine.isEmpty()
                             && panel->metaObject()->indexOfMethod(routine.toUtf8() + "()") >= 0,
                         qPrintable(QString::number(kind) + QLatin1Char(':') + item));
            }
        }
        QVERIFY(panels > 5);
        QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("connected to nothing: ") + dead.join(QStringLiteral(", "))));
    }
}

TRO_TEST_MAIN(TestCommandWalk)
#include "tst_commandwalk.moc"
