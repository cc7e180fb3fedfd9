// The item export to the accounting package on a database file: 20,000 local
// items against the package's 20,000 items (answered by a scripted package),
// one in ten differing in its price, so that the run matches every item,
// compares it and sends 2,000 change requests, each answered at once.
//
// The yardstick, measured in the same run: the same two lists joined in
// SQLite - the package's items (name, id, kind, price, description) put into
// a table and joined with the local items on the name, comparing the values,
// as a hash join would.
// Items per second are the counters; the ratio of the two times is the figure.
// The parse of the package's answer alone is measured too.

#include "accounting/QbExport.h"
#include "accounting/modQuickBooks.h"
#include "core/Module1.h"

#include "testsupport/ScriptedAccounting.cpp"
#include "testsupport/TestDatabase.h"
#include "bench/BenchDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(20000, 200);

QString wrap(const QString &name, const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><%1QueryRs requestID=\"0\" statusCode=\"0\" "
                          "statusSeverity=\"Info\" statusMessage=\"Status OK\">%2</%1QueryRs></QBXMLMsgsRs></QBXML>")
        .arg(name, body);
}

// The package's price of item i: one in ten differs from the local price.
double packagePrice(int i)
{
    return i % 10 == 0 ? 1.0 + i : double(i % 100) + 0.5;
}

const QString &itemsAnswer()
{
    static const QString text = [] {
        QString body;
        for (int i = 1; i <= kItems; ++i)
            body += QStringLiteral("<ItemServiceRet><ListID>I%1</ListID><EditSequence>1</EditSequence><Name>Item %1</Name>"
                                   "<FullName>Item %1</FullName><SalesOrPurchase><Desc>Service %1</Desc><Price>%2</Price>"
                                   "</SalesOrPurchase></ItemServiceRet>")
                        .arg(i)
                        .arg(QString::number(packagePrice(i), 'f', 2));
        return wrap(QStringLiteral("Item"), body);
    }();
    return text;
}

void fill(const ado::ConnectionPtr &c)
{
    using BenchDatabase::series;
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, ListID, ProdType, "
                              "InvDescription, SalesPrice) SELECT i, 'Item ' || i, 'Item ' || i, 'Item ' || i, 'I' || i, 1, "
                              "'Service ' || i, (i % 100) + 0.5 FROM ") + series(kItems));
    c->CommitTrans();
}

std::unique_ptr<TestSupport::ScriptedPackage> &package()
{
    static std::unique_ptr<TestSupport::ScriptedPackage> p;
    return p;
}

int changes = 0;

bool use(benchmark::State &state)
{
    if (!BenchDatabase::use(state, QStringLiteral("sqlite"), fill))
        return false;
    if (!package()) {
        package() = std::make_unique<TestSupport::ScriptedPackage>();
        // The package answers at once: the text of its answer is looked up or
        // put together without reading the request as XML.
        package()->responder = [](const QString &request) {
            if (request.contains(QLatin1String("<ItemQueryRq")))
                return itemsAnswer();
            const qsizetype query = request.indexOf(QLatin1String("QueryRq"));
            if (query >= 0) {
                const qsizetype open = request.lastIndexOf(QLatin1Char('<'), query);
                return wrap(request.mid(open + 1, query - open - 1), QString());
            }
            // The package keeps the item's id when it changes the item.
            ++changes;
            const qsizetype from = request.indexOf(QLatin1String("<ListID>")) + 8;
            const QString id = request.mid(from, request.indexOf(QLatin1Char('<'), from) - from);
            return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><ItemServiceModRs statusCode=\"0\" "
                                  "statusSeverity=\"Info\" statusMessage=\"Status OK\"><ItemServiceRet><ListID>")
                + id + QStringLiteral("</ListID></ItemServiceRet></ItemServiceModRs></QBXMLMsgsRs></QBXML>");
        };
        // The package's list is at hand before anything is timed.
        itemsAnswer();
    }
    if (!modQuickBooks::QbRequestProcessor && !modQuickBooks::StartQuickBooksSession()) {
        state.SkipWithError("no session with the scripted package");
        return false;
    }
    return true;
}

void BM_ExportItems(benchmark::State &state)
{
    if (!use(state))
        return;
    QString income, cogs, asset;
    for (auto _ : state) {
        state.PauseTiming();
        modQuickBooks::Collections = {};
        changes = 0;
        // The ids the last run stored go back, so every run does the same work.
        Module1::mConn->Execute(QStringLiteral("UPDATE Product SET ListID='I' || ProductKey"));
        state.ResumeTiming();
        const QString text = modQuickBooks::ExportItems({}, true, income, cogs, asset, 1, false);
        if (text != QStringLiteral("Added new 0 items and updated %1 items.").arg(kItems / 10)) {
            state.SkipWithError(text.left(200).toUtf8().constData());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// The same two lists joined in SQLite: the package's list loaded into a
// table, then joined with the local items, the differing rows counted.
void BM_JoinYardstick(benchmark::State &state)
{
    if (!use(state))
        return;
    ado::Connection &c = *Module1::mConn;
    c.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS QbItem (ListID TEXT, FullName TEXT, NameKey TEXT, "
                             "ItemType TEXT, Price REAL, Descr TEXT)"));
    for (auto _ : state) {
        state.PauseTiming();
        c.Execute(QStringLiteral("DELETE FROM QbItem"));
        state.ResumeTiming();
        c.BeginTrans();
        for (int i = 1; i <= kItems; ++i)
            c.Execute(QStringLiteral("INSERT INTO QbItem VALUES (?,?,?,?,?,?)"),
                      {QStringLiteral("I%1").arg(i), QStringLiteral("Item %1").arg(i),
                       QStringLiteral("Item %1").arg(i).trimmed().toUpper(), QStringLiteral("ItemServiceRet"),
                       packagePrice(i), QStringLiteral("Service %1").arg(i)});
        c.CommitTrans();
        const int differing =
            c.scalar(QStringLiteral("SELECT count(*) FROM Product p JOIN QbItem q ON q.NameKey = "
                                    "upper(trim(p.FullName)) WHERE q.ItemType='ItemServiceRet' AND (round(q.Price, 2) <> "
                                    "round(p.SalesPrice, 2) OR q.Descr <> p.InvDescription OR q.FullName <> p.ProductName)"))
                .toInt();
        if (differing != kItems / 10) {
            state.SkipWithError("the join found another count");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

}

BENCHMARK(BM_JoinYardstick)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK(BM_ExportItems)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    modQuickBooks::EndQuickBooksSession();
    package().reset();
    BenchDatabase::release();
    return 0;
}
namespace {

// The part of the export that reads the package's answer: the parse of the
// 20,000 item records alone, to tell it from the matching and comparing.
void BM_ParseItemsAnswer(benchmark::State &state)
{
    if (!use(state))
        return;
    for (auto _ : state) {
        modQuickBooks::Collections = {};
        if (!modQuickBooks::ParseQueryResponse(itemsAnswer(), 4)) {
            state.SkipWithError("the answer was not read");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

}

BENCHMARK(BM_ParseItemsAnswer)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
