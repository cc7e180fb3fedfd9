// Two processes take document numbers from one database at the same time, as
// two workstations do. This executable is its own worker: started with
// TRO_RACE_WORKER set it takes numbers and exits.
#include "core/Module1.h"
#include "core/Numbering.h"
#include "database/schema/Schema.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTextStream>
#include <QtTest>

#include <cstdio>

namespace {

constexpr int kPerProcess = 500;

// Worker: kind "invoice" takes a proposal and saves an invoice with it, in a
// transaction as a save does, taking the next proposal when another
// workstation saved that number first; kind "workorder" reserves numbers.
// Prints every number it got, one per line.
int runWorker(const QString &kind, const QString &connString, int count)
{
    QTextStream out(stdout);
    try {
        Module1::mConn = ado::Connection::create();
        Module1::mConn->Open(connString);
        ado::Connection &c = *Module1::mConn;
        // The race is about numbers, not about how long a save waits for the
        // other's: the worker waits as long as the program's commands may
        // (on a database file a writer that commits in a tight loop can keep
        // the other waiting for many seconds on a busy disk).
        c.setCommandTimeout(600);
        int conflicts = 0;
        for (int i = 0; i < count; ++i) {
            if (kind == QLatin1String("workorder")) {
                out << Module1::ReserveWorkOrderNumber() << '\n';
                continue;
            }
            for (;;) {
                c.BeginTrans();
                try {
                    const QString number = Module1::NextInvoiceNumber();
                    c.Execute(QStringLiteral("insert into Invoice (InvNomer, TxnType) values (?, 0)"), {number});
                    c.CommitTrans();
                    out << number << '\n';
                    break;
                } catch (const ado::Error &e) {
                    const ado::ErrorItem why = e.item();
                    c.RollbackTrans();
                    if (!ado::Connection::isUniqueViolation(why))
                        throw ado::Error(why);
                    ++conflicts;
                }
            }
        }
        out.flush();
        std::fprintf(stderr, "conflicts %d\n", conflicts);
        Module1::mConn->Close();
        return 0;
    } catch (const ado::Error &e) {
        out.flush();
        std::fprintf(stderr, "error: %s\n", qPrintable(e.description()));
        return 2;
    }
}

}

class tst_NumberingRace : public QObject
{
    Q_OBJECT
private slots:
    void twoProcesses_data();
    void twoProcesses();
};

void tst_NumberingRace::twoProcesses_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("kind");
    for (const QString &e : TestSupport::engines()) {
        QTest::newRow(qPrintable(e + ":invoice")) << e << QStringLiteral("invoice");
        QTest::newRow(qPrintable(e + ":reserved work order")) << e << QStringLiteral("workorder");
    }
}

void tst_NumberingRace::twoProcesses()
{
    TRO_FETCH_ENGINE(engine);
    QFETCH(QString, kind);
    TestSupport::TestDatabase db(engine);
    const ado::Engine e = db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    db.exec(Schema::createStatements(e).join(QStringLiteral(";\n")) + QLatin1Char(';'));

    QList<QProcess *> workers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TRO_RACE_WORKER"), kind);
        env.insert(QStringLiteral("TRO_RACE_CONN"), db.connectionString());
        env.insert(QStringLiteral("TRO_RACE_COUNT"), QString::number(kPerProcess));
        p->setProcessEnvironment(env);
        workers << p;
    }
    for (QProcess *p : workers)
        p->start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
    QSet<QString> numbers;
    int got = 0;
    for (QProcess *p : workers) {
        QVERIFY(p->waitForStarted(10000));
        QVERIFY2(p->waitForFinished(240000), "a worker did not finish in time");
        const QByteArray err = p->readAllStandardError();
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, err.constData());
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), kPerProcess);
        got += int(lines.size());
        for (const QString &n : lines)
            numbers.insert(n.toLower());
        qInfo("%s", err.trimmed().constData());
    }
    qDeleteAll(workers);

    // Every number given out once, and held by one row.
    QCOMPARE(got, 2 * kPerProcess);
    QCOMPARE(numbers.size(), 2 * kPerProcess);
    ado::ConnectionPtr c = db.connection();
    QCOMPARE(c->scalar(QStringLiteral("select count(*) from Invoice")).toInt(), 2 * kPerProcess);
    QCOMPARE(c->scalar(QStringLiteral("select count(distinct InvNomer) from Invoice")).toInt(), 2 * kPerProcess);
}

namespace {

int numberingRaceMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString worker = qEnvironmentVariable("TRO_RACE_WORKER");
    if (!worker.isEmpty())
        return runWorker(worker, qEnvironmentVariable("TRO_RACE_CONN"), qEnvironmentVariableIntValue("TRO_RACE_COUNT"));
    tst_NumberingRace t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(numberingRaceMain)

#include "tst_numbering_race.moc"
