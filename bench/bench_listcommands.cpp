// The document list's commands on many documents, each against a yardstick
// measured in the same run:
//  - the list report of 100,000 invoices laid out and written to a PDF file
//    by the program's own writer, against Qt's QPdfWriter painting the same
//    rows' texts at the same places (the limit is 2×);
//  - deleting an invoice with 20 payments and 2 work orders, against the
//    bare delete statements of the same rows in one transaction (3×);
//  - invoices from 100 picked sales orders, against the conversion routine
//    run 100 times alone (3×).
// Both engines for the database benchmarks (the server when TRO_PG_CONNINFO
// is set).

#include "core/EventLog.h"
#include "encoders/pdf/PDFPrinter.h"
#include "lists/DocumentDelete.h"
#include "sales/FromSelectedRows.h"
#include "lists/ListReport.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Transaction.h"
#include "rendering/PdfExport.h"
#include "sales/OneStepInvoice.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include "bench/BenchDatabase.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

// Created on the first call and removed with its contents when the program ends. Both PDF
// benchmarks write here, under different file names.
QTemporaryDir &outFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// ---- the list report ------------------------------------------------------------

const int kReportRows = BenchSize::pick(100000, 1000);

// The invoice list's rows as its recordset holds them after a load.
const ado::RecordsetPtr &invoiceRows()
{
    // Filled once, on the first call, and then shared, so both PDF benchmarks read the same rows.
    // Both fetch it before their loops, which keeps the filling out of the measured time.
    static const ado::RecordsetPtr rs = [] {
        auto r = ado::Recordset::create();
        r->appendField(QStringLiteral("InvNomer"), ado::adVarWChar, 50);
        // The fields are appended before Open. Their order matters too: the yardstick pairs the
        // first detail control with the first field, the second with the second, and so on.
        r->appendField(QStringLiteral("Date"), ado::adDate, 0);
        r->appendField(QStringLiteral("FullName"), ado::adVarWChar, 100);
        r->appendField(QStringLiteral("Total"), ado::adDouble, 0);
        r->appendField(QStringLiteral("BalanceDue"), ado::adDouble, 0);
        r->Open();
        const QDateTime day(QDate(2015, 6, 3), QTime(0, 0));
        for (int i = 1; i <= kReportRows; ++i) {
            r->AddNew();
            r->setValue(QStringLiteral("InvNomer"), QString::number(100000 + i));
            // Dates run through 3000 days and start again, and the names repeat after 700
            // customers.
            r->setValue(QStringLiteral("Date"), day.addDays(i % 3000));
            r->setValue(QStringLiteral("FullName"), QStringLiteral("Customer number %1 of the shop").arg(i % 700));
            r->setValue(QStringLiteral("Total"), i * 1.375);
            // Every third invoice stays open: row 3 has a balance of 1.5, rows 1 and 2 have 0.
            r->setValue(QStringLiteral("BalanceDue"), i % 3 ? 0.0 : i * 0.5);
            r->Update();
        }
        return r;
    }();
    return rs;
}

// A4 in twips (1440 to the inch): 11906 x 16838 is 210 x 297 mm, and a margin of 700 is about 12
// mm.
void a4(Rendering::PageState &s)
{
    s.PageWidth = 11906;
    s.PageHeight = 16838;
    s.LeftMargin = s.TopMargin = s.BottomMargin = 700;
}

// Measures layout and PDF export together. The design, the rows and the paths are prepared before
// the loop.
void BM_ListReportPdf(benchmark::State &state)
{
    const ado::RecordsetPtr &rows = invoiceRows();
    const ListReport::Design design = ListReport::designFor(QStringLiteral("Invoice"), QStringLiteral("Invoices"));
    const QString path = outFolder().filePath(QStringLiteral("list.pdf"));
    const QString metrics = ProgramFolder::shippedFile(QStringLiteral("Helvetica.afm"));
    qint32 pages = 0;
    for (auto _ : state) {
        // Fresh lists and page state in each round; otherwise pages of the previous round could be
        // carried into the next one.
        Rendering::PageLists lists;
        Rendering::PageState pageState;
        a4(pageState);
        QString why;
        if (!ListReport::layOut(design, rows, lists, pageState, &why)) {
            state.SkipWithError("layout failed");
            return;
        }
        Rendering::PdfExport pdf;
        pdf.workFolder = outFolder().path();
        pdf.fontFolder = metrics.isEmpty() ? QString() : QFileInfo(metrics).absolutePath();
        QString error;
        bool written = false;
        // Two things have to hold for a round to count: the export reports success, and it says
        // that a file was really written. The path comes from a callback, so nobody has to be
        // asked for a file name.
        if (!pdf.Export(lists, pageState.PageCount, [&path] { return path; }, &error, &written) || !written) {
            state.SkipWithError("pdf failed");
            return;
        }
        pages = pageState.PageCount;
    }
    state.counters["pages"] = pages;
    // Read after the loop, so it is the size of the file the last round left behind.
    state.counters["bytes"] = double(QFileInfo(path).size());
}

// Qt's PDF writer painting the same texts at the same places: the detail
// line's five values, the page header's captions and the page number.
void BM_QPdfWriterYardstick(benchmark::State &state)
{
    const ado::RecordsetPtr &rows = invoiceRows();
    const ListReport::Design design = ListReport::designFor(QStringLiteral("Invoice"), QStringLiteral("Invoices"));
    const QString path = outFolder().filePath(QStringLiteral("yard.pdf"));
    // The rows that fit on a page, with a row height of 240 and a page header of 780: 14553 / 240
    // gives 60. 100,000 rows therefore take 1667 pages. If the row or header height changes, the
    // steps of y below must change with it.
    const int perPage = (16838 - 700 - 105 - 700 - 780) / 240;
    for (auto _ : state) {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 1440 dots per inch one painter unit is one twip, so the positions of the design can
        // be used without scaling.
        writer.setResolution(1440);
        QPainter p(&writer);
        p.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
        int y = 700 + 780;
        int page = 1;
        const qsizetype count = rows->fetchedCount();
        for (qsizetype r = 0; r < count; ++r) {
            // Rows 0, 60, 120 and so on start a page. Row 0 needs the header as well, but no
            // newPage, because the writer already begins with an open page.
            if ((r % perPage) == 0) {
                if (r > 0) {
                    writer.newPage();
                    ++page;
                }
                y = 700;
                // Controls without a fixed text are passed over; the page number is drawn on its
                // own after the loop.
                for (const ListReport::Control &c : design.pageHeader.controls)
                    if (!c.text.isEmpty())
                        p.drawText(QRectF(700 + c.left, y + c.top, c.width, c.height), Qt::AlignHCenter, c.text);
                p.drawText(QRectF(700 + 7830, y + 15, 585, 240), Qt::AlignHCenter, QString::number(page));
                y += 780;
            }
            int col = 0;
            for (const ListReport::Control &c : design.detail.controls) {
                // Values go through the report's own formatValue, so the cost of formatting is
                // part of the yardstick too. col moves on with each control and picks the matching
                // field.
                const QString text = ListReport::formatValue(rows->valueAt(r, col++), c.format);
                p.drawText(QRectF(700 + c.left, y, c.width, c.height), c.alignment == 1 ? Qt::AlignRight : Qt::AlignLeft, text);
            }
            y += 240;
        }
        // Ending the painter finishes the document, so that work falls inside the measured round.
        p.end();
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

// ---- deleting an invoice ----------------------------------------------------------

constexpr int kPayments = 20;
// Also the highest key of the history invoices, which run from 1 to this number. resetOrders
// relies on that and deletes every invoice with a higher key.
const int kBackground = BenchSize::pick(20000, 200);

// A shop's history: invoices with lines, each paid once.
void fillHistory(const ado::ConnectionPtr &c)
{
    // Puts in the customer and product rows that the history and the later documents refer to by
    // customer 1 and codes such as P1.
    BenchDatabase::addInvoiceParties(c);
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company')"));
    c->BeginTrans();
    // The series yields i from 1 to kBackground, and each statement makes one row per i. For i = 7
    // that is invoice H7 with lines P1 and P2, and payment HP7, whose 10 covers the invoice total
    // of 10.
    const QString s = BenchDatabase::series(kBackground);
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Date, Customer, Total, Notes, OrdKey) "
                              "SELECT i, 'H' || i, i % 3, 0, '2015-06-01', 1, 10, '', 0 FROM ") + s);
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductCode, Quantity) SELECT 'H' || i, 'P1', 1 FROM ") + s);
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductCode, Quantity) SELECT 'H' || i, 'P2', 2 FROM ") + s);
    c->Execute(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Date, PaidAmount, Customer, Status) "
                              "SELECT i, 'HP' || i, '2015-06-02', 10, 1, 0 FROM ") + s);
    c->Execute(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer, Status, Date) "
                              "SELECT 'HP' || i, i, 'Invoice', 10, 'H' || i, 0, '2015-06-02' FROM ") + s);
    // No condition, so every product gets the same type and prices. The order lines of resetOrders
    // carry the same item type 2 and unit price 3.
    c->Execute(QStringLiteral("UPDATE Product SET ProdType=2, SalesPrice=3, YourCost=1"));
    c->CommitTrans();
    // Rows added with their keys leave the server's key sequences behind.
    if (c->engine() == ado::Engine::PostgreSQL)
        for (const char *t : {"invoice|invkey", "payment|paymentkey", "receiverdetail|recdetkey", "sorder|invkey"}) {
            // "invoice|invkey" splits into table and column. PostgreSQL takes the column name here
            // exactly as written, hence the lower case. After the call the next generated key is
            // 1000001, above the fixed keys from 800000 and 900001 used below, so generated and
            // fixed keys cannot collide.
            const QStringList p = QString::fromLatin1(t).split(u'|');
            c->scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 1000000)").arg(p[0], p[1]));
        }
    // Runs after the commit, so the planner's statistics cover the rows just added.
    c->executeScript(QStringLiteral("ANALYZE"));
}

// Lies above the history keys and the order keys. Payments take the 20 keys after it, 900002 to
// 900021. The work orders and their receipt lines take 900002 and 900003 in their own tables.
constexpr int kInvoice = 900001;

// The invoice DEL with five lines, paid by DP1 … DP20, and the work orders
// DW1 and DW2 made for it, each with two lines and its built receipt line.
void addDoomedInvoice(ado::Connection &c)
{
    // All rows go in under one transaction, so the delete that follows finds either the whole
    // invoice or nothing.
    ado::Transaction t(c);
    c.Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Date, Customer, Total, Notes, OrdKey) "
                             "VALUES (?, 'DEL', 0, 0, '2015-06-01', 1, 200, '', 0)"),
              {kInvoice});
    for (int i = 1; i <= 5; ++i)
        c.Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductCode, Quantity) VALUES ('DEL', ?, 1)"),
                  {QStringLiteral("P%1").arg(i)});
    // Twenty payments of 10 add up to the invoice total of 200. Payment 1 is DP1 with key 900002.
    for (int i = 1; i <= kPayments; ++i) {
        const QString number = QStringLiteral("DP%1").arg(i);
        c.Execute(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Date, PaidAmount, Customer, Status) "
                                 "VALUES (?, ?, '2015-06-02', 10, 1, 0)"),
                  {kInvoice + i, number});
        c.Execute(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer, Status, Date) "
                                 "VALUES (?, ?, 'Invoice', 10, 'DEL', 0, '2015-06-02')"),
                  {number, kInvoice});
    }
    // A work order is an Invoice row of TxnType 2. It names its invoice in Notes as 'Invoice:DEL',
    // and its OrdKey holds the key of its receipt line: DW1 has 900002 both as its own key and as
    // OrdKey.
    for (int w = 1; w <= 2; ++w) {
        const QString number = QStringLiteral("DW%1").arg(w);
        c.Execute(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductCode, ToDayReceiv) VALUES (?, 'm', 'P9', 1)"),
                  {kInvoice + w});
        c.Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Date, Customer, Total, Notes, OrdKey) "
                                 "VALUES (?, ?, 2, 0, '2015-06-01', 1, 0, 'Invoice:DEL', ?)"),
                  {kInvoice + w, number, kInvoice + w});
        for (int i = 1; i <= 2; ++i)
            c.Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductCode, Quantity) VALUES (?, ?, 1)"),
                      {number, QStringLiteral("P%1").arg(i)});
    }
    t.commit();
}

// Measures the program's complete delete, including finding the payments and work orders that
// belong to the invoice. Only the key and the number of the invoice are handed over.
void BM_DeleteInvoice(benchmark::State &state, const QString &engine)
{
    if (!BenchDatabase::use(state, engine, fillHistory))
        return;
    ado::Connection &c = *Module1::mConn;
    DocumentDelete::Dialog yes;
    // Every question is answered Yes and every message is swallowed, so the run never waits for a
    // person.
    yes.askYesNo = [](const QString &) { return true; };
    yes.inform = [](const QString &) {};
    DocumentDelete::Row row;
    row.regim = QStringLiteral("Invoice");
    row.key = kInvoice;
    row.number = QStringLiteral("DEL");
    for (auto _ : state) {
        state.PauseTiming();
        // The invoice is put back with the clock stopped, since each round deletes it. The keys
        // are fixed, so this works only if the previous round removed all the rows.
        addDoomedInvoice(c);
        state.ResumeTiming();
        if (DocumentDelete::run(c, row, yes) != DocumentDelete::Outcome::Deleted) {
            // SkipWithError marks the run as failed but does not leave the loop. Without the break
            // the next round would insert the same keys again.
            state.SkipWithError("not deleted");
            break;
        }
    }
}

// The same rows deleted by the bare statements, with every key and number
// already known.
void BM_DeleteYardstick(benchmark::State &state, const QString &engine)
{
    // Uses the same engine and the same history as BM_DeleteInvoice, so both delete from tables of
    // equal size.
    if (!BenchDatabase::use(state, engine, fillHistory))
        return;
    ado::Connection &c = *Module1::mConn;
    for (auto _ : state) {
        state.PauseTiming();
        addDoomedInvoice(c);
        state.ResumeTiming();
        // Opened after the clock is running again, so the commit counts as part of the yardstick.
        ado::Transaction t(c);
        // Numbers and keys are worked out from the counters the way addDoomedInvoice made them, so
        // no query is needed. Changing the numbering there means changing it here. In all there
        // are 40 deletes for payments, 6 for work orders and 2 for the invoice.
        for (int i = 1; i <= kPayments; ++i) {
            const QString number = QStringLiteral("DP%1").arg(i);
            c.Execute(QStringLiteral("delete from PaymentDetail where PaymentNomer=? and Payment='Invoice' and InvKey=?"),
                      {number, kInvoice});
            c.Execute(QStringLiteral("delete from Payment where PaymentNomer=?"), {number});
        }
        for (int w = 1; w <= 2; ++w) {
            c.Execute(QStringLiteral("delete from InvoiceDetail where InvNomer=?"), {QStringLiteral("DW%1").arg(w)});
            c.Execute(QStringLiteral("delete from ReceiverDetail where RecDetKey=?"), {kInvoice + w});
            c.Execute(QStringLiteral("delete from Invoice where InvKey=?"), {kInvoice + w});
        }
        c.Execute(QStringLiteral("delete from Invoice where InvKey=?"), {kInvoice});
        // The log entry is part of the yardstick, in addition to the bare deletes.
        Module1::Writelog(QStringLiteral("Invoice"), QStringLiteral("DEL"), QStringLiteral("Deleted"));
        c.Execute(QStringLiteral("delete from InvoiceDetail where InvNomer='DEL'"));
        t.commit();
    }
}

// ---- invoices from picked orders --------------------------------------------------

constexpr int kOrders = 100;
// The orders take keys 800000 to 800099, above the history and below the invoice of the delete
// benchmarks.
constexpr int kOrderBase = 800000;

// The 100 orders of customer 1, one a day, three lines each; what an
// earlier round made of them is removed first.
void resetOrders(ado::Connection &c)
{
    ado::Transaction t(c);
    // The lines go before their invoices, because the subquery finds their numbers through the
    // Invoice rows. In the other order it would find nothing and the lines would stay behind.
    c.Execute(QStringLiteral("delete from InvoiceDetail where InvNomer in (select InvNomer from Invoice where InvKey > ?)"),
              {kBackground});
    c.Execute(QStringLiteral("delete from Invoice where InvKey > ?"), {kBackground});
    c.Execute(QStringLiteral("delete from OrderDetail where InvKey >= ?"), {kOrderBase});
    c.Execute(QStringLiteral("delete from SOrder where InvKey >= ?"), {kOrderBase});
    // Order i gets key 800000 + i, number SO-i and the date i days after 1 January 2015, so SO-31
    // is dated 1 February. The total of 9 is the sum of its three lines at 3 each.
    for (int i = 0; i < kOrders; ++i) {
        const QString number = QStringLiteral("SO-%1").arg(i);
        c.Execute(QStringLiteral("INSERT INTO SOrder (InvKey, InvNomer, TxnType, Status, Date, Customer, SubTotal, Total, Shipping, "
                                 "Discount, Tax, Fee, Statement, Note2, Signature, KeyCode, CurrKey, ExchangeRate, Warehouse) "
                                 "VALUES (?, ?, 0, 0, ?, 1, 9, 9, 0, 0, 0, 0, '', '', '', 'G1', 1, 1, 1)"),
                  {kOrderBase + i, number, QDateTime(QDate(2015, 1, 1).addDays(i), QTime(0, 0))});
        for (int l = 1; l <= 3; ++l)
            c.Execute(QStringLiteral("INSERT INTO OrderDetail (InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
                                     "Extention, Taxable, ItemType, InvKey) VALUES (?, ?, ?, 'Part', 1, 3, 3, 'N', 2, ?)"),
                      {number, l, QStringLiteral("P%1").arg(l), kOrderBase + i});
    }
    t.commit();
}

// Every question of the conversion answered No, every message OK.
void quietDialogs()
{
    // A box with only an OK button gets OK, and any other box gets No. The responder stays
    // installed for later benchmarks until main clears it.
    Dialogs::setResponder([](const Dialogs::Request &r) {
        Dialogs::Answer a;
        a.result = r.buttons == Dialogs::OkOnly ? int(Dialogs::Ok) : int(Dialogs::No);
        return a;
    });
}

// Measures turning 100 picked orders into invoices in one call. BM_ConversionYardstick does the
// same orders one at a time with the bare conversion routine.
void BM_InvoicesFromPickedOrders(benchmark::State &state, const QString &engine)
{
    if (!BenchDatabase::use(state, engine, fillHistory))
        return;
    quietDialogs();
    QList<FromSelectedRows::OrderRow> rows;
    // Key and date repeat what resetOrders stores for order i. Since every reset brings back the
    // same orders, the list can be built once outside the loop.
    for (int i = 0; i < kOrders; ++i)
        rows << FromSelectedRows::OrderRow{kOrderBase + i, QDateTime(QDate(2015, 1, 1).addDays(i), QTime(0, 0))};
    for (auto _ : state) {
        state.PauseTiming();
        resetOrders(*Module1::mConn);
        state.ResumeTiming();
        // The invoice date is fixed, so the result does not depend on the day of the run.
        const FromSelectedRows::InvoiceBatch batch =
            FromSelectedRows::invoicesFromOrders(rows, [] { return false; }, QDate(2024, 3, 15));
        // A round that converts fewer orders does less work and would look faster than it is, so
        // it fails the benchmark.
        if (batch.made != kOrders) {
            state.SkipWithError("not every order was invoiced");
            break;
        }
    }
}

// Starts each round from the same reset orders and the same dialog answers as
// BM_InvoicesFromPickedOrders, so the difference is what the batch adds around the conversions.
void BM_ConversionYardstick(benchmark::State &state, const QString &engine)
{
    if (!BenchDatabase::use(state, engine, fillHistory))
        return;
    quietDialogs();
    for (auto _ : state) {
        state.PauseTiming();
        resetOrders(*Module1::mConn);
        state.ResumeTiming();
        int made = 0;
        for (int i = 0; i < kOrders; ++i) {
            // Fresh strings for every order, so no number or text from one conversion reaches the
            // next.
            QString number;
            QString combined;
            // A result above 0 counts as an invoice made; anything else leaves made short and
            // fails the check after the loop.
            if (Module1::CreateInvoiceFromSOrder(kOrderBase + i, number, combined) > 0)
                ++made;
        }
        if (made != kOrders) {
            state.SkipWithError("not every order was invoiced");
            break;
        }
    }
}

// Each yardstick is registered just before the benchmark it belongs to, so the two results stand
// next to each other in the output.
BENCHMARK(BM_QPdfWriterYardstick)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK(BM_ListReportPdf)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
// The number of rounds is set by hand. Left to itself the library goes by measured time, which
// leaves out the paused rebuilding, and could ask for many more rounds than the clock suggests.
BENCHMARK_CAPTURE(BM_DeleteYardstick, sqlite, QStringLiteral("sqlite"))->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(40));
BENCHMARK_CAPTURE(BM_DeleteInvoice, sqlite, QStringLiteral("sqlite"))->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(40));
// The captured name becomes part of the benchmark name, as in BM_DeleteYardstick/postgres, so a
// filter can pick one engine.
BENCHMARK_CAPTURE(BM_DeleteYardstick, postgres, QStringLiteral("postgres"))->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(40));
BENCHMARK_CAPTURE(BM_DeleteInvoice, postgres, QStringLiteral("postgres"))->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(40));
BENCHMARK_CAPTURE(BM_ConversionYardstick, sqlite, QStringLiteral("sqlite"))->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(5));
BENCHMARK_CAPTURE(BM_InvoicesFromPickedOrders, sqlite, QStringLiteral("sqlite"))->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(5));
BENCHMARK_CAPTURE(BM_ConversionYardstick, postgres, QStringLiteral("postgres"))->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(5));
BENCHMARK_CAPTURE(BM_InvoicesFromPickedOrders, postgres, QStringLiteral("postgres"))->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(5));

}

int main(int argc, char **argv)
{
    // Lets the run do without a display, but keeps a platform the caller has already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Painting text into a PDF needs Qt's font system, which exists only with a GUI application
    // object.
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    // Points the program folder at an empty temporary directory. It has to be set before the
    // benchmarks run, as they use the program's own code.
    qputenv("TRO_PROGRAM_DIR", home.path().toUtf8());
    // Takes the library's own options out of argc and argv, such as the benchmark filter.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the automatic answers that quietDialogs installed.
    Dialogs::setResponder({});
    // Lets go of the benchmark databases while the application object still exists, instead of
    // leaving it to the end of the process.
    BenchDatabase::release();
    return 0;
}
