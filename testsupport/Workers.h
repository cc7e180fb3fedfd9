#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Several workstations at once: worker processes of the running test program
// (the same executable and test, told by their environment to work instead
// of testing), each a separate connection to the test's database.
//
//   const TestSupport::WorkerRun run = TestSupport::runWorkers(
//       3, {{"TRO_PO_WORKER", "proposed"}, {"TRO_PO_CONN", fx.db.connectionString()}});
//   QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
//   const QList<int> counts = TestSupport::addCounts(run.outputs);
namespace TestSupport {

using WorkerEnvironment = QList<QPair<QString, QString>>;

struct WorkerRun
{
    // Each worker's standard output, in the order they were started.
    QStringList outputs;
    // Empty when every worker ended normally with exit code 0 in time; else
    // what went wrong and the worker's standard error.
    QString failure;
};

// Starts `count` workers with the system environment and `environment`, and
// waits up to timeoutMs for each to end.
WorkerRun runWorkers(int count, const WorkerEnvironment &environment, int timeoutMs = 240000);

// The same at a barrier: each worker writes the line "ready" when it is set
// up, and once all have, each is sent the line "go". The outputs are what
// the workers wrote after "ready".
WorkerRun runWorkersTogether(int count, const WorkerEnvironment &environment, int timeoutMs = 60000);
// The same with one environment per worker (each added to the system's),
// for workers that do different work.
WorkerRun runWorkersTogether(const QList<WorkerEnvironment> &environments, int timeoutMs = 60000);

// The counts the workers wrote ("saved refused", blank-separated), added up
// position by position.
QList<int> addCounts(const QStringList &outputs);

// Several workstations saving new documents under the numbers the program
// proposes, all at once: TRO_SAVE_WRITERS workers (at least `least`) started
// by runWorkers with `environment`, each writing "saved renumbered refused"
// (its saves, those that took the next free number, and those refused because
// the number was taken; a worker that counts no refusals writes two counts).
struct ProposedNumbersRun
{
    int writers = 0;
    int saved = 0;      // added up over the workers
    int renumbered = 0;
    int refused = 0;
    QString failure;    // as WorkerRun's
};
ProposedNumbersRun runProposedNumberWriters(int least, const WorkerEnvironment &environment);

// The number of documents each of those workers saves: TRO_SAVE_DOCS, at
// least `least` (a larger number for measuring).
int proposedSavesPerWriter(int least);

}
