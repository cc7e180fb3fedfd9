// The program started while another workstation is stopped in the middle of
// its work and keeps what it locked, on both engines: the first command that
// needs data (Actions › Invoices, through the menus as the mouse goes) waits
// at most once for the lock limit of Kestrova.ini, says in the program's own
// words that another workstation holds the database and to try again, and
// connects with the same command once the other workstation has let go.
#include "core/ListKind.h"
#include "core/Module1.h"
#include "database/admin/ServerAdmin.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/ControlWalk.h"
#include "testsupport/OtherWorkstation.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <memory>

namespace roadlockedstart {

// A server database as File › New › SQL database makes it (the shipped
// table script, then the program's own steps), once started with: its
// schema upgraded at that first connection.
std::unique_ptr<TestSupport::TestDatabase> serverDatabaseInUse()
{
    auto db = std::make_unique<TestSupport::TestDatabase>(QStringLiteral("postgres"), TestSupport::TestDatabase::Bare);
    QFile script(ProgramFolder::shippedFile(QStringLiteral("InvSQL.psw")));
    if (!script.open(QIODevice::ReadOnly))
        return nullptr;
    ServerAdmin::buildDatabase(*db->connection(), QString::fromUtf8(script.readAll()));
    ModuleSQL::ClearSchemaUpgraded();
    ModuleSQL::UpgradeSchemaOn(db->connection());
    db->connection()->Close();
    return db;
}

}

class TestRoadLockedStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void startBehindAnotherWorkstation_data();
    void startBehindAnotherWorkstation();
};

void TestRoadLockedStart::startBehindAnotherWorkstation_data()
{
    QTest::addColumn<QString>("held"); // what the other workstation was doing when it stopped
    QTest::newRow("a save inside its commit") << "save";
    QTest::newRow("a save before its commit") << "saving";
    QTest::newRow("a schema change") << "schema";
}

// On a database file a commit under way (of a save or of a schema change)
// holds the file's exclusive lock, and no connection can read the file: the
// start waits one lock limit, not two, and says so. A save before its commit
// holds the file's write lock, which a start with nothing to upgrade does not
// need: it only reads, and connects at once. On a server a save in progress
// holds rows and its number series, which a start does not need: it
// connects at once. A schema change in progress holds a table whole, which
// the start reads: it waits one lock limit and says so.
void TestRoadLockedStart::startBehindAnotherWorkstation()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, held);
    const bool server = engine == QLatin1String("postgres");
    const bool saving = held == QLatin1String("saving");
    const bool waits = held == QLatin1String("schema") || (!server && !saving);
    ControlWalk::StartedProgram program;
    program.watcher->setActive(false);
    frmMain &w = *program.main;
    // A short limit where the start waits for it; where it must not wait, a
    // long one, so that a start slowed by a busy machine is not taken for a
    // wait.
    const int limit = waits ? 2 : 20;
    QVERIFY(modINI::WriteIniValue(program.dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("InventoryMain"),
                                  QStringLiteral("LockTimeout"), QString::number(limit)));
    std::unique_ptr<TestSupport::TestDatabase> serverDb;
    TestSupport::OtherWorkstation other;
    if (server) {
        serverDb = roadlockedstart::serverDatabaseInUse();
        QVERIFY(serverDb);
        // As the database settings set it for the server chosen.
        const ServerAdmin::Login login = ServerAdmin::fromConnectionString(serverDb->connectionString());
        Module1::ConnString = Module1::BuildConnectionString(
            QStringLiteral("2"), serverDb->databaseName(), login.user, login.password,
            login.port.isEmpty() ? login.host : login.host + u',' + login.port);
        const QString statements =
            held != QLatin1String("schema")
                ? QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Status) VALUES ('HELD-1', 0, 0);"
                                 "UPDATE LastNum SET InvNomer = 'HELD-1';")
                : QStringLiteral("ALTER TABLE Company ADD COLUMN HeldColumn integer;");
        QVERIFY2(other.holdServer(serverDb->databaseName(), statements), qPrintable(other.error()));
    } else {
        const QString database = ProgramFolder::file(QStringLiteral("Invent.idb"));
        QVERIFY(QFile::exists(database));
        // Started with before: its schema upgraded at that first connection,
        // so that this start has nothing to change.
        {
            auto before = ado::Connection::create();
            before->Open(Module1::ConnString);
            ModuleSQL::ClearSchemaUpgraded();
            ModuleSQL::UpgradeSchemaOn(before);
        }
        const QString statements =
            held != QLatin1String("schema")
                ? QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Status) VALUES ('HELD-1', 0, 0);")
                : QStringLiteral("ALTER TABLE Company ADD COLUMN HeldColumn integer;");
        QVERIFY2(other.holdFile(database, statements,
                                saving ? TestSupport::OtherWorkstation::FileHold::Save
                                       : TestSupport::OtherWorkstation::FileHold::Commit),
                 qPrintable(other.error()));
    }
    const QString refused =
        server ? QStringLiteral("Another workstation is holding what this command needs and did not let go of it within 2 "
                                "seconds, so the command was not carried out. Try again in a moment.")
               : QStringLiteral("Another workstation is saving into this database file and did not finish within 2 "
                                "seconds, so the command was not carried out. Try again in a moment.");

    // The first command that needs data, as at a new run of the program:
    // the schema upgrade runs at its connection.
    ModuleSQL::ClearSchemaUpgraded();
    {
        TestSupport::DialogRecorder boxes;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Invoices")));
        const qint64 took = clock.elapsed();
        if (waits) {
            // One wait of the limit: two would take 4 seconds.
            QVERIFY2(took >= 1900 && took < 3800, qPrintable(QStringLiteral("the command took %1 ms").arg(took)));
            // One box, that of the lock: nothing was lost.
            QCOMPARE(boxes.texts(), QStringList{refused});
            QCOMPARE(boxes.requests().first().title, QStringLiteral("Connection control"));
            QCOMPARE(boxes.requests().first().icon, int(Dialogs::Exclamation));
            QVERIFY(!Module1::mConn);
            QWidget *invoices = w.panel(ListKind::Invoices);
            QVERIFY(!invoices || !invoices->isVisible());
            QCOMPARE(w.Label5->text(), QStringLiteral("Not connect with Database"));
        } else {
            QVERIFY2(took < limit * 1000 - 100, qPrintable(QStringLiteral("the command took %1 ms").arg(took)));
            QCOMPARE(boxes.texts(), QStringList());
            QVERIFY(w.panel(ListKind::Invoices) && w.panel(ListKind::Invoices)->isVisible());
        }
    }

    // The other workstation goes on and lets go; the same command connects.
    other.release();
    {
        TestSupport::DialogRecorder boxes;
        if (waits)
            QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Invoices")));
        QCOMPARE(boxes.texts(), QStringList());
        QVERIFY(Module1::mConn && Module1::mConn->State() == ado::adStateOpen);
        QWidget *invoices = w.panel(ListKind::Invoices);
        QVERIFY(invoices && invoices->isVisible());
        QCOMPARE(w.Label5->text(), QStringLiteral("Invoices"));
        // What the other workstation saved is there.
        QCOMPARE(Module1::mConn->scalar(QStringLiteral("SELECT count(*) FROM Invoice WHERE InvNomer = 'HELD-1'")).toInt(),
                 held != QLatin1String("schema") ? 1 : 0);
    }
}

TRO_TEST_MAIN(TestRoadLockedStart)
#include "tst_roadlockedstart.moc"
