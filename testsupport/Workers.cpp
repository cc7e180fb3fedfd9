/*
 * Runs copies of the current test program as processes and gathers what they print, giving up at
 * the first one that fails. A WorkerSet holds the processes of one run: they get their environment
 * on construction, then come startAll, the ready and go exchange if the run has a barrier, and
 * finish. A run function that returns early destroys its set, which ends the workers still
 * running. The outputs can then be summed by addCounts, as runProposedNumberWriters does to fill
 * its named counts.
 */
#include "testsupport/Workers.h"

#include "testsupport/TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <vector>

namespace TestSupport {

namespace {

class WorkerSet
{
public:
    WorkerSet(int count, const WorkerEnvironment &environment)
        : WorkerSet(QList<WorkerEnvironment>(count, environment))
    {
    }
    explicit WorkerSet(const QList<WorkerEnvironment> &environments)
    {
        for (const WorkerEnvironment &environment : environments) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // A name the system environment already has is replaced for this worker.
            for (const auto &[name, value] : environment)
                env.insert(name, value);
            // A QProcess can be neither copied nor moved, so the vector holds pointers.
            m_workers.push_back(std::make_unique<QProcess>());
            m_workers.back()->setProcessEnvironment(env);
        }
    }
    // A worker still running when the test gives up is stopped.
    ~WorkerSet()
    {
        for (const auto &p : m_workers)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                // kill() does not wait, so this gives the process up to 10 s to be gone before its
                // QProcess is destroyed.
                p->waitForFinished(10000);
            }
    }
    WorkerSet(const WorkerSet &) = delete;
    WorkerSet &operator=(const WorkerSet &) = delete;

    void startAll()
    {
        // The selector becomes the worker's first argument, by which runRegisteredTest finds the
        // same test file; without it the worker would print the usage and return 2.
        for (const auto &p : m_workers)
            p->start(QCoreApplication::applicationFilePath(), testSelector());
    }

    // Waits for every worker to end well, collecting the outputs.
    WorkerRun finish(int timeoutMs)
    {
        WorkerRun run;
        for (const auto &p : m_workers) {
            // The limit holds for each wait, not for the run: three workers at 60000 ms may take
            // up to 180000 ms together.
            if (!p->waitForFinished(timeoutMs)) {
                run.failure = QStringLiteral("a worker did not end within %1 ms").arg(timeoutMs);
                return run;
            }
            // A crash shows in the exit status, whatever the exit code says.
            if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
                run.failure = QStringLiteral("a worker ended with code %1: %2")
                                  .arg(p->exitCode())
                                  .arg(QString::fromUtf8(p->readAllStandardError()));
                return run;
            }
            // After a barrier this is only the rest of the output, since awaitReady has already
            // read the "ready" line.
            run.outputs << QString::fromUtf8(p->readAllStandardOutput());
        }
        return run;
    }

    // Waits for each worker's "ready" line; the failure text, empty when all are.
    QString awaitReady(int timeoutMs)
    {
        for (const auto &p : m_workers) {
            // New data may be only part of a line, so the wait repeats until a line end is there,
            // and the time limit starts afresh with each piece.
            while (!p->canReadLine())
                if (!p->waitForReadyRead(timeoutMs))
                    return QStringLiteral("a worker did not get ready: ") + QString::fromUtf8(p->readAllStandardError());
            const QByteArray line = p->readLine().trimmed();
            if (line != "ready")
                return QStringLiteral("a worker wrote \"%1\" instead of \"ready\"").arg(QString::fromUtf8(line));
        }
        return {};
    }

    // Each worker has the line in its pipe on return: a written line waits in
    // the process object until it is flushed, which waiting for the first
    // worker to finish would not do for the others.
    void sendAll(const QByteArray &line)
    {
        for (const auto &p : m_workers)
            p->write(line);
        for (const auto &p : m_workers)
            p->waitForBytesWritten(10000);
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_workers;
};

}

WorkerRun runWorkers(int count, const WorkerEnvironment &environment, int timeoutMs)
{
    WorkerSet workers(count, environment);
    workers.startAll();
    return workers.finish(timeoutMs);
}

WorkerRun runWorkersTogether(int count, const WorkerEnvironment &environment, int timeoutMs)
{
    return runWorkersTogether(QList<WorkerEnvironment>(count, environment), timeoutMs);
}

WorkerRun runWorkersTogether(const QList<WorkerEnvironment> &environments, int timeoutMs)
{
    WorkerSet workers(environments);
    workers.startAll();
    if (const QString notReady = workers.awaitReady(timeoutMs); !notReady.isEmpty()) {
        WorkerRun run;
        run.failure = notReady;
        return run;
    }
    workers.sendAll("go\n");
    return workers.finish(timeoutMs);
}

QList<int> addCounts(const QStringList &outputs)
{
    QList<int> sums;
    for (const QString &out : outputs) {
        // Line ends and repeated blanks count as one separator. The outputs "3 1" and "2 0 4" add
        // up to 5, 1, 4; a word that is not a number adds 0, and so does an empty output at the
        // first position.
        const QStringList counts = out.simplified().split(QLatin1Char(' '));
        for (qsizetype i = 0; i < counts.size(); ++i) {
            if (sums.size() <= i)
                sums << 0;
            sums[i] += counts.at(i).toInt();
        }
    }
    return sums;
}

ProposedNumbersRun runProposedNumberWriters(int least, const WorkerEnvironment &environment)
{
    ProposedNumbersRun out;
    // TRO_SAVE_WRITERS sets another number of workstations (for measuring).
    out.writers = qMax(least, qEnvironmentVariableIntValue("TRO_SAVE_WRITERS"));
    const WorkerRun run = runWorkers(out.writers, environment);
    out.failure = run.failure;
    // After a failure the counts stay 0, though writers is already set.
    if (!out.failure.isEmpty())
        return out;
    const QList<int> counts = addCounts(run.outputs);
    // value() gives 0 for a position no worker wrote, so workers that print two counts leave
    // refused at 0.
    out.saved = counts.value(0);
    out.renumbered = counts.value(1);
    out.refused = counts.value(2);
    qInfo("%d writers: %d saves, %d took the next free number, %d refused", out.writers, out.saved, out.renumbered,
          out.refused);
    return out;
}

int proposedSavesPerWriter(int least)
{
    // An unset or non-numeric variable reads as 0, so least applies. With least 5, a setting of 3
    // still gives 5 and 20 gives 20.
    return qMax(least, qEnvironmentVariableIntValue("TRO_SAVE_DOCS"));
}

}
