// The Pelkin edition import of 100,000 invoice lines with their 10,000
// headers from an in-memory source, on a database file and (with
// TRO_PG_CONNINFO) a server database, against the yardstick of a bare
// prepared insert loop writing the same headers and lines in one
// transaction. Each round runs inside a transaction that is rolled back.
// Compare rows per second: the import should reach at least half of the
// yardstick's.

#include "core/Module1.h"
#include "editionimport/EditionImport.h"
#include "platform/ado/Transaction.h"

#include "testsupport/TestDatabase.h"
#include "bench/BenchDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

// The row counts below follow from this one, so a change of size also changes the rate's
// numerator.
const int kHeaders = BenchSize::pick(10000, 100);
constexpr int kLinesPerHeader = 10;
// One header plus its ten lines make 11 rows, so 10,000 headers give 110,000 rows. Both rate
// counters use this figure, which keeps them comparable.
const int kRows = kHeaders * (kLinesPerHeader + 1);

// The order matters beyond the table's definition: source() fills its cells by position, and
// BM_BareInsertLoop picks them out by index, h[1] being InvNomer and h[9] Comments. A column added
// or moved here must be followed in both.
const QStringList kHeaderColumns = {"InvKey", "InvNomer", "Customer", "TxnType", "Warehouse", "TermPkey", "Date",
                                    "Total", "Subtotal", "Comments"};
// Bound by position in the same way: l[1] is InvNomer and l[9] Taxable.
const QStringList kLineColumns = {"InvDetKey", "InvNomer", "ProductKey", "ProductCode", "Description", "Quantity",
                                  "UnitPrice", "Extention", "Warehouse", "Taxable"};

// Built on the first call and then shared by the benchmarks through a const reference. Callers
// fetch it before their timed loop, so the building is not measured.
const EditionImport::MemorySource &source()
{
    static EditionImport::MemorySource s = [] {
        EditionImport::MemorySource m;
        m.setTable("Company", {"CompanyKey", "CompanyName"}, {{1, "Bench"}});
        m.setTable("Warehouse", {"PKey", "WarehouseName", "FullName"}, {{2, "Back", "Back"}});
        m.setTable("PaymentTerms", {"PKey", "PaymentTerm"}, {});
        m.setTable("Vendor", {"VendorKey", "VendorNomer"}, {});
        m.setTable("Customer", {"CustomerKey", "CustomNomer", "FullName"}, {{1, "C1", "C1"}});
        // Keys 1 to 100, the range from which the invoice lines below draw their products.
        std::vector<QVariantList> products;
        for (int i = 1; i <= 100; ++i)
            products.push_back({i, QStringLiteral("P%1").arg(i), QStringLiteral("P%1").arg(i), 2, QVariant()});
        m.setTable("Product", {"ProductKey", "ProductCode", "FullName", "ProdType", "StorageLoc"}, std::move(products));
        m.setTable("Location", {"LocationKey", "Location"}, {});
        std::vector<QVariantList> headers, lines;
        const QDateTime day(QDate(2024, 3, 5), QTime(10, 0));
        for (int h = 1; h <= kHeaders; ++h) {
            // Customer 1 and warehouse 2 are the rows set above. The subtotal of 100 is the sum of
            // the ten lines at 10 each.
            headers.push_back({h, QString::number(100000 + h), 1, 0, 2, 0, day, 110.0, 100.0, QStringLiteral("Note %1").arg(h)});
            for (int l = 0; l < kLinesPerHeader; ++l) {
                // Stays within 1 to 100, so each line names an existing product: h = 1, l = 0
                // gives 2, and h = 99, l = 1 wraps to 1.
                const int p = (h + l) % 100 + 1;
                // Line keys stay unique because l is below kLinesPerHeader: header 1 takes 10 to
                // 19, header 2 takes 20 to 29. The line repeats its header's InvNomer, "100001"
                // for header 1, which ties the two together.
                lines.push_back({h * kLinesPerHeader + l, QString::number(100000 + h), p, QStringLiteral("P%1").arg(p),
                                 QStringLiteral("Item %1").arg(p), 1.0, 10.0, 10.0, 2, 1});
            }
        }
        m.setTable("Invoice", kHeaderColumns, std::move(headers));
        m.setTable("InvoiceDetail", kLineColumns, std::move(lines));
        m.setTable("Receiver", {"ReceiverKey"}, {});
        m.setTable("ReceiverDetail", {"RecDetKey"}, {});
        m.setTable("Payment", {"PaymentKey"}, {});
        m.setTable("PaymentDetail", {"PayDetKey"}, {});
        return m;
    }();
    return s;
}

// A static, so the directory outlives main's locals and keeps one path for the whole run.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The fill callback writes nothing, as the measured code brings its own rows. On false the caller
// must return without entering its loop.
bool use(benchmark::State &state, const char *engine)
{
    qputenv("TRO_PROGRAM_DIR", folder().path().toLocal8Bit());
    return BenchDatabase::use(state, QString::fromLatin1(engine), [](const ado::ConnectionPtr &) {});
}

// Needs a successful use() first, since it dereferences Module1::mConn.
void pelkinImport(benchmark::State &state)
{
    const EditionImport::MemorySource &src = source();
    for (auto _ : state) {
        ado::Transaction round(*Module1::mConn);
        EditionImport::RunOptions o;
        o.target = EditionImport::Target::DatabaseFile;
        EditionImport::runPelkin(*Module1::mConn, src, o);
        // Undoing the rows is kept out of the measured time, yet must happen in each round so that
        // the next one does not meet the rows of the last.
        state.PauseTiming();
        round.rollback();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_PelkinImport(benchmark::State &state, const char *engine)
{
    if (use(state, engine))
        pelkinImport(state);
}

// The same import with the document triggers set aside: what they cost it.
void BM_PelkinImportWithoutTriggers(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    // Named so that it lives until pelkinImport returns; a temporary would be destroyed at once.
    // It is made before the loop and so is not timed.
    const BenchDatabase::WithoutTriggers bare(*Module1::mConn);
    pelkinImport(state);
}

// Yardstick: the same headers and lines written by two prepared inserts in one transaction.
void BM_BareInsertLoop(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const EditionImport::MemorySource &src = source();
    // Read out ahead of the loop, so that the yardstick pays for the inserts and not for fetching
    // the rows.
    const EditionImport::SourceTable headers = src.read("Invoice"), lines = src.read("InvoiceDetail");
    ado::Connection &c = *Module1::mConn;
    // InvKey is not among the columns; the source's key, h[0], is written to UserKey instead.
    const QString headerSql = QStringLiteral("INSERT INTO Invoice (InvNomer, Customer, TxnType, Warehouse, TermPkey, Date, "
                                             "Total, Subtotal, Comments, UserKey, DateEdit) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    const QString lineSql = QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, ProductCode, Description, "
                                           "Quantity, UnitPrice, Extention, Warehouse, Taxable) VALUES (?,?,?,?,?,?,?,?,?)");
    // Taken once, so every header gets the same DateEdit and no clock call falls inside the loop.
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        ado::Transaction round(c);
        for (const QVariantList &h : headers.rows)
            c.Execute(headerSql, {h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9], h[0], now});
        // l[0], the source's InvDetKey, is left out of the insert.
        for (const QVariantList &l : lines.rows)
            c.Execute(lineSql, {l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9]});
        state.PauseTiming();
        round.rollback();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

}

// A fixed iteration count replaces the library's own search for one, which would repeat these long
// rounds until enough time had passed.
BENCHMARK_CAPTURE(BM_PelkinImport, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_PelkinImportWithoutTriggers, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareInsertLoop, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_PelkinImport, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_PelkinImportWithoutTriggers, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareInsertLoop, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs while app still exists, as app is destroyed only when main returns.
    BenchDatabase::release();
    return 0;
}
