/*
 * Creates, drops, dumps and restores PostgreSQL databases, partly by SQL over a connection and
 * partly by running the server's client programs as child processes. Creating and dropping whole
 * databases is done from a session on the maintenance database, because the server refuses to drop
 * or rename a database that the session itself is using. The dump and restore paths share one
 * process runner, which passes the login by environment and polls the progress callback so that
 * the user can cancel. Connection failures surface as ado::Error, while backup and restore turn
 * tool and archive failures into the message of their Result.
 */
#include "database/admin/ServerAdmin.h"

#include "database/admin/FileAdmin.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "platform/ado/AdoTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <memory>

namespace ServerAdmin {

namespace {

// The dump is written to the work folder under this name. A restore looks only for ".dat" in the
// first entry's name, so a change here must keep that ending.
const QString dumpEntry = QStringLiteral("QorbSQL.dat");

// The server's maintenance database, where databases are created and dropped.
const QString maintenance = QStringLiteral("postgres");

ado::ConnectionPtr connect(const Login &login, const QString &database)
{
    auto c = ado::Connection::create();
    c->Open(connectionString(login, database));
    return c;
}

// Makes an SQL identifier of a database name, which cannot be sent as a bound parameter in CREATE
// or DROP DATABASE. Embedded quotes are doubled, so a"b becomes "a""b", and the quoting also keeps
// capitals that the server would otherwise fold to lower case.
QString quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Returns true to carry on and false when the callback asks to stop; an empty callback counts as
// carry on.
bool report(const Progress &progress, const QString &text, qint64 done = 0, qint64 total = 0)
{
    return !progress || progress(done, total, text);
}

// Runs one of the server's client programs with the login in its environment;
// false with the program's own message on failure.
bool runTool(const QString &tool, const QStringList &args, const Login &login, const QString &database,
             const Progress &progress, const QString &stage, QString *error)
{
    // An empty path means the tool was found nowhere, and the caller gets that as a message
    // instead of a failed process start.
    const QString program = findTool(tool);
    if (program.isEmpty()) {
        *error = QStringLiteral("The program %1 of the database server's client tools is not installed.").arg(tool);
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client library reads these variables by itself. Clearing inherited values first means
    // that a part left empty in the login falls back to the library's default and not to whatever
    // the user's shell had set, such as another host or a service entry.
    for (const char *k : {"PGHOST", "PGPORT", "PGUSER", "PGPASSWORD", "PGDATABASE", "PGSERVICE", "PGPASSFILE"})
        env.remove(QString::fromLatin1(k));
    if (!login.host.isEmpty())
        env.insert(QStringLiteral("PGHOST"), login.host);
    if (!login.port.isEmpty())
        env.insert(QStringLiteral("PGPORT"), login.port);
    if (!login.user.isEmpty())
        env.insert(QStringLiteral("PGUSER"), login.user);
    if (!login.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), login.password);
    env.insert(QStringLiteral("PGDATABASE"), database);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("30"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForStarted(30000)) {
        *error = QStringLiteral("%1: %2").arg(tool, p.errorString());
        return false;
    }
    // Waits in slices of 200 ms so that progress is called about five times a second and can
    // cancel a long dump.
    while (!p.waitForFinished(200)) {
        // waitForFinished also returns false when the process has already ended, so without this
        // test the loop might never leave.
        if (p.state() == QProcess::NotRunning)
            break;
        if (!report(progress, stage)) {
            // The killed process is given up to five seconds to end before the QProcess object is
            // destroyed and the caller removes its work files.
            p.kill();
            p.waitForFinished(5000);
            *error = QStringLiteral("Cancelled");
            return false;
        }
    }
    // Both tests are needed: after a crash the exit code means nothing, and a normal exit can
    // still report failure by a code other than zero.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString text = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        *error = text.isEmpty() ? QStringLiteral("%1 failed (exit code %2)").arg(tool).arg(p.exitCode()) : text;
        return false;
    }
    return true;
}

}

// Splits the data source into host and port. "db1,5433" and "db1:5433" both give host db1 and port
// 5433. A socket folder starting with "/" is not split at a colon, and neither is an address with
// several colons such as "::1", which stays whole as the host.
Login fromConnectionString(const QString &connectionString)
{
    const QHash<QString, QString> kv = ado::Connection::parseConnectionString(connectionString);
    Login l;
    QString server = kv.value(QStringLiteral("data source"));
    if (server.contains(u',')) {
        l.port = server.section(u',', 1).trimmed();
        server = server.section(u',', 0, 0).trimmed();
    } else if (!server.startsWith(u'/') && server.count(u':') == 1) {
        l.port = server.section(u':', 1);
        server = server.section(u':', 0, 0);
    }
    l.host = server;
    l.database = kv.value(QStringLiteral("initial catalog"));
    l.user = kv.value(QStringLiteral("user id"));
    l.password = kv.value(QStringLiteral("password"));
    return l;
}

// Joins host and port with a comma, the form fromConnectionString tests first, so an address that
// contains colons keeps its port when read back. The four values go into one arg call, which fills
// them in a single pass; chained calls would take a "%1" inside a password for a placeholder.
QString connectionString(const Login &login, const QString &database)
{
    using C = ado::Connection;
    const QString source = login.port.isEmpty() ? login.host : login.host + u',' + login.port;
    return QStringLiteral("Provider=sqloledb.1;Data Source=%1;Initial Catalog=%2;User ID=%3;Password=%4;Connect Timeout=30")
        .arg(C::quoteValue(source), C::quoteValue(database), C::quoteValue(login.user), C::quoteValue(login.password));
}

QString findTool(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    // Debian keeps each server version's programs in its own folder.
    QVersionNumber best;
    // Versions are compared as numbers, so 10 beats 9.6, which a text comparison would put the
    // other way round. The first executable found is accepted whatever its folder is called; later
    // ones must be newer.
    QString found;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString &v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = root.filePath(v + QStringLiteral("/bin/") + name);
        const QVersionNumber n = QVersionNumber::fromString(v);
        if (QFileInfo(candidate).isExecutable() && (found.isEmpty() || n > best)) {
            best = n;
            found = candidate;
        }
    }
    return found;
}

bool databaseExists(const Login &login, const QString &name)
{
    // Asks the maintenance database, since connecting to the named one would fail when it is
    // missing. The query selects the constant 1, so a null result can only mean that no row
    // matched; the name must match in letter case too.
    const auto c = connect(login, maintenance);
    return !c->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}).isNull();
}

// The order matters: PostgreSQL resolves the names in a view when it is created, so tables, added
// columns and functions have to be there before the views.
void buildDatabase(ado::Connection &c, const QString &script, const Progress &progress)
{
    report(progress, QStringLiteral("Tables"));
    c.executeScript(script);
    // Columns that older table scripts lacked.
    for (const QString &alter : {
             // IF NOT EXISTS makes these statements harmless when the table script already has the
             // columns.
             QStringLiteral("ALTER TABLE Invoice ADD COLUMN IF NOT EXISTS Fee double precision DEFAULT 0 NOT NULL"),
             QStringLiteral("ALTER TABLE SOrder ADD COLUMN IF NOT EXISTS Fee double precision DEFAULT 0 NOT NULL"),
             QStringLiteral("ALTER TABLE Estimate ADD COLUMN IF NOT EXISTS Fee double precision DEFAULT 0 NOT NULL"),
             QStringLiteral("ALTER TABLE OrderDetail ADD COLUMN IF NOT EXISTS AllocStatus varchar(20) DEFAULT ''")})
        c.executeScript(alter);
    c.installServerFunctions();
    const QStringList views = ModuleSQL::newServerDatabaseViews();
    for (qsizetype i = 0; i < views.size(); ++i) {
        report(progress, QStringLiteral("View ") + views.at(i), i, views.size());
        QString error;
        // createView reports failure by its return value; throwing turns it into the same error
        // that the other steps raise, and stops at the first view that fails.
        if (!ViewInstaller::createView(c, views.at(i), &error))
            throw ado::Error(error);
    }
    c.Execute(QStringLiteral("INSERT INTO Currencies (CurrCode, CurrName, CurrSymbol, SymbolPos, ExchangeRate, Comments) "
                             "VALUES ('USD', 'US dollar', 'US$', 0, 1, 'Home currency')"));
}

void createDatabase(const Login &login, const QString &script, bool dropExisting, const Progress &progress)
{
    {
        const auto m = connect(login, maintenance);
        // Without dropExisting, a database of the same name makes CREATE DATABASE fail, and the
        // existing one is left alone.
        if (dropExisting) {
            report(progress, QStringLiteral("Drop database ") + login.database);
            m->executeScript(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(login.database));
        }
        report(progress, QStringLiteral("Create database ") + login.database);
        m->executeScript(QStringLiteral("CREATE DATABASE ") + quoted(login.database));
    }
    // A second connection is needed because a PostgreSQL session stays in the database it was
    // opened on.
    const auto c = connect(login, login.database);
    buildDatabase(*c, script, progress);
}

void dropDatabase(const Login &login, const QString &name)
{
    const auto m = connect(login, maintenance);
    m->executeScript(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(name) + QStringLiteral(" WITH (FORCE)"));
}

// Each step runs only when the one before succeeded and otherwise leaves its reason in error,
// which becomes the message at the end. The work folder, and the dump with it, goes when dir
// leaves scope.
Result backupDatabase(const Login &login, const QString &archive, const QString &workFolder,
                      const Progress &progress)
{
    Result r;
    QString error;
    const auto dir = FileAdmin::makeWorkDir(workFolder, &error);
    if (dir) {
        const QString dump = dir->filePath(dumpEntry);
        // The custom format is what pg_restore reads. With --no-password the tool fails at once
        // when a password is missing, where it would otherwise wait for a prompt nobody can
        // answer.
        if (runTool(QStringLiteral("pg_dump"),
                    {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file"), dump},
                    login, login.database, progress, QStringLiteral("Create Backup file from SQL server.Please wait!"),
                    &error)) {
            if (Zip::zipFile(archive, dump, &error, [&](qint64 done, qint64 total, const QString &) {
                    return report(progress, QStringLiteral("Compress Backup file.Please wait!"), done, total);
                })) {
                r.ok = true;
                r.message = QStringLiteral("The SQL database ") + login.database + QStringLiteral(" Backup Successfully to ")
                            + archive;
                return r;
            }
        }
    }
    r.message = error;
    return r;
}

Result restoreDatabase(const Login &login, const QString &archive, const QString &workFolder,
                       const Progress &progress)
{
    Result r;
    cUnzip u;
    u.setZipFile(archive);
    u.Directory();
    // Entries are numbered from 1. The count is tested first, so the name of an entry that does
    // not exist is never asked for.
    if (u.FileCount() == 0 || !u.FileName(1).contains(QLatin1String(".dat"), Qt::CaseInsensitive)) {
        r.message = QStringLiteral("Backup file is empty!");
        return r;
    }
    QString error;
    const auto dir = FileAdmin::makeWorkDir(workFolder, &error);
    if (!dir) {
        r.message = error;
        return r;
    }
    // Leaves only the first entry selected, so other files in the archive are not unpacked.
    for (int i = 2; i <= u.FileCount(); ++i)
        u.setFileSelected(i, false);
    u.UnzipFolder = dir->path();
    u.Progress = [&](qint64 done, qint64 total, const QString &) {
        return report(progress, QStringLiteral("Decompress Backup file.Please wait!"), done, total);
    };
    const QString dump = u.targetPath(1);
    if (dump.isEmpty() || !u.Unzip() || !QFileInfo(dump).isFile()) {
        r.message = archive + QStringLiteral(" Restored Not Successfull ") + u.LastError();
        return r;
    }

    // Restored under a name of its own, put in place only once complete.
    // The name is the program's own, so that nothing of the user's text reaches
    // the restore program's command line.
    const QString staging = QStringLiteral("tro_restore_")
                            + QString::number(QRandomGenerator::global()->generate64(), 16);
    try {
        const auto m = connect(login, maintenance);
        m->executeScript(QStringLiteral("CREATE DATABASE ") + quoted(staging));
        const auto dropStaging = [&] {
            try {
                m->executeScript(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(staging));
            } catch (const ado::Error &e) {
                // The restore's own outcome is what the user is told; a staging
                // database left behind is named in the log for the administrator.
                qWarning("The staging database %s was not dropped: %s", qPrintable(staging), e.what());
            }
        };
        // The target must be given by --dbname, since pg_restore without it prints SQL instead of
        // restoring. Ownership and grants are skipped so that roles named in the dump need not
        // exist here, and the first error ends the run rather than leaving a partly filled
        // database that looks complete.
        if (!runTool(QStringLiteral("pg_restore"),
                     {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                      QStringLiteral("--no-password"), QStringLiteral("--dbname"), staging, dump},
                     login, staging, progress, QStringLiteral("Restore SQL Database.Please wait!"), &error)) {
            dropStaging();
            r.message = archive + QStringLiteral(" Restored Not Successfull ") + error;
            return r;
        }
        // This drop has no FORCE, so the server refuses it while anyone is still connected to the
        // old database. That database then stays in use and the restored copy is discarded.
        try {
            m->executeScript(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(login.database));
        } catch (const ado::Error &e) {
            dropStaging();
            r.message = archive + QStringLiteral(" Restored Not Successfull ") + e.description();
            return r;
        }
        m->executeScript(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(staging), quoted(login.database)));
    } catch (const ado::Error &e) {
        r.message = archive + QStringLiteral(" Restored Not Successfull ") + e.description();
        return r;
    }
    r.ok = true;
    r.message = archive + QStringLiteral(" Restored Successfully to database ") + login.database;
    return r;
}

}
