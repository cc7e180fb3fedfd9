// Recordset speed against bare SQLite loops measured in the same run:
//   BM_BareStep / BM_RecordsetOpenWalk      1,000,000 rows × 6 columns read;
//                                           argument 1: warm (a list of the same
//                                           size was opened and closed before),
//                                           0: cold, the first open in a new
//                                           process (each run forks one; its
//                                           processor time is what counts)
//   BM_BareInsert / BM_UpdateBatch          1,000 new line rows written in one transaction
// BM_RecordsetOpenWalk also reports the resident memory the process keeps
// after the recordsets are closed (rss_after_close_MB, against before the
// first open) and the memory per cell of an open recordset (cells, row
// status and cursor; bytes_per_cell).
// Run with TMPDIR on a tmpfs so that the writes are not hidden by the disk.
#include "platform/ado/Recordset.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include "BenchSize.h"

namespace {

const int kRows = BenchSize::pick(1000000, 10000);

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    QString connString;
    Fixture()
    {
        path = dir.filePath(QStringLiteral("bench.idb"));
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE Big (K INTEGER PRIMARY KEY, Name VARCHAR(50), Qty DOUBLE, N INTEGER, Code VARCHAR(20), Price DOUBLE);"
                     "CREATE TABLE Lines (InvDetKey INTEGER PRIMARY KEY AUTOINCREMENT, InvNomer VARCHAR(20), ProductName VARCHAR(50),"
                     " Quantity DOUBLE, LineNo INTEGER, Price DOUBLE);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Big VALUES (?, ?, ?, ?, ?, ?)", -1, &ins, nullptr);
        for (int i = 1; i <= kRows; ++i) {
            const std::string name = "Item name " + std::to_string(i);
            const std::string code = "C" + std::to_string(i % 9973);
            sqlite3_bind_int(ins, 1, i);
            sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 3, i * 0.5);
            sqlite3_bind_int(ins, 4, i % 100);
            sqlite3_bind_text(ins, 5, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 6, i * 1.25);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        connString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(path);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Resident memory of this process in bytes that is not a mapping of a file
// (the pages of the database file that the engine reads through its memory
// map are the operating system's file cache, shared and dropped at need).
double residentBytes()
{
    long pages = 0, resident = 0, shared = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld %ld", &pages, &resident, &shared) != 3)
            resident = shared = 0;
        std::fclose(f);
    }
    return double(resident - shared) * double(sysconf(_SC_PAGESIZE));
}

void bareStep(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "select * from Big", -1, &st, nullptr);
    double sum = 0;
    qint64 chars = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += double(sqlite3_column_int64(st, 0));
        chars += sqlite3_column_bytes(st, 1) + (sqlite3_column_text(st, 1) ? 1 : 0);
        sum += sqlite3_column_double(st, 2);
        sum += double(sqlite3_column_int64(st, 3));
        chars += sqlite3_column_bytes(st, 4) + (sqlite3_column_text(st, 4) ? 1 : 0);
        sum += sqlite3_column_double(st, 5);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
}

void openWalk(const ado::ConnectionPtr &conn)
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("select * from Big"), conn, ado::adOpenStatic, ado::adLockReadOnly);
    double sum = 0;
    qint64 chars = 0;
    for (; !rs.EOF_(); rs.MoveNext()) {
        sum += rs.value(0).toDouble();
        chars += rs.value(1).toString().size();
        sum += rs.value(2).toDouble();
        sum += rs.value(3).toDouble();
        chars += rs.value(4).toString().size();
        sum += rs.value(5).toDouble();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs `work` once in a new process (forked before anything of it is
// touched) and returns the processor seconds it took there (user and
// system, page faults included): on a shared machine the wall time of one
// run mostly tells how long the process waited for a core.
template <typename Work>
double inNewProcess(Work work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const double start = processCpuSeconds();
        work();
        const double seconds = processCpuSeconds() - start;
        if (write(fds[1], &seconds, sizeof seconds) != sizeof seconds)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    double seconds = 0;
    if (read(fds[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = 0;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return seconds;
}

void BM_BareStep(benchmark::State &state)
{
    const bool warm = state.range(0) != 0;
    sqlite3 *db = nullptr;
    sqlite3_open(fixture().path.toUtf8().constData(), &db);
    for (auto _ : state) {
        if (warm)
            bareStep(db);
        else
            state.SetIterationTime(inNewProcess([&] {
                sqlite3 *fresh = nullptr;
                sqlite3_open(fixture().path.toUtf8().constData(), &fresh);
                bareStep(fresh);
                sqlite3_close(fresh);
            }));
    }
    sqlite3_close(db);
}

void BM_RecordsetOpenWalk(benchmark::State &state)
{
    const bool warm = state.range(0) != 0;
    auto conn = ado::Connection::create();
    conn->Open(fixture().connString);
    malloc_trim(0);
    const double before = residentBytes();
    double perCell = 0;
    if (warm) {
        // Warm: a list opened and closed before in this process.
        ado::Recordset first;
        first.Open(QStringLiteral("select * from Big"), conn, ado::adOpenStatic, ado::adLockReadOnly);
        perCell = (residentBytes() - before) / (double(kRows) * 6);
    }
    for (auto _ : state) {
        if (warm)
            openWalk(conn);
        else
            state.SetIterationTime(inNewProcess([&] {
                auto fresh = ado::Connection::create();
                fresh->Open(fixture().connString);
                openWalk(fresh);
            }));
    }
    if (warm) {
        state.counters["rss_after_close_MB"] = (residentBytes() - before) / 1048576.0;
        state.counters["bytes_per_cell"] = perCell;
    }
}

void BM_BareInsert(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(fixture().path.toUtf8().constData(), &db);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Lines (InvNomer, ProductName, Quantity, LineNo, Price) VALUES (?, ?, ?, ?, ?)", -1,
                           &ins, nullptr);
        for (int i = 0; i < 1000; ++i) {
            const std::string name = "Item name " + std::to_string(i);
            sqlite3_bind_text(ins, 1, "INV-0001", -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 3, i * 0.5);
            sqlite3_bind_int(ins, 4, i);
            sqlite3_bind_double(ins, 5, i * 1.25);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM Lines", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_close(db);
}

void BM_UpdateBatch(benchmark::State &state)
{
    auto conn = ado::Connection::create();
    conn->Open(fixture().connString);
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("select * from Lines where InvNomer = ?"), conn, ado::adOpenStatic, ado::adLockBatchOptimistic,
                {QStringLiteral("INV-0001")});
        for (int i = 0; i < 1000; ++i) {
            rs.AddNew();
            rs.setValue(1, QStringLiteral("INV-0001"));
            rs.setValue(2, QStringLiteral("Item name %1").arg(i));
            rs.setValue(3, i * 0.5);
            rs.setValue(4, i);
            rs.setValue(5, i * 1.25);
        }
        rs.UpdateBatch();
        state.PauseTiming();
        conn->Execute(QStringLiteral("DELETE FROM Lines"));
        state.ResumeTiming();
    }
}

}

BENCHMARK(BM_BareStep)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>)->Arg(1);
BENCHMARK(BM_RecordsetOpenWalk)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<4000>)->Arg(1);
BENCHMARK(BM_BareStep)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>)->Arg(0)->UseManualTime();
BENCHMARK(BM_RecordsetOpenWalk)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<4000>)->Arg(0)->UseManualTime();
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMicrosecond)->Apply(BenchSize::leastTime<1000>);
BENCHMARK(BM_UpdateBatch)->Unit(benchmark::kMicrosecond)->Apply(BenchSize::leastTime<1000>);

BENCHMARK_MAIN();
