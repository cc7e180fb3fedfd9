#include "database/admin/ServerAdmin.h"
#include "database/schema/Schema.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "platform/ProgramFolder.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZipFixtures.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// What the psql program prints for a query on one database of the test server.
QString psql(const QString &database, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-v"),
                                     QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                                     QString::fromLocal8Bit(qgetenv("TRO_PG_CONNINFO")) + QStringLiteral(" dbname=") + database,
                                     QStringLiteral("-c"), sql});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// What psql prints for a script of statements (read from its input), going
// on after a failing statement.
QString psqlScript(const QString &database, const QString &script)
{
    QProcess p;
    p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-d"),
                                     QString::fromLocal8Bit(qgetenv("TRO_PG_CONNINFO")) + QStringLiteral(" dbname=") + database});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

QString uniqueName(const QString &stem)
{
    return stem + QString::number(QRandomGenerator::global()->generate64() % 1000000000ULL);
}

// Drops a database of the test server when the object goes.
struct DropLater
{
    ServerAdmin::Login login;
    QString name;
    ~DropLater()
    {
        try {
            auto c = ado::Connection::create();
            c->Open(ServerAdmin::connectionString(login, QStringLiteral("postgres")));
            c->executeScript(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        } catch (const ado::Error &) {
        }
    }
};

const QString tables = QStringLiteral("t_plain,t_kinds");

}

class tst_ServerAdmin : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!TestSupport::TestDatabase::serverAvailable())
            QSKIP("TRO_PG_CONNINFO is not set");
    }
    void createDatabase_data();
    void createDatabase();
    void backupAndRestore();
    void refusedArchives();
};

void tst_ServerAdmin::createDatabase_data()
{
    // Made as the first database of the run, or after the run has connected
    // to (and upgraded) another one, as when a database file is open.
    QTest::addColumn<bool>("afterAnother");
    QTest::newRow("first of the run") << false;
    QTest::newRow("after another database") << true;
}

// A new server database from the shipped table script holds every view the
// program reads, each of which runs; its first connection upgrades it to
// this version; it holds the home currency once.
void tst_ServerAdmin::createDatabase()
{
    QFETCH(bool, afterAnother);
    ModuleSQL::ClearSchemaUpgraded();
    std::optional<TestSupport::TestDatabase> other;
    if (afterAnother) {
        other.emplace(QStringLiteral("postgres"));
        other->exec(Schema::ddlScript(ado::Engine::PostgreSQL)
                        .remove(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext;")));
        QString error;
        QVERIFY2(ViewInstaller::installAllViews(*other->connection(), &error), qPrintable(error));
        ModuleSQL::UpgradeSchemaOn(other->connection());
    }
    TestSupport::TestDatabase probe(QStringLiteral("postgres"), TestSupport::TestDatabase::Bare);
    ServerAdmin::Login login = ServerAdmin::fromConnectionString(probe.connectionString());
    login.database = uniqueName(QStringLiteral("tro_new_"));
    DropLater drop{login, login.database};
    QFile script(ProgramFolder::shippedFile(QStringLiteral("InvSQL.psw")));
    QVERIFY2(script.open(QIODevice::ReadOnly), "InvSQL.psw is built beside the program");
    QVERIFY(!ServerAdmin::databaseExists(login, login.database));
    QStringList stages;
    ServerAdmin::createDatabase(login, QString::fromUtf8(script.readAll()), false,
                                [&](qint64, qint64, const QString &text) {
                                    stages << text;
                                    return true;
                                });
    QVERIFY(ServerAdmin::databaseExists(login, login.database));
    QVERIFY(stages.size() > 50);

    // Every view runs: one psql run reads them all (a failing one prints its
    // error and the run goes on to the next). Made by the command itself,
    // and again after the upgrade.
    const auto everyViewRuns = [&] {
        QStringList reads;
        for (const QString &view : ModuleSQL::viewNames())
            reads << QStringLiteral("SELECT '%1|' || (count(*) >= 0)::text FROM %1;").arg(view);
        const QStringList answers = psqlScript(login.database, reads.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
        for (const QString &view : ModuleSQL::viewNames())
            QVERIFY2(answers.contains(view + QStringLiteral("|true")),
                     qPrintable(view + QStringLiteral(" does not run:\n") + answers.join(QLatin1Char('\n'))));
    };
    everyViewRuns();
    if (QTest::currentTestFailed())
        return;

    auto c = ado::Connection::create();
    c->Open(ServerAdmin::connectionString(login, login.database));
    // The first connection upgrades it (as the command's connection does).
    ModuleSQL::UpgradeSchemaOn(c);
    QCOMPARE(psql(login.database, QStringLiteral("SELECT CompanyNomer || '|' || TaxHead FROM Company")),
             QStringLiteral("01|") + ModuleSQL::ProgramVersion());
    everyViewRuns();
    QCOMPARE(psql(login.database, QStringLiteral("SELECT CurrCode || '|' || ExchangeRate FROM Currencies")),
             QStringLiteral("USD|1"));
    c->Close();

    // Creating it again over the existing one, as the drop question allows.
    ServerAdmin::createDatabase(login, QString::fromUtf8((script.seek(0), script.readAll())), true);
    QCOMPARE(psql(login.database, QStringLiteral("SELECT count(*) FROM Currencies")), QStringLiteral("1"));
}

// The server's own dump inside the archive brings back the same rows in every
// table, compared through psql; a restore over an existing database replaces it.
void tst_ServerAdmin::backupAndRestore()
{
    TestSupport::TestDatabase db(QStringLiteral("postgres"));
    db.exec(QStringLiteral(
        "CREATE TABLE t_plain (k integer PRIMARY KEY, name citext, amount double precision);"
        "INSERT INTO t_plain SELECT i, 'Name ' || i || ' O''Brien', i * 1.25 FROM generate_series(1, 2000) i;"
        "CREATE TABLE t_kinds (k integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, d timestamp, b bytea, n citext);"
        "INSERT INTO t_kinds (d, b, n) VALUES ('2015-06-03 10:11:12', '\\x00ff10', NULL), (NULL, NULL, 'Łódź ünïcode');"
        "CREATE VIEW v_sum AS SELECT count(*) AS c, sum(amount) AS s FROM t_plain;"));
    ServerAdmin::Login login = ServerAdmin::fromConnectionString(db.connectionString());
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("SQL_Inv.zip"));
    const ServerAdmin::Result b = ServerAdmin::backupDatabase(login, archive, dir.filePath(QStringLiteral("TMP")));
    QVERIFY2(b.ok, qPrintable(b.message));
    QCOMPARE(b.message, QStringLiteral("The SQL database %1 Backup Successfully to %2").arg(login.database, archive));
    QCOMPARE(TestSupport::zipListing(archive), QStringList{QStringLiteral("QorbSQL.dat")});
    QCOMPARE(TestSupport::filesUnder(dir.filePath(QStringLiteral("TMP"))), QStringList());

    ServerAdmin::Login target = login;
    target.database = uniqueName(QStringLiteral("tro_restored_"));
    DropLater drop{login, target.database};
    for (int round = 0; round < 2; ++round) { // new, then over the existing database
        const ServerAdmin::Result r = ServerAdmin::restoreDatabase(target, archive, dir.filePath(QStringLiteral("TMP")));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("%1 Restored Successfully to database %2").arg(archive, target.database));
        for (const QString &t : tables.split(u','))
            QCOMPARE(psql(target.database, QStringLiteral("SELECT * FROM %1 ORDER BY k").arg(t)),
                     psql(login.database, QStringLiteral("SELECT * FROM %1 ORDER BY k").arg(t)));
        QCOMPARE(psql(target.database, QStringLiteral("SELECT c, s FROM v_sum")), QStringLiteral("2000|2501250"));
        if (round == 0)
            psql(target.database, QStringLiteral("DELETE FROM t_plain"));
    }
    // No staging database is left behind.
    QCOMPARE(psql(QStringLiteral("postgres"), QStringLiteral("SELECT count(*) FROM pg_database WHERE datname LIKE 'tro\\_restore\\_%'")),
             QStringLiteral("0"));
}

// An archive that is not a server backup is refused; a damaged dump fails
// and leaves the existing database as it was.
void tst_ServerAdmin::refusedArchives()
{
    TestSupport::TestDatabase db(QStringLiteral("postgres"));
    db.exec(QStringLiteral("CREATE TABLE t_plain (k integer PRIMARY KEY); INSERT INTO t_plain VALUES (1), (2);"));
    const ServerAdmin::Login login = ServerAdmin::fromConnectionString(db.connectionString());
    db.connection()->Close();
    QTemporaryDir dir;
    const QString wrong = dir.filePath(QStringLiteral("wrong.zip"));
    QVERIFY(TestSupport::writeRawZip(wrong, {{"Invent.idb", "x"}, {"QorbSQL.dat", "x"}}));
    QCOMPARE(ServerAdmin::restoreDatabase(login, wrong, dir.filePath(QStringLiteral("TMP"))).message,
             QStringLiteral("Backup file is empty!"));

    const QString damaged = dir.filePath(QStringLiteral("damaged.zip"));
    QVERIFY(TestSupport::writeRawZip(damaged, {{"QorbSQL.dat", "PGDMP but not really a dump"}}));
    const ServerAdmin::Result r = ServerAdmin::restoreDatabase(login, damaged, dir.filePath(QStringLiteral("TMP")));
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(damaged + QStringLiteral(" Restored Not Successfull ")), qPrintable(r.message));
    QCOMPARE(psql(login.database, QStringLiteral("SELECT count(*) FROM t_plain")), QStringLiteral("2"));
    QCOMPARE(psql(QStringLiteral("postgres"), QStringLiteral("SELECT count(*) FROM pg_database WHERE datname LIKE 'tro\\_restore\\_%'")),
             QStringLiteral("0"));
}

TRO_TEST_GUILESS_MAIN(tst_ServerAdmin)
#include "tst_serveradmin.moc"
