// The road a new shop owner takes, end to end, in a process of its own that
// opens an existing database the way the program does (settings, connection
// routine, upgrade check) and never builds the schema itself: a customer with
// a full address and tax code, an invoice of two lines with the tax picked,
// saved and opened again, printed to PDF and written as the e-mailed HTML
// page; then a sales order with the same lines taken into an invoice. The
// address lines, tax, total and balance must read the same, to the cent, in
// the editor, the database, the PDF text and the HTML page.
//
// This program is its own worker: started with TRO_ROAD_CONN set, it drives
// the road and prints what did not hold, one line each.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Money.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "database/admin/ServerAdmin.h"
#include "database/schema/DatabaseFile.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "encoders/tests/PdfTestTools.h"
#include "mail/html/HtmlPages.h"
#include "masterdata/CustomerEditor.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "rendering/PagePainting.h"
#include "rendering/PdfExport.h"
#include "rendering/TemplatePreview.h"
#include "sales/SalesConvert.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/WindowShot.h"
#include "templates/store/TemplateStore.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <QtTest>

#include <cstdio>

using namespace Sales;

namespace road {

// What the customer's address packs into: street, city, state, postal code
// and country on lines 1 to 5 (no second street line, so each part keeps a
// line of its own).
const QStringList kAddress = {QStringLiteral("12 Harbour Road"), QStringLiteral("Portsmouth"),
                              QStringLiteral("Hampshire"), QStringLiteral("PO1 2AB"),
                              QStringLiteral("United Kingdom")};
// Used both as the customer number and as the company name. newCustomer() finds the saved row by
// it and enterDocument() types it, so it must belong to exactly one customer.
const QString kCustomer = QStringLiteral("Tour Test Shop");

// Drives the editors in one worker process and gathers what did not hold. setUp() has to run
// first, because the later steps need its two keys and its Product rows. Every document entered
// has the same two lines, so checkOutputs() can hold each of them against the same fixed amounts.
class Road
{
public:
    // Empty means the road held. runWorker() prints one entry per line and exits with 1 when there
    // is an entry.
    QStringList failures;

    // Records a failure and goes on, so it does not guard the lines after it. A step that cannot
    // continue needs a return of its own, as checkOutputs() has for a row not found.
    void expect(bool ok, const QString &what)
    {
        if (!ok)
            failures << what;
    }
    // Compares text exactly, so amounts must also match in format: "10.340" is not "10.34".
    void same(const QString &got, const QString &want, const QString &what)
    {
        expect(got == want, QStringLiteral("%1: \"%2\", expected \"%3\"").arg(what, got, want));
    }

    // The connection the editors work on as well, so the checks read the database the road has
    // just written to.
    ado::ConnectionPtr conn() const { return Module1::RequireConnection(); }
    QVariant scalar(const QString &sql, const QVariantList &p = {}) const { return conn()->scalar(sql, p); }

    // Keys of the StateTax item and of the sales tax code "Tax", both 0 until setUp() has run. The
    // item is what the tax box of a document lists; the code belongs to the customer and is stored
    // with each document.
    int taxItem = 0, taxCode = 0;

    void setUp()
    {
        // The shop's own rows: two items and a sales tax of 7.5 %.
        conn()->Execute(QStringLiteral("UPDATE Company SET CompanyName=?, BillingAddress1=?"),
                        {QStringLiteral("Harbour Tools"), QStringLiteral("1 Quay Street")});
        // Seven values are bound in column order; HoldSales is 0 for each item.
        const QString item = QStringLiteral("INSERT INTO Product (ProductCode, ProductName, FullName, InvDescription, "
                                            "ProdType, TaxInv, SalesPrice, HoldSales) VALUES (?,?,?,?,?,?,?,0)");
        conn()->Execute(item, {QStringLiteral("WIDGET"), QStringLiteral("WIDGET"), QStringLiteral("WIDGET"),
                               QStringLiteral("Brass widget"), 2, 1, 100.75});
        // Sold three times: 3 x 12.35 = 37.05, which with one WIDGET at 100.75 makes a subtotal of
        // 137.80.
        conn()->Execute(item, {QStringLiteral("GADGET"), QStringLiteral("GADGET"), QStringLiteral("GADGET"),
                               QStringLiteral("Steel gadget"), 2, 1, 12.35});
        // The tax is a Product row too, with its percentage in SalesPrice. 7.5 % of 137.80 is
        // 10.335, stored and shown as 10.34, and 137.80 + 10.34 gives the total of 148.14.
        // Changing a price, a quantity or this rate means changing the expected amounts in
        // enterDocument() and checkOutputs().
        conn()->Execute(item, {QStringLiteral("StateTax"), QStringLiteral("StateTax"), QStringLiteral("StateTax"),
                               QStringLiteral("State tax"), 10, 0, 7.5});
        taxItem = scalar(QStringLiteral("select ProductKey from Product where FullName='StateTax'")).toInt();
        // This row is not inserted here; a new database has to bring it along.
        taxCode = scalar(QStringLiteral("select PKey from SalesTaxCode where TaxCode='Tax'")).toInt();
        expect(taxItem > 0 && taxCode > 0, QStringLiteral("tax item and tax code"));
    }

    // A new customer through the customer editor's logic.
    int newCustomer()
    {
        CustomerEditor e;
        // Set before Load(), which is to prepare an empty record and not fetch a stored one.
        e.pbNew = true;
        e.Load();
        e.setValue(QStringLiteral("CustomNomer"), kCustomer);
        e.setValue(QStringLiteral("CompanyName"), kCustomer);
        e.setValue(QStringLiteral("Email"), QStringLiteral("orders@tour-test.example"));
        e.setValue(QStringLiteral("BillingAddress1"), kAddress[0]);
        e.setValue(QStringLiteral("BillingCity"), kAddress[1]);
        e.setValue(QStringLiteral("BillingState"), kAddress[2]);
        e.setValue(QStringLiteral("BillingPostalCode"), kAddress[3]);
        e.setValue(QStringLiteral("BillingCountry"), kAddress[4]);
        // The field takes the key of the tax code, not its text.
        e.setValue(QStringLiteral("SalesTaxCode"), taxCode);
        // Has to follow the billing fields, since it copies what they hold now. checkOutputs()
        // expects the same five lines in ShipTo1 to ShipTo5.
        e.CopyBillingToShipping();
        const MasterData::SaveOutcome out = e.Save({});
        expect(out.saved, QStringLiteral("customer saved: ") + out.message);
        // The key is read from the table, not from the editor, so it also proves that the row was
        // written. Without a row it is 0, which run() reports.
        return scalar(QStringLiteral("select CustomerKey from Customer where CustomNomer=?"), {kCustomer}).toInt();
    }

    // Types into a grid cell as the user does.
    static void type(Invoice &w, int row, int column, const QString &text)
    {
        // The result of setData() is not looked at; a refused edit shows later as a wrong tax or
        // total.
        QAbstractItemModel *m = w.grdDataGrid->model();
        m->setData(m->index(row, column), text);
    }

    // Customer by its number, two lines, the tax picked; then saved.
    int enterDocument(Invoice &w)
    {
        // No window of this road may wait for a user: a question nobody
        // expected fails the road instead.
        w.doc.quickAddCustomer = [this](const QString &typed) {
            // The number typed is that of a saved customer, so neither this offer nor the one
            // below may come up. Both callbacks answer at once and leave the failure in the list.
            failures << QStringLiteral("quick add offered for \"%1\"").arg(typed);
            return -1;
        };
        w.doc.pickMatchingCustomer = [this](const QString &typed, const QList<QPair<int, QString>> &) {
            failures << QStringLiteral("matching customers offered for \"%1\"").arg(typed);
            return 0;
        };
        w.txtCustomNomer->setFocus();
        w.txtCustomNomer->setText(kCustomer);
        // setText() alone does not count as the user's editing. The Return key makes the field
        // take the number as finished input, which brings in the customer's address and tax code.
        QTest::keyClick(w.txtCustomNomer, Qt::Key_Return);
        // Only the code and the quantity are typed. The price has to come from the Product row, or
        // the expected tax and total cannot be reached.
        type(w, 0, LineCol::ProductCode, QStringLiteral("WIDGET"));
        type(w, 0, LineCol::Quantity, QStringLiteral("1"));
        w.doc.addLine();
        // The line was added to the document and not through the grid's model, so the model must
        // be reloaded before row 1 can be addressed.
        static_cast<SalesLineModel *>(w.grdDataGrid->model())->reload();
        type(w, 1, LineCol::ProductCode, QStringLiteral("GADGET"));
        type(w, 1, LineCol::Quantity, QStringLiteral("3"));
        QComboBox *tax = w.cmbTax[1];
        // Finds the entry by the product key it carries, not by its text; -1 when the tax item is
        // not in the list.
        const int at = tax->findData(taxItem);
        expect(at >= 0, QStringLiteral("tax item listed"));
        tax->setCurrentIndex(at);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand.
        emit tax->activated(at);
        // The tax shows at once, before any line changes.
        same(w.txtFields.value(taxBox)->text(), QStringLiteral("10.34"), w.pbRegim + QStringLiteral(" tax box after the pick"));
        w.cmdUpdate_Click();
        // A document still marked as changed after the update was not saved.
        expect(!w.doc.changed, w.pbRegim + QStringLiteral(" saved"));
        // The key of the saved document, by which checkOutputs() finds its row.
        return int(w.doc.headerNumber(QStringLiteral("InvKey")));
    }

    // The tax, total and balance boxes of the editor.
    static constexpr int taxBox = 16, totalBox = 17, balanceBox = 18;

    // Every output of the stored document agrees with the database.
    void checkOutputs(const QString &kind, int key, const QString &what)
    {
        // A table name cannot be bound as a parameter, so it is put into the text; it is one of
        // these two fixed names.
        const QString table = kind == QLatin1String("Order") ? QStringLiteral("SOrder") : QStringLiteral("Invoice");
        ado::Recordset h;
        h.Open(QStringLiteral("select * from %1 where InvKey=?").arg(table), conn(), ado::adOpenStatic,
               ado::adLockReadOnly, {key});
        // Everything below needs the stored row, so this check ends the method instead of only
        // recording a failure.
        if (h.EOF_()) {
            failures << what + QStringLiteral(": no row");
            return;
        }
        QStringList bill;
        for (int i = 1; i <= 5; ++i)
            bill << Module1::NzText(h.value(QStringLiteral("BillAddress%1").arg(i))).toString();
        same(bill.join(QLatin1Char('|')), kAddress.join(QLatin1Char('|')), what + QStringLiteral(" stored bill-to"));
        QStringList ship;
        for (int i = 1; i <= 5; ++i)
            ship << Module1::NzText(h.value(QStringLiteral("ShipTo%1").arg(i))).toString();
        same(ship.join(QLatin1Char('|')), kAddress.join(QLatin1Char('|')), what + QStringLiteral(" stored ship-to"));
        same(QString::number(Module1::NzDouble(h.value(QStringLiteral("TaxCodeCust")))), QString::number(taxCode),
             what + QStringLiteral(" customer tax code"));
        // Stored to the cent.
        const double tax = Module1::NzDouble(h.value(QStringLiteral("Tax")));
        const double total = Module1::NzDouble(h.value(QStringLiteral("Total")));
        const double balance = Module1::NzDouble(h.value(QStringLiteral("BalanceDue")));
        // Seventeen digits tell any two doubles apart, so an unrounded 10.335, or a sum a hair
        // away from 10.34, fails here although two decimals would look right.
        same(QString::number(tax, 'g', 17), QString::number(10.34, 'g', 17), what + QStringLiteral(" stored tax"));
        same(QString::number(total, 'g', 17), QString::number(148.14, 'g', 17), what + QStringLiteral(" stored total"));
        // No payment was entered, so the whole total is still due.
        same(QString::number(balance, 'g', 17), QString::number(148.14, 'g', 17), what + QStringLiteral(" stored balance"));

        // Opened again in the editor.
        Invoice w;
        // Kind, key and the "not new" mark must be in place before Form_Load(), which picks the
        // document to open by them.
        w.pbRegim = kind;
        w.pbInvKey = key;
        w.pbNew = false;
        expect(w.Form_Load(), what + QStringLiteral(" opens again"));
        same(w.txtFields.value(taxBox)->text(), QStringLiteral("10.34"), what + QStringLiteral(" editor tax"));
        same(w.txtFields.value(totalBox)->text(), QStringLiteral("148.14"), what + QStringLiteral(" editor total"));
        same(w.txtFields.value(balanceBox)->text(), QStringLiteral("148.14"), what + QStringLiteral(" editor balance"));
        // Checks only that each box holds one of the address lines, not which one; the order was
        // compared on the stored row above. An empty box fails, since kAddress has no empty entry.
        for (int i : {28, 27, 26, 25, 30})
            expect(kAddress.contains(w.txtFields.value(i)->text()),
                   what + QStringLiteral(" editor bill-to box shows ") + w.txtFields.value(i)->text());
        // Nothing was edited in this window, so its changed mark is cleared before it goes.
        w.SetChanged(false);

        // The printed page, read back from the PDF by pdftotext.
        Rendering::TemplatePreview p;
        // The preview reads the kind and the keys in Form_Load(), so they are set first. The PDF
        // export below takes its pages from this same object.
        p.pbRegim = kind;
        p.PrintKeys = {key};
        p.PrintNumbers = {QString()};
        p.Form_Load();
        expect(p.PageCount == 1, what + QStringLiteral(" one printed page"));
        // Pictures are saved only when TRO_SHOT_DIR is set. For "invoice of the order" the file is
        // RoadPrinted_invoice_of_the_order.png.
        const QByteArray shots = qgetenv("TRO_SHOT_DIR");
        if (!shots.isEmpty() && p.PageCount >= 1)
            Rendering::RenderPageImage(p, p, 1, 1.0)
                .save(QString::fromLocal8Bit(shots) + QStringLiteral("/RoadPrinted_") + what.simplified().replace(u' ', u'_')
                      + QStringLiteral(".png"));
        Rendering::PdfExport pdf;
        QTemporaryDir dir;
        // The folder is deleted together with dir, so dir must live until the PDF has been read
        // back.
        pdf.workFolder = dir.path();
        const QString metrics = ProgramFolder::shippedFile(QStringLiteral("Helvetica.afm"));
        // The exporter gets the folder that holds the metrics file, or an empty name when the file
        // is not found.
        pdf.fontFolder = metrics.isEmpty() ? QString() : QFileInfo(metrics).absolutePath();
        const QString target = dir.filePath(QStringLiteral("road.pdf"));
        QString error;
        bool written = false;
        // Two things must hold: the export succeeded, and it reports that a file was written.
        expect(pdf.Export(p, p.PageCount, [&] { return target; }, &error, &written) && written,
               what + QStringLiteral(" PDF written: ") + error);
        bool found = false;
        const QString text = PdfTest::pdfToText(target, &found);
        // A missing pdftotext is a failure on this road, while the demo test below skips instead.
        expect(found, QStringLiteral("pdftotext is installed"));
        // Neither amount is part of the other or of a price or line amount (100.75, 12.35, 37.05),
        // so finding it means that the tax or the total itself was printed.
        for (const QString &expected : kAddress + QStringList{QStringLiteral("10.34"), QStringLiteral("148.14")})
            expect(text.contains(expected), what + QStringLiteral(" PDF lacks \"%1\": %2").arg(expected, text));

        // The e-mailed HTML page.
        const qint64 templateKey = qint64(Module1::NzDouble(h.value(QStringLiteral("TemplateKey"))));
        // The page is built from the template key stored with the document, so the template is the
        // document's own.
        const QString html = Module1::SalesDocumentHtml(templateKey, kind, key);
        for (const QString &expected : kAddress + QStringList{QStringLiteral("10.34"), QStringLiteral("148.14")})
            expect(html.contains(expected), what + QStringLiteral(" HTML lacks \"%1\"").arg(expected));
    }

    // Runs the steps in the order they depend on each other: shop rows, customer, invoice, order,
    // invoice from the order. Progress goes to stderr, because stdout is kept for failures; when
    // the road hangs, the last "road:" line tells how far it came.
    void run()
    {
        setUp();
        std::fprintf(stderr, "road: customer\n");
        const int customer = newCustomer();
        expect(customer > 0, QStringLiteral("customer key"));

        // The invoice.
        int invoice = 0;
        {
            // The window lives only in this block, so it is gone before checkOutputs() opens the
            // same document in a window of its own.
            Invoice w;
            w.pbRegim = QStringLiteral("Invoice");
            expect(w.Form_Load(), QStringLiteral("new invoice opens"));
            // An explicit resize, even to the same size, keeps show() from adjusting the window to
            // its size hint.
            w.resize(w.size());
            w.show();
            saveWindowShot(&w, QStringLiteral("RoadInvoiceNew"));
            invoice = enterDocument(w);
            saveWindowShot(&w, QStringLiteral("RoadInvoiceSaved"));
            w.resize(1600, 1000);
            saveWindowShot(&w, QStringLiteral("RoadInvoice1600"));
        }
        std::fprintf(stderr, "road: invoice %d saved\n", invoice);
        checkOutputs(QStringLiteral("Invoice"), invoice, QStringLiteral("invoice"));

        // The sales order with the same lines, taken into a new invoice.
        int order = 0;
        {
            Invoice w;
            w.pbRegim = QStringLiteral("Order");
            expect(w.Form_Load(), QStringLiteral("new order opens"));
            w.show();
            order = enterDocument(w);
        }
        std::fprintf(stderr, "road: order %d saved\n", order);
        checkOutputs(QStringLiteral("Order"), order, QStringLiteral("order"));
        int converted = 0;
        {
            Invoice w;
            w.pbRegim = QStringLiteral("Invoice");
            expect(w.Form_Load(), QStringLiteral("invoice for the order opens"));
            // Shown like the other editors, with the picking of the order replaced below.
            w.show();
            // "Sales Order No." › the order › Yes, as the user takes it in.
            w.documentPicker = [order](Invoice *, SourceKind, int, int) { return order; };
            // Takes in the order that documentPicker returns. The question that follows is
            // answered by the recorder set up in runWorker().
            w.cmdSOrder_Click();
            w.cmdUpdate_Click();
            expect(!w.doc.changed, QStringLiteral("invoice of the order saved"));
            converted = int(w.doc.headerNumber(QStringLiteral("InvKey")));
        }
        // Held against the same constants as the typed invoice, so the conversion has to carry
        // over the lines, both addresses, the tax code and the tax.
        checkOutputs(QStringLiteral("Invoice"), converted, QStringLiteral("invoice of the order"));
    }
};

// The worker: opens the database named by the environment as the program
// does and drives the road. Exit 0 when everything held.
int runWorker()
{
    QTextStream out(stdout);
    try {
        // Installed before OpenConnection(), so that the upgrade check is part of opening the
        // database, as in the program.
        installSchemaUpgradeHook(AppContext::current());
        // 2 selects PostgreSQL; any other value, or none, means SQLite. wholeRoad() sends 1 or 2.
        Module1::DbKind = qEnvironmentVariableIntValue("TRO_ROAD_KIND") == 2 ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
        Module1::ConnString = qEnvironmentVariable("TRO_ROAD_CONN");
        if (!Module1::OpenConnection()) {
            out << "the connection routine did not open the database\n";
            // Exit code 2 means the road was not completed (no connection, or an exception); 1
            // means it ran to the end with failures.
            return 2;
        }
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        TestSupport::DialogRecorder boxes;
        // Yes answers laid in ahead, so that message boxes do not wait for a user in a process
        // nobody watches.
        for (int i = 0; i < 50; ++i)
            boxes.answer(Dialogs::Yes);
        Road road;
        road.run();
        for (const QString &f : road.failures)
            out << f << '\n';
        // The boxes are no failures in themselves. Their texts go to stderr, where the parent
        // quotes them if the road fails.
        for (const QString &t : boxes.texts())
            std::fprintf(stderr, "box: %s\n", qPrintable(t));
        out.flush();
        return road.failures.isEmpty() ? 0 : 1;
    } catch (const std::exception &e) {
        out << "error: " << e.what() << '\n';
        return 2;
    }
}

}

// Holds two tests that use the database differently. The demo test opens a copy in this process
// through the shared connection and must close it again; wholeRoad() only creates a database and
// leaves the opening to a worker process.
class TestSalesRoad : public QObject
{
    Q_OBJECT
private slots:
    // The demo's invoice 000003 and sales order 000002 print every address
    // line they hold, as their e-mailed pages do.
    void demoDocumentsPrintTheirAddresses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::newRow("invoice 000003") << QStringLiteral("Invoice") << QStringLiteral("000003");
        QTest::newRow("sales order 000002") << QStringLiteral("Order") << QStringLiteral("000002");
    }
    void demoDocumentsPrintTheirAddresses()
    {
        QFETCH(QString, kind);
        QFETCH(QString, number);
        TestSupport::ProgramDir programDir;
        const QString demo = ProgramFolder::shippedFile(QStringLiteral("Dinvent.ddb"));
        QVERIFY2(!demo.isEmpty(), "Dinvent.ddb is not shipped");
        // Works on a copy, so the shipped demo stays as it is.
        const QString path = programDir.file(QStringLiteral("Demo.idb"));
        QVERIFY(DatabaseFile::copyFile(demo, path));
        Module1::ConnString = Module1::BuildConnectionString(QStringLiteral("1"), path, {}, {}, {});
        QVERIFY(Module1::OpenConnection());
        // A failed QVERIFY returns from the method, so the closing is left to a guard. It is
        // declared after programDir and therefore runs first: the database is closed before its
        // folder goes, and the next data row starts without a connection.
        const auto closeLater = qScopeGuard([] {
            Module1::mConn->Close();
            Module1::mConn.reset();
            Module1::ConfigConnString.clear();
        });
        const QString table = kind == QLatin1String("Order") ? QStringLiteral("SOrder") : QStringLiteral("Invoice");
        ado::Recordset h;
        h.Open(QStringLiteral("select * from %1 where InvNomer=? and TxnType=0").arg(table), Module1::mConn,
               ado::adOpenStatic, ado::adLockReadOnly, {number});
        QVERIFY(!h.EOF_());
        const int key = int(Module1::NzDouble(h.value(QStringLiteral("InvKey"))));
        QStringList lines;
        for (const QString &prefix : {QStringLiteral("BillAddress"), QStringLiteral("ShipTo")})
            for (int i = 1; i <= 5; ++i) {
                const QString line = Module1::NzText(h.value(prefix + QString::number(i))).toString().trimmed();
                // Empty lines are left out, and a line that stands in both addresses is kept once.
                if (!line.isEmpty() && !lines.contains(line))
                    lines << line;
            }
        // With too few lines the loop at the end would check next to nothing and still pass.
        QVERIFY(lines.size() >= 3);

        // The template a document editor writes the first time it opens.
        const qint32 defaultTemplate = Templates::ensureComboDefault(kind);
        Rendering::TemplatePreview p;
        p.pbRegim = kind;
        p.PrintKeys = {key};
        p.PrintNumbers = {number};
        p.Form_Load();
        QVERIFY(p.PageCount >= 1);
        Rendering::PdfExport pdf;
        QTemporaryDir dir;
        pdf.workFolder = dir.path();
        const QString metrics = ProgramFolder::shippedFile(QStringLiteral("Helvetica.afm"));
        pdf.fontFolder = metrics.isEmpty() ? QString() : QFileInfo(metrics).absolutePath();
        const QString target = dir.filePath(QStringLiteral("demo.pdf"));
        QString error;
        bool written = false;
        QVERIFY2(pdf.Export(p, p.PageCount, [&] { return target; }, &error, &written) && written, qPrintable(error));
        bool found = false;
        // pdftotext lays the two address blocks side by side: compare words.
        const QString text = PdfTest::pdfToText(target, &found).simplified();
        if (!found)
            QSKIP("pdftotext is not installed");
        qint64 templateKey = qint64(Module1::NzDouble(h.value(QStringLiteral("TemplateKey"))));
        // A document without a template key takes the default template, and failing that the
        // lowest key stored for its kind. If there is none either, the key stays 0 and the HTML
        // comparison below is skipped.
        if (templateKey <= 0)
            templateKey = defaultTemplate > 0
                ? defaultTemplate
                : Module1::mConn->scalar(QStringLiteral("select min(PKey) from Template where FormName=?"), {kind}).toLongLong();
        const QString html = Module1::SalesDocumentHtml(templateKey, kind, key);
        for (const QString &line : lines) {
            // A line such as "12 Harbour Road" is looked up as "12", "Harbour" and "Road", since
            // text of the other address may stand between them.
            for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                QVERIFY2(text.contains(word), qPrintable(QStringLiteral("\"%1\" of \"%2\" missing on the page: %3").arg(word, line, text)));
            if (templateKey > 0)
                QVERIFY2(html.contains(line.toHtmlEscaped()) || html.contains(line),
                         qPrintable(QStringLiteral("\"%1\" missing in the HTML page").arg(line)));
        }
    }

    void wholeRoad_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestSupport::engines())
            QTest::newRow(qPrintable(e)) << e;
    }

    // A new database made as the program makes one (a copy of the template
    // file, or a server database from the shipped table script); the road
    // runs in a fresh process that only opens it.
    void wholeRoad()
    {
        QFETCH(QString, engine);
        TestSupport::ProgramDir programDir;
        QString conn;
        int kind = 1;
        QString dropName;
        ServerAdmin::Login login;
        if (engine == QLatin1String("sqlite")) {
            const QString path = programDir.file(QStringLiteral("Road.idb"));
            QString error;
            QVERIFY2(DatabaseFile::createFromTemplate(path, DatabaseFile::defaultPassword(), &error), qPrintable(error));
            conn = Module1::BuildConnectionString(QStringLiteral("1"), path, {}, {}, {});
        } else {
            if (!TestSupport::TestDatabase::serverAvailable())
                QSKIP("TRO_PG_CONNINFO is not set");
            // Made only for its connection string, from which the server login is taken; the road
            // gets a database of its own.
            TestSupport::TestDatabase probe(QStringLiteral("postgres"), TestSupport::TestDatabase::Bare);
            login = ServerAdmin::fromConnectionString(probe.connectionString());
            // Twelve hex digits of a fresh UUID keep runs on the same server from meeting in one
            // database.
            login.database = QStringLiteral("tro_road_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            QFile script(ProgramFolder::shippedFile(QStringLiteral("InvSQL.psw")));
            QVERIFY2(script.open(QIODevice::ReadOnly), "InvSQL.psw is built beside the program");
            ServerAdmin::createDatabase(login, QString::fromUtf8(script.readAll()), false);
            // Set only after createDatabase() has returned, so dropLater drops nothing that was
            // not created. For SQLite it stays empty and the file goes with programDir.
            dropName = login.database;
            conn = ServerAdmin::connectionString(login, login.database);
            kind = 2;
        }
        const auto dropLater = qScopeGuard([&] {
            if (!dropName.isEmpty()) {
                try {
                    auto c = ado::Connection::create();
                    ServerAdmin::Login admin = login;
                    // Connects to the postgres database, because a database cannot be dropped from
                    // a connection to itself. FORCE ends sessions that are still open, such as
                    // those of a killed worker.
                    c->Open(ServerAdmin::connectionString(admin, QStringLiteral("postgres")));
                    c->Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dropName));
                } catch (...) {
                    // The guard runs in a destructor, where an escaping exception would end the
                    // program, so a failed drop only leaves a warning.
                    qWarning("the road's server database %s was left", qPrintable(dropName));
                }
            }
        });

        QProcess worker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable makes the started program a worker; without it the child would run the
        // tests again and start children of its own.
        env.insert(QStringLiteral("TRO_ROAD_CONN"), conn);
        env.insert(QStringLiteral("TRO_ROAD_KIND"), QString::number(kind));
        worker.setProcessEnvironment(env);
        worker.start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
        QVERIFY(worker.waitForStarted(10000));
        // 270 seconds stay below the five minutes Qt Test allows a test function by default, so a
        // hanging road ends here with its output shown.
        if (!worker.waitForFinished(270000)) {
            worker.kill();
            worker.waitForFinished(5000);
            QFAIL(qPrintable(QStringLiteral("the road did not finish in time:\n") + QString::fromUtf8(worker.readAllStandardOutput())
                             + QString::fromUtf8(worker.readAllStandardError()).right(3000)));
        }
        const QString out = QString::fromUtf8(worker.readAllStandardOutput());
        const QString err = QString::fromUtf8(worker.readAllStandardError());
        // The exit code means something only after a normal exit, so a crash is tested first. On
        // failure the message has the worker's list and the end of its stderr.
        QVERIFY2(worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 0,
                 qPrintable(out + QStringLiteral("\n") + err.right(3000)));
    }
};

namespace road {

// Serves both roles of the program: with a connection string in TRO_ROAD_CONN it drives the road
// and does not enter Qt Test, otherwise it runs the tests. Both need the QApplication, since both
// lay out pages and use widgets or fonts.
int salesRoadMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Fixes the font resolution at 96 dpi, so that layouts do not depend on the screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (!qEnvironmentVariableIsEmpty("TRO_ROAD_CONN"))
        return runWorker();
    TestSalesRoad t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(road::salesRoadMain)

#include "tst_salesroad.moc"
