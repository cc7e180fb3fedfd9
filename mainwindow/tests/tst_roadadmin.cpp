// The administrator's roads through the main window, on a database file and
// on a server database: a backup made and restored from the File menu while
// the Invoices list is open; a restricted user and the administrator taking
// turns at Logout with lists open; users named in File › Security and then
// logging in under those names.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "database/DatabaseSettings.h"
#include "database/admin/ServerAdmin.h"
#include "database/login/PasswordHash.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "database/ui/Security.h"
#include "database/ui/frmLogin.h"
#include "database/ui/frmLoginSQL.h"
#include "items/ui/ProduDet.h"
#include "lists/ui/Filter.h"
#include "masterdata/ui/CustDet.h"
#include "masterdata/ui/CustomData.h"
#include "mainwindow/ui/frmMain.h"
#include "mainwindow/ui/OverviewPanel.h"
#include "rendering/ui/frmPreviewNew.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "testsupport/ControlWalk.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZipFixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace roadadmin {

// The program as start-up opens it on a first run, the administrator logged
// in: on the demo database file ("sqlite"), or on a new server database made
// from the shipped table script as "New MS SQL database" makes it
// ("postgres"), the server login stored in the settings as frmLoginSQL
// stores it.
class Program
{
public:
    explicit Program(const QString &engine) : m_engine(engine)
    {
        // A run of its own: the first connection brings the database to the
        // current schema.
        ModuleSQL::ClearSchemaUpgraded();
        if (engine == QLatin1String("postgres"))
            makeServerDatabase();
        QVERIFY(started.connectAndLogIn());
        // The roads answer the login and the progress windows themselves.
        started.watcher->setActive(false);
    }
    ~Program()
    {
        // The program's own connection first: the server database is dropped after it.
        started.start.context.database.closeConnection();
        if (!m_serverDatabase.isEmpty()) {
            try {
                auto c = ado::Connection::create();
                c->Open(ServerAdmin::connectionString(m_login, QStringLiteral("postgres")));
                c->executeScript(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_serverDatabase));
            } catch (const ado::Error &e) {
                qWarning("The test database %s was not dropped: %s", qPrintable(m_serverDatabase), e.what());
            }
        }
    }

    frmMain &main() { return *started.main; }
    bool isServer() const { return !m_serverDatabase.isEmpty(); }
    QString serverDatabase() const { return m_serverDatabase; }

    // The rows of a query as the engine's own client prints them (one row a
    // line, columns joined by "|").
    QString client(const QString &sql) const
    {
        if (!isServer())
            return TestSupport::sqlite3(ProgramFolder::file(QStringLiteral("Invent.idb")), sql).trimmed();
        QProcess p;
        p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-d"),
                                         QString::fromLocal8Bit(qgetenv("TRO_PG_CONNINFO")) + QStringLiteral(" dbname=")
                                             + m_serverDatabase,
                                         QStringLiteral("-c"), sql});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }

    ControlWalk::StartedProgram started;

private:
    void makeServerDatabase()
    {
        TestSupport::TestDatabase probe(QStringLiteral("postgres"), TestSupport::TestDatabase::Bare);
        m_login = ServerAdmin::fromConnectionString(probe.connectionString());
        m_login.database = QStringLiteral("tro_road_%1").arg(QRandomGenerator::global()->generate64() % 1000000000ULL);
        QFile script(ProgramFolder::shippedFile(QStringLiteral("InvSQL.psw")));
        QVERIFY2(script.open(QIODevice::ReadOnly), "InvSQL.psw is built beside the program");
        ServerAdmin::createDatabase(m_login, QString::fromUtf8(script.readAll()), false);
        m_serverDatabase = m_login.database;
        const QString server = m_login.port.isEmpty() ? m_login.host : m_login.host + u',' + m_login.port;
        LoginSqlSettings::save({m_login.user, m_login.database, server}, m_login.password);
        started.start.context.database.ConfigureConnection(QStringLiteral("2"));
    }

    QString m_engine;
    ServerAdmin::Login m_login;
    QString m_serverDatabase;
};

// What the client area shows: Home, the overview or the kind of the list
// panel that is visible (0: nothing).
int shownKind(frmMain &w)
{
    if (w.Picture5->isVisible())
        return ListKind::Home;
    if (w.Picture4->isVisible())
        return ListKind::Overview;
    for (const CommandRegistry::ListKindInfo *k : CommandRegistry::instance().listKinds())
        if (QWidget *p = w.panel(k->kind); p && p->isVisible())
            return k->kind;
    return 0;
}

// The heading that names a kind: the caption of its navigation entry.
QString headingOf(frmMain &w, int kind)
{
    for (const QListWidget *list : w.List1)
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == kind)
                return list->item(i)->text();
    return QStringLiteral("(kind %1)").arg(kind);
}

// "heading | what is shown" when the two differ; "" when the heading names
// what the window shows.
QString headingMismatch(frmMain &w)
{
    const QString named = headingOf(w, shownKind(w));
    return w.Label5->text().trimmed() == named.trimmed() ? QString() : w.Label5->text() + QStringLiteral(" | ") + named;
}

// Answers every box and file dialog the program shows from a queue (the
// default answer when the queue is empty), records the text of each message
// box and, at each box and dialog, whether the main window's heading names
// what the window shows under it.
class Boxes
{
public:
    explicit Boxes(frmMain &w)
    {
        Dialogs::setResponder([this, &w](const Dialogs::Request &request) {
            const bool message = request.kind == Dialogs::Request::Message;
            if (message)
                texts << request.text;
            if (const QString m = headingMismatch(w); !m.isEmpty())
                mismatches << (message ? request.text : request.title) + QStringLiteral(": ") + m;
            if (!m_answers.isEmpty())
                return m_answers.takeFirst();
            Dialogs::Answer a;
            a.result = request.kind == Dialogs::Request::Message ? Dialogs::defaultResult(request.buttons | request.defaultButton)
                                                                 : int(Dialogs::Cancel);
            return a;
        });
    }
    ~Boxes() { Dialogs::setResponder({}); }
    void answer(int result, const QString &text = {}) { m_answers.append({result, text, {}}); }
    QStringList texts;
    QStringList mismatches;

private:
    QList<Dialogs::Answer> m_answers;
};

// Runs f on the next window of type T shown, looked for every few
// milliseconds while the program works (its menus, its progress windows),
// for as long as the object lives and at most 20 seconds.
template <class T>
class OnceShown
{
public:
    explicit OnceShown(std::function<void(T *)> f) : m_timer(std::make_unique<QTimer>())
    {
        m_clock.start();
        m_timer->setInterval(5);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this, f] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                    m_timer->stop();
                    shown = true;
                    f(d);
                    // A failed step leaves no window waiting for a user.
                    if (QTest::currentTestFailed() && d->isVisible())
                        d->hide();
                    return;
                }
            if (m_clock.elapsed() > 20000)
                m_timer->stop();
        });
        m_timer->start();
    }
    bool shown = false;

private:
    std::unique_ptr<QTimer> m_timer;
    QElapsedTimer m_clock;
};

// The server login of a backup or restore, answered with what the settings
// hold (the program fills the boxes from them): OK clicked.
std::unique_ptr<OnceShown<frmLoginSQL>> answerServerLogin()
{
    return std::make_unique<OnceShown<frmLoginSQL>>([](frmLoginSQL *login) { RoadSteps::click(login->cmdOK); });
}

int rowsOf(QWidget *panel)
{
    auto *grid = panel ? panel->findChild<QTableView *>(QStringLiteral("DataGrid1")) : nullptr;
    return grid && grid->model() ? grid->model()->rowCount() : -1;
}

// A click on an item of the menu bar itself ("Logout").
void clickBarItem(frmMain &w, const QString &name)
{
    QAction *a = w.action(name);
    QVERIFY2(a && a->isVisible(), qPrintable(name + QStringLiteral(" is not shown")));
    QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, w.menuBar()->actionGeometry(a).center());
    RoadSteps::settle();
}

// Logout, then the login window answered with a name and a password typed
// into its boxes and OK clicked.
void logOutAndIn(frmMain &w, const QString &name, const QString &password)
{
    OnceShown<frmLogin> login([&](frmLogin *login) {
        RoadSteps::typeInto(login->txtUserName, name);
        RoadSteps::typeInto(login->txtPassword, password);
        RoadSteps::click(login->cmdOK);
    });
    clickBarItem(w, QStringLiteral("mnuLogout"));
    QVERIFY2(login.shown, "Logout showed no login window");
    QCOMPARE(Module1::CurrentSession.userName, name);
}

// The login window after File › Logout: for each attempt in turn, the name
// and the password typed into its boxes a key at a time over what they held,
// and OK clicked, until one is taken. Gives, per attempt made, the message
// the window showed ("" when the login was taken). A window still open after
// the last attempt is put away (the session stays as it was).
QStringList logOutAndTry(frmMain &w, Boxes &boxes, const QList<QPair<QString, QString>> &attempts)
{
    QStringList outcomes;
    OnceShown<frmLogin> login([&](frmLogin *login) {
        for (const auto &[name, password] : attempts) {
            const qsizetype before = boxes.texts.size();
            for (QLineEdit *box : {login->txtUserName, login->txtPassword}) {
                RoadSteps::click(box);
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(box, Qt::Key_Delete);
                RoadSteps::typeKeys(box, box == login->txtUserName ? name : password);
            }
            RoadSteps::click(login->cmdOK);
            RoadSteps::settle();
            outcomes << (boxes.texts.size() > before ? boxes.texts.last() : QString());
            if (!login->isVisible())
                return;
        }
        login->hide();
    });
    clickBarItem(w, QStringLiteral("mnuLogout"));
    if (!login.shown)
        outcomes << QStringLiteral("(no login window)");
    return outcomes;
}

// Whether a list panel shows a button of its bar (its own visibility, the
// panel shown or not).
bool showsButton(QWidget *panel, const char *button)
{
    auto *b = panel ? panel->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
    return b && !b->isHidden();
}

// The items that a menu of the menu bar shows, by their captions without
// the function key ("New", "Delete", "Invoice").
QStringList menuItems(frmMain &w, const QString &title)
{
    QStringList out;
    for (const QString &item : RoadSteps::shownMenuItems(&w, title))
        out << item.section(u'\t', 0, 0).trimmed();
    return out;
}

}

using namespace roadadmin;

class tst_RoadAdmin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void backupRestoredWhileAListIsOpen();
    void loginsTakeTurnsWithListsOpen();
    void usersNamedInSecurity();
    void itemListKeepsWhatTheRightsHide();
    void newCommandsFollowTheRights();
    void newServerDatabaseAfterAFile();
    void listCommandsFollowTheRights();
    void administratorPasswordCountsAtTheNextLogin();
    void reportsShowNoCostWithoutTheRight();
};

// The Invoices list open; File › Backup twice (the second time over the same
// archive, answering Yes); an invoice stored from another workstation and
// seen after Refresh; File › Restore of the backup. Every box shows over a
// window whose heading names what it shows; the restore says it succeeded
// and nothing else; the Invoices list comes back under its heading with the
// rows of the backup.
void tst_RoadAdmin::backupRestoredWhileAListIsOpen()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Program program(engine);
    if (QTest::currentTestFailed())
        return;
    frmMain &w = program.main();
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Status, Date, Total, BalanceDue) "
                       "VALUES ('KEPT-1', 0, 0, '2026-01-04 00:00:00', 5, 5)"));
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Invoices")));
    QWidget *invoices = w.panel(ListKind::Invoices);
    QVERIFY(invoices && invoices->isVisible());
    const int before = rowsOf(invoices);
    QVERIFY(before > 0);

    const bool server = program.isServer();
    const QString archive = program.started.dir.file(QStringLiteral("Shop.zip"));
    const QString backup = server ? QStringLiteral("File › Backup › MS SQL") : QStringLiteral("File › Backup › Database file");
    const QString restore = server ? QStringLiteral("File › Restore › MS SQL") : QStringLiteral("File › Restore › Database file");
    Boxes boxes(w);
    for (int round = 0; round < 2; ++round) {
        boxes.answer(Dialogs::Ok, archive); // Backup … As
        if (round == 1)
            boxes.answer(Dialogs::Yes); // replace existing file
        const auto login = server ? answerServerLogin() : nullptr;
        QVERIFY(ControlWalk::clickMenuItem(&w, backup));
        QVERIFY2(QFile::exists(archive), qPrintable(boxes.texts.join(u'|')));
    }

    // Another workstation stores an invoice; Refresh shows it.
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Invoices")));
    QVERIFY(invoices->isVisible());
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Status, Date, Total, BalanceDue) "
                       "VALUES ('FROM-ELSEWHERE', 0, 0, '2026-01-05 00:00:00', 10, 10)"));
    RoadSteps::click(invoices->findChild<QPushButton *>(QStringLiteral("cmdRefresh")));
    QCOMPARE(rowsOf(invoices), before + 1);

    boxes.texts.clear();
    boxes.answer(Dialogs::Ok, archive); // Restore … from
    QString success;
    const auto login = server ? answerServerLogin() : nullptr;
    if (server) {
        boxes.answer(Dialogs::Yes); // replace existing database
        success = archive + QStringLiteral(" Restored Successfully to database ") + program.serverDatabase();
    } else {
        const QString database = ProgramFolder::file(QStringLiteral("Invent.idb"));
        boxes.answer(Dialogs::Ok, database); // Restore database As
        boxes.answer(Dialogs::Yes);          // replace current database
        success = archive + QStringLiteral(" Restored Successfully to ") + database;
    }
    QVERIFY(ControlWalk::clickMenuItem(&w, restore));
    // The questions, then the one message: the restore succeeded.
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY2(boxes.texts.value(0).startsWith(QLatin1String("Are you sure you want to replace")), qPrintable(boxes.texts.value(0)));
    QCOMPARE(boxes.texts.value(1), success);
    QVERIFY2(boxes.mismatches.isEmpty(), qPrintable(boxes.mismatches.join(u'\n')));

    // The Invoices list is back under its heading, on the restored rows.
    if (const QString pictures = qEnvironmentVariable("TRO_WINDOW_PICTURES"); !pictures.isEmpty())
        w.grab().save(pictures + QStringLiteral("/frmMain-restored-") + engine + QStringLiteral(".png"));
    QCOMPARE(shownKind(w), int(ListKind::Invoices));
    QCOMPARE(w.Label5->text(), QStringLiteral("Invoices"));
    QCOMPARE(w.panel(ListKind::Invoices), invoices);
    QCOMPARE(rowsOf(invoices), before);
    QCOMPARE(program.client(QStringLiteral("SELECT count(*) FROM Invoice WHERE InvNomer = 'FROM-ELSEWHERE'")),
             QStringLiteral("0"));
    QCOMPARE(program.client(QStringLiteral("SELECT count(*) FROM Invoice WHERE InvNomer = 'KEPT-1'")),
             QStringLiteral("1"));
}

// A clerk who may see the invoices, estimates and customers but not make or
// delete them logs in, opens the three lists and logs out; the
// administrator logs in: every list kept open shows New and Delete, and so
// does the menu of the list shown, and Delete asks its question. The clerk
// again: the buttons and the menu items are gone again, and F8 in the grid
// deletes nothing.
void tst_RoadAdmin::loginsTakeTurnsWithListsOpen()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Program program(engine);
    if (QTest::currentTestFailed())
        return;
    frmMain &w = program.main();
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Status, Date, Total, BalanceDue) "
                       "VALUES ('KEPT-1', 0, 0, '2026-01-04 00:00:00', 5, 5)"));
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Users (UserName, UserPwd, InvoiceList, EstimateList, CustomerList) VALUES (?, ?, 1, 1, 1)"),
        {QStringLiteral("Clerk"), PasswordHash::hash(QStringLiteral("c1"))});
    const QString admin = QString::fromLatin1(ControlWalk::Watcher::adminName);
    const QString adminPassword = QString::fromLatin1(ControlWalk::Watcher::adminPassword);
    Boxes boxes(w);

    logOutAndIn(w, QStringLiteral("Clerk"), QStringLiteral("c1"));
    if (QTest::currentTestFailed())
        return;
    const struct { const char *menu; int kind; const char *listMenu; } lists[] = {
        {"Actions › Invoices", ListKind::Invoices, "Invoices"},
        {"Actions › Estimates", ListKind::Estimates, "Estimates"},
        {"Lists › Customers", ListKind::Customers, "Customers"},
    };
    for (const auto &l : lists) {
        QVERIFY2(ControlWalk::clickMenuItem(&w, QString::fromUtf8(l.menu)), l.menu);
        QWidget *panel = w.panel(l.kind);
        QVERIFY2(panel && panel->isVisible(), l.menu);
        QVERIFY2(!showsButton(panel, "cmdNew") && !showsButton(panel, "cmdDelete"), l.menu);
        const QStringList items = menuItems(w, QString::fromUtf8(l.listMenu));
        QVERIFY2(!items.contains(QStringLiteral("Delete")), qPrintable(items.join(u'|')));
    }
    QVERIFY(menuItems(w, QStringLiteral("New")).isEmpty());

    // The administrator, with the customer list still shown.
    logOutAndIn(w, admin, adminPassword);
    if (QTest::currentTestFailed())
        return;
    for (const auto &l : lists) {
        QWidget *panel = w.panel(l.kind);
        QVERIFY2(showsButton(panel, "cmdNew") && showsButton(panel, "cmdDelete"), l.menu);
    }
    QCOMPARE(shownKind(w), int(ListKind::Customers));
    QVERIFY(menuItems(w, QStringLiteral("Customers")).contains(QStringLiteral("New")));
    QVERIFY(menuItems(w, QStringLiteral("Customers")).contains(QStringLiteral("Delete")));
    QVERIFY(menuItems(w, QStringLiteral("New")).contains(QStringLiteral("Invoice")));
    // The document lists shown again (the customer list is the one shown).
    for (const auto &l : lists) {
        if (l.kind == ListKind::Customers)
            continue;
        QVERIFY2(ControlWalk::clickMenuItem(&w, QString::fromUtf8(l.menu)), l.menu);
        QWidget *panel = w.panel(l.kind);
        QVERIFY2(panel->isVisible() && showsButton(panel, "cmdNew") && showsButton(panel, "cmdDelete"), l.menu);
        const QStringList items = menuItems(w, QString::fromUtf8(l.listMenu));
        QVERIFY2(items.contains(QStringLiteral("New")) && items.contains(QStringLiteral("Delete")),
                 qPrintable(items.join(u'|')));
    }
    // Delete on the invoices asks before it deletes; No keeps the invoice.
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Invoices")));
    QWidget *invoices = w.panel(ListKind::Invoices);
    const int rows = rowsOf(invoices);
    QVERIFY(rows > 0);
    boxes.texts.clear();
    boxes.answer(Dialogs::No);
    RoadSteps::click(invoices->findChild<QPushButton *>(QStringLiteral("cmdDelete")));
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(rowsOf(invoices), rows);

    // The clerk again, with the invoices shown.
    logOutAndIn(w, QStringLiteral("Clerk"), QStringLiteral("c1"));
    if (QTest::currentTestFailed())
        return;
    for (const auto &l : lists)
        QVERIFY2(!showsButton(w.panel(l.kind), "cmdNew") && !showsButton(w.panel(l.kind), "cmdDelete"), l.menu);
    QCOMPARE(shownKind(w), int(ListKind::Invoices));
    QStringList items = menuItems(w, QStringLiteral("Invoices"));
    QVERIFY2(!items.contains(QStringLiteral("New")) && !items.contains(QStringLiteral("Delete")), qPrintable(items.join(u'|')));
    QVERIFY(menuItems(w, QStringLiteral("New")).isEmpty());
    // F8 in the grid is Delete: the clerk may not delete, nothing is asked.
    boxes.texts.clear();
    auto *grid = invoices->findChild<QTableView *>(QStringLiteral("DataGrid1"));
    RoadSteps::clickCell(grid, 0, 1);
    QTest::keyClick(RoadSteps::focused(grid), Qt::Key_F8);
    RoadSteps::settle();
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
    QCOMPARE(rowsOf(invoices), rows);
    QCOMPARE(program.client(QStringLiteral("SELECT count(*) FROM Invoice WHERE InvNomer = 'KEPT-1'")), QStringLiteral("1"));
}

// File › Security: New, the name typed into the grid's name cell (F2, then
// typing, Enter), a password typed, rights ticked (the password stays in its
// box), Ok. Again: a user left without a name, then one named as the first
// user in other letter case, are refused at Ok with a message and nothing is
// written; a name of its own typed over it (a double click) is taken. The
// first user then logs in under the name typed, with the password typed.
void tst_RoadAdmin::usersNamedInSecurity()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Program program(engine);
    if (QTest::currentTestFailed())
        return;
    frmMain &w = program.main();
    Boxes boxes(w);
    int nameColumn = -1;
    const auto nameCell = [&nameColumn](Security *s) {
        nameColumn = s->data().users()->fieldIndex(u"UserName");
        return s->grdUsers->currentIndex();
    };

    auto security = std::make_unique<OnceShown<Security>>([&](Security *s) {
        RoadSteps::activate(s);
        RoadSteps::click(s->cmdNew);
        QModelIndex at = nameCell(s);
        QCOMPARE(at.column(), nameColumn);
        QCOMPARE(s->grdUsers->item(at.row(), nameColumn)->text(), QStringLiteral("User1"));
        QTest::keyClick(RoadSteps::focused(s->grdUsers), Qt::Key_F2);
        RoadSteps::typeKeys(s->grdUsers, QStringLiteral("Carol"));
        QTest::keyClick(RoadSteps::focused(s->grdUsers), Qt::Key_Return);
        RoadSteps::settle();
        QCOMPARE(s->grdUsers->item(at.row(), nameColumn)->text(), QStringLiteral("Carol"));
        RoadSteps::typeInto(s->Text1, QStringLiteral("pw1"));
        for (const char *right : {"Check1_7", "Check1_16"}) { // Invoices: list and new
            auto *box = s->findChild<QCheckBox *>(QLatin1String(right));
            RoadSteps::click(box);
            QVERIFY2(box->isChecked(), right);
            QCOMPARE(s->Text1->text(), QStringLiteral("pw1"));
        }
        // A picture of the window, for a person to look at.
        if (const QString pictures = qEnvironmentVariable("TRO_WINDOW_PICTURES"); !pictures.isEmpty())
            s->grab().save(pictures + QStringLiteral("/Security-named.png"));
        RoadSteps::click(s->cmdOK);
        RoadSteps::settle();
        QVERIFY(!s->isVisible());
    });
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("File › Security")));
    QVERIFY(security->shown);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
    QCOMPARE(program.client(QStringLiteral("SELECT UserName || '|' || InvoiceList || '|' || InvoiceNew || '|' || "
                                           "InvoiceEdit FROM Users")),
             QStringLiteral("Carol|1|1|0"));
    const QString stored = program.client(QStringLiteral("SELECT UserPwd FROM Users"));
    QVERIFY2(PasswordHash::isHash(stored), qPrintable(stored));

    security = std::make_unique<OnceShown<Security>>([&](Security *s) {
        RoadSteps::activate(s);
        RoadSteps::click(s->cmdNew);
        const QModelIndex at = nameCell(s);
        QCOMPARE(at.row(), 1);
        // The name emptied.
        QTest::keyClick(RoadSteps::focused(s->grdUsers), Qt::Key_F2);
        QTest::keyClick(RoadSteps::focused(s->grdUsers), Qt::Key_Delete);
        QTest::keyClick(RoadSteps::focused(s->grdUsers), Qt::Key_Return);
        RoadSteps::settle();
        RoadSteps::click(s->cmdOK);
        RoadSteps::settle();
        QVERIFY(s->isVisible());
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.value(0).startsWith(QLatin1String("A user has no name.")), qPrintable(boxes.texts.value(0)));
        // The user's name cell is current again: the name typed over it.
        QCOMPARE(s->grdUsers->currentIndex(), at);
        RoadSteps::typeKeys(s->grdUsers, QStringLiteral("cAROL"));
        QTest::keyClick(RoadSteps::focused(s->grdUsers), Qt::Key_Return);
        RoadSteps::settle();
        RoadSteps::click(s->cmdOK);
        RoadSteps::settle();
        QVERIFY(s->isVisible());
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY2(boxes.texts.value(1).startsWith(QLatin1String("Another user is already named \"Carol\"")),
                 qPrintable(boxes.texts.value(1)));
        RoadSteps::clickCell(s->grdUsers, at.row(), nameColumn, QStringLiteral("double"));
        RoadSteps::typeKeys(s->grdUsers, QStringLiteral("Dave"));
        QTest::keyClick(RoadSteps::focused(s->grdUsers), Qt::Key_Return);
        RoadSteps::settle();
        RoadSteps::click(s->cmdOK);
        RoadSteps::settle();
        QVERIFY(!s->isVisible());
    });
    // Nothing is written while a name is refused.
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("File › Security")));
    QVERIFY(security->shown);
    QCOMPARE(boxes.texts.size(), 2);
    QCOMPARE(program.client(QStringLiteral("SELECT UserName FROM Users ORDER BY UserKey")), QStringLiteral("Carol\nDave"));

    logOutAndIn(w, QStringLiteral("Carol"), QStringLiteral("pw1"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!Module1::CurrentSession.rights.isAdmin);
    QVERIFY(menuItems(w, QStringLiteral("New")).contains(QStringLiteral("Invoice")));
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Invoices")));
    QVERIFY(w.panel(ListKind::Invoices) && w.panel(ListKind::Invoices)->isVisible());
}

namespace roadadmin {

// What a python3 program prints for a file: the CSV file's header names, or
// the columns of a rowset XML file (its schema's and its rows'), one a line.
QStringList fileColumns(const QString &path, bool csv)
{
    const QString program = csv
        ? QStringLiteral("import csv,sys\n"
                         "print('\\n'.join(next(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))))\n")
        : QStringLiteral("import sys,xml.etree.ElementTree as E\n"
                         "r=E.parse(sys.argv[1]).getroot()\n"
                         "n=set()\n"
                         "for e in r.iter():\n"
                         "  if e.tag.endswith('}AttributeType'): n.add(e.get('name'))\n"
                         "  if e.tag=='{#RowsetSchema}row': n|=set(e.attrib)\n"
                         "print('\\n'.join(sorted(n)))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), program, path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {QStringLiteral("error: ") + QString::fromUtf8(python.readAllStandardError())};
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}

// A clerk may see the items, their quantities on hand and their minimum and
// maximum quantities and export the list, but not their costs, vendor
// prices or sales prices. On a database whose item list has no saved layout
// (as a new database has none), Lists › Items shows none of those columns;
// Print List leaves out the sales price, and the files the list exports hold
// none of them. The administrator sees and exports them all.
void tst_RoadAdmin::itemListKeepsWhatTheRightsHide()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Program program(engine);
    if (QTest::currentTestFailed())
        return;
    frmMain &w = program.main();
    QCOMPARE(program.client(QStringLiteral("SELECT count(*) FROM Template WHERE FormName = 'ProductList'")),
             QStringLiteral("0"));
    // An item with its prices and cost (a new server database has none).
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Product (ProductCode, ProductName, FullName, ProdType, SalesPrice, ListPrice, YourCost) "
                       "VALUES ('RT-1', 'RT-1', 'RT-1', 2, 15, 10, 9)"));
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Users (UserName, UserPwd, ProductList, OnHand, MinMaxqty, AllowExport) "
                       "VALUES (?, ?, 1, 1, 1, 1)"),
        {QStringLiteral("Clerk"), PasswordHash::hash(QStringLiteral("c1"))});
    const QString admin = QString::fromLatin1(ControlWalk::Watcher::adminName);
    const QString adminPassword = QString::fromLatin1(ControlWalk::Watcher::adminPassword);
    Boxes boxes(w);
    const QStringList costs = {"Sales Price", "Vend.Price", "Your Cost"};
    const QStringList costFields = {"SalesPrice", "ListPrice", "YourCost", "VendorPrice"};

    struct Seen
    {
        QStringList columns, printed, csv, xml;
    };
    const auto look = [&](const QString &who, Seen &seen) {
        QVERIFY2(ControlWalk::clickMenuItem(&w, QStringLiteral("Lists › Items")), qPrintable(who));
        QWidget *items = w.panel(ListKind::Items);
        QVERIFY(items && items->isVisible());
        auto *grid = items->findChild<QTableView *>(QStringLiteral("DataGrid1"));
        QVERIFY(grid && grid->model()->rowCount() > 0);
        seen.columns = RoadSteps::shownColumns(grid);
        OnceShown<ReportView> report([&](ReportView *view) {
            seen.printed << view->page->toPlainText();
            RoadSteps::click(view->cmdClose);
        });
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Products › Print List")));
        QVERIFY2(report.shown, qPrintable(who));
        const QString csv = program.started.dir.file(who + QStringLiteral(".csv"));
        boxes.answer(Dialogs::Ok, csv);
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Products › Export to csv")));
        seen.csv = fileColumns(csv, true);
        const QString xml = program.started.dir.file(who + QStringLiteral(".xml"));
        boxes.answer(Dialogs::Ok, xml);
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Products › Export to XML")));
        seen.xml = fileColumns(xml, false);
    };

    logOutAndIn(w, QStringLiteral("Clerk"), QStringLiteral("c1"));
    if (QTest::currentTestFailed())
        return;
    Seen clerk;
    look(QStringLiteral("clerk"), clerk);
    if (QTest::currentTestFailed())
        return;
    if (const QString pictures = qEnvironmentVariable("TRO_WINDOW_PICTURES"); !pictures.isEmpty())
        w.grab().save(pictures + QStringLiteral("/frmMain-items-clerk-") + engine + QStringLiteral(".png"));
    QVERIFY2(clerk.columns.contains(QStringLiteral("On Hand")), qPrintable(clerk.columns.join(u'|')));
    for (const QString &c : costs)
        QVERIFY2(!clerk.columns.contains(c), qPrintable(clerk.columns.join(u'|')));
    QVERIFY2(clerk.printed.value(0).contains(QStringLiteral("On Hand")), qPrintable(clerk.printed.value(0)));
    QVERIFY2(!clerk.printed.value(0).contains(QStringLiteral("Sales Price")), qPrintable(clerk.printed.value(0)));
    QVERIFY2(clerk.csv.contains(QStringLiteral("ProductName")) && clerk.csv.contains(QStringLiteral("MinQuantity")),
             qPrintable(clerk.csv.join(u'|')));
    QVERIFY2(clerk.xml.contains(QStringLiteral("ProductName")) && clerk.xml.contains(QStringLiteral("On_Hand")),
             qPrintable(clerk.xml.join(u'|')));
    for (const QString &f : costFields) {
        QVERIFY2(clerk.csv.filter(f).isEmpty(), qPrintable(clerk.csv.join(u'|')));
        QVERIFY2(clerk.xml.filter(f).isEmpty(), qPrintable(clerk.xml.join(u'|')));
    }

    logOutAndIn(w, admin, adminPassword);
    if (QTest::currentTestFailed())
        return;
    Seen boss;
    look(QStringLiteral("admin"), boss);
    if (QTest::currentTestFailed())
        return;
    for (const QString &c : costs)
        QVERIFY2(boss.columns.contains(c), qPrintable(boss.columns.join(u'|')));
    QVERIFY(boss.printed.value(0).contains(QStringLiteral("Sales Price")));
    for (const char *f : {"VendorPrice", "YourCost", "SalesPrice"})
        QVERIFY2(boss.csv.contains(QLatin1String(f)), qPrintable(boss.csv.join(u'|')));
    for (const char *f : {"ListPrice", "YourCost", "SalesPrice"})
        QVERIFY2(boss.xml.contains(QLatin1String(f)), qPrintable(boss.xml.join(u'|')));
    QVERIFY2(boxes.mismatches.isEmpty(), qPrintable(boxes.mismatches.join(u'\n')));
}

// The commands that make a new record follow the rights of the user logged
// in. A clerk who may open RMA tickets but not add items or vendors finds
// New › RMA ticket, which opens the ticket, and no Create New "Item" or
// "Vendor" button; a buyer who may add items and vendors but no RMA ticket
// finds those two buttons, each opening its editor with the button that
// saves, and no New › RMA ticket.
void tst_RoadAdmin::newCommandsFollowTheRights()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Program program(engine);
    if (QTest::currentTestFailed())
        return;
    frmMain &w = program.main();
    for (const auto &[name, rights] : {std::pair{"Clerk", "RMANew, RMAList"}, std::pair{"Buyer", "ProductNew, VendorNew"}})
        Module1::RequireConnection()->Execute(
            QStringLiteral("INSERT INTO Users (UserName, UserPwd, %1) VALUES (?, ?, 1, 1)").arg(QLatin1String(rights)),
            {QString::fromLatin1(name), PasswordHash::hash(QStringLiteral("pw"))});
    Boxes boxes(w);
    const auto button = [&w](const char *name) { return w.findChild<QPushButton *>(QLatin1String(name)); };

    logOutAndIn(w, QStringLiteral("Clerk"), QStringLiteral("pw"));
    if (QTest::currentTestFailed())
        return;
    if (const QString pictures = qEnvironmentVariable("TRO_WINDOW_PICTURES"); !pictures.isEmpty())
        w.grab().save(pictures + QStringLiteral("/frmMain-new-clerk-") + engine + QStringLiteral(".png"));
    QVERIFY(button("cmdNewProduct")->isHidden());
    QVERIFY(button("cmdNewVendor")->isHidden());
    QCOMPARE(menuItems(w, QStringLiteral("New")), QStringList{QStringLiteral("RMA ticket")});
    QString opened;
    OnceShown<QDialog> ticket([&](QDialog *t) {
        opened = QString::fromLatin1(t->metaObject()->className());
        RoadSteps::click(t->findChild<QPushButton *>(QStringLiteral("cmdClose")));
    });
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("New › RMA ticket")));
    QVERIFY(ticket.shown);
    QCOMPARE(opened, QStringLiteral("CustomerRMA"));

    logOutAndIn(w, QStringLiteral("Buyer"), QStringLiteral("pw"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!button("cmdNewProduct")->isHidden());
    QVERIFY(!button("cmdNewVendor")->isHidden());
    const QStringList items = menuItems(w, QStringLiteral("New"));
    QVERIFY2(!items.contains(QStringLiteral("RMA ticket")), qPrintable(items.join(u'|')));
    QVERIFY2(items.contains(QStringLiteral("Vendor")) && items.contains(QStringLiteral("Product")), qPrintable(items.join(u'|')));
    bool saves = false;
    OnceShown<ProduDet> item([&](ProduDet *d) {
        saves = !d->cmdOK->isHidden();
        RoadSteps::click(d->cmdCancel);
    });
    RoadSteps::click(button("cmdNewProduct"));
    QVERIFY(item.shown);
    QVERIFY2(saves, "the new item's editor has no OK");
    saves = false;
    OnceShown<CustDet> vendor([&](CustDet *d) {
        saves = !d->cmdOK->isHidden();
        RoadSteps::click(d->cmdCancel);
    });
    RoadSteps::click(button("cmdNewVendor"));
    QVERIFY(vendor.shown);
    QVERIFY2(saves, "the new vendor's editor has no OK");
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
}

namespace roadadmin {

// A click on the navigation's "Overview" entry.
void showOverviewFromNavigation(frmMain &w)
{
    for (QListWidget *list : w.List1)
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == ListKind::Overview && list->isVisible()) {
                list->scrollToItem(list->item(i));
                RoadSteps::click(list->viewport(), list->visualItemRect(list->item(i)).center());
                return;
            }
    QFAIL("no Overview entry in the navigation");
}

// The invoices grid of the overview: "number|balance due" per row.
QStringList overviewInvoices(frmMain &w)
{
    auto *panel = w.findChild<OverviewPanel *>();
    if (!panel)
        return {QStringLiteral("no overview")};
    QStringList rows;
    QAbstractItemModel *m = panel->DataGrid[Overview::Invoices]->model();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, 1).data().toString() + u'|' + m->index(r, 4).data().toString();
    return rows;
}

}

// With a database file open (as at every start) and its overview shown,
// File › "New MS SQL database", the server login typed, "Yes": the program
// connects to the new database and the overview shows it, without an error
// and without the file's rows; an invoice stored there is in the overview
// the next time it is shown.
void tst_RoadAdmin::newServerDatabaseAfterAFile()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("starts on a database file");
    if (!TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Program program(engine);
    if (QTest::currentTestFailed())
        return;
    frmMain &w = program.main();
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Status, Date, Total, BalanceDue) "
                       "VALUES ('FILE-1', 0, 0, '2026-01-04 00:00:00', 60, 60)"));
    showOverviewFromNavigation(w);
    QCOMPARE(shownKind(w), int(ListKind::Overview));
    QVERIFY2(overviewInvoices(w).contains(QStringLiteral("FILE-1|60.00")), qPrintable(overviewInvoices(w).join(u',')));

    // The server as the last login stored it; the new database's name typed.
    TestSupport::TestDatabase probe(QStringLiteral("postgres"), TestSupport::TestDatabase::Bare);
    ServerAdmin::Login login = ServerAdmin::fromConnectionString(probe.connectionString());
    const QString name = QStringLiteral("tro_new_%1").arg(QRandomGenerator::global()->generate64() % 1000000000ULL);
    const QString server = login.port.isEmpty() ? login.host : login.host + u',' + login.port;
    LoginSqlSettings::save({login.user, QStringLiteral("inventory"), server}, login.password);
    struct Drop
    {
        ServerAdmin::Login login;
        QString name;
        ~Drop()
        {
            try {
                AppContext::current().database.closeConnection();
                auto c = ado::Connection::create();
                c->Open(ServerAdmin::connectionString(login, QStringLiteral("postgres")));
                c->executeScript(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
            } catch (const ado::Error &e) {
                qWarning("The test database %s was not dropped: %s", qPrintable(name), e.what());
            }
        }
    } drop{login, name};

    Boxes boxes(w);
    boxes.answer(Dialogs::Yes); // "Are you sure you want to create Database …?"
    OnceShown<frmLoginSQL> typed([&](frmLoginSQL *d) {
        RoadSteps::typeInto(d->txtDatabase, name);
        RoadSteps::click(d->cmdOK);
    });
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("File › New MS SQL database")));
    QVERIFY(typed.shown);
    QCOMPARE(boxes.texts, (QStringList{QStringLiteral("Are you sure you want to create Database %1?").arg(name),
                                       QStringLiteral("The Database is created")}));
    QVERIFY(Module1::mConn && Module1::mConn->engine() == ado::Engine::PostgreSQL);
    QCOMPARE(shownKind(w), int(ListKind::Overview));
    QCOMPARE(overviewInvoices(w), QStringList());

    // Work in it: an invoice stored there is in the overview shown next.
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Status, Date, Total, BalanceDue) "
                       "VALUES ('SERVER-1', 0, 0, '2026-01-05 00:00:00', 76, 76)"));
    ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Invoices"));
    showOverviewFromNavigation(w);
    QCOMPARE(shownKind(w), int(ListKind::Overview));
    QCOMPARE(overviewInvoices(w), QStringList{QStringLiteral("SERVER-1|76.00")});
    QCOMPARE(boxes.texts.size(), 2);
}

// A clerk who may see the items, their stock, the purchase and sales
// orders, and import and export, but may not add or change items or sales orders, make
// purchase orders, see costs or edit the company: Lists › Items offers him
// none of the commands that add, change or merge items (nor File › Company
// options), New PO is not available, and each of those commands does
// nothing however it is reached (the main window's command table, the list's
// own routine); the Inventory report shows the quantities without "Cost
// Value" or any value at cost. On the sales orders the imports, which add
// orders, are not available and do nothing. The administrator then finds
// them all, and the report's costs.
void tst_RoadAdmin::listCommandsFollowTheRights()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Program program(engine);
    if (QTest::currentTestFailed())
        return;
    frmMain &w = program.main();
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Product (ProductCode, ProductName, FullName, ProdType, SalesPrice, ListPrice, YourCost) "
                       "VALUES ('PLATE', 'PLATE', 'PLATE', 2, 6, 2.8, 2.5)"));
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Users (UserName, UserPwd, ProductList, OnHand, ReceivedSold, POrderList, OrderList, "
                       "AllowImport, AllowExport) VALUES (?, ?, 1, 1, 1, 1, 1, 1, 1)"),
        {QStringLiteral("Clerk"), PasswordHash::hash(QStringLiteral("c1"))});
    Boxes boxes(w);
    const QStringList writers = {"Merge Items", "Range Entry", "Bulk creation of assemblies", "Import assemblies from xml",
                                 "Update Product codes from csv", "Replicate Item", "Import from XML", "Import from csv file",
                                 "Import from Excel", "Import from QuickBooks"};
    // Whatever a command opened: a window (closed again), a file dialog or a box.
    const auto opened = [&](const std::function<void()> &attempt) {
        QString shown;
        boxes.texts.clear();
        int files = 0;
        Dialogs::setResponder([&](const Dialogs::Request &request) {
            if (request.kind == Dialogs::Request::Message)
                boxes.texts << request.text;
            else
                ++files;
            Dialogs::Answer a;
            a.result = Dialogs::Cancel;
            return a;
        });
        OnceShown<QDialog> window([&](QDialog *d) {
            shown = d->objectName().isEmpty() ? QString::fromLatin1(d->metaObject()->className()) : d->objectName();
            d->reject();
            if (d->isVisible())
                d->hide();
        });
        attempt();
        RoadSteps::settle();
        if (files > 0)
            shown += QStringLiteral(" file dialog");
        if (!boxes.texts.isEmpty())
            shown += QStringLiteral(" box: ") + boxes.texts.join(u'|');
        return shown;
    };
    struct Seen
    {
        QStringList offered, file, routes;
        bool newPO = false;
        QString report;
    };
    const auto look = [&](Seen &seen) {
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Lists › Items")));
        QWidget *items = w.panel(ListKind::Items);
        QVERIFY(items && items->isVisible());
        auto *grid = items->findChild<QTableView *>(QStringLiteral("DataGrid1"));
        QVERIFY(grid && grid->model()->rowCount() > 0);
        RoadSteps::clickCell(grid, 0, 1);
        seen.offered = menuItems(w, QStringLiteral("Products"));
        seen.file = menuItems(w, QStringLiteral("File"));
        auto *newPO = items->findChild<QPushButton *>(QStringLiteral("cmdNewPO"));
        seen.newPO = newPO && newPO->isVisible() && newPO->isEnabled();
        // The report: its filter page taken as it comes, then the page.
        OnceShown<Filter> filter([](Filter *f) { RoadSteps::click(f->cmdOK); });
        OnceShown<ReportView> report([&](ReportView *view) {
            seen.report = view->page->toPlainText();
            RoadSteps::click(view->cmdClose);
        });
        RoadSteps::click(items->findChild<QPushButton *>(QStringLiteral("cmdPrint2")));
        QVERIFY(filter.shown && report.shown);
    };
    const auto tryEveryRoad = [&](QStringList &routes) {
        QWidget *items = w.panel(ListKind::Items);
        for (const char *command : {"mnuMergeItems", "mnuRangeEntry", "mnuBulkAssemblies", "mnuImportAssemblyXML",
                                    "mnuUpdateProductCodes", "mnuReplicateItem", "mnuImportXML", "mnuImportCsv",
                                    "mnuImportExcel", "mnuCompanyOptions"})
            if (const QString o = opened([&] { w.runCommand(QLatin1String(command)); }); !o.isEmpty())
                routes << QLatin1String(command) + QStringLiteral(": ") + o;
        for (const char *routine : {"MergeProducts", "UpdateItemCode", "mnuImportAssemblyXML_Click", "ReplicateItem",
                                    "mnuImportXML_Click", "mnuImport_Click", "mnuUpdateXls", "cmdNewPO_Click"})
            if (const QString o = opened([&] { QMetaObject::invokeMethod(items, routine, Qt::DirectConnection); });
                !o.isEmpty())
                routes << QLatin1String(routine) + QStringLiteral(": ") + o;
        Dialogs::setResponder({});
    };

    logOutAndIn(w, QStringLiteral("Clerk"), QStringLiteral("c1"));
    if (QTest::currentTestFailed())
        return;
    Seen clerk;
    look(clerk);
    if (QTest::currentTestFailed())
        return;
    if (const QString pictures = qEnvironmentVariable("TRO_WINDOW_PICTURES"); !pictures.isEmpty())
        w.grab().save(pictures + QStringLiteral("/frmMain-items-commands-clerk-") + engine + QStringLiteral(".png"));
    for (const QString &c : writers)
        QVERIFY2(!clerk.offered.contains(c), qPrintable(clerk.offered.join(u'|')));
    QVERIFY2(clerk.offered.contains(QStringLiteral("Export to XML")), qPrintable(clerk.offered.join(u'|')));
    QVERIFY2(!clerk.file.contains(QStringLiteral("Company options")), qPrintable(clerk.file.join(u'|')));
    QVERIFY(!clerk.newPO);
    QVERIFY2(clerk.report.contains(QStringLiteral("PLATE")) && clerk.report.contains(QStringLiteral("On Hand")),
             qPrintable(clerk.report));
    QVERIFY2(!clerk.report.contains(QStringLiteral("Cost Value")) && !clerk.report.contains(QStringLiteral("Total:")),
             qPrintable(clerk.report));
    tryEveryRoad(clerk.routes);
    QVERIFY2(clerk.routes.isEmpty(), qPrintable(clerk.routes.join(u'\n')));
    // The sales orders' imports.
    const auto orderImports = [&](bool &available, QStringList &routes) {
        // The purchase orders first: the sales orders' entry may be the one
        // already chosen in the Actions list, and choosing it again changes
        // nothing.
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Purchase Order")));
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Sales Orders")));
        QVERIFY(w.panel(ListKind::SalesOrders) && w.panel(ListKind::SalesOrders)->isVisible());
        const QStringList offered = menuItems(w, QStringLiteral("Sales Orders"));
        QVERIFY2(offered.contains(QStringLiteral("Import from EBay csv file")), qPrintable(offered.join(u'|')));
        available = w.action(QStringLiteral("mnuImportCsv"))->isEnabled() || w.action(QStringLiteral("mnuImportQB"))->isEnabled();
        for (const char *command : {"mnuImportCsv", "mnuImportQB"})
            if (const QString o = opened([&] { w.runCommand(QLatin1String(command)); }); !o.isEmpty())
                routes << QLatin1String(command) + QStringLiteral(": ") + o;
        Dialogs::setResponder({});
    };
    bool importsAvailable = true;
    QStringList orderRoutes;
    orderImports(importsAvailable, orderRoutes);
    QVERIFY(!importsAvailable);
    QVERIFY2(orderRoutes.isEmpty(), qPrintable(orderRoutes.join(u'\n')));

    Boxes again(w);
    logOutAndIn(w, QString::fromLatin1(ControlWalk::Watcher::adminName), QString::fromLatin1(ControlWalk::Watcher::adminPassword));
    if (QTest::currentTestFailed())
        return;
    Seen boss;
    look(boss);
    if (QTest::currentTestFailed())
        return;
    for (const QString &c : writers)
        QVERIFY2(boss.offered.contains(c), qPrintable(c + QStringLiteral(" | ") + boss.offered.join(u'|')));
    QVERIFY2(boss.file.contains(QStringLiteral("Company options")), qPrintable(boss.file.join(u'|')));
    QVERIFY(boss.newPO);
    QVERIFY2(boss.report.contains(QStringLiteral("Cost Value")), qPrintable(boss.report));
    // The merge opens its window for the administrator, the order import its file dialog.
    QCOMPARE(opened([&] { w.runCommand(QStringLiteral("mnuMergeItems")); }), QStringLiteral("frmMergeProducts"));
    orderImports(importsAvailable, orderRoutes);
    QVERIFY(importsAvailable);
    QVERIFY2(orderRoutes.value(0).startsWith(QLatin1String("mnuImportCsv: ")), qPrintable(orderRoutes.join(u'\n')));
}

// File › Security: the administrator renamed "Boss" with the password "b1"
// (Change, then Ok). File › Logout at once: the old name and password are
// refused, so are a blank name and password; "Boss" and "b1" log in as the
// administrator.
void tst_RoadAdmin::administratorPasswordCountsAtTheNextLogin()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Program program(engine);
    if (QTest::currentTestFailed())
        return;
    frmMain &w = program.main();
    Boxes boxes(w);
    const QString oldName = QString::fromLatin1(ControlWalk::Watcher::adminName);
    const QString oldPassword = QString::fromLatin1(ControlWalk::Watcher::adminPassword);
    OnceShown<Security> security([&](Security *s) {
        RoadSteps::activate(s);
        RoadSteps::typeInto(s->txtAdminName, QStringLiteral("Boss"));
        RoadSteps::typeInto(s->txtOldPwd, oldPassword);
        RoadSteps::typeInto(s->txtNewPwd, QStringLiteral("b1"));
        QVERIFY(s->cmdChange->isEnabled());
        boxes.answer(Dialogs::Yes); // change the admin password?
        RoadSteps::click(s->cmdChange);
        RoadSteps::click(s->cmdOK);
        RoadSteps::settle();
        QVERIFY(!s->isVisible());
    });
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("File › Security")));
    QVERIFY(security.shown);
    QCOMPARE(boxes.texts, QStringList({QStringLiteral("Are you sure you want to change admin password?"),
                                       QStringLiteral("The admin password is changed")}));
    QCOMPARE(program.client(QStringLiteral("SELECT AdminName FROM Company")), QStringLiteral("Boss"));

    const QString unknown = QStringLiteral("Invalid User Name, try again!");
    const QStringList outcomes = logOutAndTry(w, boxes,
                                              {{oldName, oldPassword}, {QString(), QString()}, {QStringLiteral("Boss"), QStringLiteral("b1")}});
    QCOMPARE(outcomes, QStringList({unknown, unknown, QString()}));
    QCOMPARE(Module1::CurrentSession.userName, QStringLiteral("Boss"));
    QVERIFY(Module1::CurrentSession.rights.isAdmin);

    // Once more: the password is asked for, and only the new one is taken.
    QCOMPARE(logOutAndTry(w, boxes, {{QStringLiteral("boss"), oldPassword}, {QStringLiteral("boss"), QStringLiteral("b1")}}),
             QStringList({QStringLiteral("Invalid Password, try again!"), QString()}));
}

// The administrator lays out Actions › Reports › Inventory Report with the
// item, its vendor price, cost, value at cost and sales price, runs it (the
// preview printed to a PDF) and saves it as csv. A clerk who may see the
// reports, the items and the vendor price but not costs, and who may change
// items but not add them, logs in: the report list does not offer the
// Profit Report, the column lists offer no cost or vendor price, and the
// same saved layout runs for him without them: neither the PDF (read by
// pdftotext) nor the csv file holds a cost or purchase figure, while the
// settings file keeps the administrator's columns as they were. The item
// list offers him no "Multi" (it adds items).
void tst_RoadAdmin::reportsShowNoCostWithoutTheRight()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Program program(engine);
    if (QTest::currentTestFailed())
        return;
    frmMain &w = program.main();
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Product (ProductCode, ProductName, FullName, ProdType, SalesPrice, ListPrice, YourCost) "
                       "VALUES ('PLATE', 'PLATE', 'PLATE', 2, 6.25, 8.43, 7.31)"));
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Users (UserName, UserPwd, Report, ProductList, ProductEdit, VendorPrice, SalesPrice, OnHand) "
                       "VALUES (?, ?, 1, 1, 1, 1, 1, 1)"),
        {QStringLiteral("Clerk"), PasswordHash::hash(QStringLiteral("c1"))});
    Boxes boxes(w);
    QTemporaryDir out(QDir::tempPath() + QStringLiteral("/reportcosts-XXXXXX"));
    QVERIFY(out.isValid());

    // Actions › Reports, the Inventory Report; its preview printed to a PDF
    // and the report saved as csv. The texts of both, read back by their
    // own tools.
    struct Outputs
    {
        QString pdf, csv;
        QStringList reports, fields; // offered in the report list, in a column list
    };
    const auto run = [&](const QString &who, Outputs &o) {
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Reports")));
        QWidget *wizard = w.panel(ListKind::Reports);
        QVERIFY(wizard && wizard->isVisible());
        const auto part = [wizard]<class T>(T *, const QString &name) {
            T *found = wizard->findChild<T *>(name);
            if (!found)
                qWarning("No %s", qPrintable(name));
            return found;
        };
        auto *list = part(static_cast<QComboBox *>(nullptr), QStringLiteral("ListReports"));
        QVERIFY(list);
        RoadSteps::chooseEntry(list, QStringLiteral("Inventory Report"));
        // What the lists offer: the entries their open list shows.
        const auto offered = [](QComboBox *c) {
            QStringList shown;
            for (int i = 0; i < c->count(); ++i)
                if (!static_cast<QListView *>(c->view())->isRowHidden(i))
                    shown << c->itemText(i);
            return shown;
        };
        o.reports = offered(list);
        auto *fourth = part(static_cast<QComboBox *>(nullptr), QStringLiteral("Combo1_3"));
        QVERIFY(fourth);
        o.fields = offered(fourth);
        if (who == QLatin1String("boss")) {
            // Slot 2 on the vendor price; the item, it and the prices shown.
            auto *third = part(static_cast<QComboBox *>(nullptr), QStringLiteral("Combo1_2"));
            QVERIFY(third);
            RoadSteps::chooseEntry(third, QStringLiteral("Vendor Price"));
            for (int slot : {1, 2, 8, 9, 10}) {
                auto *shown = part(static_cast<QCheckBox *>(nullptr), QStringLiteral("chkReport") + QString::number(slot));
                QVERIFY(shown);
                if (!shown->isChecked())
                    RoadSteps::click(shown);
            }
        }
        const QString pdf = out.filePath(who + QStringLiteral(".pdf"));
        OnceShown<Rendering::frmPreviewNew> preview([&](Rendering::frmPreviewNew *p) {
            boxes.answer(Dialogs::Ok, pdf);
            RoadSteps::click(p->cmdPdf);
            RoadSteps::settle();
            RoadSteps::click(p->cmdClose);
        });
        RoadSteps::click(part(static_cast<QPushButton *>(nullptr), QStringLiteral("cmdOK")));
        QTRY_VERIFY(preview.shown);
        RoadSteps::settle();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        o.pdf = QString::fromUtf8(text.readAllStandardOutput());
        const QString csv = out.filePath(who + QStringLiteral(".csv"));
        boxes.answer(Dialogs::Ok, csv);
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Report › Save as csv.")));
        RoadSteps::settle();
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        o.csv = QString::fromUtf8(file.readAll());
    };

    Outputs boss;
    run(QStringLiteral("boss"), boss);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
    for (const QString &figure : {QStringLiteral("PLATE"), QStringLiteral("6.25"), QStringLiteral("7.31"), QStringLiteral("8.43")}) {
        QVERIFY2(boss.pdf.contains(figure), qPrintable(figure + QStringLiteral(" | ") + boss.pdf));
        QVERIFY2(boss.csv.contains(figure), qPrintable(figure + QStringLiteral(" | ") + boss.csv));
    }
    QVERIFY(boss.reports.contains(QStringLiteral("Profit Report")));
    QVERIFY(boss.fields.contains(QStringLiteral("Cost")) && boss.fields.contains(QStringLiteral("Vendor Price")));
    const QString settings = QStringLiteral("InvReport.ini");
    const auto savedSlots = [&] {
        QFile f(ProgramFolder::file(settings));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QRegularExpression vendorSlot(QStringLiteral("Combo2\\s*=\\s*23\\b"));
    QVERIFY2(vendorSlot.match(savedSlots()).hasMatch(), qPrintable(savedSlots()));

    logOutAndIn(w, QStringLiteral("Clerk"), QStringLiteral("c1"));
    if (QTest::currentTestFailed())
        return;
    Outputs clerk;
    run(QStringLiteral("clerk"), clerk);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
    QVERIFY2(clerk.pdf.contains(QStringLiteral("PLATE")) && clerk.pdf.contains(QStringLiteral("6.25")), qPrintable(clerk.pdf));
    QVERIFY2(clerk.csv.contains(QStringLiteral("PLATE")) && clerk.csv.contains(QStringLiteral("6.25")), qPrintable(clerk.csv));
    for (const QString &hidden : {QStringLiteral("7.31"), QStringLiteral("8.43"), QStringLiteral("Cost"), QStringLiteral("Vendor")}) {
        QVERIFY2(!clerk.pdf.contains(hidden), qPrintable(hidden + QStringLiteral(" | ") + clerk.pdf));
        QVERIFY2(!clerk.csv.contains(hidden), qPrintable(hidden + QStringLiteral(" | ") + clerk.csv));
    }
    QVERIFY2(!clerk.reports.contains(QStringLiteral("Profit Report")), qPrintable(clerk.reports.join(u'|')));
    QVERIFY2(clerk.reports.contains(QStringLiteral("Sales Report")), qPrintable(clerk.reports.join(u'|')));
    for (const QString &f : {QStringLiteral("Cost"), QStringLiteral("Cost Value"), QStringLiteral("Vendor Price")})
        QVERIFY2(!clerk.fields.contains(f), qPrintable(clerk.fields.join(u'|')));
    QVERIFY(clerk.fields.contains(QStringLiteral("Sales Price")));
    // The layout stays the shop's: the administrator's columns as saved.
    QVERIFY2(vendorSlot.match(savedSlots()).hasMatch(), qPrintable(savedSlots()));
    QVERIFY2(QRegularExpression(QStringLiteral("chkReport8\\s*=\\s*1\\b")).match(savedSlots()).hasMatch(), qPrintable(savedSlots()));

    // The item list: no "Multi" for a user who may not add items, and its
    // routine adds nothing however it is reached.
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Lists › Items")));
    QWidget *items = w.panel(ListKind::Items);
    QVERIFY(items && items->isVisible());
    auto *multi = items->findChild<QPushButton *>(QStringLiteral("cmdMulti"));
    QVERIFY(multi);
    QVERIFY(!multi->isVisible());
    bool opened = false;
    OnceShown<QDialog> window([&](QDialog *d) {
        opened = true;
        d->reject();
    });
    boxes.texts.clear();
    QMetaObject::invokeMethod(items, "cmdMulti_Click", Qt::DirectConnection);
    RoadSteps::settle();
    QVERIFY(!opened);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
}

TRO_TEST_MAIN(tst_RoadAdmin)
#include "tst_roadadmin.moc"
