// Every command of the main window as the program registers them at start-up
// (the one list start-up calls, MainWiring::registerEverything):
// a control is enabled only when what it runs is registered and the user may
// run it, and each enabled one, driven on an empty database file, opens a
// window or a panel or says something. The buttons of every list panel run
// something when they are enabled.
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"
#include "mainwindow/MenuState.h"
#include "mainwindow/ui/MainWiring.h"
#include "mainwindow/ui/frmMain.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QtTest>

namespace {

using MainWiring::registerEverything;

// Closes every window a command opens (modal ones included, which would
// otherwise wait for a user) and counts them.
class WindowCloser : public QObject
{
public:
    explicit WindowCloser(QWidget *main) : m_main(main)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { closeNew(); });
        m_timer.start();
    }
    void remember()
    {
        m_known.clear();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_known.insert(w);
    }
    void closeNew()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w == m_main || m_known.contains(w) || qobject_cast<QMenu *>(w))
                continue;
            opened << w->objectName();
            w->close();
        }
    }
    QStringList opened;

private:
    QWidget *m_main;
    QSet<QWidget *> m_known;
    QTimer m_timer;
};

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
// editors and the commands of their menus are there.
void TestCommandWalk::everyFolderRegisters()
{
    AppContext context;
    AppContext::install(&context);
    CommandRegistry &registry = CommandRegistry::instance();
    registry.clear();
    registerEverything(registry, context);
    for (const char *editor : {"Payment", "frmNewProperties", "Invoice", "POrder", "Receiver", "InvoiceO", "CustDet",
                               "ProduDet", "frmExport", "frmImport"})
        QVERIFY2(registry.hasEditor(QLatin1String(editor)), editor);
    for (const char *panel : {"InvoiceList1", "CustomerList1", "ReportListDin"})
        QVERIFY2(registry.hasPanel(QLatin1String(panel)), panel);
    registry.clear();
    AppContext::install(nullptr);
}

// A user without rights: nothing that needs a right is enabled, and every
// enabled control has a handler.
void TestCommandWalk::enabledOnlyWhenRegisteredAndPermitted()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    AppContext context;
    AppContext::install(&context);
    CommandRegistry &registry = CommandRegistry::instance();
    registry.clear();
    registerEverything(registry, context);
    {
        frmMain w;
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
    registry.clear();
    AppContext::install(nullptr);
}

// Every enabled menu item of the main window, driven on an empty database
// file, opens a window or a list, or shows a message.
void TestCommandWalk::everyEnabledCommandDoesSomething()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    AppContext context;
    AppContext::install(&context);
    CommandRegistry &registry = CommandRegistry::instance();
    registry.clear();
    registerEverything(registry, context);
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
    Module1::CurrentSession.reset();
    Module1::IsAdmin = true;
    // Commands that end the session or the run are left out: they close the
    // connection of the fixture.
    const QSet<QString> leaves = {QStringLiteral("mnuExit"), QStringLiteral("mnuLogout"),
                                  QStringLiteral("mnuAccess7"), QStringLiteral("mnuSQL7"),
                                  QStringLiteral("mnuFileNew"), QStringLiteral("mnuNewSQL"),
                                  QStringLiteral("mnuRestoreFile"), QStringLiteral("mnuRestoreSQL")};
    {
        frmMain w;
        w.resize(1024, 700);
        w.show();
        w.refreshEnabled();
        WindowCloser closer(&w);
        QStringList silent;
        int driven = 0;
        for (QAction *a : w.findChildren<QAction *>()) {
            const QString name = a->objectName();
            if (name.isEmpty() || a->isSeparator() || a->menu() || !reachable(a) || !a->isEnabled()
                || leaves.contains(name))
                continue;
            TestSupport::DialogRecorder boxes;
            closer.remember();
            closer.opened.clear();
            const int kindBefore = w.PrevTabNumber;
            const QString titleBefore = w.windowTitle();
            const int outsideBefore = outside;
            const bool checkedBefore = a->isChecked();
            a->trigger();
            QTest::qWait(50);
            closer.closeNew();
            ++driven;
            const bool something = !boxes.requests().isEmpty() || !closer.opened.isEmpty()
                || w.PrevTabNumber != kindBefore || w.windowTitle() != titleBefore || outside != outsideBefore
                || a->isChecked() != checkedBefore;
            if (!something)
                silent << name;
            w.refreshEnabled();
        }
        QVERIFY(driven > 20);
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
    registry.clear();
    AppContext::install(nullptr);
}

// On every list kind the main window offers, each visible, enabled button of
// the panel is connected to something.
void TestCommandWalk::listButtonsRunSomething()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    TestSupport::DialogRecorder boxes;
    AppContext context;
    AppContext::install(&context);
    CommandRegistry &registry = CommandRegistry::instance();
    registry.clear();
    registerEverything(registry, context);
    context.database.OpenConnection = [] { return true; };
    context.database.CheckmConn = [] { return true; };
    Module1::CurrentSession.reset();
    Module1::IsAdmin = true;
    {
        frmMain w;
        w.resize(1024, 700);
        w.show();
        WindowCloser closer(&w);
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
    registry.clear();
    AppContext::install(nullptr);
}

TRO_TEST_MAIN(TestCommandWalk)
#include "tst_commandwalk.moc"
