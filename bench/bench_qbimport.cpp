// Imports from the accounting package on a database file and (with
// TRO_PG_CONNINFO) a server database, from answers of a scripted package:
//  - 20,000 customers: the walk of the import run (a savepoint per customer,
//    lookups by ListID and FullName, the insert) in one transaction, against
//    a bare prepared insert of the same rows in one transaction;
//  - 5,000 invoices of ten lines: the walk (header, number, lines, line taxes,
//    item lookups) against the bare inserts of the same header and line rows;
//  - the whole customer run with the query and the parse of the answer.
// Rows per second are the counters; the ratio of walk to bare is the figure.

#include "accounting/ImportDb.h"
#include "accounting/ImportRun.h"
#include "accounting/QbImport.h"
#include "accounting/modQuickBooks.h"
#include "core/Module1.h"
#include "platform/ado/Transaction.h"

#include "testsupport/ScriptedAccounting.cpp"
#include "testsupport/TestDatabase.h"
#include "bench/BenchDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

// The scripted answer holds this many records, BM_BareCustomers insists on finding exactly as many
// rows after the import, and the items counters multiply by it, so the three stay in step only
// through this constant.
const int kCustomers = BenchSize::pick(20000, 200);
const int kInvoices = BenchSize::pick(5000, 50);
// Each invoice counts as kLines + 1 rows in the counters, the header and its lines: 5,000 invoices
// make 55,000 rows an iteration.
constexpr int kLines = 10;
// Invoice i refers to customer i % kKnownCustomers + 1, so the references stay within 1 to
// kKnownCustomers, the very range that resetInvoices inserts.
const int kKnownCustomers = BenchSize::pick(1000, 10);
// Item numbers are taken modulo this and raised by one, so they run from 1 to 500. fill must store
// at least these products, or the item lookups of the invoice lines would miss.
constexpr int kItems = 500;

// Puts the records into a successful response. The name fills both ends of the response element,
// and the two-argument arg replaces both markers in one pass, so a percent sign within the body is
// not taken for a marker.
QString wrap(const QString &name, const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><%1QueryRs requestID=\"0\" statusCode=\"0\" "
                          "statusSeverity=\"Info\" statusMessage=\"Status OK\">%2</%1QueryRs></QBXMLMsgsRs></QBXML>")
        .arg(name, body);
}

// Returns a reference to one shared text, so a request costs no rebuilding of the records after
// the first call.
const QString &customersAnswer()
{
    // The static is filled by a lambda that runs once, on the first call.
    static const QString text = [] {
        QString body;
        // Every marker in the record takes the same number: for i = 7 the ListID is N7, both names
        // are Customer 7 and the phone is 555-7. No ListID or name occurs twice, so on an emptied
        // table each record is a new customer.
        for (int i = 1; i <= kCustomers; ++i)
            body += QStringLiteral("<CustomerRet><ListID>N%1</ListID><TimeModified>2016-01-01T10:00:00</TimeModified>"
                                   "<Name>Customer %1</Name><FullName>Customer %1</FullName><IsActive>true</IsActive>"
                                   "<CompanyName>Company %1</CompanyName><BillAddress><Addr1>%1 Main St</Addr1>"
                                   "<City>Springfield</City><State>IL</State><PostalCode>62701</PostalCode></BillAddress>"
                                   "<Phone>555-%1</Phone><Email>c%1@example.com</Email></CustomerRet>")
                        .arg(i);
        return wrap(QStringLiteral("Customer"), body);
    }();
    return text;
}

// Built once like the customers' answer. Its references must match rows that are already stored:
// ListID I1 to I500 from fill, and C1 upwards from resetInvoices.
const QString &invoicesAnswer()
{
    static const QString text = [] {
        QString body;
        for (int i = 1; i <= kInvoices; ++i) {
            QString lines;
            for (int l = 1; l <= kLines; ++l) {
                const int item = (i * kLines + l) % kItems + 1;
                // The chained arg calls fill the lowest marker left, so their order is invoice,
                // line, item. The invoice and line numbers together make the TxnLineID unique,
                // such as 12-3.
                lines += QStringLiteral("<InvoiceLineRet><TxnLineID>%1-%2</TxnLineID><ItemRef><ListID>I%3</ListID>"
                                        "<FullName>Item %3</FullName></ItemRef><Desc>Item %3</Desc><Quantity>3</Quantity>"
                                        "<Rate>3.33</Rate><Amount>10.00</Amount><SalesTaxCodeRef><FullName>Tax</FullName>"
                                        "</SalesTaxCodeRef></InvoiceLineRet>")
                             .arg(i)
                             .arg(l)
                             .arg(item);
            }
            // The amounts agree with the lines: ten of 10.00 make the subtotal of 100.00, five
            // percent of it is 5.00, and the total is 105.00. The lines go in as the last
            // argument, after the numbers have taken their markers.
            body += QStringLiteral("<InvoiceRet><TxnID>T%1</TxnID><TimeModified>2016-01-01T10:00:00</TimeModified>"
                                   "<RefNumber>%1</RefNumber><TxnDate>2016-01-01</TxnDate><CustomerRef><ListID>C%2</ListID>"
                                   "<FullName>Known %2</FullName></CustomerRef><Subtotal>100.00</Subtotal>"
                                   "<SalesTaxPercentage>5</SalesTaxPercentage><SalesTaxTotal>5.00</SalesTaxTotal>"
                                   "<TotalAmount>105.00</TotalAmount><CustomerSalesTaxCodeRef><FullName>Tax</FullName>"
                                   "</CustomerSalesTaxCodeRef><BillAddress><Addr1>1 Main St</Addr1><City>Springfield"
                                   "</City></BillAddress>%3</InvoiceRet>")
                        .arg(i)
                        .arg(i % kKnownCustomers + 1)
                        .arg(lines);
        }
        return wrap(QStringLiteral("Invoice"), body);
    }();
    return text;
}

// Seeds what the benchmarks share and do not change between iterations: the company, the warehouse
// and the products. Customers and invoices are left to the reset functions, which run before each
// import or insert pass.
void fill(const ado::ConnectionPtr &c)
{
    using BenchDatabase::series;
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Company (CompanyKey, CompanyName, ListID) VALUES (1, 'Shop', 'DB1')"));
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', '_Company')"));
    // Key, name and ListID all come from the same i, so the item reference I12 or Item 12 in an
    // answer leads to ProductKey 12. BM_BareInvoices relies on this when it writes the item number
    // as the key.
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, ListID, ProdType, "
                              "DateEdit) SELECT i, 'Item ' || i, 'Item ' || i, 'Item ' || i, 'I' || i, 2, "
                              "'2020-01-01 00:00:00' FROM ") + series(kItems));
    c->CommitTrans();
}

// Holder of the one scripted package, handed out by reference so that use can fill it and main can
// empty it at a chosen moment instead of at static destruction.
std::unique_ptr<TestSupport::ScriptedPackage> &package()
{
    static std::unique_ptr<TestSupport::ScriptedPackage> p;
    return p;
}

// Common start of every benchmark. False means that the caller must return at once without running
// its loop. The database comes first, then the package, then the session, which needs the package
// to answer it.
bool use(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fill))
        return false;
    // The package outlives the single benchmark: later ones find it here and keep using the same
    // responder.
    if (!package()) {
        package() = std::make_unique<TestSupport::ScriptedPackage>();
        package()->responder = [](const QString &request) {
            // The responder goes by the name of the query element alone; filters or other contents
            // of the request make no difference to the answer.
            if (request.contains(QLatin1String("<CustomerQueryRq")))
                return customersAnswer();
            if (request.contains(QLatin1String("<InvoiceQueryRq")))
                return invoicesAnswer();
            // Any other query gets a successful answer without records, under its own name: a
            // request with ItemQueryRq is answered by an empty ItemQueryRs. The expression is
            // static so that it is compiled once.
            static const QRegularExpression rq(QStringLiteral("<(\\w+)QueryRq"));
            return wrap(rq.match(request).captured(1), QString());
        };
    }
    // A session that an earlier benchmark opened is kept; a new one is started only while there is
    // no request processor.
    if (!modQuickBooks::QbRequestProcessor && !modQuickBooks::StartQuickBooksSession()) {
        state.SkipWithError("no session with the scripted package");
        return false;
    }
    return true;
}

// Without this the next import would meet the customers of the last one in its lookups and would
// no longer measure plain inserts.
void resetCustomers(ado::Connection &c)
{
    c.Execute(QStringLiteral("DELETE FROM Customer"));
}

// Brings the tables back to the same state before each iteration: no invoices, and just the
// customers that the answers refer to. Lines go before their headers, and headers before
// customers, so no row is left pointing at a deleted one on the way.
void resetInvoices(ado::Connection &c)
{
    c.Execute(QStringLiteral("DELETE FROM InvoiceDetail"));
    c.Execute(QStringLiteral("DELETE FROM Invoice"));
    c.Execute(QStringLiteral("DELETE FROM Customer"));
    // One transaction spares a commit for each customer.
    c.BeginTrans();
    // The name and ListID formed here must equal the CustomerRef of invoicesAnswer: Known 5 and C5
    // belong together in both places.
    for (int i = 1; i <= kKnownCustomers; ++i)
        c.Execute(QStringLiteral("INSERT INTO Customer (CustomNomer, FullName, ListID) VALUES (?, ?, ?)"),
                  {QStringLiteral("Known %1").arg(i), QStringLiteral("Known %1").arg(i), QStringLiteral("C%1").arg(i)});
    c.CommitTrans();
}

// The walk of the run: one transaction, a savepoint per record.
template <class R, class F>
void walk(const modQuickBooks::KeyedCollection<R> &records, F importOne)
{
    ado::Connection &c = *Module1::mConn;
    // Opened before the loop, so the transactions inside it nest in this one and nothing is final
    // until the commit at the end.
    ado::Transaction run(c);
    // One object spans all the records. It is built after the outer transaction and therefore
    // destroyed before it.
    QbImportDb::ItemCache items;
    for (const auto &r : records) {
        ado::Transaction one(c);
        // Any value that importOne returns is dropped, and the inner transaction is committed
        // either way.
        importOne(*r);
        one.commit();
    }
    // Falls within the measured time, as the commit of the bare inserts does, so both sides pay
    // for it.
    run.commit();
}

// Measures the walk alone. Emptying the table, the query and the parse happen in each iteration
// with the clock stopped; BM_CustomerRun is the one that times them together.
void BM_ImportCustomers(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    for (auto _ : state) {
        state.PauseTiming();
        resetCustomers(c);
        // Kind 0 fills colCustomers, which is read just below.
        if (!modQuickBooks::QueryAndParse(0)) {
            // SkipWithError only marks the benchmark as failed; the return is needed to leave the
            // loop.
            state.SkipWithError("the answer was not read");
            return;
        }
        // Plain auto makes an object of its own instead of a reference, and does so before the
        // clock starts.
        const auto records = modQuickBooks::colCustomers;
        state.ResumeTiming();
        walk(records, modQuickBooks::ImportCustomer);
    }
    // Three iterations of 20,000 customers count as 60,000 items, from which the library derives
    // the rate.
    state.SetItemsProcessed(state.iterations() * kCustomers);
}

// The columns the import writes for a new customer, in its order.
const QStringList customerColumns = {
    QStringLiteral("CompanyName"), QStringLiteral("CustomNomer"), QStringLiteral("FullName"), QStringLiteral("FirstName"),
    QStringLiteral("LastName"), QStringLiteral("BillingAddress1"), QStringLiteral("BillingAddress2"),
    QStringLiteral("BillingAddress3"), QStringLiteral("BillingAddress4"), QStringLiteral("BillingCity"),
    QStringLiteral("BillingState"), QStringLiteral("BillingCountry"), QStringLiteral("BillingPostalCode"),
    QStringLiteral("ShippAddress1"), QStringLiteral("ShippAddress2"), QStringLiteral("ShippAddress3"),
    QStringLiteral("ShippAddress4"), QStringLiteral("ShippCity"), QStringLiteral("ShippState"),
    QStringLiteral("ShippCountry"), QStringLiteral("ShippPostalCode"), QStringLiteral("ListID"), QStringLiteral("Phone1"),
    QStringLiteral("Phone2"), QStringLiteral("Hold"), QStringLiteral("Fax"), QStringLiteral("Contact"),
    QStringLiteral("AltContact"), QStringLiteral("Email"), QStringLiteral("JobStatus"), QStringLiteral("AccountNumber"),
    QStringLiteral("CreditLimit"), QStringLiteral("ItemSalesTax"), QStringLiteral("Sublevel"), QStringLiteral("JobDesc"),
    QStringLiteral("JobStartDate"), QStringLiteral("JobEndDate"), QStringLiteral("JobProjectedEndDate"),
    QStringLiteral("SalesTaxCode"), QStringLiteral("Parent"), QStringLiteral("Terms"), QStringLiteral("CustomerType"),
    QStringLiteral("JobType"), QStringLiteral("Comments"), QStringLiteral("DateEdit")};

// Yardstick: the rows the import writes, read back from one run of it, written
// again by one prepared insert of the same columns in one transaction.
void BM_BareCustomers(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    // From here to the loop is preparation outside the time: one real import supplies the rows, so
    // the yardstick writes the values that the import wrote and not a guess at them.
    resetCustomers(c);
    if (!modQuickBooks::QueryAndParse(0)) {
        state.SkipWithError("the answer was not read");
        return;
    }
    walk(modQuickBooks::colCustomers, modQuickBooks::ImportCustomer);
    // Names the columns explicitly, so result column n is entry n of customerColumns, and the
    // insert below can bind the values in the same order.
    const ado::QueryResult written = c.query(QStringLiteral("SELECT ") + customerColumns.join(u',')
                                             + QStringLiteral(" FROM Customer ORDER BY CustomerKey"));
    // Fewer or more rows would make the comparison uneven, since the counter assumes kCustomers.
    if (written.rows != kCustomers) {
        state.SkipWithError("the import did not write every customer");
        return;
    }
    // The values are unpacked beforehand, so the timed loop only binds and executes.
    std::vector<QVariantList> rows(size_t(written.rows));
    for (qsizetype r = 0; r < written.rows; ++r)
        for (int col = 0; col < customerColumns.size(); ++col)
            rows[size_t(r)] << written.value(r, col);
    // One question mark plus a repeated one for each further column: 45 columns give 1 + 44
    // parameters. Adding a name to the list is enough to extend both the read and the insert.
    const QString insert = QStringLiteral("INSERT INTO Customer (") + customerColumns.join(u',') + QStringLiteral(") VALUES (?")
        + QStringLiteral(",?").repeated(customerColumns.size() - 1) + u')';
    for (auto _ : state) {
        state.PauseTiming();
        resetCustomers(c);
        state.ResumeTiming();
        // Begin and commit are inside the time, matching the outer transaction of walk.
        c.BeginTrans();
        for (const QVariantList &row : rows)
            c.Execute(insert, row);
        c.CommitTrans();
    }
    state.SetItemsProcessed(state.iterations() * kCustomers);
}

// The yardstick of earlier runs, kept for comparison: twelve of the columns only.
void BM_BareCustomersNarrow(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    // The same moment as the TimeModified of the scripted records.
    const QDateTime time(QDate(2016, 1, 1), QTime(10, 0));
    for (auto _ : state) {
        state.PauseTiming();
        resetCustomers(c);
        state.ResumeTiming();
        c.BeginTrans();
        // Builds the values of customersAnswer directly, with no import beforehand. Unlike in
        // BM_BareCustomers, forming the strings is part of the measured time.
        for (int i = 1; i <= kCustomers; ++i)
            c.Execute(QStringLiteral("INSERT INTO Customer (CompanyName, CustomNomer, FullName, BillingAddress1, BillingCity, "
                                     "BillingState, BillingPostalCode, ListID, Phone1, Hold, Email, DateEdit) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {QStringLiteral("Company %1").arg(i), QStringLiteral("Customer %1").arg(i),
                       QStringLiteral("Customer %1").arg(i), QStringLiteral("%1 Main St").arg(i),
                       QStringLiteral("Springfield"), QStringLiteral("IL"), QStringLiteral("62701"),
                       QStringLiteral("N%1").arg(i), QStringLiteral("555-%1").arg(i), 0,
                       QStringLiteral("c%1@example.com").arg(i), time});
        c.CommitTrans();
    }
    state.SetItemsProcessed(state.iterations() * kCustomers);
}

void BM_ImportInvoices(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    for (auto _ : state) {
        state.PauseTiming();
        resetInvoices(c);
        // Kind 8 fills colSalesDocs.
        if (!modQuickBooks::QueryAndParse(8)) {
            state.SkipWithError("the answer was not read");
            return;
        }
        const auto records = modQuickBooks::colSalesDocs;
        state.ResumeTiming();
        // walk passes one argument to its function, so the lambda supplies the second.
        walk(records, [](const cInvoice &d) { return modQuickBooks::ImportSalesDocument(d, QString()); });
    }
    // Headers and lines both count, as in BM_BareInvoices, so the two rates can be set side by
    // side.
    state.SetItemsProcessed(state.iterations() * kInvoices * (kLines + 1));
}

void BM_BareInvoices(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    const QDateTime time(QDate(2016, 1, 1), QTime(10, 0));
    for (auto _ : state) {
        state.PauseTiming();
        resetInvoices(c);
        state.ResumeTiming();
        c.BeginTrans();
        for (int i = 1; i <= kInvoices; ++i) {
            // The same text goes into the header and into each of its lines, and ties them
            // together.
            const QString number = QString::number(i);
            // The figures are those of the scripted invoice: 100.00 plus 5.00 tax is 105.00. The
            // customer follows the formula of the answer, so invoice 999 goes to customer 1000 and
            // invoice 1000 to customer 1.
            c.Execute(QStringLiteral("INSERT INTO Invoice (TxnType, InvNomer, Date, Customer, SubTotal, Total, Tax, TxnID, "
                                     "TaxRate, TaxCode, KeyCode, Comments, CalcTax, BillAddress1, BillAddress2, "
                                     "BillAddress3, BillAddress4, BillAddress5, ShipTo1, ShipTo2, ShipTo3, ShipTo4, "
                                     "ShipTo5, Tobeprinted, TaxCodeCust, DateEdit, Warehouse) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {0, number, time, i % kKnownCustomers + 1, 100.0, 105.0, 5.0, QStringLiteral("T%1").arg(i), 5.0, 0,
                       QString(), QString(), 1, QStringLiteral("1 Main St"), QStringLiteral("Springfield   "), QString(),
                       QString(), QString(), QString(), QString(), QString(), QString(), QString(), 0, 0, time, 1});
            for (int l = 1; l <= kLines; ++l) {
                const int item = (i * kLines + l) % kItems + 1;
                // Tax is worked out in advance at five percent: 0.50 on the amount of 10.00 gives
                // 10.50, and the price of 3.33 becomes 3.4965, written as 3.5.
                c.Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, TxnLineID, Description, UnitPrice, ItemType, "
                                         "Taxable, Quantity, Extention, Tax, PriceWithTax, AmountWithTax, Warehouse, "
                                         "ProductKey, ProductCode) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                          {number, QStringLiteral("%1-%2").arg(i).arg(l), QStringLiteral("Item %1").arg(item), 3.33, 0,
                           QStringLiteral("Y"), 3.0, 10.0, 0.5, 3.5, 10.5, 1, item, QStringLiteral("Item %1").arg(item)});
            }
        }
        c.CommitTrans();
    }
    state.SetItemsProcessed(state.iterations() * kInvoices * (kLines + 1));
}

// The whole customer run: the query, the parse of the 20,000 answers and the walk.
void BM_CustomerRun(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    for (auto _ : state) {
        state.PauseTiming();
        resetCustomers(c);
        state.ResumeTiming();
        // All of it is timed; only emptying the table is not.
        QbImportRun::run(QStringLiteral("Customer"), {}, {});
    }
    state.SetItemsProcessed(state.iterations() * kCustomers);
}

}

// The iteration count is fixed because the library would otherwise repeat the benchmark with
// growing counts, and the costly untimed preparation with it.
BENCHMARK_CAPTURE(BM_ImportCustomers, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareCustomers, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareCustomersNarrow, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_ImportInvoices, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareInvoices, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_CustomerRun, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(2));
// The same six again with the other engine name, which use passes on to BenchDatabase.
BENCHMARK_CAPTURE(BM_ImportCustomers, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareCustomers, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareCustomersNarrow, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_ImportInvoices, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareInvoices, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_CustomerRun, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(2));

// Written out instead of using the library's macro, because a Qt application object must surround
// the runs and the shared state must be taken down in order afterwards.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The session ends while the package that answers it still exists; only then is the package
    // dropped, and the database is released last.
    modQuickBooks::EndQuickBooksSession();
    package().reset();
    BenchDatabase::release();
    return 0;
}
