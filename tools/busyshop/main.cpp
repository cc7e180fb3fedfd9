// The busy shop: N workstation processes over one database (a database file
// or a server database) for a given time, saving, paying, invoicing orders,
// receiving purchase orders, deleting through the lists and killed in the
// middle of their saves; then the checks of ShopChecks.h. Exit code 0 when
// every check holds, 1 when one does not (each violation is named), 2 when
// the shop could not be set up, 77 when a server run finds no server.
//
//   busy-shop --engine file|server [--database PATH|NAME] [--workers N]
//             [--duration SECONDS] [--seed N] [--keep] [--folder DIR]
//   busy-shop --check-only --engine file|server --database PATH|NAME --folder DIR
//
// A server run reaches the server named by --server (a libpq connection
// text) or TRO_PG_CONNINFO, and makes the database there.
#include "ShopChecks.h"
#include "ShopJournal.h"
#include "ShopWorker.h"

#include "core/Module1.h"
#include "database/admin/ServerAdmin.h"
#include "database/schema/DatabaseFile.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "platform/Argon2.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// One stream serves the whole process and is made at the first call. Its lines end with Qt::endl,
// which flushes, so the progress of a long run shows at once even when stdout is a pipe or a file.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Takes only host, port, user and password from the libpq text. Other keywords, dbname among them,
// are dropped, so callers set login.database themselves afterwards. Text that libpq cannot parse
// gives a default-constructed Login.
ServerAdmin::Login loginFrom(const QString &conninfo)
{
    ServerAdmin::Login login;
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    // On a parse failure libpq returns null and leaves a message that it allocated itself, so
    // PQfreemem has to release it.
    if (!options) {
        PQfreemem(error);
        return login;
    }
    // The array ends at the entry whose keyword is null. PQconninfoParse fills in no defaults, so
    // an option the text does not mention has a null val and is passed over.
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString value = QString::fromUtf8(o->val);
        const QLatin1String k(o->keyword);
        if (k == QLatin1String("host"))
            login.host = value;
        else if (k == QLatin1String("port"))
            login.port = value;
        else if (k == QLatin1String("user"))
            login.user = value;
        else if (k == QLatin1String("password"))
            login.password = value;
    }
    // The values were copied into QStrings above, so the array can go before the login is
    // returned.
    PQconninfoFree(options);
    if (login.host.isEmpty())
        login.host = QStringLiteral("localhost");
    return login;
}

// The last line of a workstation's journal starts a save or a deletion that
// has not ended: the workstation is in the middle of it.
bool midOperation(const QString &journal)
{
    QFile f(journal);
    // A workstation that has only just started may have no journal yet; it then counts as not
    // being in an operation.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    // Only the tail is read, so the cost stays the same however long the journal grows: at 20000
    // bytes reading starts at 11808, at 3000 bytes at 0. The tail may begin in the middle of a
    // line, which does no harm because only the last line is looked at.
    f.seek(qMax<qint64>(0, size - 8192));
    // Without trimmed() the newline that ends the journal would make the last element of the split
    // empty, and no operation would ever be seen as open.
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    return !lines.isEmpty() && lines.last().startsWith("begin\t");
}

// One place in the shop and the process now filling it. The number stays for the whole run while
// start() raises the generation before each process, the first being g1. The name therefore
// differs for every process, and so do the journal, output and error files named after it.
struct Station
{
    int number = 0;
    int generation = 0;
    bool killed = false; // the run killed this process
    std::unique_ptr<QProcess> process;
    QString name() const { return QStringLiteral("w%1g%2").arg(number).arg(generation); }
};

// Holds one run. main() fills the public fields and then calls either run() or checkAgain(), whose
// result is the exit code. run() makes the database, drives the workstations and ends in report();
// checkAgain() only rebuilds the connection before report(). Both need m_connection and
// Module1::DbKind set before the checks open the database.
class BusyShop
{
public:
    QString engine;
    QString database;
    QString server;
    // Empty asks for a new temporary folder; setUp() then writes its path back here, so later code
    // can rely on this field.
    QString folder;
    int workers = 4;
    int duration = 20;
    quint32 seed = 1;
    bool keep = false;

    int run();
    // The checks once more, of a kept run (its folder and database).
    int checkAgain();

private:
    int report(const QStringList &hung);
    bool setUp();
    void start(Station &s);
    void tearDown(bool passed);

    QString m_connection;
    ServerAdmin::Login m_login;
    QString m_file;
    // Set only when setUp() made the folder itself. tearDown() deletes through this pointer alone,
    // so a folder the caller named is never removed.
    std::unique_ptr<QTemporaryDir> m_temporary;
    // Sized once in run() before the first start, so references and pointers to its elements stay
    // valid while the run goes on.
    std::vector<Station> m_stations;
    // Workstations that ended by themselves: a crash or an error.
    QStringList m_ended;
    void noteEnd(const Station &s);
    // An absolute time rather than a length, so that a workstation started again late still stops
    // at the same moment as the others.
    qint64 m_until = 0;
    // Draws the victims and the times of the kills. The workstations draw from seeds of their own,
    // which start() derives.
    QRandomGenerator m_random;
};

// Has to finish before any workstation starts: they receive only the connection text and expect
// the tables and the catalogue rows to be there. Failures are printed and give false, which run()
// turns into exit code 2.
bool BusyShop::setUp()
{
    if (folder.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("busy-shop-XXXXXX")));
        // The folder must outlive this object when a run fails or is kept, so removal is left to
        // tearDown().
        m_temporary->setAutoRemove(false);
        folder = m_temporary->path();
    }
    QDir().mkpath(folder);
    QDir(folder).mkpath(QStringLiteral("program"));
    // The program folder of the run (its settings files), for this process
    // and the workstations alike: never the user's own.
    qputenv("TRO_PROGRAM_DIR", QFile::encodeName(QDir(folder).filePath(QStringLiteral("program"))));
    try {
        if (engine == QLatin1String("file")) {
            m_file = database.isEmpty() ? QDir(folder).filePath(QStringLiteral("shop.idb")) : QFileInfo(database).absoluteFilePath();
            // The file's password hash at the cheapest limits: each
            // workstation started again checks it when it opens the file, and
            // at the program's own limits that check took a busy machine
            // seconds, most of a killed workstation's short life.
            Argon2::setLimits(Argon2::cheapestLimits());
            QString error;
            if (!DatabaseFile::createFromTemplate(m_file, DatabaseFile::defaultPassword(), &error)) {
                out() << "The database file could not be made: " << error << Qt::endl;
                return false;
            }
            // The path and the password go through quoteValue because they stand among pairs
            // separated by semicolons, where a bare semicolon would end the value. checkAgain()
            // builds the same text and has to stay in step with this one.
            m_connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;")
                               .arg(ado::Connection::quoteValue(m_file), ado::Connection::quoteValue(DatabaseFile::defaultPassword()));
            Module1::DbKind = ado::Engine::SQLite;
        } else {
            m_login = loginFrom(server);
            // The process id in the default name keeps runs on one server at the same time apart:
            // process 4211 uses tro_busy_shop_4211.
            m_login.database = database.isEmpty() ? QStringLiteral("tro_busy_shop_%1").arg(QCoreApplication::applicationPid())
                                                  : database;
            // The script is opened before the database is created, so a missing script leaves no
            // empty database on the server.
            QFile script(ProgramFolder::shippedFile(QStringLiteral("InvSQL.psw")));
            if (!script.open(QIODevice::ReadOnly)) {
                out() << "The server's table script InvSQL.psw is not beside the program." << Qt::endl;
                return false;
            }
            ServerAdmin::createDatabase(m_login, QString::fromUtf8(script.readAll()), true);
            m_connection = ServerAdmin::connectionString(m_login, m_login.database);
            Module1::DbKind = ado::Engine::PostgreSQL;
        }
        auto c = ado::Connection::create();
        c->Open(m_connection);
        // The first connection upgrades the new database, as the program's does.
        ModuleSQL::UpgradeSchemaOn(c);
        // The rows go in after the upgrade, so they are written to the tables in the form the
        // workstations will use.
        c->executeScript(::Shop::catalogueRows());
        c->Close();
    } catch (const std::exception &e) {
        out() << "The shop's database could not be made: " << e.what() << Qt::endl;
        return false;
    }
    return true;
}

// Callers make sure that the station's previous process has ended, because assigning a new
// QProcess destroys the old object, and destroying one that still runs would kill it.
void BusyShop::start(Station &s)
{
    ++s.generation;
    s.killed = false;
    s.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TRO_PROGRAM_DIR"), QDir(folder).filePath(QStringLiteral("program")));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    s.process->setProcessEnvironment(env);
    // Output goes straight to files, so this process has no pipes to drain, and noteEnd() can read
    // the errors after the end.
    s.process->setStandardOutputFile(QDir(folder).filePath(QStringLiteral("output-%1.txt").arg(s.name())));
    s.process->setStandardErrorFile(QDir(folder).filePath(QStringLiteral("errors-%1.txt").arg(s.name())));
    // The same executable runs again, and --worker sends main() down the workstation branch. The
    // seed mixes run, station and generation, so a restarted workstation does not repeat its
    // predecessor's choices: seed 1, station 3, generation 2 gives 7919 + 314187 + 2 = 322108. The
    // sum is unsigned and may wrap round.
    s.process->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--worker"), s.name(), QStringLiteral("--connection"), m_connection,
                      QStringLiteral("--folder"), folder, QStringLiteral("--seed"),
                      QString::number(seed * 7919u + quint32(s.number) * 104729u + quint32(s.generation)),
                      QStringLiteral("--until"), QString::number(m_until)});
    // After this wait a process that started reads as Running, the state run() asks for before it
    // picks a victim.
    s.process->waitForStarted(30000);
}

// Records a process that failed by itself, so that report() can list it as a violation. An entry
// reads like "w2g1 ended with code 3: ..." followed by the last line of its error file; 3 is what
// main() returns when runWorker() throws.
void BusyShop::noteEnd(const Station &s)
{
    // Kills by the run itself and ends with code 0 are expected and leave no entry.
    if (s.killed || (s.process->exitStatus() == QProcess::NormalExit && s.process->exitCode() == 0))
        return;
    QFile errors(QDir(folder).filePath(QStringLiteral("errors-%1.txt").arg(s.name())));
    QString last;
    if (errors.open(QIODevice::ReadOnly))
        last = QString::fromUtf8(errors.readAll()).trimmed().section(QLatin1Char('\n'), -1);
    m_ended << QStringLiteral("%1 %2: %3")
                   .arg(s.name(),
                        s.process->exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                       : QStringLiteral("ended with code %1").arg(s.process->exitCode()),
                        last);
}

// Removes only what a passing run without --keep made for itself: the server database and the
// temporary folder, with the default shop.idb inside it. A folder given by --folder and a file
// given by --database stay in place even then.
void BusyShop::tearDown(bool passed)
{
    if (keep || !passed) {
        out() << "The run folder (journals, workstations' output) is kept: " << folder << Qt::endl;
        if (engine == QLatin1String("file"))
            out() << "The database file is kept: " << m_file << Qt::endl;
        else
            out() << "The server database is kept: " << m_login.database << Qt::endl;
    }
    if (engine != QLatin1String("file") && !keep && passed) {
        try {
            ServerAdmin::dropDatabase(m_login, m_login.database);
        } catch (const std::exception &e) {
            // A failed drop is only reported; the exit code still follows from the checks.
            out() << "The server database " << m_login.database << " could not be dropped: " << e.what() << Qt::endl;
        }
    }
    if (passed && !keep && m_temporary)
        m_temporary->remove();
}

int BusyShop::run()
{
    m_random.seed(seed);
    out() << "Busy shop: " << workers << " workstations on a " << (engine == QLatin1String("file") ? "database file" : "server database")
          << " for " << duration << " s, seed " << seed << Qt::endl;
    if (!setUp())
        return 2;
    // Taken after setUp(), so the time spent making the database does not shorten the work.
    m_until = QDateTime::currentMSecsSinceEpoch() + qint64(duration) * 1000;
    m_stations.resize(size_t(workers));
    for (int i = 0; i < workers; ++i) {
        m_stations[size_t(i)].number = i + 1;
        start(m_stations[size_t(i)]);
    }
    // Workstations are killed one at a time, each in the middle of a save or
    // a deletion where one can be caught, and started again.
    int kills = 0, restarts = 0, midKills = 0;
    qint64 nextKill = QDateTime::currentMSecsSinceEpoch() + m_random.bounded(500, 1500);
    while (QDateTime::currentMSecsSinceEpoch() < m_until) {
        // The processes' ends reach their objects through the event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The pause keeps this polling loop from taking processor time that the workstations need.
        QThread::msleep(20);
        const qint64 t = QDateTime::currentMSecsSinceEpoch();
        // Any station found stopped is started again, whether it was killed or ended by itself. In
        // the last second none is, since it would have hardly any time to work; the loop after the
        // deadline then notes its end.
        for (Station &s : m_stations)
            if (s.process->state() == QProcess::NotRunning && t < m_until - 1000) {
                // Must come before start(), which replaces the process, clears killed and raises
                // the generation that the error file's name depends on.
                noteEnd(s);
                ++restarts;
                start(s);
            }
        if (t >= nextKill && workers > 0 && t < m_until - 1000) {
            // The search begins at a random station and wraps round, so low numbers are not
            // favoured: with 4 workers and first = 2 the stations are tried at indexes 2, 3, 0, 1.
            const int first = m_random.bounded(workers);
            Station *victim = nullptr;
            for (int i = 0; i < workers && !victim; ++i) {
                Station &s = m_stations[size_t((first + i) % workers)];
                if (s.process->state() == QProcess::Running
                    && midOperation(QDir(folder).filePath(QStringLiteral("journal-%1.txt").arg(s.name()))))
                    victim = &s;
            }
            // None is saving at this moment: try again shortly, or after a
            // while take any.
            if (!victim && t - nextKill < 500)
                continue;
            // Reached without a victim only once the kill is 500 ms overdue. The station drawn
            // first is then taken, and counts as a kill but not as one in mid-operation. Until
            // then the continue above leaves nextKill as it was, so the next round tries again.
            if (!victim)
                victim = &m_stations[size_t(first)];
            else
                ++midKills;
            if (victim->process->state() == QProcess::Running) {
                // Set before the kill, so that noteEnd() does not take the crash exit for the
                // workstation's own failure.
                victim->killed = true;
                // kill() gives the process no chance to clean up, so a save is cut off wherever it
                // stands.
                victim->process->kill();
                // Waiting here lets the object learn of the end, so the next round finds the
                // station NotRunning and starts it again.
                victim->process->waitForFinished(10000);
                ++kills;
            }
            nextKill = t + m_random.bounded(300, 1500);
        }
    }
    // The workstations end their last operation and stop by themselves.
    QStringList hung;
    // The stations are waited for in turn, up to two minutes each, so a later one has also had the
    // time spent on those before it.
    for (Station &s : m_stations) {
        if (s.process->state() != QProcess::NotRunning && !s.process->waitForFinished(120000)) {
            hung << s.name();
            // A hung station is reported through its own check, and marking it killed keeps
            // noteEnd() from listing it a second time as a crash.
            s.killed = true;
            s.process->kill();
            s.process->waitForFinished(10000);
        }
        noteEnd(s);
    }
    out() << "Workstations killed: " << kills << " (" << midKills << " in the middle of a save or deletion), started again: "
          << restarts << Qt::endl;
    return report(hung);
}

// Leaves out setUp(), so the kept database is neither upgraded nor given catalogue rows again
// before it is read. No process is started here, so m_ended stays empty and the check on crashed
// workstations has no entries from the earlier run.
int BusyShop::checkAgain()
{
    if (engine == QLatin1String("file")) {
        m_file = QFileInfo(database).absoluteFilePath();
        m_connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;")
                           .arg(ado::Connection::quoteValue(m_file), ado::Connection::quoteValue(DatabaseFile::defaultPassword()));
        Module1::DbKind = ado::Engine::SQLite;
    } else {
        m_login = loginFrom(server);
        m_login.database = database;
        m_connection = ServerAdmin::connectionString(m_login, m_login.database);
        Module1::DbKind = ado::Engine::PostgreSQL;
    }
    // Makes tearDown() leave the folder and the database alone, so the checks can be repeated as
    // often as wanted.
    keep = true;
    out() << "Busy shop: the checks again, of the run in " << folder << Qt::endl;
    return report({});
}

// Sets what the workstations wrote in their journals against what the database holds. Returns 0 or
// 1 by the checks, or 2 when the database could not be read, and calls tearDown() on each of these
// ways out.
int BusyShop::report(const QStringList &hung)
{
    const QList<::Shop::Op> ops = ::Shop::readJournals(folder);
    QMap<QString, QMap<QString, int>> counts; // kind → outcome → count
    // An operation with no end in its journal has no outcome to show and is counted as "killed".
    // The maps are sorted by key, so the lists of two runs come in the same order and can be
    // compared.
    for (const ::Shop::Op &o : ops)
        ++counts[o.op + QLatin1Char(' ') + o.kind][o.ended ? o.outcome : QStringLiteral("killed")];
    out() << "Operations (outcome: count):" << Qt::endl;
    for (auto k = counts.cbegin(); k != counts.cend(); ++k) {
        QStringList parts;
        for (auto o = k.value().cbegin(); o != k.value().cend(); ++o)
            parts << QStringLiteral("%1 %2").arg(o.key()).arg(o.value());
        out() << "  " << k.key() << ": " << parts.join(QStringLiteral(", ")) << Qt::endl;
    }
    // What the workstations were refused, by the first words of the message.
    QMap<QString, int> refusals;
    // Takes operations that ended without being committed; those cut off by a kill are not
    // refusals. Cutting the message at 110 characters puts together messages that differ only
    // further on.
    for (const ::Shop::Op &o : ops)
        if (o.ended && !o.committed())
            ++refusals[o.outcome + QStringLiteral(": ") + o.message.left(110)];
    if (!refusals.isEmpty()) {
        out() << "Refusals and failures (as the workstations were told):" << Qt::endl;
        for (auto r = refusals.cbegin(); r != refusals.cend(); ++r)
            out() << "  " << r.value() << " × " << r.key() << Qt::endl;
    }
    ::Shop::CheckReport report;
    try {
        auto c = ado::Connection::create();
        c->Open(m_connection);
        report = ::Shop::runChecks(*c, ops);
        // Closed before tearDown() may drop the database, because PostgreSQL refuses to drop one
        // that still has sessions.
        c->Close();
    } catch (const std::exception &e) {
        out() << "The checks could not read the database: " << e.what() << Qt::endl;
        // Passing false keeps the database and the folder, so the failure can be looked into.
        tearDown(false);
        return 2;
    }
    // A check is a name with its list of violations, and an empty list means that it holds. The
    // shop's own findings are added before violations() is asked, and the one on hung workstations
    // appears only when there are some.
    report.checks.prepend(qMakePair(QStringLiteral("no workstation crashed or ended on an error"), m_ended));
    if (!hung.isEmpty())
        report.checks.prepend(qMakePair(QStringLiteral("every workstation stopped within two minutes of the end"),
                                        QStringList{QStringLiteral("still running: ") + hung.join(QStringLiteral(", "))}));
    for (const QString &note : std::as_const(report.notes))
        out() << note << Qt::endl;
    out() << "Checks:" << Qt::endl;
    for (const auto &check : std::as_const(report.checks)) {
        out() << (check.second.isEmpty() ? "  ok    " : "  FAIL  ") << check.first;
        if (!check.second.isEmpty())
            out() << ": " << check.second.size() << " violation(s)";
        out() << Qt::endl;
        // At most 25 violations of a check are printed in full: of 60, the first 25 appear and
        // then "35 more".
        for (qsizetype i = 0; i < check.second.size() && i < 25; ++i)
            out() << "          " << check.second.at(i) << Qt::endl;
        if (check.second.size() > 25)
            out() << "          … and " << check.second.size() - 25 << " more" << Qt::endl;
    }
    const bool passed = report.violations() == 0;
    out() << (passed ? "Busy shop: every check holds." : "Busy shop: VIOLATIONS FOUND.") << Qt::endl;
    tearDown(passed);
    return passed ? 0 : 1;
}

}

// One executable plays two parts: the shop that starts and kills workstations, and, with --worker,
// a single workstation.
int main(int argc, char *argv[])
{
    // Has to be set before QApplication is constructed, which loads the platform plugin; with
    // offscreen no display is needed. A platform already chosen in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Several workstations saving, paying, invoicing orders, receiving purchase "
                                               "orders, deleting and killed mid-save over one database; then the checks."));
    p.addHelpOption();
    const QCommandLineOption engine(QStringLiteral("engine"), QStringLiteral("file (a database file) or server."),
                                    QStringLiteral("engine"), QStringLiteral("file"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("The database file's path, or the server database's name (made anew)."),
                                      QStringLiteral("name"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("The server as a libpq connection text (default: TRO_PG_CONNINFO)."),
                                    QStringLiteral("conninfo"));
    const QCommandLineOption workers(QStringLiteral("workers"), QStringLiteral("Workstation processes (default 4)."),
                                     QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption duration(QStringLiteral("duration"), QStringLiteral("Seconds of work (default 20)."),
                                      QStringLiteral("seconds"), QStringLiteral("20"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the workstations' choices (default 1)."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("Keep the database and the run folder."));
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("The run folder (default: a new one in TMPDIR)."),
                                    QStringLiteral("dir"));
    const QCommandLineOption checkOnly(QStringLiteral("check-only"),
                                       QStringLiteral("Only the checks, of a kept run: its --folder and --database."));
    // A workstation process of the run (started by the run itself).
    const QCommandLineOption worker(QStringLiteral("worker"), QStringLiteral("(internal)"), QStringLiteral("name"));
    const QCommandLineOption connection(QStringLiteral("connection"), QStringLiteral("(internal)"), QStringLiteral("text"));
    const QCommandLineOption until(QStringLiteral("until"), QStringLiteral("(internal)"), QStringLiteral("ms"));
    p.addOptions({engine, database, server, workers, duration, seed, keep, folder, checkOnly, worker, connection, until});
    // Handles --help and unknown options itself by ending the process, so the code below sees only
    // options that parsed.
    p.process(app);

    // Comes before any BusyShop is made; otherwise each workstation would open a shop and start
    // workstations of its own.
    if (p.isSet(worker)) {
        ::Shop::WorkerSetup setup;
        setup.name = p.value(worker);
        setup.connection = p.value(connection);
        setup.folder = p.value(folder);
        setup.seed = p.value(seed).toUInt();
        setup.untilMs = p.value(until).toLongLong();
        try {
            return ::Shop::runWorker(setup);
        } catch (const std::exception &e) {
            // start() sends stderr to this workstation's error file, where noteEnd() picks up the
            // last line for the report.
            std::fprintf(stderr, "busy shop %s: %s\n", qPrintable(setup.name), e.what());
            return 3;
        }
    }

    BusyShop shop;
    shop.engine = p.value(engine);
    if (shop.engine != QLatin1String("file") && shop.engine != QLatin1String("server")) {
        std::fprintf(stderr, "--engine is file or server\n");
        return 2;
    }
    shop.database = p.value(database);
    // A --server option wins over the environment variable even when its value is empty.
    shop.server = p.isSet(server) ? p.value(server) : qEnvironmentVariable("TRO_PG_CONNINFO");
    if (shop.engine == QLatin1String("server") && shop.server.isEmpty()) {
        std::printf("Busy shop: no server (give --server or TRO_PG_CONNINFO); skipped.\n");
        // Covers only the case where no server is named. One that is named but cannot be reached
        // fails in setUp() and gives 2.
        return 77;
    }
    // Text that is not a number converts to 0 and so becomes 1 workstation; 200 becomes 64.
    shop.workers = qBound(1, p.value(workers).toInt(), 64);
    // The run neither kills nor restarts in its last second, so a duration of 1 means plain work
    // without kills.
    shop.duration = qMax(1, p.value(duration).toInt());
    shop.seed = p.value(seed).toUInt();
    shop.keep = p.isSet(keep);
    shop.folder = p.value(folder);
    if (p.isSet(checkOnly)) {
        // Both must be given, because the defaults, a new temporary folder and a name or path made
        // for the current run, cannot point to an earlier one.
        if (shop.folder.isEmpty() || shop.database.isEmpty()) {
            std::fprintf(stderr, "--check-only needs the run's --folder and --database\n");
            return 2;
        }
        return shop.checkAgain();
    }
    return shop.run();
}
