// Backup and restore of a database file against the zip and unzip programs
// (zip -6 / unzip of the same file), and of a server database against the
// server's own dump and restore programs alone (pg_dump -Fc / pg_restore).
//
// TRO_BENCH_BACKUP_MB sets the size of the database file (default 1024);
// TRO_BENCH_SERVER_ROWS the rows of the server database (default 2000000;
// needs TRO_PG_CONNINFO). Each figure is one run on the same files.

#include "database/admin/FileAdmin.h"
#include "database/admin/ServerAdmin.h"
#include "database/schema/Schema.h"
#include "platform/ado/Connection.h"

#include "BenchSize.h"

#include "testsupport/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

// One scratch directory serves the whole process; it is made on the first call and removed with
// its contents at exit. The benchmarks hand files to each other through it: Shop.idb, ours.zip,
// zip.zip, server.zip and plain.dump keep their names, so a restore finds what the matching backup
// left.
QTemporaryDir &work()
{
    static QTemporaryDir dir;
    return dir;
}

// Runs a program to its end and gives true only if it finished with exit code 0. A program that
// cannot be started also ends here as a failure, since the wait then returns false; its error
// output goes to stderr.
bool run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // -1 lifts QProcess's usual limit of 30 seconds, which a dump or a zip of a large database can
    // exceed.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A database file of this program (its whole schema, which the restore
// checks) of about the given size: rows of item-like text and numbers,
// compressible about as a shop's database is.
QString databaseFile()
{
    // The path is kept after the first call, so that all file benchmarks work on the same file.
    // The rows are random, and a second build would give other contents.
    static QString path;
    if (!path.isEmpty())
        return path;
    // An unset, zero, negative or unreadable variable falls back to the default, because the
    // conversion gives 0 for text that is not a number.
    const qint64 mb = qEnvironmentVariableIntValue("TRO_BENCH_BACKUP_MB") > 0
                          ? qEnvironmentVariableIntValue("TRO_BENCH_BACKUP_MB")
                          : BenchSize::pick(1024, 2);
    path = work().filePath(QStringLiteral("Shop.idb"));
    {
        // SQLite takes a file of length zero as an empty database. The block closes the file
        // before the connection opens it.
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(path));
    }
    {
        // The schema goes in through the program's own connection, which is closed before the
        // sqlite3 program writes to the same file.
        ado::ConnectionPtr c = ado::Connection::create();
        c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(ado::Connection::quoteValue(path)));
        c->executeScript(Schema::ddlScript(ado::Engine::SQLite));
        c->Close();
    }
    // Counts 160 bytes to a row: 1024 MB gives 6,710,886 rows and the 2 MB of the smoke run
    // 13,107. The size reached is only near the one asked for, so it is printed below.
    const qint64 rows = mb * 1024 * 1024 / 160;
    // Journal and syncing are off for this one sqlite3 session, to fill the file faster. Seven
    // rows in a row share a number, as i / 7 is a whole division: rows 7 to 13 all get INV-000001.
    // The printf formats survive arg(), which replaces only the lowest marker, %1.
    run(QStringLiteral("sqlite3"),
        {path, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                              "CREATE TABLE Line (K INTEGER PRIMARY KEY, Nomer TEXT, Name TEXT, Qty REAL, Price REAL, Memo TEXT);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < %1) "
                              "INSERT INTO Line (Nomer, Name, Qty, Price, Memo) SELECT printf('INV-%06d', i / 7), "
                              "printf('Item %d %s', abs(random()) % 5000, substr(hex(randomblob(8)), 1, 10)), "
                              "abs(random()) % 100, (abs(random()) % 100000) / 100.0, "
                              "printf('Delivered to store %d, shelf %s, checked by staff member %d', "
                              "abs(random()) % 40, hex(randomblob(3)), abs(random()) % 12) FROM n;")
                   .arg(rows)});
    fprintf(stderr, "database file: %lld MB\n", QFileInfo(path).size() >> 20);
    return path;
}

// Builds the database before the loop, so that making it is not timed. The archive of the last
// round stays in place for BM_FileRestore.
void BM_FileBackup(benchmark::State &state)
{
    const QString db = databaseFile();
    const QString archive = work().filePath(QStringLiteral("ours.zip"));
    for (auto _ : state) {
        // Each round writes a new archive instead of meeting the one from the round before.
        QFile::remove(archive);
        QString error;
        if (!FileAdmin::backupDatabaseFile(db, archive, work().filePath(QStringLiteral("TMP")), {}, &error)) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["MB"] = double(QFileInfo(db).size() >> 20);
}

// The yardstick for BM_FileBackup on the same file. Its time includes starting the zip process,
// and its archive is used again by BM_UnzipProgram.
void BM_ZipProgram(benchmark::State &state)
{
    const QString db = databaseFile();
    const QString archive = work().filePath(QStringLiteral("zip.zip"));
    for (auto _ : state) {
        // zip updates an archive that already exists, so without this the second round would do
        // different work from the first.
        QFile::remove(archive);
        if (!run(QStringLiteral("zip"), {QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), archive, db})) {
            state.SkipWithError("zip");
            break;
        }
    }
}

void BM_FileRestore(benchmark::State &state)
{
    const QString archive = work().filePath(QStringLiteral("ours.zip"));
    // Makes the archive outside the timed loop if BM_FileBackup has not run, as when a filter
    // picks this benchmark alone.
    if (!QFile::exists(archive))
        FileAdmin::backupDatabaseFile(databaseFile(), archive, work().filePath(QStringLiteral("TMP")));
    // Nothing here removes the target between rounds, so a later round restores to a path that may
    // already hold the earlier result.
    const QString target = work().filePath(QStringLiteral("restored/Invent.idb"));
    QDir().mkpath(work().filePath(QStringLiteral("restored")));
    for (auto _ : state) {
        const FileAdmin::RestoreResult r =
            FileAdmin::restoreDatabaseFile(archive, target, work().filePath(QStringLiteral("TMP")));
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.detail));
            break;
        }
    }
}

// The yardstick for BM_FileRestore. It unpacks the archive of the zip program, not the one of
// FileAdmin, and makes it first if it is not there.
void BM_UnzipProgram(benchmark::State &state)
{
    const QString archive = work().filePath(QStringLiteral("zip.zip"));
    if (!QFile::exists(archive))
        run(QStringLiteral("zip"), {QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), archive, databaseFile()});
    for (auto _ : state) {
        // -o overwrites without asking. From the second round on the file is already there, and a
        // question from unzip would hang the run, since run() waits without limit.
        if (!run(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), archive, QStringLiteral("-d"),
                                           work().filePath(QStringLiteral("unzipped"))})) {
            state.SkipWithError("unzip");
            break;
        }
    }
}

// ---- server ------------------------------------------------------------------

// Released before the program ends, while the connection library is still there.
std::unique_ptr<TestSupport::TestDatabase> serverDb;

// Gives the shared server database, made and filled on the first call, or nullptr when no server
// is available; callers must check for that and skip.
TestSupport::TestDatabase *serverDatabase()
{
    auto &db = serverDb;
    if (db || !TestSupport::TestDatabase::serverAvailable())
        return db.get();
    db = std::make_unique<TestSupport::TestDatabase>(QStringLiteral("postgres"));
    const int rows = qEnvironmentVariableIntValue("TRO_BENCH_SERVER_ROWS") > 0
                         ? qEnvironmentVariableIntValue("TRO_BENCH_SERVER_ROWS")
                         : BenchSize::pick(2000000, 5000);
    // The index is stored in a dump as a definition only, so a restore has to build it again after
    // loading the rows; that work is part of the restore times.
    db->exec(QStringLiteral(
                 "CREATE TABLE Line (K integer PRIMARY KEY, Nomer citext, Name citext, Qty double precision, "
                 "Price double precision, Memo citext);"
                 "INSERT INTO Line SELECT i, 'INV-' || (i / 7), 'Item ' || (random() * 5000)::int || ' ' || md5(i::text), "
                 "(random() * 100)::int, (random() * 1000)::numeric(10,2), 'Delivered to store ' || (random() * 40)::int "
                 "FROM generate_series(1, %1) i;"
                 "CREATE INDEX Ind_Line_Nomer ON Line (Nomer);")
                 .arg(rows));
    return db.get();
}

// The PostgreSQL programs read their connection from these PG variables, so no command line has to
// carry it. The database is given apart from the login because dropdb and createdb must connect to
// another one than they drop or make. No password is set here; if the server asks for one, it has
// to come from the inherited environment or a password file.
QProcessEnvironment serverEnv(const ServerAdmin::Login &l, const QString &database)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), l.host);
    // An empty port is left out, so that an inherited PGPORT or the default port holds.
    if (!l.port.isEmpty())
        env.insert(QStringLiteral("PGPORT"), l.port);
    env.insert(QStringLiteral("PGUSER"), l.user);
    env.insert(QStringLiteral("PGDATABASE"), database);
    return env;
}

// Times the program's own backup of the server database; the last archive stays for
// BM_ServerRestore.
void BM_ServerBackup(benchmark::State &state)
{
    TestSupport::TestDatabase *db = serverDatabase();
    if (!db) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return;
    }
    const ServerAdmin::Login login = ServerAdmin::fromConnectionString(db->connectionString());
    const QString archive = work().filePath(QStringLiteral("server.zip"));
    for (auto _ : state) {
        QFile::remove(archive);
        const ServerAdmin::Result r = ServerAdmin::backupDatabase(login, archive, work().filePath(QStringLiteral("TMP")));
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.message));
            break;
        }
    }
}

// The yardstick for BM_ServerBackup: pg_dump alone, in its custom format. No file is removed
// between rounds, since pg_dump overwrites the file named by -f.
void BM_PgDump(benchmark::State &state)
{
    TestSupport::TestDatabase *db = serverDatabase();
    if (!db) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return;
    }
    const ServerAdmin::Login login = ServerAdmin::fromConnectionString(db->connectionString());
    const QString dump = work().filePath(QStringLiteral("plain.dump"));
    for (auto _ : state)
        if (!run(ServerAdmin::findTool(QStringLiteral("pg_dump")), {QStringLiteral("-Fc"), QStringLiteral("-f"), dump},
                 serverEnv(login, login.database)))
            state.SkipWithError("pg_dump");
}

void BM_ServerRestore(benchmark::State &state)
{
    TestSupport::TestDatabase *db = serverDatabase();
    if (!db) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return;
    }
    ServerAdmin::Login login = ServerAdmin::fromConnectionString(db->connectionString());
    const QString archive = work().filePath(QStringLiteral("server.zip"));
    if (!QFile::exists(archive))
        ServerAdmin::backupDatabase(login, archive, work().filePath(QStringLiteral("TMP")));
    // Must come after the backup above, which reads the source database through the same login.
    // From here on the login names the copy, so the source is not restored over.
    login.database = db->databaseName() + QStringLiteral("_ours");
    for (auto _ : state) {
        const ServerAdmin::Result r = ServerAdmin::restoreDatabase(login, archive, work().filePath(QStringLiteral("TMP")));
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.message));
            break;
        }
    }
    // Clears the copy away after the timing. The connection goes to the postgres database because
    // a server refuses to drop the database a session is connected to; --if-exists covers a
    // restore that failed before making it.
    run(QStringLiteral("dropdb"), {QStringLiteral("--if-exists"), login.database}, serverEnv(login, QStringLiteral("postgres")));
}

// The yardstick for BM_ServerRestore: dropdb, createdb and pg_restore, each a process of its own,
// into a database with another suffix than the program's copy.
void BM_PgRestore(benchmark::State &state)
{
    TestSupport::TestDatabase *db = serverDatabase();
    if (!db) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return;
    }
    const ServerAdmin::Login login = ServerAdmin::fromConnectionString(db->connectionString());
    const QString dump = work().filePath(QStringLiteral("plain.dump"));
    if (!QFile::exists(dump))
        run(ServerAdmin::findTool(QStringLiteral("pg_dump")), {QStringLiteral("-Fc"), QStringLiteral("-f"), dump},
            serverEnv(login, login.database));
    const QString name = db->databaseName() + QStringLiteral("_plain");
    const auto env = serverEnv(login, QStringLiteral("postgres"));
    for (auto _ : state) {
        // The database the dump goes into is made and dropped as part of the
        // yardstick, as the program's restore does.
        run(QStringLiteral("dropdb"), {QStringLiteral("--if-exists"), name}, env);
        // pg_restore -d needs a database that exists, and createdb fails on a name already taken,
        // so the drop has to come first in each round.
        run(QStringLiteral("createdb"), {name}, env);
        // Without --exit-on-error pg_restore would go on after a failed statement, and the time
        // would be that of a partial restore.
        if (!run(ServerAdmin::findTool(QStringLiteral("pg_restore")),
                 {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("-d"), name, dump}, env)) {
            state.SkipWithError("pg_restore");
            break;
        }
    }
    run(QStringLiteral("dropdb"), {QStringLiteral("--if-exists"), name}, env);
}

}

// Benchmarks run in the order they are registered, so each backup comes before the restore that
// uses its archive. Two rounds are run in either mode. Real time is used because the child
// processes do much of the work, and their processor time is not counted as this process's.
BENCHMARK(BM_ZipProgram)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(2))->UseRealTime();
BENCHMARK(BM_FileBackup)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(2))->UseRealTime();
BENCHMARK(BM_UnzipProgram)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(2))->UseRealTime();
BENCHMARK(BM_FileRestore)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(2))->UseRealTime();
BENCHMARK(BM_PgDump)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(2))->UseRealTime();
BENCHMARK(BM_ServerBackup)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(2))->UseRealTime();
BENCHMARK(BM_PgRestore)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(2))->UseRealTime();
BENCHMARK(BM_ServerRestore)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(2))->UseRealTime();

// Written out instead of BENCHMARK_MAIN, because the application object must exist during the
// benchmarks and the server database must be released while it still does.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    serverDb.reset();
    return 0;
}
