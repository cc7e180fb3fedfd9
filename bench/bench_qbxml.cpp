// Reading the accounting package's answers into the record collections: an
// item query answer of 20,000 items and an invoice query answer of 50,000
// invoice lines (5,000 invoices of ten lines, one of them a line group),
// against the yardstick run alongside: xmllint --stream --noout on the same
// files (a streaming well-formedness check that builds nothing). Compare the
// real times of each pair; the answers are read from text in memory, as they
// come from the request processor, xmllint reads the file. Two more figures
// per answer show what the tokenizing alone costs: the response tokenizer
// walking the tokens and building nothing, and Qt's stream reader doing the
// same at its fastest (UTF-8 bytes, no namespace processing).

#include "accounting/qbxml/ResponseReader.h"
#include "accounting/qbxml/ResponseTokenizer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include "BenchSize.h"

namespace {

// Forms the whole answer in memory. The line breaks between the elements are part of the text, so
// the tokenizers meet white space between tags too.
QString itemsAnswer()
{
    QString s = QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n<ItemQueryRs requestID=\"0\" "
                               "statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">\n");
    for (int i = 0; i < 20000; ++i) {
        // Every marker takes the same i, which keeps the ListIDs and names distinct. The
        // description holds an escaped ampersand, so the readers have an entity to resolve in each
        // item.
        s += QStringLiteral(
                 "<ItemInventoryRet>\n<ListID>8000%1-1197759%1</ListID>\n<TimeCreated>2015-01-02T10:00:00-05:00"
                 "</TimeCreated>\n<TimeModified>2015-06-03T14:30:15-07:00</TimeModified>\n<EditSequence>14333670%1"
                 "</EditSequence>\n<Name>Part %1</Name>\n<FullName>Hardware:Fasteners:Part %1</FullName>\n"
                 "<IsActive>true</IsActive>\n<ParentRef>\n<ListID>80000002-1197759001</ListID>\n<FullName>"
                 "Hardware:Fasteners</FullName>\n</ParentRef>\n<Sublevel>2</Sublevel>\n<SalesTaxCodeRef>\n<ListID>"
                 "80000001-1197759000</ListID>\n<FullName>Tax</FullName>\n</SalesTaxCodeRef>\n<SalesDesc>Stainless "
                 "fastener, pack of %1 &amp; washers</SalesDesc>\n<SalesPrice>12.50</SalesPrice>\n<IncomeAccountRef>\n"
                 "<ListID>80000004-1197759997</ListID>\n<FullName>Income:Parts</FullName>\n</IncomeAccountRef>\n"
                 "<PurchaseDesc>Fastener %1</PurchaseDesc>\n<PurchaseCost>6.25</PurchaseCost>\n<COGSAccountRef>\n"
                 "<ListID>80000006-1197759999</ListID>\n<FullName>Cost of Goods Sold</FullName>\n</COGSAccountRef>\n"
                 "<PrefVendorRef>\n<ListID>80000009-1197760000</ListID>\n<FullName>Bolt Co</FullName>\n"
                 "</PrefVendorRef>\n<AssetAccountRef>\n<ListID>80000007-1197759999</ListID>\n<FullName>Inventory Asset"
                 "</FullName>\n</AssetAccountRef>\n<ReorderPoint>10</ReorderPoint>\n<QuantityOnHand>%1</QuantityOnHand>"
                 "\n<AverageCost>6.1</AverageCost>\n<QuantityOnOrder>0</QuantityOnOrder>\n<QuantityOnSalesOrder>0"
                 "</QuantityOnSalesOrder>\n</ItemInventoryRet>\n")
                 .arg(i);
    }
    s += QStringLiteral("</ItemQueryRs>\n</QBXMLMsgsRs>\n</QBXML>\n");
    return s;
}

QString invoicesAnswer()
{
    QString s = QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n<InvoiceQueryRs requestID=\"0\" "
                               "statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">\n");
    // Kept as a template with its markers open: arg returns a new string, so the same text serves
    // each plain line and the group's component. The first marker is the invoice, the second the
    // line.
    const QString line = QStringLiteral(
        "<InvoiceLineRet>\n<TxnLineID>%1-%2</TxnLineID>\n<ItemRef>\n<ListID>8000%2-1197759%2</ListID>\n<FullName>"
        "Hardware:Fasteners:Part %2</FullName>\n</ItemRef>\n<Desc>Stainless fastener, pack of %2</Desc>\n<Quantity>%2"
        "</Quantity>\n<Rate>12.50</Rate>\n<Amount>125.00</Amount>\n<SalesTaxCodeRef>\n<ListID>80000001-1197759000"
        "</ListID>\n<FullName>Tax</FullName>\n</SalesTaxCodeRef>\n</InvoiceLineRet>\n");
    for (int d = 0; d < 5000; ++d) {
        // The totals agree with each other: 7.75 percent of 1250.00 is 96.875, rounded to 96.88,
        // and the sum is 1346.88.
        s += QStringLiteral(
                 "<InvoiceRet>\n<TxnID>%1-1433367015</TxnID>\n<TimeCreated>2015-06-03T14:30:15-07:00</TimeCreated>\n"
                 "<TimeModified>2015-06-03T14:30:15-07:00</TimeModified>\n<EditSequence>1433367015</EditSequence>\n"
                 "<TxnNumber>%1</TxnNumber>\n<CustomerRef>\n<ListID>80000001-1</ListID>\n<FullName>Acme</FullName>\n"
                 "</CustomerRef>\n<ARAccountRef>\n<ListID>80000003-1</ListID>\n<FullName>Accounts Receivable"
                 "</FullName>\n</ARAccountRef>\n<TxnDate>2015-06-03</TxnDate>\n<RefNumber>%1</RefNumber>\n"
                 "<BillAddress>\n<Addr1>Acme</Addr1>\n<Addr2>1 Main St</Addr2>\n<City>Springfield</City>\n<State>IL"
                 "</State>\n<PostalCode>62701</PostalCode>\n</BillAddress>\n<IsPending>false</IsPending>\n"
                 "<IsFinanceCharge>false</IsFinanceCharge>\n<DueDate>2015-07-03</DueDate>\n<ShipDate>2015-06-03"
                 "</ShipDate>\n<Subtotal>1250.00</Subtotal>\n<SalesTaxPercentage>7.75</SalesTaxPercentage>\n"
                 "<SalesTaxTotal>96.88</SalesTaxTotal>\n<AppliedAmount>0.00</AppliedAmount>\n<BalanceRemaining>"
                 "1346.88</BalanceRemaining>\n<Memo>Thank you</Memo>\n<IsPaid>false</IsPaid>\n")
                 .arg(d);
        // Numbers 0 to 6 are the plain lines; the component further down takes 9, so its
        // TxnLineID, such as 3-9, does not collide with them.
        for (int l = 0; l < 7; ++l)
            s += line.arg(d).arg(l);
        // One group of one component: seven plain lines, the group line, the
        // component and the closing line make ten lines.
        s += QStringLiteral("<InvoiceLineGroupRet>\n<TxnLineID>%1-G</TxnLineID>\n<ItemGroupRef>\n<ListID>G-1</ListID>\n"
                            "<FullName>Kits:Kit</FullName>\n</ItemGroupRef>\n<Desc>Kit</Desc>\n<Quantity>1</Quantity>\n"
                            "<TotalAmount>99.00</TotalAmount>\n")
                 .arg(d)
            + line.arg(d).arg(9) + QStringLiteral("</InvoiceLineGroupRet>\n</InvoiceRet>\n");
    }
    s += QStringLiteral("</InvoiceQueryRs>\n</QBXMLMsgsRs>\n</QBXML>\n");
    return s;
}

// One answer in the three forms its readers take: the text for the response reader and its
// tokenizer, the UTF-8 bytes for Qt's reader, and the path of a file for xmllint.
struct Answer
{
    QString text;
    QByteArray utf8;
    QString path;
};

// A function-local static: the folder is created on first use and removed with its files when the
// program ends, so the paths stay valid for all the benchmarks.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Builds an answer on first request and keeps it, so the benchmarks on the same answer read
// identical data. The argument must be 0 for the items or 1 for the invoices, as it indexes an
// array of two.
const Answer &answer(int which)
{
    static Answer answers[2];
    Answer &a = answers[which];
    // An empty text marks an answer not built yet.
    if (a.text.isEmpty()) {
        a.text = which == 0 ? itemsAnswer() : invoicesAnswer();
        a.path = folder().filePath(which == 0 ? QStringLiteral("items.xml") : QStringLiteral("invoices.xml"));
        // The file object is local to this block, so it is closed, and its buffer written out,
        // before the path is given to anyone.
        QFile f(a.path);
        a.utf8 = a.text.toUtf8();
        if (f.open(QIODevice::WriteOnly))
            f.write(a.utf8);
    }
    return a;
}

// Times the full reading into collections. The expected count guards the figure: a reader that
// stopped early would look fast, so a short count fails the benchmark.
void parse(benchmark::State &state, int which, int kind, qsizetype expected)
{
    // Fetched before the loop, so building the answer and writing its file stay out of the time.
    const Answer &a = answer(which);
    modQuickBooks::ReadLimits limits;
    // A constant in place of chance keeps every iteration alike.
    const modQuickBooks::RandomSource random = [] { return 0.5; };
    for (auto _ : state) {
        // New in each iteration, so the counts start from nothing; releasing the records is part
        // of the time as well.
        modQuickBooks::QbCollections collections;
        const auto result = modQuickBooks::readQueryResponse(a.text, kind, collections, limits, random);
        // For invoices the lines are counted, not the documents, since the lines are what the
        // benchmark is sized by.
        const qsizetype read = which == 0 ? collections.colItems.count() : collections.colSalesDocLines.count();
        if (result.outcome != modQuickBooks::ReadOutcome::Read || read != expected) {
            state.SkipWithError("the answer was not read whole");
            break;
        }
        // Keeps the compiler from discarding work whose result is not otherwise used.
        benchmark::DoNotOptimize(collections);
    }
    // Size of the answer in millions of UTF-8 bytes, not of the 16-bit units that the text
    // occupies in memory.
    state.counters["MB"] = double(a.text.toUtf8().size()) / 1e6;
}

// Starts a new process in each iteration, so its start and end are included in the time.
void xmllint(benchmark::State &state, int which)
{
    const Answer &a = answer(which);
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), a.path});
        // Waits up to 600,000 ms, ten minutes, in place of the much shorter default. The wait also
        // fails if the program cannot be started.
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("xmllint failed");
            break;
        }
    }
}

// Walks the same text as parse, so the difference between the two is roughly the cost of building
// the records.
void tokens(benchmark::State &state, int which)
{
    const Answer &a = answer(which);
    for (auto _ : state) {
        modQuickBooks::ResponseTokenizer in(a.text);
        qsizetype n = 0;
        while (!in.atEnd()) {
            in.next();
            ++n;
        }
        // Checked after the loop, because a walk that broke off on bad input would otherwise pass
        // for a quick one.
        if (in.hasError()) {
            state.SkipWithError("not well-formed");
            break;
        }
        benchmark::DoNotOptimize(n);
    }
}

void qtTokens(benchmark::State &state, int which)
{
    const Answer &a = answer(which);
    for (auto _ : state) {
        // A reader goes through its input once, so each iteration needs a new one. It gets the
        // bytes prepared in answer, which keeps the conversion out of the time.
        QXmlStreamReader in(a.utf8);
        in.setNamespaceProcessing(false);
        qsizetype n = 0;
        // atEnd is also true once the reader has met an error, so leaving the loop does not prove
        // that the document was read to its end.
        while (!in.atEnd()) {
            in.readNext();
            ++n;
        }
        if (in.hasError()) {
            state.SkipWithError("not well-formed");
            break;
        }
        benchmark::DoNotOptimize(n);
    }
}

// The library calls a function with the state alone, so these wrappers fix the answer, and for
// parse also the kind and the expected count. Kind 4 goes with the items.
void BM_ParseItems20k(benchmark::State &state) { parse(state, 0, 4, 20000); }
void BM_XmllintItems20k(benchmark::State &state) { xmllint(state, 0); }
void BM_TokensItems20k(benchmark::State &state) { tokens(state, 0); }
void BM_QtTokensItems20k(benchmark::State &state) { qtTokens(state, 0); }
// Kind 8 goes with the invoices. The 50,000 are 5,000 invoices of seven plain lines and three from
// the group.
void BM_ParseInvoiceLines50k(benchmark::State &state) { parse(state, 1, 8, 50000); }
void BM_XmllintInvoiceLines50k(benchmark::State &state) { xmllint(state, 1); }
void BM_TokensInvoiceLines50k(benchmark::State &state) { tokens(state, 1); }
void BM_QtTokensInvoiceLines50k(benchmark::State &state) { qtTokens(state, 1); }

// Real time is used throughout because xmllint works in a child process, whose processor time
// would not show in this one's.
BENCHMARK(BM_ParseItems20k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XmllintItems20k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TokensItems20k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtTokensItems20k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseInvoiceLines50k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XmllintInvoiceLines50k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TokensInvoiceLines50k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtTokensInvoiceLines50k)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
