// Matching of local documents with the accounting package's and building
// of their requests, against a join of the same keys in SQLite.
//
// 5,000 local invoices of ten lines, each linked to one of 5,000 package
// invoices of ten lines; half of them differ in one line's quantity. The
// document export indexes the package's invoices (TxnID, RefNumber,
// TxnLineID), finds each local invoice's copy, checks its number, and builds
// its change request (the unchanged half gives an empty one). The yardstick
// is SQLite joining the same keys: local documents to package documents by
// TxnID and RefNumber, and their lines by TxnID and TxnLineID, over tables
// without indexes, so that the engine builds its own (automatic indexes, its
// form of a hash join) in the query, as the export builds its hashes in the run.
// The ratio of the two times is the figure.

#include "accounting/DocumentRequests.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include "BenchSize.h"

using namespace QbDocumentExport;

namespace {

// Times two ways of pairing the same generated documents and lines. data() makes the set once and
// both benchmarks read it unchanged: one runs the export's index and request building over it, the
// other copies it into an in-memory SQLite database and steps through a join. Generation and
// copying happen before the timed loops. After its loop each benchmark compares its counts with
// the known shape of the data and reports an error when they differ, so a fast but wrong run is
// not taken for a result.
const int kDocs = BenchSize::pick(5000, 50);
constexpr int kLines = 10;

// The package side is two flat collections, where a line points to its invoice through InvoiceID;
// a local document holds its own lines.
struct Data
{
    modQuickBooks::KeyedCollection<cInvoice> docs;
    modQuickBooks::KeyedCollection<InvoiceItem> lines;
    QList<Document> local;
};

// The first call builds the set and later calls return the same object. Fetch it before a timed
// loop, or the first iteration pays for the generation.
const Data &data()
{
    static const Data d = [] {
        Data d;
        for (int i = 1; i <= kDocs; ++i) {
            auto inv = std::make_shared<cInvoice>();
            inv->TxnID = QStringLiteral("%1-1450000000").arg(i);
            inv->EditSequence = QStringLiteral("1450000000");
            inv->RefNumber = QString::number(10000 + i);
            inv->TxnDate = QStringLiteral("2016-01-15");
            inv->TimeModified = QStringLiteral("2016-01-20T10:00:00");
            inv->CustomerRef_FullName = QStringLiteral("Customer %1").arg(i % 300);
            inv->BillAddress_Addr1 = QStringLiteral("%1 Main St").arg(i);
            inv->TermsRef_FullName = QStringLiteral("Net 30");
            inv->IsToBePrinted = QStringLiteral("false");
            d.docs.add(inv, inv->TxnID);
            Document doc;
            doc.key = i;
            doc.number = inv->RefNumber;
            doc.txnId = inv->TxnID;
            // Must stay later than TimeModified above, here by 23 hours: the join keeps only
            // documents with a greater edit time, and its row check needs every document to get
            // through.
            doc.dateEdit = QDateTime(QDate(2016, 1, 21), QTime(9, 0));
            doc.date = QDate(2016, 1, 15);
            doc.partyName = inv->CustomerRef_FullName;
            doc.billAddress[0] = inv->BillAddress_Addr1;
            doc.paymentTerm = inv->TermsRef_FullName;
            for (int l = 1; l <= kLines; ++l) {
                auto line = std::make_shared<InvoiceItem>();
                line->InvoiceID = inv->TxnID;
                line->TxnLineID = QStringLiteral("%1-%2-1450000000").arg(i).arg(l);
                line->ItemName = QStringLiteral("Item %1").arg((i * kLines + l) % 500);
                line->Desc = QStringLiteral("Description of item %1").arg((i * kLines + l) % 500);
                line->Quantity = QStringLiteral("3");
                line->Rate = QStringLiteral("19.99");
                d.lines.add(line, line->TxnLineID);
                DocumentLine dl;
                dl.productKey = (i * kLines + l) % 500 + 1;
                dl.productCode = line->ItemName;
                // The package line has the name without this prefix. The count of sent requests
                // comes out right only if that difference alone does not cause a change.
                dl.itemFullName = QStringLiteral("Parts:") + line->ItemName;
                dl.description = line->Desc;
                dl.txnLineId = line->TxnLineID;
                dl.quantity = (i % 2 == 0 && l == 5) ? 4 : 3;
                dl.rate = 19.99;
                dl.itemType = 2;
                doc.lines.append(dl);
            }
            d.local.append(doc);
        }
        return d;
    }();
    return d;
}

void BM_MatchAndBuild(benchmark::State &state)
{
    const Data &d = data();
    const References refs;
    qint64 sent = 0, bytes = 0;
    for (auto _ : state) {
        PackageIndex index;
        index.build(d.docs, d.lines, true);
        Counters counters;
        // Reset per iteration, so the check after the loop sees the last run's count alone. The
        // byte total keeps growing, as it only serves to keep the work from being optimized away.
        sent = 0;
        for (const Document &doc : d.local) {
            const cInvoice *pkg = index.document(doc.txnId);
            if (!pkg) {
                // Each local document takes its TxnID from a package invoice, so this branch is
                // for a failed lookup; such a document is not counted as sent.
                benchmark::DoNotOptimize(index.hasNumber(doc.number));
                continue;
            }
            if (unchangedSincePackage(doc.dateEdit, pkg->TimeModified))
                continue;
            const Request r = buildChange(Kind::Invoice, doc, *pkg, index, counters, refs,
                                          QStringLiteral("X20160201T090000"));
            sent += r.send;
            bytes += r.body.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    // 2,500 of 5,000 documents, or 25 of 50 at the small size.
    if (sent != kDocs / 2)
        state.SkipWithError("half of the invoices should be sent");
    state.counters["sent"] = double(sent);
    // An item is one document line, as in the join, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kDocs * kLines);
}

// The same keys in SQLite, joined by the engine.
struct Sqlite
{
    sqlite3 *db = nullptr;
    Sqlite()
    {
        sqlite3_open(":memory:", &db);
        exec("CREATE TABLE pkg_doc (TxnID TEXT, RefNumber TEXT, TimeModified TEXT)");
        exec("CREATE TABLE pkg_line (TxnID TEXT, TxnLineID TEXT, Quantity REAL)");
        exec("CREATE TABLE loc_doc (InvKey INTEGER, InvNomer TEXT, TxnID TEXT, DateEdit TEXT)");
        exec("CREATE TABLE loc_line (InvNomer TEXT, TxnLineID TEXT, Quantity REAL)");
        // One transaction spans the inserts; without it each would commit on its own.
        exec("BEGIN");
        sqlite3_stmt *pd, *pl, *ld, *ll;
        sqlite3_prepare_v2(db, "INSERT INTO pkg_doc VALUES (?,?,?)", -1, &pd, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO pkg_line VALUES (?,?,?)", -1, &pl, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO loc_doc VALUES (?,?,?,?)", -1, &ld, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO loc_line VALUES (?,?,?)", -1, &ll, nullptr);
        const Data &d = data();
        for (const auto &doc : d.docs) {
            bindText(pd, 1, doc->TxnID);
            bindText(pd, 2, doc->RefNumber);
            bindText(pd, 3, doc->TimeModified);
            step(pd);
        }
        for (const auto &line : d.lines) {
            bindText(pl, 1, line->InvoiceID);
            bindText(pl, 2, line->TxnLineID);
            // Stored as a number, so that the join compares 3.0 with 4.0 and not text.
            sqlite3_bind_double(pl, 3, line->Quantity.toDouble());
            step(pl);
        }
        for (const Document &doc : d.local) {
            sqlite3_bind_int(ld, 1, doc.key);
            bindText(ld, 2, doc.number);
            bindText(ld, 3, doc.txnId);
            // Gives 2016-01-21T09:00:00, the same layout as TimeModified, so the join's text
            // comparison also orders by time.
            bindText(ld, 4, doc.dateEdit.toString(Qt::ISODate));
            step(ld);
            for (const DocumentLine &l : doc.lines) {
                // Local lines are tied to their document by its number, which is unique here
                // (10000 + i).
                bindText(ll, 1, doc.number);
                bindText(ll, 2, l.txnLineId);
                sqlite3_bind_double(ll, 3, l.quantity);
                step(ll);
            }
        }
        // sqlite3_close refuses to close a connection that still has unfinalized statements.
        for (sqlite3_stmt *s : {pd, pl, ld, ll})
            sqlite3_finalize(s);
        exec("COMMIT");
        // Runs after the fill, so the planner knows the real table sizes.
        exec("ANALYZE");
    }
    ~Sqlite() { sqlite3_close(db); }
    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    static void bindText(sqlite3_stmt *s, int i, const QString &v)
    {
        const QByteArray b = v.toUtf8();
        // The UTF-8 buffer dies on return, so SQLite must take its own copy.
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    static void step(sqlite3_stmt *s)
    {
        sqlite3_step(s);
        // A stepped statement accepts new bindings only after a reset.
        sqlite3_reset(s);
    }
};

void BM_SqliteJoin(benchmark::State &state)
{
    // Static, so repeated calls by the benchmark library reuse the filled tables.
    static Sqlite s;
    // The LEFT JOIN keeps a local line that has no package line; its comparison is then NULL,
    // which sqlite3_column_int reads as 0, not as changed.
    const char *sql =
        "SELECT d.InvKey, p.RefNumber, l.TxnLineID, l.Quantity <> pl.Quantity "
        "FROM loc_doc d JOIN pkg_doc p ON p.TxnID = d.TxnID AND p.RefNumber = d.InvNomer "
        "JOIN loc_line l ON l.InvNomer = d.InvNomer "
        "LEFT JOIN pkg_line pl ON pl.TxnID = p.TxnID AND pl.TxnLineID = l.TxnLineID "
        "WHERE d.DateEdit > p.TimeModified";
    qint64 rows = 0, changed = 0;
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        // Prepared inside the loop, so planning counts towards the time.
        sqlite3_prepare_v2(s.db, sql, -1, &stmt, nullptr);
        rows = 0;
        changed = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            changed += sqlite3_column_int(stmt, 3);
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(rows);
    }
    // At full size 50,000 rows, of which 2,500 are changed: one line in each even document.
    if (rows != kDocs * kLines || changed != kDocs / 2)
        state.SkipWithError("the join does not find every line");
    state.SetItemsProcessed(state.iterations() * kDocs * kLines);
}

}

BENCHMARK(BM_MatchAndBuild)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);
BENCHMARK(BM_SqliteJoin)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the benchmark options from the command line, so it has to come before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
