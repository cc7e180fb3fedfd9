// The walk a user makes of the program as start-up opens it, on the demo
// database with an administrator who logs in: every enabled button and menu
// item of every list, of the editors its New and Edit open, of every other
// window its controls open (dialogs, previews, the till) and of every window
// a main-window command opens, each pressed with the mouse on the window as
// it opened (testsupport/ControlWalk.h). A control that does
// nothing and says nothing (no box, no window, nothing changed on screen,
// nothing started outside) fails it.
//
// The walk is split into test functions of a few list kinds or commands each,
// every list kind in one of them (everyListKindIsWalked), so that no function
// runs long; each kind, each editor and each command is a data row of its own.
#include "core/CommandRegistry.h"
#include "core/ListKind.h"
#include "mainwindow/ui/frmMain.h"
#include "testsupport/ControlWalk.h"
#include "testsupport/ProgramStart.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QtTest>

namespace roadcontrols {

using namespace ControlWalk;

// The list kinds a user opens from the navigation or a menu, with the panel
// each shows.
QList<int> walkedKinds()
{
    TestSupport::ProgramStart start;
    QList<int> kinds;
    for (const CommandRegistry::ListKindInfo *k : CommandRegistry::instance().listKinds())
        if (k->kind != ListKind::Home && k->kind > 0 && k->host != CommandRegistry::Host::Overview)
            kinds << int(k->kind);
    return kinds;
}

QString kindCaption(int kind)
{
    const CommandRegistry::ListKindInfo *k = CommandRegistry::instance().listKind(kind);
    QString caption = k ? k->caption.trimmed() : QString();
    if (caption.isEmpty() && k)
        caption = k->status.trimmed();
    if (caption.isEmpty() && k)
        caption = k->window + QLatin1Char(' ') + k->regim;
    return QString::number(kind) + QLatin1Char(' ') + caption;
}

// The list kinds of each test function.
const QList<int> &kindsOf(const QString &group)
{
    using namespace ListKind;
    static const QHash<QString, QList<int>> groups = {
        {QStringLiteral("purchaseOrders"), {PurchaseOrders}},
        {QStringLiteral("receivingAndPaying"), {Receiving, VendorPayments}},
        {QStringLiteral("estimates"), {Estimates}},
        {QStringLiteral("salesOrders"), {SalesOrders}},
        {QStringLiteral("invoicesAndPayments"), {Invoices, CustomerPayments}},
        {QStringLiteral("receiptsAndReturns"), {SalesReceipts, CustomerRMA, VendorRMA}},
        {QStringLiteral("making"), {WorkOrders, Transfers, Adjustments}},
        {QStringLiteral("records"), {Items, Vendors, Customers, Reports, CompanyLocations, CompanyEditor}},
        {QStringLiteral("references"), {VendorTypes, CustomerTypes, JobTypes, PaymentTerms, PaymentMethods, CustomerMessages,
                                        TaxCodes, ShipVia, Currencies, Accounts}},
    };
    static const QList<int> none;
    const auto it = groups.constFind(group);
    return it == groups.cend() ? none : *it;
}

const QStringList &kindGroups()
{
    static const QStringList names = {QStringLiteral("purchaseOrders"),      QStringLiteral("receivingAndPaying"),
                                      QStringLiteral("estimates"),           QStringLiteral("salesOrders"),
                                      QStringLiteral("invoicesAndPayments"), QStringLiteral("receiptsAndReturns"),
                                      QStringLiteral("making"),              QStringLiteral("records"),
                                      QStringLiteral("references")};
    return names;
}

void addKindRows(const QString &group)
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("part");
    TestSupport::ProgramStart start;
    for (int kind : kindsOf(group))
        for (const char *part : {"list", "windows", "new", "stored"})
            QTest::addRow("%s, %s", qPrintable(kindCaption(kind)), part) << kind << QString::fromLatin1(part);
}

// The main window's menus whose items open windows (the Actions and Lists
// menus show lists, which the list walk covers).
const QStringList &windowMenus()
{
    static const QStringList menus = {QStringLiteral("mnuFile"), QStringLiteral("mnuNew"), QStringLiteral("mnuHelp")};
    return menus;
}

bool opensWindows(const Control &c)
{
    return !c.path.isEmpty() && c.path.first()->menu() && windowMenus().contains(c.path.first()->menu()->objectName())
        && !leavingCommands().contains(c.path.last()->objectName())
        && c.path.last()->objectName() != QLatin1String("mnuLogout");
}

// The commands of one test function: "sales" the sales documents of the New
// menu, "new" its other windows, "other" those of the File and Help menus.
bool commandOf(const Control &c, const QString &which)
{
    static const QStringList sales = {QStringLiteral("mnuNewInvoice"), QStringLiteral("mnuNewSalesReceipt"),
                                      QStringLiteral("mnuNewOrder"), QStringLiteral("mnuNewEstimate")};
    if (!opensWindows(c))
        return false;
    const bool inNew = c.path.first()->menu()->objectName() == QLatin1String("mnuNew");
    const bool isSales = sales.contains(c.path.last()->objectName());
    return which == QLatin1String("sales") ? isSales : which == QLatin1String("new") ? inNew && !isSales : !inNew;
}

// Clicks the menu item as the mouse does, on the main window at Home.
void runFromTheMenu(frmMain &w, const QString &command)
{
    w.ChangeTab(ListKind::Home);
    settleEvents();
    clickMenuItem(&w, command);
}

// Every control of the window `open` brings up, each on the window as it
// opened.
void walkWindow(StartedProgram &program, const std::function<void()> &open, const QString &where, Findings &found)
{
    QStringList ids;
    QString window;
    if (!onWindowFrom(*program.watcher, open, [&](QWidget *e) {
            window = e->objectName().isEmpty() ? QString::fromLatin1(e->metaObject()->className()) : e->objectName();
            for (const Control &c : controlsOf(e))
                ids << c.id;
        }))
        return;
    const QString at = where + QStringLiteral(" › ") + window;
    for (const QString &id : std::as_const(ids)) {
        const bool opened = onWindowFrom(*program.watcher, open, [&](QWidget *e) {
            const Control c = findControl(e, nullptr, id);
            if (!c.found())
                found.missing << at + QStringLiteral(": ") + id;
            else
                found.add(at, id, drive(e, c, *program.watcher, program.ears));
        });
        if (!opened)
            found.missing << at + QStringLiteral(": the window did not open again before ") + id;
    }
}

}

class TestRoadControls : public QObject
{
    Q_OBJECT
private slots:
    void everyListKindIsWalked();
    void purchaseOrders_data() { roadcontrols::addKindRows(QStringLiteral("purchaseOrders")); }
    void purchaseOrders() { walkListOrEditor(); }
    void receivingAndPaying_data() { roadcontrols::addKindRows(QStringLiteral("receivingAndPaying")); }
    void receivingAndPaying() { walkListOrEditor(); }
    void estimates_data() { roadcontrols::addKindRows(QStringLiteral("estimates")); }
    void estimates() { walkListOrEditor(); }
    void salesOrders_data() { roadcontrols::addKindRows(QStringLiteral("salesOrders")); }
    void salesOrders() { walkListOrEditor(); }
    void invoicesAndPayments_data() { roadcontrols::addKindRows(QStringLiteral("invoicesAndPayments")); }
    void invoicesAndPayments() { walkListOrEditor(); }
    void receiptsAndReturns_data() { roadcontrols::addKindRows(QStringLiteral("receiptsAndReturns")); }
    void receiptsAndReturns() { walkListOrEditor(); }
    void making_data() { roadcontrols::addKindRows(QStringLiteral("making")); }
    void making() { walkListOrEditor(); }
    void records_data() { roadcontrols::addKindRows(QStringLiteral("records")); }
    void records() { walkListOrEditor(); }
    void references_data() { roadcontrols::addKindRows(QStringLiteral("references")); }
    void references() { walkListOrEditor(); }
    void newSalesDocuments_data() { addCommandRows(QStringLiteral("sales")); }
    void newSalesDocuments() { walkCommandWindow(); }
    void newOtherWindows_data() { addCommandRows(QStringLiteral("new")); }
    void newOtherWindows() { walkCommandWindow(); }
    void fileAndHelpWindows_data() { addCommandRows(QStringLiteral("other")); }
    void fileAndHelpWindows() { walkCommandWindow(); }

private:
    void walkListOrEditor();
    static void addCommandRows(const QString &which);
    void walkCommandWindow();
};

// Every list kind the program registers is walked by one of the functions.
void TestRoadControls::everyListKindIsWalked()
{
    using namespace roadcontrols;
    QSet<int> walked;
    for (const QString &group : kindGroups())
        for (int kind : kindsOf(group))
            walked.insert(kind);
    for (int kind : walkedKinds())
        QVERIFY2(walked.contains(kind), qPrintable(QStringLiteral("list kind %1 is walked by no function").arg(kind)));
}

// A list kind: the list itself (its buttons, and the main window's menu
// items its showing adds), the editor its New opens, or the one its Edit
// opens on the first record of the demo database.
void TestRoadControls::walkListOrEditor()
{
    using namespace ControlWalk;
    using namespace roadcontrols;
    QFETCH(int, kind);
    QFETCH(QString, part);
    QElapsedTimer clock;
    clock.start();
    StartedProgram program;
    QVERIFY2(program.connectAndLogIn(), qPrintable(program.ears.heard.join(QLatin1String(" | "))));
    frmMain &w = *program.main;
    Watcher &watcher = *program.watcher;
    Findings found;

    // What the main window's menus hold at Home, before the list shows.
    QSet<QString> atHome;
    for (const Control &c : controlsOf(&w))
        if (!c.path.isEmpty())
            atHome.insert(c.id);
    w.ChangeTab(ListKind::Kind(kind));
    settleEvents();
    watcher.closeNew();
    QWidget *panel = w.panel(kind);
    if (!panel)
        QSKIP("the kind shows no list panel");
    const QString where = kindCaption(kind);
    // The list shown again: a control may have left it, or closed it (the
    // switch then builds it anew, PrevTabNumber 0 as its callers set it).
    const auto showList = [&]() -> QWidget * {
        if (w.PrevTabNumber != kind || !w.panel(kind) || !w.panel(kind)->isVisible()) {
            w.PrevTabNumber = 0;
            w.ChangeTab(ListKind::Kind(kind));
            settleEvents();
        }
        return w.panel(kind);
    };

    // The list's buttons, and the main window's menu items its showing adds.
    QList<Control> controls = controlsOf(&w, panel, false);
    for (const Control &c : controlsOf(&w))
        if (!c.path.isEmpty() && !atHome.contains(c.id) && !leavingCommands().contains(c.path.last()->objectName()))
            controls << c;
    // The list shown, a row in the middle of it clicked as the user does.
    const auto rowClicked = [&]() -> QWidget * {
        QWidget *shown = showList();
        if (!shown)
            return nullptr;
        if (auto *grid = shown->findChild<QTableView *>(); grid && grid->isVisible() && grid->model()
            && grid->model()->rowCount() > 0) {
            RoadSteps::clickCell(grid, grid->model()->rowCount() / 2,
                                 std::max(grid->columnAt(grid->viewport()->width() / 4), 0));
            settleEvents();
        }
        return shown;
    };

    if (part == QLatin1String("list")) {
        for (const Control &listed : std::as_const(controls)) {
            QWidget *shown = rowClicked();
            if (!shown) {
                found.missing << where + QStringLiteral(": the list did not show again before ") + listed.id;
                continue;
            }
            const Control c = findControl(&w, listed.button ? shown : nullptr, listed.id);
            if (!c.found()) {
                found.missing << where + QStringLiteral(": ") + listed.id;
                continue;
            }
            found.add(where, c.id, drive(&w, c, watcher, program.ears));
        }
    } else if (part == QLatin1String("windows")) {
        // Every window a control of the list opens (its filter, find and
        // option dialogs, the editors besides New's and Edit's), each of its
        // controls on the window as it opened. The master lists' shortcuts to
        // the main window's Create New commands open the windows the New
        // menu's rows walk (the till: the sales receipts list's POS).
        static const QStringList walkedElsewhere = {
            QStringLiteral("cmdNew"),          QStringLiteral("cmdEdit"),       QStringLiteral("mnuLNew"),
            QStringLiteral("mnuLEdit"),        QStringLiteral("cmdSalesReceipt"), QStringLiteral("cmdWOrder"),
            QStringLiteral("cmdNewPayment"),   QStringLiteral("cmdPointofSale")};
        for (const Control &listed : std::as_const(controls)) {
            const QString name = listed.button ? listed.button->objectName() : listed.path.last()->objectName();
            if (walkedElsewhere.contains(name))
                continue;
            const auto open = [&] {
                QWidget *shown = rowClicked();
                if (!shown)
                    return;
                if (!listed.button) {
                    clickMenuItem(&w, listed.id);
                } else if (const Control c = findControl(&w, shown, listed.id); c.button && c.button->isEnabled()) {
                    QTest::mouseClick(c.button, Qt::LeftButton);
                }
            };
            walkWindow(program, open, where + QStringLiteral(": ") + listed.id, found);
        }
    } else {
        const bool stored = part == QLatin1String("stored");
        const QString name = stored ? QStringLiteral("cmdEdit") : QStringLiteral("cmdNew");
        auto *button = panel->findChild<QPushButton *>(name);
        if (!button || !button->isVisibleTo(panel) || !button->isEnabled())
            QSKIP("the list has no such button");
        auto *grid = panel->findChild<QTableView *>(QStringLiteral("DataGrid1"));
        if (stored && (!grid || !grid->model() || grid->model()->rowCount() == 0))
            QSKIP("the list is empty in the demo database");
        // New, or Edit on the first row the user clicked.
        const auto open = [&] {
            QWidget *shown = showList();
            if (!shown)
                return;
            if (auto *table = shown->findChild<QTableView *>(QStringLiteral("DataGrid1")); stored && table)
                RoadSteps::clickCell(table, 0, std::max(table->columnAt(table->viewport()->width() / 4), 0));
            QTest::mouseClick(shown->findChild<QPushButton *>(name), Qt::LeftButton);
        };
        walkWindow(program, open, where + QStringLiteral(" (") + part + QLatin1Char(')'), found);
    }
    qInfo("%s, %s: %d controls pressed in %lld ms", qPrintable(where), qPrintable(part), found.driven, clock.elapsed());
    QVERIFY2(found.driven > 0 || part == QLatin1String("list") || part == QLatin1String("windows"), "nothing was pressed");
    QVERIFY2(found.clean(), qPrintable(found.report()));
}

// A window a command of the main window's File, New and Help menus opens:
// each enabled button and menu item of the window as it opened.
void TestRoadControls::addCommandRows(const QString &which)
{
    using namespace ControlWalk;
    using namespace roadcontrols;
    QTest::addColumn<QString>("command");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    TestSupport::ProgramStart start;
    frmMain w;
    start.install(w);
    for (const Control &c : controlsOf(&w))
        if (commandOf(c, which))
            QTest::newRow(qPrintable(c.id)) << c.id;
}

void TestRoadControls::walkCommandWindow()
{
    using namespace ControlWalk;
    using namespace roadcontrols;
    QFETCH(QString, command);
    StartedProgram program;
    QVERIFY(program.connectAndLogIn());
    frmMain &w = *program.main;
    QVERIFY2(findControl(&w, nullptr, command).found(), qPrintable(command));
    Findings found;
    walkWindow(program, [&] { runFromTheMenu(w, command); }, command, found);
    qInfo("%s: %d controls pressed", qPrintable(command), found.driven);
    QVERIFY2(found.clean(), qPrintable(found.report()));
}

TRO_TEST_MAIN(TestRoadControls)
#include "tst_roadcontrols.moc"
