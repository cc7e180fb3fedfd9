// Saving a sales document: the tax defaults of new documents, the refusals
// (which write nothing), the stored rows read back with the engines' own
// command-line clients, the change log and the last numbers, links that move
// with a line's content, the follow-ups, and saves that are killed or race.
// This executable is also its own worker for the process tests: started
// with TRO_SAVE_WORKER set it saves in a loop and never returns by itself.
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "lists/DocumentDelete.h"
#include "database/views/ViewCatalogue.h"
#include "platform/Ini.h"
#include "sales/SalesDocument.h"
#include "sales/SalesConvert.h"
#include "sales/SalesSave.h"
#include "sales/SalesTaxDefaults.h"
#include "sales/SalesTotals.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/StatementFailures.h"
#include "testsupport/TestSupport.h"
#include "testsupport/Workers.h"
#include "testsupport/TestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <cstdio>

using namespace Sales;

namespace {

QStringList saveViews()
{
    return ModuleSQL::inCreationOrder({QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"),
                                       QStringLiteral("PaymentDetailO2"), QStringLiteral("ShippedOrder"),
                                       QStringLiteral("OrderSale0"), QStringLiteral("PurchasePr"),
                                       QStringLiteral("SalePr"), QStringLiteral("pAllocated1"),
                                       QStringLiteral("pAllocated"), QStringLiteral("Stock")});
}

// Customers, items (BOLT, X, Y, a tax item of 8.25), a stored invoice 1005 of
// two lines, a sales receipt 2005 and a sales order SO-1 of three lines.
const char *const saveRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Currencies (PKey, CurrCode, ExchangeRate) VALUES (1,'USD',1),(2,'EUR',1.25);
INSERT INTO SalesTaxCode (PKey, TaxCode) VALUES (1,'Tax'),(2,'Non');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (13,'C-13','Ann');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,1,1.5),(2,'X','X','X','Part X',2,1,4),(3,'Y','Y','Y','Part Y',2,0,5),
         (5,'STATE','STATE','STATE','State tax',10,0,8.25);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (20,'1005',0,'2024-02-01 00:00:00',13,0,1,1,1),(21,'2005',1,'2024-02-01 00:00:00',0,0,1,1,1);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, InvKey, ItemType, Taxable, TxnLineID)
  VALUES (31,'1005',1,'BOLT','Bolt',2,1.5,3,20,2,'Y','T-31'),(32,'1005',2,'X','Part X',1,4,4,20,2,'Y','T-32'),
         (41,'2005',3,'Y','Part Y',1,5,5,21,2,'N','');
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (50,'SO-1',0,'2024-02-01 00:00:00',13,0,1,1,1);
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, InvKey, ItemType)
  VALUES (61,'SO-1',1,'BOLT','Bolt',1,1.5,1.5,50,2),(62,'SO-1',2,'X','Part X',1,4,4,50,2),(63,'SO-1',3,'Y','Part Y',1,5,5,50,2);
)SQL";

struct SaveDoc
{
    SalesDocument d;
    QStringList messages;
    QStringList titles;
    explicit SaveDoc(const QString &regim = QStringLiteral("Invoice"), int key = -1)
    {
        d.pbRegim = regim;
        d.pbInvKey = key;
        d.pbNew = key < 0;
        d.message = [this](const QString &t, const QString &title) {
            messages << t;
            titles << title;
        };
    }
    SaveRequest request() const
    {
        SaveRequest r;
        r.numberText = d.headerText(QStringLiteral("InvNomer"));
        r.customerText = d.customerNumber;
        return r;
    }
    SalesSave::Outcome save()
    {
        SalesSave s(d);
        const SalesSave::Outcome o = s.run(request());
        if (o == SalesSave::Outcome::Failed)
            qWarning("%s", qPrintable(messages.join(QLatin1Char('\n'))));
        return o;
    }
    void setLine(int row, const QString &code, double q, double p, int productKey = 1)
    {
        d.setLineValue(row, QStringLiteral("ProductCode"), code);
        d.setLineValue(row, QStringLiteral("Description"), code);
        d.setLineValue(row, QStringLiteral("ProductKey"), productKey);
        d.setLineValue(row, QStringLiteral("Quantity"), q);
        d.setLineValue(row, QStringLiteral("UnitPrice"), p);
        d.setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("Y"));
        d.setLineValue(row, QStringLiteral("ItemType"), 2);
    }
};

// The rows above with the server's key sequences moved past their keys, as
// a database that grew them itself has them.
void load(const SharedConnectionFixture &fx)
{
    fx.script(QString::fromLatin1(saveRows));
    if (!fx.isServer())
        return;
    for (const char *t : {"Invoice|InvKey", "SOrder|InvKey", "InvoiceDetail|InvDetKey", "OrderDetail|InvDetKey"}) {
        const QStringList p = QString::fromLatin1(t).split(QLatin1Char('|'));
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 1000)").arg(p[0].toLower(), p[1].toLower()));
    }
}

// NUT at the company's location: 5 received (receipt RC-1), 4 taken by
// the stored invoice I-5, so 1 is left; FIX is a service.
const char *const stockRows = R"SQL(
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice)
  VALUES (6,'FIX','FIX','FIX','Fixing',1,0,20),(7,'NUT','NUT','NUT','Nut',2,1,1.5);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Status, Warehouse) VALUES (70,'RC-1','2024-02-01 00:00:00',0,1);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, Warehouse, Status)
  VALUES (71,'RC-1',7,'NUT',5,1,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (80,'I-5',0,'2024-02-02 00:00:00',13,0,1,1,1);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, InvKey, ItemType, Taxable, Warehouse, Status)
  VALUES (81,'I-5',7,'NUT','Nut',4,1.5,6,80,2,'Y',1,0);
)SQL";

// The stock of NUT at the company's location, as the engine's own client
// reads it.
const char *const nutStock =
    "select (select sum(ToDayReceiv) from ReceiverDetail where ProductKey = 7 and Warehouse = 1)"
    " - (select sum(Quantity) from InvoiceDetail where ProductKey = 7 and Warehouse = 1"
    " and (Status < 2 or Status is null))";

// Writes CompanyForm/NegativeStock of the program folder's Kestrova.ini.
void refuseNegativeStock(const TestSupport::ProgramDir &dir, const QString &value)
{
    QVERIFY(modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                                  QStringLiteral("NegativeStock"), value));
}

// Rows as the engine's own client prints them ("a|b"), one per line.
QStringList cli(const SharedConnectionFixture &fx, const QString &sql)
{
    QProcess p;
    if (fx.isServer())
        p.start(QStringLiteral("psql"), {QString::fromUtf8(qgetenv("TRO_PG_CONNINFO"))
                                             .replace(QStringLiteral("dbname=postgres"),
                                                      QStringLiteral("dbname=") + fx.db.databaseName()),
                                         QStringLiteral("-Atc"), sql});
    else
        p.start(QStringLiteral("sqlite3"), {fx.db.filePath(), sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("error: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every row of the tables a save may write.
QStringList snapshot(const SharedConnectionFixture &fx)
{
    QStringList all;
    for (const char *t : {"Invoice", "InvoiceDetail", "SOrder", "OrderDetail", "LastNum", "LogEvent", "Product"})
        all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
    return all;
}

// The worker of the process tests.
int runWorker(const QString &kind, const QString &connString, const QString &dir)
{
    qputenv("TRO_PROGRAM_DIR", dir.toLocal8Bit());
    QTextStream out(stdout);
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    Module1::mConn = ado::Connection::create();
    Module1::mConn->Open(connString);
    if (kind == QLatin1String("kill")) {
        // The stored invoice 1005 switches between two lines of quantity 2
        // and three lines of quantity 3, saved over and over.
        for (int i = 0;; ++i) {
            SaveDoc doc(QStringLiteral("Invoice"), 20);
            if (!doc.d.Form_Load())
                return 2;
            const int lines = i % 2 == 0 ? 3 : 2;
            while (doc.d.lineCount() < lines)
                doc.d.addLine();
            while (doc.d.lineCount() > lines)
                doc.d.deleteLine(doc.d.lineCount() - 1);
            for (int r = 0; r < lines; ++r)
                doc.setLine(r, QStringLiteral("BOLT"), lines, 1.5);
            if (doc.save() != SalesSave::Outcome::Saved) {
                std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
                return 3;
            }
            out << "saved " << i << Qt::endl;
        }
    }
    if (kind == QLatin1String("save or delete")) {
        // One workstation deletes invoice 1005 from its list, the other
        // saves it with its first line's quantity typed as 7, both when the
        // test says "go"; the first to start takes the deletion.
        QFile role(dir + QStringLiteral("/deleter"));
        const bool deleter = role.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        SaveDoc doc(QStringLiteral("Invoice"), 20);
        if (!doc.d.Form_Load())
            return 2;
        doc.d.setLineValue(0, QStringLiteral("Quantity"), 7.0);
        out << "ready" << Qt::endl;
        char line[16] = {};
        if (!std::fgets(line, sizeof line, stdin))
            return 5;
        if (deleter) {
            DocumentDelete::Row row;
            row.regim = QStringLiteral("Invoice");
            row.key = 20;
            row.number = QStringLiteral("1005");
            DocumentDelete::Dialog dialog;
            dialog.askYesNo = [](const QString &) { return true; };
            dialog.inform = [](const QString &) {};
            const DocumentDelete::Outcome o = DocumentDelete::run(*Module1::mConn, row, dialog);
            out << (o == DocumentDelete::Outcome::Deleted ? "deleted" : "not deleted") << Qt::endl;
            return 0;
        }
        const SalesSave::Outcome o = doc.save();
        if (o == SalesSave::Outcome::Saved)
            out << "saved" << Qt::endl;
        else if (o == SalesSave::Outcome::Refused)
            out << "refused|" << doc.messages.value(0) << Qt::endl;
        else
            return 3;
        return 0;
    }
    if (kind == QLatin1String("overlap")) {
        // Invoice 1005 opened, its first line's quantity typed as this
        // process's number, saved when the test says "go" (the other
        // workstation has it open by then).
        SaveDoc doc(QStringLiteral("Invoice"), 20);
        if (!doc.d.Form_Load())
            return 2;
        const qint64 pid = QCoreApplication::applicationPid();
        doc.d.setLineValue(0, QStringLiteral("Quantity"), double(pid));
        out << "ready" << Qt::endl;
        char line[16] = {};
        if (!std::fgets(line, sizeof line, stdin))
            return 5;
        const SalesSave::Outcome o = doc.save();
        if (o == SalesSave::Outcome::Saved)
            out << "saved|" << pid << Qt::endl;
        else if (o == SalesSave::Outcome::Refused)
            out << "refused|" << pid << '|' << doc.titles.value(0) << '|' << doc.messages.value(0) << Qt::endl;
        else
            return 3;
        return 0;
    }
    if (kind == QLatin1String("proposed")) {
        // New invoices under the numbers the program proposes, untouched; a
        // proposal refused as taken is counted, and the next invoice goes on.
        int saved = 0, renumbered = 0, refused = 0;
        const int count = TestSupport::proposedSavesPerWriter(25);
        for (int n = 1; n <= count; ++n) {
            SaveDoc doc;
            if (!doc.d.Form_Load())
                return 2;
            doc.d.setHeader(QStringLiteral("Customer"), 13);
            doc.d.customerNumber = QStringLiteral("C-13");
            doc.setLine(0, QStringLiteral("BOLT"), 1, 1.5);
            SalesSave s(doc.d);
            const SalesSave::Outcome o = s.run(doc.request());
            if (o == SalesSave::Outcome::Refused && doc.titles.value(0) == QLatin1String("Number")) {
                ++refused;
                continue;
            }
            if (o != SalesSave::Outcome::Saved) {
                std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
                return 3;
            }
            ++saved;
            if (!s.renumbered.isEmpty())
                ++renumbered;
        }
        out << saved << ' ' << renumbered << ' ' << refused << Qt::endl;
        return 0;
    }
    if (kind == QLatin1String("laststock")) {
        // One of the stored invoices L-1 and L-2 (each selling 1 NUT; the
        // first worker to claim L-1 takes it), raised to 3 NUT while the last
        // 2 are on hand, and saved when the test says "go". The edit of a
        // stored invoice writes no number record, so the two saves meet
        // nowhere but at the stock. On a server, once its lines are written
        // each save waits for the other to have written its lines too before
        // it looks at the stock (at most 5 seconds), so that the two saves
        // stand side by side there. (On a database file the second save
        // cannot begin before the first has committed.)
        QFile claim(dir + QStringLiteral("/claim-L-1"));
        const int key = claim.open(QIODevice::WriteOnly | QIODevice::NewOnly) ? 82 : 83;
        SaveDoc doc(QStringLiteral("Invoice"), key);
        if (!doc.d.Form_Load())
            return 2;
        doc.setLine(0, QStringLiteral("NUT"), 3, 1.5, 7);
        int stockReads = 0;
        Module1::mConn->setStatementLog([&stockReads, dir](const QString &sql) {
            // The stored lines are read before the writes, and again after them.
            if (!sql.startsWith(QLatin1String("SELECT ProductKey, Warehouse, Quantity FROM InvoiceDetail"))
                || ++stockReads != 2 || Module1::mConn->engine() != ado::Engine::PostgreSQL)
                return;
            QFile(dir + QStringLiteral("/written-%1").arg(QCoreApplication::applicationPid()))
                .open(QIODevice::WriteOnly);
            const QDeadlineTimer deadline(5000);
            while (QDir(dir).entryList({QStringLiteral("written-*")}, QDir::Files).size() < 2 && !deadline.hasExpired())
                QThread::msleep(10);
        });
        out << "ready" << Qt::endl;
        char line[16] = {};
        if (!std::fgets(line, sizeof line, stdin))
            return 5;
        const SalesSave::Outcome o = doc.save();
        if (o == SalesSave::Outcome::Saved)
            out << "saved" << Qt::endl;
        else if (o == SalesSave::Outcome::Refused && doc.titles.value(0) == QLatin1String("Product is absent!"))
            out << "refused " << doc.messages.value(0).replace(QLatin1Char('\n'), QLatin1Char('|')) << Qt::endl;
        else {
            std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
            return 3;
        }
        return 0;
    }
    // "race": new invoices numbered R-1 … R-40, each number tried once.
    int saved = 0, refused = 0;
    for (int n = 1; n <= 40; ++n) {
        SaveDoc doc;
        if (!doc.d.Form_Load())
            return 2;
        doc.d.setHeader(QStringLiteral("InvNomer"), QStringLiteral("R-%1").arg(n));
        doc.d.numberTyped = true; // as the window marks a number the user typed
        doc.d.setHeader(QStringLiteral("Customer"), 13);
        doc.d.customerNumber = QStringLiteral("C-13");
        doc.setLine(0, QStringLiteral("BOLT"), 1, 1.5);
        const SalesSave::Outcome o = doc.save();
        if (o == SalesSave::Outcome::Saved)
            ++saved;
        else if (o == SalesSave::Outcome::Refused && doc.titles.value(0) == QLatin1String("Number"))
            ++refused;
        else
            return 3;
    }
    out << saved << ' ' << refused << Qt::endl;
    return 0;
}

}

class TestSalesSave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void taxDefaults_data();
    void taxDefaults();
    void savedSettingsBecomeDefaults();
    void taxCodeAndCurrency();
    void documentTotals();
    void refusals_data();
    void refusals();
    void ownNumberPasses();
    void storedRows();
    void changeLog();
    void refusedLogRowKeepsTheSave_data();
    void refusedLogRowKeepsTheSave();
    void lastNumber_data();
    void lastNumber();
    void linksMoveWithTheirLine();
    void orderLineLinksFollowTheOrder();
    void allocationLinkWrittenBySave();
    void cancelledInvoiceKeepsOtherPayments();
    void failedFollowUpIsReported_data();
    void failedFollowUpIsReported();
    void updateYourCost_data();
    void updateYourCost();
    void killedSaveLeavesOneDocument();
    void twoProcessesNeverShareANumber();
    void takenProposalTakesTheNextNumber();
    void proposalTakenBeforeEveryRound();
    void failureOfEveryStatement();
    void writersOnProposedNumbers();
    void overtakenDocumentIsRefused_data();
    void overtakenDocumentIsRefused();
    void orderTakenElsewhereIsRefused_data();
    void orderTakenElsewhereIsRefused();
    void ownPaymentsKeepTheSave();
    void twoSavesAtOneMoment();
    void saveAndDeleteAtOneMoment();
    void stockAtSave_data();
    void stockAtSave();
    void lastUnitsSavedOnce_data();
    void lastUnitsSavedOnce();
    void itemLocksAfterWhatOthersHold_data();
    void itemLocksAfterWhatOthersHold();
};

void TestSalesSave::taxDefaults_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("taxCode");
    QTest::addColumn<double>("taxRate");
    QTest::addColumn<bool>("calcTax");
    QTest::newRow("tax item gives the rate") << "Invoice" << "[Invoice]\nTaxCode=5\nTaxRate=3\nCalcTax=1\n" << 5 << 8.25 << true;
    QTest::newRow("rate without tax item") << "Invoice" << "[Invoice]\nTaxCode=0\nTaxRate=7\nCalcTax=0\n" << 0 << 7.0 << false;
    QTest::newRow("code not a number") << "Estimate" << "[Estimate]\nTaxCode=abc\nTaxRate=6.5\n" << 0 << 6.5 << false;
    QTest::newRow("no section") << "Order" << "[Invoice]\nTaxCode=5\nCalcTax=1\nTaxShipping=1\n" << 0 << 0.0 << false;
}

void TestSalesSave::taxDefaults()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, ini);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    QFile f(dir.file(QStringLiteral("Kestrova.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini.toUtf8());
    f.close();
    SaveDoc doc(regim);
    QVERIFY(doc.d.Form_Load());
    QTEST(int(doc.d.headerNumber("TaxCode")), "taxCode");
    QTEST(doc.d.headerNumber("TaxRate"), "taxRate");
    QTEST(Module1::NzBool(doc.d.header("CalcTax")), "calcTax");
    QCOMPARE(doc.d.headerNumber("TaxShipping"), 0.0);
    QCOMPARE(doc.d.headerNumber("TaxCode2"), 0.0);
}

void TestSalesSave::savedSettingsBecomeDefaults()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    SaveDoc doc;
    QVERIFY(doc.d.Form_Load());
    taxItemChosen(doc.d, 1, 5);
    doc.d.setHeader("CalcTax", 1);
    doc.d.setHeader("TaxShipping", 1);
    doc.d.setHeader("Customer", 13);
    doc.d.customerNumber = "C-13";
    doc.setLine(0, "BOLT", 1, 1.5);
    QCOMPARE(doc.save(), SalesSave::Outcome::Saved);
    // The window stores them on save; the same routine serves closing.
    SaveTaxDefaults(doc.d, {{1, QStringLiteral("Invoice Number")}});
    SaveDoc next;
    QVERIFY(next.d.Form_Load());
    QCOMPARE(next.d.headerNumber("TaxCode"), 5.0);
    QCOMPARE(next.d.headerNumber("TaxRate"), 8.25);
    QVERIFY(Module1::NzBool(next.d.header("CalcTax")));
    QVERIFY(Module1::NzBool(next.d.header("TaxShipping")));
    QCOMPARE(modINI::ReadIniValue(dir.file("Kestrova.ini"), "Invoice", "Label1", ""), QStringLiteral("Invoice Number"));
    SaveDoc order(QStringLiteral("Order"));
    QVERIFY(order.d.Form_Load());
    QCOMPARE(order.d.headerNumber("TaxCode"), 0.0);
    QVERIFY(!Module1::NzBool(order.d.header("CalcTax")));
}

void TestSalesSave::taxCodeAndCurrency()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    SaveDoc doc(QStringLiteral("Invoice"), 20);
    QVERIFY(doc.d.Form_Load());
    doc.d.setHeader("Shipping", 10);
    currencyChosen(doc.d, 2);
    QCOMPARE(doc.d.headerNumber("ExchangeRate"), 1.25);
    QCOMPARE(doc.d.headerNumber("CurrKey"), 2.0);
    QCOMPARE(doc.d.lineValue(0, "UnitPrice").toDouble(), 1.2);  // 1.5 / 1.25
    QCOMPARE(doc.d.lineValue(1, "UnitPrice").toDouble(), 3.2);  // 4 / 1.25
    QCOMPARE(doc.d.headerNumber("Shipping"), 8.0);
    QCOMPARE(doc.d.headerNumber("Total"), 2 * 1.2 + 3.2 + 8);
    // Back home: the prices come back.
    currencyChosen(doc.d, 1);
    QCOMPARE(doc.d.lineValue(0, "UnitPrice").toDouble(), 1.5);

    // A document without lines keeps its amounts.
    SaveDoc empty;
    QVERIFY(empty.d.Form_Load());
    empty.d.deleteLine(0);
    empty.d.setHeader("Shipping", 10);
    currencyChosen(empty.d, 2);
    QCOMPARE(empty.d.headerNumber("ExchangeRate"), 1.25);
    QCOMPARE(empty.d.headerNumber("Shipping"), 10.0);

    // Customer tax code "Non" clears both switches; another ticks them.
    customerTaxCodeChosen(doc.d, 1, "Tax", true);
    QVERIFY(Module1::NzBool(doc.d.header("CalcTax")));
    QVERIFY(Module1::NzBool(doc.d.header("CalcTax2")));
    customerTaxCodeChosen(doc.d, 2, "Non", true);
    QVERIFY(!Module1::NzBool(doc.d.header("CalcTax")));
    QVERIFY(!Module1::NzBool(doc.d.header("CalcTax2")));
    QCOMPARE(doc.d.headerNumber("TaxCodeCust"), 2.0);
    customerTaxCodeChosen(doc.d, 1, "Tax", false);
    QVERIFY(Module1::NzBool(doc.d.header("CalcTax")));
    QVERIFY(!Module1::NzBool(doc.d.header("CalcTax2")));
}

// The document's recalculation writes the line values and the header totals.
void TestSalesSave::documentTotals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    fx.exec("UPDATE Invoice SET TaxRate = 8, CalcTax = 1, DiscountProc = 10 WHERE InvKey = 20");
    SaveDoc doc(QStringLiteral("Invoice"), 20);
    QVERIFY(doc.d.Form_Load());
    // 3 + 4 taxable, 10 % off, 8 % tax: 0.504 is charged as 0.50.
    QCOMPARE(doc.d.headerNumber("SubTotal"), 6.3);
    QCOMPARE(doc.d.headerNumber("Tax"), 0.5);
    QCOMPARE(doc.d.headerNumber("Total"), 6.8);
    QCOMPARE(doc.d.lineValue(0, "Tax").toDouble(), 0.24);
    QCOMPARE(doc.d.lineValue(1, "AmountWithTax").toDouble(), 4.32);
    QVERIFY(!doc.d.changed);

    // Prices including tax: the grid's price pair is the gross one, the
    // totals the same split of the contained tax.
    fx.exec("UPDATE Invoice SET PricesIncTax = 1, TaxRate2 = 4, CalcTax2 = 1, DiscountProc = 0 WHERE InvKey = 20");
    SaveDoc gross(QStringLiteral("Invoice"), 20);
    QVERIFY(gross.d.Form_Load());
    QCOMPARE(gross.d.headerNumber("Tax"), 7 * 12.0 / 100 * 8 / 12);
    QCOMPARE(gross.d.headerNumber("Tax2"), 7 * 12.0 / 100 * 4 / 12);
}

void TestSalesSave::refusals_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("number of a sales receipt") << "Invoice" << "number:2005"
        << "Sorry, but this Invoice  Number already exists.\r Try to use a different Number." << "Number";
    QTest::newRow("receipt number of an invoice") << "SaleReceipt" << "number:1005"
        << "Sorry, but this Invoice  Number already exists.\r Try to use a different Number." << "Number";
    QTest::newRow("blank number") << "Order" << "number: " << "You must enter a Order Number" << "";
    QTest::newRow("no customer") << "Invoice" << "customer:" << "You must enter a  Customer name" << "";
    QTest::newRow("customer key 0") << "Estimate" << "customerkey:0" << "You must enter a  Customer name" << "";
    QTest::newRow("group required") << "Invoice" << "group" << "You must enter a group for this invoice" << "";
    QTest::newRow("not numeric") << "Invoice" << "box:11" << "The Discount %  must be numeric" << "Discount %";
    QTest::newRow("serial not in stock") << "Invoice" << "serial:SN-9"
        << "Product BOLT" << "";
    QTest::newRow("quantity NaN") << "Invoice" << "line:Quantity:nan"
        << "Line 1: the Quantity (NaN) is not a usable amount or quantity." << "Invoice Update";
    QTest::newRow("quantity INF") << "Invoice" << "line:Quantity:inf"
        << "Line 1: the Quantity (INF) is not a usable amount or quantity." << "Invoice Update";
    QTest::newRow("quantity -1e308") << "Order" << "line:Quantity:-1e308"
        << "Line 1: the Quantity (-1E+308) is not a usable amount or quantity." << "Invoice Update";
    QTest::newRow("unit price 1e308") << "Estimate" << "line:UnitPrice:1e308"
        << "Line 1: the UnitPrice (1E+308) is not a usable amount or quantity." << "Invoice Update";
    QTest::newRow("shipping 1e308") << "Invoice" << "header:Shipping:1e308"
        << "The Shipping (1E+308) is not a usable amount or quantity." << "Invoice Update";
    // Each within range, their product is not.
    QTest::newRow("amount beyond range") << "Invoice" << "line:Quantity:1e10,line:UnitPrice:1e10"
        << "Line 1: the Extention (1E+20) is not a usable amount or quantity." << "Invoice Update";
}

void TestSalesSave::refusals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(QString, title);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    SaveDoc doc(regim);
    QVERIFY(doc.d.Form_Load());
    doc.d.setHeader("Customer", 13);
    doc.d.customerNumber = "C-13";
    doc.setLine(0, "BOLT", 1, 1.5);
    SaveRequest req = doc.request();
    const QString arg = setup.section(QLatin1Char(':'), 1);
    if (setup.startsWith("number"))
        req.numberText = arg;
    else if (setup.startsWith("customerkey"))
        doc.d.setHeader("Customer", arg.toInt());
    else if (setup.startsWith("customer"))
        req.customerText = arg;
    else if (setup == "group")
        modINI::WriteIniValue(dir.file("Kestrova.ini"), "CompanyForm", "DontAllowWithoutGroup", "1");
    else if (setup.startsWith("box"))
        req.boxes << SaveRequest::Box{arg.toInt(), QStringLiteral("Discount %"), QStringLiteral("1O"), QStringLiteral("DiscountProc")};
    else if (setup.startsWith("line:") || setup.startsWith("header:")) {
        for (const QString &part : setup.split(QLatin1Char(','))) {
            const QStringList p = part.split(QLatin1Char(':'));
            const double v = p[2] == "nan" ? qQNaN() : p[2] == "inf" ? qInf() : p[2].toDouble();
            if (p[0] == "line")
                doc.d.setLineValue(0, p[1], v);
            else
                doc.d.setHeader(p[1], v);
        }
    } else if (setup.startsWith("serial")) {
        // One received, and sold on the sales receipt.
        fx.exec("UPDATE InvoiceDetail SET Serial = ?, ProductKey = 1 WHERE InvDetKey = 41", {arg});
        fx.exec("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ToDayReceiv, Serial, Warehouse, Status) "
                "VALUES ('R-9', 1, 1, ?, 1, 0)", {arg});
        doc.d.setLineValue(0, "Serial", arg);
    }
    const QStringList before = snapshot(fx);
    SalesSave s(doc.d);
    const SalesSave::Outcome o = s.run(req);
    QVERIFY2(o == SalesSave::Outcome::Refused, qPrintable(doc.messages.join(QLatin1Char('\n'))));
    QCOMPARE(doc.messages.size(), 1);
    QVERIFY2(doc.messages[0].startsWith(message), qPrintable(doc.messages[0]));
    QCOMPARE(doc.titles[0], title);
    QCOMPARE(snapshot(fx), before);
    QVERIFY(doc.d.pbNew);
}

void TestSalesSave::ownNumberPasses()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    SaveDoc doc(QStringLiteral("Invoice"), 20);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.save(), SalesSave::Outcome::Saved);
    QVERIFY(doc.messages.isEmpty());
    QCOMPARE(fx.count("Invoice"), 2);
}

void TestSalesSave::storedRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    const QString lines = QStringLiteral("select InvDetKey, InvNomer, ProductCode, cast(Quantity*100 as integer), InvKey "
                                         "from InvoiceDetail where InvKey = 20 order by InvDetKey");
    SaveDoc doc(QStringLiteral("Invoice"), 20);
    QVERIFY(doc.d.Form_Load());
    // Two lines edited to three, and an empty last line that is not stored.
    doc.setLine(doc.d.addLine(), "Y", 4, 5, 3);
    doc.d.addLine();
    QCOMPARE(doc.save(), SalesSave::Outcome::Saved);
    QStringList got = cli(fx, lines);
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0], QStringLiteral("31|1005|BOLT|200|20"));
    QCOMPARE(got[1], QStringLiteral("32|1005|X|100|20"));
    QVERIFY2(got[2].endsWith(QStringLiteral("|1005|Y|400|20")), qPrintable(got[2]));
    QCOMPARE(cli(fx, "select cast(Total*100 as integer) from Invoice where InvKey = 20"), QStringList{QStringLiteral("2700")});
    QCOMPARE(doc.d.lineCount(), 3);
    QVERIFY(!doc.d.pbNew);

    // Edited to one line: the surplus goes.
    doc.d.deleteLine(2);
    doc.d.deleteLine(0);
    QCOMPARE(doc.save(), SalesSave::Outcome::Saved);
    QCOMPARE(cli(fx, lines), QStringList{QStringLiteral("31|1005|X|100|20")});

    // Renumbered: the lines move with it and keep their keys.
    doc.d.setHeader("InvNomer", "1010");
    QCOMPARE(doc.save(), SalesSave::Outcome::Saved);
    QCOMPARE(cli(fx, lines), QStringList{QStringLiteral("31|1010|X|100|20")});
    QCOMPARE(cli(fx, "select count(*) from InvoiceDetail where InvNomer = '1005'"), QStringList{QStringLiteral("0")});
    QCOMPARE(doc.d.pbInvNomer, QStringLiteral("1010"));
}

void TestSalesSave::changeLog()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    SaveDoc doc(QStringLiteral("Invoice"), 20);
    QVERIFY(doc.d.Form_Load());
    doc.d.setLineValue(0, "Quantity", 3);
    QCOMPARE(doc.save(), SalesSave::Outcome::Saved);
    SaveDoc fresh;
    QVERIFY(fresh.d.Form_Load());
    fresh.d.setHeader("Customer", 13);
    fresh.d.customerNumber = "C-13";
    fresh.setLine(0, "BOLT", 1, 1.5);
    QCOMPARE(fresh.save(), SalesSave::Outcome::Saved);
    const QStringList log = cli(fx, "select DocType, DocNumber, UserAction from LogEvent order by PKey");
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0], QStringLiteral("Invoice|1005|updated  item:BOLT qty:2 price:1.5 changed on BOLT qty:3 price:1.5;"));
    QCOMPARE(log[1], QStringLiteral("Invoice|%1|created ").arg(fresh.d.pbInvNomer));
}

// The log row is written in the document's transaction, but a row that
// cannot be written (a user name longer than the log holds, a row the
// database refuses) never undoes the save: the invoice, its lines and its
// number stand, and the "Writelog" box says what failed once the save is
// committed.
void TestSalesSave::refusedLogRowKeepsTheSave_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<bool>("refuseRows");
    QTest::newRow("the database refuses the row") << "Mary" << true;
    QTest::newRow("a user name longer than the log holds") << QString(150, u'M') << false;
}

void TestSalesSave::refusedLogRowKeepsTheSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, userName);
    QFETCH(bool, refuseRows);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    if (refuseRows && fx.isServer())
        fx.script(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                 "'refused by the test'; END $$ LANGUAGE plpgsql;\n"
                                 "CREATE TRIGGER refuse BEFORE INSERT ON LogEvent FOR EACH ROW EXECUTE FUNCTION refuse_row();"));
    else if (refuseRows)
        fx.script(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LogEvent BEGIN "
                                 "SELECT RAISE(ABORT, 'refused by the test'); END;"));
    Module1::CurrentUserName = userName;
    TestSupport::DialogRecorder boxes;
    SaveDoc fresh;
    QVERIFY(fresh.d.Form_Load());
    fresh.d.setHeader("Customer", 13);
    fresh.d.customerNumber = "C-13";
    fresh.setLine(0, "BOLT", 1, 1.5);
    const SalesSave::Outcome outcome = fresh.save();
    if (refuseRows)
        fx.script(fx.isServer() ? QStringLiteral("DROP TRIGGER refuse ON LogEvent") : QStringLiteral("DROP TRIGGER refuse"));
    QCOMPARE(outcome, SalesSave::Outcome::Saved);
    QCOMPARE(fresh.messages, QStringList());
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Writelog"));
    const QString number = fresh.d.pbInvNomer;
    QCOMPARE(cli(fx, QStringLiteral("select InvNomer, Customer from Invoice where InvNomer = '%1'").arg(number)),
             QStringList{number + QStringLiteral("|13")});
    QCOMPARE(cli(fx, QStringLiteral("select ProductCode, cast(Quantity*100 as integer) from InvoiceDetail where InvNomer = '%1'")
                         .arg(number)),
             QStringList{QStringLiteral("BOLT|100")});
    QCOMPARE(cli(fx, QStringLiteral("select InvNomer from LastNum")), QStringList{number});
    QCOMPARE(cli(fx, QStringLiteral("select count(*) from LogEvent")), QStringList{QStringLiteral("0")});
    QVERIFY(!fresh.d.pbNew);
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

void TestSalesSave::lastNumber_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("stored");
    QTest::newRow("invoice") << "Invoice" << "N-7||";
    QTest::newRow("order") << "Order" << "|N-7|";
    QTest::newRow("estimate") << "Estimate" << "||N-7";
    QTest::newRow("sales receipt") << "SaleReceipt" << "||";
}

void TestSalesSave::lastNumber()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    SaveDoc doc(regim);
    QVERIFY(doc.d.Form_Load());
    doc.d.setHeader("InvNomer", "N-7");
    doc.d.setHeader("Customer", 13);
    doc.d.customerNumber = "C-13";
    doc.setLine(0, "BOLT", 1, 1.5);
    QCOMPARE(doc.save(), SalesSave::Outcome::Saved);
    QTEST(cli(fx, "select InvNomer, SOrdNomer, EstimateNomer from LastNum").join(";"), "stored");
    QVERIFY(doc.d.pbInvKey > 0);
    QCOMPARE(doc.d.headerText("InvNomer"), QStringLiteral("N-7"));
}

// Inserting a line above a linked line: the link, the accounting line id and
// the item stay with the content.
void TestSalesSave::linksMoveWithTheirLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    fx.exec("UPDATE InvoiceDetail SET OrdDetKey = 62, Serial = 'S-1' WHERE InvDetKey = 32");
    SaveDoc doc(QStringLiteral("Invoice"), 20);
    QVERIFY(doc.d.Form_Load());
    doc.d.insertLinesAfter(0, 1);
    doc.setLine(1, "Y", 1, 5, 3);
    QCOMPARE(doc.save(), SalesSave::Outcome::Saved);
    QCOMPARE(cli(fx, "select ProductCode, OrdDetKey, TxnLineID, Serial from InvoiceDetail where InvKey = 20 order by InvDetKey"),
             (QStringList{"BOLT|0|T-31|", "Y|0||", "X|62|T-32|S-1"}));
}

// An order's lines move when a line is inserted or deleted above them; the
// invoice lines made from them follow.
void TestSalesSave::orderLineLinksFollowTheOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    // The order holds BOLT, X of 1 and X of 5; the invoice's X line came
    // from the X of 5.
    fx.exec("UPDATE OrderDetail SET ProductKey = 2, ProductCode = 'X', Quantity = 5 WHERE InvDetKey = 63");
    fx.exec("UPDATE InvoiceDetail SET OrdDetKey = 61 WHERE InvDetKey = 31");
    fx.exec("UPDATE InvoiceDetail SET OrdDetKey = 63 WHERE InvDetKey = 32");
    const QString linked = QStringLiteral("select InvoiceDetail.InvDetKey, OrderDetail.ProductCode, cast(OrderDetail.Quantity as integer) "
                                          "from InvoiceDetail left join OrderDetail on InvoiceDetail.OrdDetKey = OrderDetail.InvDetKey "
                                          "where InvoiceDetail.InvKey = 20 order by InvoiceDetail.InvDetKey");
    SaveDoc order(QStringLiteral("Order"), 50);
    QVERIFY(order.d.Form_Load());
    // A line of X inserted below BOLT: the stored X lines move down one key.
    order.d.insertLinesAfter(0, 1);
    order.setLine(1, "X", 7, 4, 2);
    QCOMPARE(order.save(), SalesSave::Outcome::Saved);
    QCOMPARE(cli(fx, "select ProductCode, cast(Quantity as integer) from OrderDetail where InvKey = 50 order by InvDetKey"),
             (QStringList{"BOLT|1", "X|7", "X|1", "X|5"}));
    QCOMPARE(cli(fx, linked), (QStringList{"31|BOLT|1", "32|X|5"}));
    // The X of 1 deleted: the X of 5 moves up a key, and the link with it.
    order.d.deleteLine(2);
    QCOMPARE(order.save(), SalesSave::Outcome::Saved);
    QCOMPARE(cli(fx, linked), (QStringList{"31|BOLT|1", "32|X|5"}));
    // The X of 5 deleted: the link is cleared.
    order.d.deleteLine(2);
    QCOMPARE(order.save(), SalesSave::Outcome::Saved);
    QCOMPARE(cli(fx, "select OrdDetKey from InvoiceDetail where InvDetKey = 32"), QStringList{"0"});
}

// An invoice line chosen for an order line in the allocation list is linked
// by the order's save, to the order line's key after the line rewrite, and
// not before the save.
void TestSalesSave::allocationLinkWrittenBySave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    SaveDoc order(QStringLiteral("Order"), 50);
    QVERIFY(order.d.Form_Load());
    order.d.moveTo(1);
    order.d.allocationLinks.append({order.d.rsD->Bookmark(), 32});
    QCOMPARE(cli(fx, "select OrdDetKey from InvoiceDetail where InvDetKey = 32"), QStringList{"0"});
    // A line inserted above: the chosen order line is stored under the next key.
    order.d.insertLinesAfter(0, 1);
    order.setLine(1, "Y", 1, 5, 3);
    QCOMPARE(order.save(), SalesSave::Outcome::Saved);
    QCOMPARE(cli(fx, "select OrdDetKey from InvoiceDetail where InvDetKey = 32"), QStringList{"63"});
    QCOMPARE(cli(fx, "select ProductCode from OrderDetail where InvDetKey = 63"), QStringList{"X"});
    QVERIFY(order.d.allocationLinks.isEmpty());
}

void TestSalesSave::cancelledInvoiceKeepsOtherPayments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    fx.script(QStringLiteral(R"SQL(
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Customer, Status, CurrKey, ExchangeRate) VALUES (22,'1006',0,13,0,1,1);
INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, Status, CurrKey, ExchangeRate) VALUES (1,'P-1',13,0,1,1),(2,'P-2',13,0,1,1);
INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status, InvNomer)
  VALUES ('P-1',20,'Invoice',3,0,'1005'),('P-1',22,'Invoice',5,0,'1006'),('P-2',20,'Invoice',1,0,'1005');
)SQL"));
    SaveDoc doc(QStringLiteral("Invoice"), 20);
    QVERIFY(doc.d.Form_Load());
    doc.d.setHeader("Status", 2);
    SalesSave s(doc.d);
    QStringList asked;
    s.ask = [&asked](const QString &t, const QString &) {
        asked << t;
        return true;
    };
    QCOMPARE(s.run(doc.request()), SalesSave::Outcome::Saved);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0], QStringLiteral("\r\n Do you want delete all payments associated  with this invoice?"));
    QCOMPARE(cli(fx, "select PaymentNomer from Payment order by PaymentNomer"), QStringList{"P-1"});
    QCOMPARE(cli(fx, "select PaymentNomer, InvKey from PaymentDetail"), QStringList{"P-1|22"});
}

// A trigger that refuses the rows a follow-up of the save writes: the
// document stays saved, the follow-up is undone as a whole, and the user is
// told what did not happen.
void TestSalesSave::failedFollowUpIsReported_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("unchanged");
    QTest::newRow("payments of a cancelled invoice")
        << "Invoice" << 20 << "PaymentDetail" << "DELETE" << "OLD.PaymentNomer = 'P-2'"
        << "The invoice is saved as cancelled, but its payments were not deleted."
        << "select PaymentNomer, InvKey from PaymentDetail order by PaymentNomer, InvKey"
        << QStringList{"P-1|20", "P-1|22", "P-2|20"};
    QTest::newRow("related order of a cancelled invoice")
        << "Invoice" << 20 << "SOrder" << "UPDATE" << "NEW.InvNomer = 'SO-2'"
        << "The invoice is saved as cancelled, but the related order #SO-1,SO-2 was not cancelled."
        << "select InvNomer, Status from SOrder order by InvNomer" << QStringList{"SO-1|0", "SO-2|0"};
    QTest::newRow("related invoices of a cancelled order")
        << "Order" << 50 << "Invoice" << "UPDATE" << "NEW.InvKey = 23"
        << "The order is saved as cancelled, but its related invoices were not cancelled."
        << "select InvKey, Status from Invoice where OrdKey = 50 order by InvKey" << QStringList{"22|0", "23|0"};
}

void TestSalesSave::failedFollowUpIsReported()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, key);
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(QString, when);
    QFETCH(QString, message);
    QFETCH(QString, check);
    QFETCH(QStringList, unchanged);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    fx.script(QStringLiteral(R"SQL(
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (51,'SO-2',0,'2024-02-01 00:00:00',13,0,1,1,1);
UPDATE Invoice SET OrdNomer = 'SO-1,SO-2' WHERE InvKey = 20;
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Customer, Status, CurrKey, ExchangeRate, OrdKey)
  VALUES (22,'1006',0,13,0,1,1,50),(23,'1007',0,13,0,1,1,50);
INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, Status, CurrKey, ExchangeRate) VALUES (1,'P-1',13,0,1,1),(2,'P-2',13,0,1,1);
INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status, InvNomer)
  VALUES ('P-1',20,'Invoice',3,0,'1005'),('P-1',22,'Invoice',5,0,'1006'),('P-2',20,'Invoice',1,0,'1005');
)SQL"));
    // The fixture's database outlives this test: the trigger goes with it.
    struct DropTrigger
    {
        const SharedConnectionFixture &fx;
        QString table;
        ~DropTrigger()
        {
            try {
                fx.script(fx.isServer() ? QStringLiteral("DROP TRIGGER IF EXISTS refuse ON %1").arg(table)
                                        : QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
            } catch (const std::exception &e) {
                qWarning("%s", e.what());
            }
        }
    } dropTrigger{fx, table};
    if (fx.isServer())
        fx.script(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                 "'refused by the test'; END $$ LANGUAGE plpgsql;\n"
                                 "CREATE TRIGGER refuse BEFORE %1 ON %2 FOR EACH ROW WHEN (%3) EXECUTE FUNCTION refuse_row();")
                      .arg(event, table, when));
    else
        fx.script(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 WHEN %3 BEGIN "
                                 "SELECT RAISE(ABORT, 'refused by the test'); END;")
                      .arg(event, table, when));
    SaveDoc doc(regim, key);
    QVERIFY(doc.d.Form_Load());
    doc.d.setHeader("Status", 2);
    SalesSave s(doc.d);
    s.ask = [](const QString &, const QString &) { return true; };
    QCOMPARE(s.run(doc.request()), SalesSave::Outcome::Saved);
    QCOMPARE(doc.messages.size(), 1);
    QVERIFY2(doc.messages[0].startsWith(message + QStringLiteral("\r\n")), qPrintable(doc.messages[0]));
    QVERIFY2(doc.messages[0].contains(QStringLiteral("refused by the test")), qPrintable(doc.messages[0]));
    QCOMPARE(doc.titles[0], QStringLiteral("Invoice Update"));
    // The document itself is stored as cancelled; the follow-up left nothing.
    const QString header = regim == QLatin1String("Order") ? QStringLiteral("SOrder") : QStringLiteral("Invoice");
    QCOMPARE(cli(fx, QStringLiteral("select Status from %1 where InvKey = %2").arg(header).arg(key)), QStringList{"2"});
    QCOMPARE(cli(fx, check), unchanged);
    // The connection is left usable, with no transaction open.
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

void TestSalesSave::updateYourCost_data()
{
    QTest::addColumn<int>("costing");
    QTest::addColumn<QString>("method1");
    QTest::addColumn<double>("percent1");
    QTest::addColumn<QString>("prices");
    QTest::addColumn<QString>("error");
    QTest::newRow("markup from sales 2") << 1 << "Markup from Sales 2" << 50.0 << "1000|1800|1200" << "";
    QTest::newRow("average costing") << 0 << "Markup from Sales 2" << 50.0 << "700|150|300" << "";
    QTest::newRow("margin 100 %") << 1 << "Margin from Cost" << 100.0 << "700|150|300" << "Invoice UpdateYourCost";
}

void TestSalesSave::updateYourCost()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, costing);
    QFETCH(QString, method1);
    QFETCH(double, percent1);
    QFETCH(QString, error);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    fx.script(QStringLiteral(R"SQL(
INSERT INTO Company (CompanyName, TaxRate, taxInv) VALUES ('Us', %1, 1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status) VALUES (1,'R-1',0,'2024-01-01 00:00:00',1,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Costs, Warehouse, Status) VALUES (1,'R-1',1,100,10,1,0);
UPDATE Product SET YourCost = 7, SalesPrice2 = 3, MethodSales2 = '% Markup from Cost', PercentSales2 = 20 WHERE ProductKey = 1;
)SQL").arg(costing));
    fx.exec("UPDATE Product SET MethodSales = ?, PercentSales = ? WHERE ProductKey = 1", {method1, percent1});
    SaveDoc doc(QStringLiteral("Invoice"), 20);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.save(), SalesSave::Outcome::Saved);
    QCOMPARE(doc.titles.value(0), error);
    QTEST(cli(fx, "select cast(YourCost*100 as integer), cast(SalesPrice*100 as integer), cast(SalesPrice2*100 as integer) "
                    "from Product where ProductKey = 1").join(QString()), "prices");
}

// A save killed at a random moment leaves the whole old or the whole new document.
void TestSalesSave::killedSaveLeavesOneDocument()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    QRandomGenerator random(27);
    int kills = 0;
    for (int round = 0; round < 6; ++round) {
        QProcess worker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TRO_SAVE_WORKER", "kill");
        env.insert("TRO_SAVE_CONN", fx.db.connectionString());
        env.insert("TRO_SAVE_DIR", dir.path());
        worker.setProcessEnvironment(env);
        worker.start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
        QVERIFY(worker.waitForStarted(10000));
        // Once it saves, let it run a random while and kill it.
        QVERIFY2(worker.waitForReadyRead(60000), worker.readAllStandardError().constData());
        QElapsedTimer t;
        t.start();
        const int wait = int(random.bounded(5, 120));
        while (t.elapsed() < wait && worker.state() == QProcess::Running)
            worker.waitForReadyRead(wait - int(t.elapsed()));
        QVERIFY2(worker.state() == QProcess::Running, worker.readAllStandardError().constData());
        worker.kill();
        QVERIFY(worker.waitForFinished(10000));
        ++kills;
        // Two lines of 2 or three lines of 3, and a header that matches them.
        const QStringList lines = cli(fx, "select cast(Quantity as integer) from InvoiceDetail where InvKey = 20");
        QVERIFY2(lines == QStringList({"2", "2"}) || lines == QStringList({"3", "3", "3"}), qPrintable(lines.join(',')));
        const double total = fx.scalar("select Total from Invoice where InvKey = 20").toDouble();
        QCOMPARE(total, lines.size() * lines.size() * 1.5);
        QCOMPARE(fx.count("LastNum"), 0);
    }
    QCOMPARE(kills, 6);
}

// Two workstations saving new invoices of the same numbers at once.
void TestSalesSave::twoProcessesNeverShareANumber()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    QList<QProcess *> workers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TRO_SAVE_WORKER", "race");
        env.insert("TRO_SAVE_CONN", fx.db.connectionString());
        env.insert("TRO_SAVE_DIR", dir.path());
        p->setProcessEnvironment(env);
        workers << p;
    }
    for (QProcess *p : workers)
        p->start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
    int saved = 0, refused = 0;
    for (QProcess *p : workers) {
        QVERIFY(p->waitForFinished(240000));
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, p->readAllStandardError().constData());
        const QStringList counts = QString::fromUtf8(p->readAllStandardOutput()).simplified().split(' ');
        saved += counts.value(0).toInt();
        refused += counts.value(1).toInt();
    }
    qDeleteAll(workers);
    QCOMPARE(saved, 40);
    QCOMPARE(refused, 40);
    QCOMPARE(cli(fx, "select count(*), count(distinct InvNomer) from Invoice where InvNomer like 'R-%'"),
             QStringList{"40|40"});
    QCOMPARE(fx.scalar("select count(*) from InvoiceDetail where InvNomer like 'R-%'").toInt(), 40);
}

// Another workstation stores the number the program proposed: the save
// takes the next free number, says so, and writes it on every line.
void TestSalesSave::takenProposalTakesTheNextNumber()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    SaveDoc doc;
    QVERIFY(doc.d.Form_Load());
    const QString proposed = doc.d.proposedNumber;
    QVERIFY(!proposed.isEmpty());
    doc.d.setHeader("Customer", 13);
    doc.d.customerNumber = "C-13";
    doc.setLine(0, "BOLT", 2, 1.5);
    doc.d.addLine();
    doc.setLine(1, "X", 1, 4, 2);
    fx.exec("INSERT INTO Invoice (InvNomer, TxnType, Date, Customer, Status) VALUES (?,0,'2024-03-01 00:00:00',13,0)",
            {proposed});
    SalesSave s(doc.d);
    QCOMPARE(s.run(doc.request()), SalesSave::Outcome::Saved);
    const QString next = Module1::IncrementNumber(proposed);
    QCOMPARE(s.renumbered, next);
    QCOMPARE(doc.messages, QStringList{QStringLiteral("The number %1 was taken by another document meanwhile. "
                                                      "This Invoice was saved as number %2.").arg(proposed, next)});
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer from InvoiceDetail where InvKey = %1 order by InvDetKey")
                         .arg(doc.d.pbInvKey)),
             (QStringList{next, next}));
    QCOMPARE(fx.scalar("select count(*) from Invoice where InvNomer = ?", {proposed}).toInt(), 1);
    QCOMPARE(fx.scalar("select InvNomer from LastNum").toString(), next);
}

// Another workstation stores the number this one is about to write each time
// just before this one's save begins its transaction, as a busy workstation
// does between a save's choice of a number and its write. The save claims its
// number inside its transaction, under the lock of the invoice numbers: it
// takes the next free number once and is saved, never refused.
void TestSalesSave::proposalTakenBeforeEveryRound()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    SaveDoc doc;
    QVERIFY(doc.d.Form_Load());
    const QString proposed = doc.d.proposedNumber;
    doc.d.setHeader("Customer", 13);
    doc.d.customerNumber = "C-13";
    doc.setLine(0, "BOLT", 2, 1.5);

    // The other workstation, on a connection of its own: the next free
    // number from what is stored, stored at once.
    const ado::ConnectionPtr rival = ado::Connection::create();
    rival->Open(fx.db.connectionString());
    QStringList taken;
    fx.connection()->setStatementLog([&](const QString &sql) {
        if (!sql.startsWith(QLatin1String("BEGIN")))
            return;
        QString next = Module1::IncrementNumber(
            rival->scalar("select InvNomer from Invoice where TxnType=0 order by InvKey desc limit 1"));
        while (rival->query("select InvKey from Invoice where InvNomer=?", {next}).rows > 0)
            next = Module1::IncrementNumber(next);
        rival->Execute("INSERT INTO Invoice (InvNomer, TxnType, Date, Customer, Status) "
                       "VALUES (?,0,'2024-03-01 00:00:00',13,0)",
                       {next});
        taken << next;
    });
    SalesSave s(doc.d);
    const SalesSave::Outcome outcome = s.run(doc.request());
    fx.connection()->setStatementLog({});
    QVERIFY2(outcome == SalesSave::Outcome::Saved, qPrintable(doc.messages.join(" | ")));
    QCOMPARE(taken, QStringList{proposed});
    const QString next = Module1::IncrementNumber(proposed);
    QCOMPARE(s.renumbered, next);
    QCOMPARE(doc.messages, QStringList{QStringLiteral("The number %1 was taken by another document meanwhile. "
                                                      "This Invoice was saved as number %2.").arg(proposed, next)});
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer from InvoiceDetail where InvKey = %1").arg(doc.d.pbInvKey)),
             QStringList{next});
    QCOMPARE(cli(fx, "select count(*) - count(distinct InvNomer) from Invoice"), QStringList{"0"});
    rival->Close();
}

// Each statement of a new invoice's save fails in turn, as one does when the
// user cancels it on a server that stopped answering: the save never lets the
// error out. Up to the commit it fails in its own message and stores nothing;
// after it the invoice stands, stored once, the message says that reading it
// back failed, and the editor's document still holds what was saved.
void TestSalesSave::failureOfEveryStatement()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    TestSupport::failEachStatement([&](const TestSupport::StatementFailure *failure) -> QStringList {
        SharedConnectionFixture fx(engine, saveViews());
        load(fx);
        SaveDoc doc;
        [&] { QVERIFY(doc.d.Form_Load()); }();
        doc.d.setHeader("Customer", 13);
        doc.d.customerNumber = "C-13";
        doc.setLine(0, "BOLT", 2, 1.5);
        if (!failure)
            return TestSupport::statementsOf(*fx.connection(),
                                             [&] { QCOMPARE(doc.save(), SalesSave::Outcome::Saved); });
        const QString number = doc.d.proposedNumber;
        SalesSave::Outcome outcome = SalesSave::Outcome::Refused;
        const QString escaped = failure->run(*fx.connection(), [&] {
            SalesSave s(doc.d);
            outcome = s.run(doc.request());
        });
        failure->check(escaped, outcome == SalesSave::Outcome::Saved, outcome == SalesSave::Outcome::Failed,
                       fx.scalar("select count(*) from Invoice where InvNomer = ?", {number}).toInt(), doc.messages);
        [&] {
            // A failed log row leaves the invoice saved, and says nothing of the save.
            if (QTest::currentTestFailed() || failure->logRow)
                return;
            if (!failure->afterCommit) {
                QCOMPARE(doc.messages, QStringList{failure->description + QStringLiteral("\r\nServer database")});
                QCOMPARE(doc.titles, QStringList{QStringLiteral("Invoice Update")});
                return;
            }
            // A follow-up that failed says so on its own; the reading back
            // says that the invoice was saved.
            if (doc.titles[0] == QLatin1String("Invoice Update"))
                QCOMPARE(doc.messages[0],
                         QStringLiteral("The Invoice %1 was saved, but it could not be read back: %2\r\nOpen it again "
                                        "to see it as it was stored.")
                             .arg(number, failure->description));
            QCOMPARE(doc.d.headerText("InvNomer"), number);
            QCOMPARE(doc.d.lineCount(), 1);
            QCOMPARE(doc.d.lineValue(0, "ProductCode").toString(), QStringLiteral("BOLT"));
        }();
        return {};
    });
}

// Four workstations (or TRO_SAVE_WRITERS, each saving TRO_SAVE_DOCS) saving
// new invoices under the proposed numbers at once: no proposal is refused,
// every save succeeds, and no number is used twice.
void TestSalesSave::writersOnProposedNumbers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    const TestSupport::ProposedNumbersRun run = TestSupport::runProposedNumberWriters(
        4,
        {{"TRO_SAVE_WORKER", "proposed"},
         {"TRO_SAVE_CONN", fx.db.connectionString()},
         {"TRO_SAVE_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    const int writers = run.writers, saved = run.saved, each = TestSupport::proposedSavesPerWriter(25);
    QCOMPARE(run.refused, 0);
    QCOMPARE(saved, each * writers);
    QCOMPARE(cli(fx, "select count(*), count(distinct InvNomer) from Invoice where TxnType = 0 and InvKey <> 20"),
             QStringList{QStringLiteral("%1|%1").arg(each * writers)});
    QCOMPARE(fx.scalar("select count(*) from InvoiceDetail d join Invoice i on i.InvKey = d.InvKey "
                       "where d.InvNomer <> i.InvNomer").toInt(),
             0);
}

const QString kChanged = QStringLiteral(
    "Invoice 1005 was changed on another workstation after you opened it. Nothing was saved, so that the other "
    "workstation's changes stay as they are. Close it, open it again and enter your changes again.");

void TestSalesSave::overtakenDocumentIsRefused_data()
{
    QTest::addColumn<QString>("other");   // what another workstation stored meanwhile
    QTest::addColumn<QString>("message"); // the save's refusal; "" when it saves
    const QString deleted = QStringLiteral("Invoice 1005 was deleted on another workstation after you opened it. Nothing "
                                           "was saved. Close it; if it is still needed, enter it again as a new document.");
    const QString paid = QStringLiteral("Payments to Invoice 1005 were entered, changed or deleted on another workstation "
                                        "after you opened it. Nothing was saved. Close it, open it again and enter your "
                                        "changes again.");
    QTest::newRow("a line's quantity") << "UPDATE InvoiceDetail SET Quantity = 5 WHERE InvDetKey = 32" << kChanged;
    QTest::newRow("a line added") << "INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Quantity, "
                                     "UnitPrice, Extention) VALUES ('1005', 20, 3, 'Y', 1, 5, 5)"
                                  << kChanged;
    QTest::newRow("a line deleted") << "DELETE FROM InvoiceDetail WHERE InvDetKey = 32" << kChanged;
    QTest::newRow("the header") << "UPDATE Invoice SET Status = 2 WHERE InvKey = 20" << kChanged;
    QTest::newRow("deleted") << "DELETE FROM Invoice WHERE InvKey = 20; DELETE FROM InvoiceDetail WHERE InvNomer = '1005'"
                             << deleted;
    QTest::newRow("deleted, its number taken by a new invoice")
        << "DELETE FROM Invoice WHERE InvKey = 20; DELETE FROM InvoiceDetail WHERE InvNomer = '1005'; INSERT INTO Invoice "
           "(InvKey, InvNomer, TxnType, Status, Customer) VALUES (77, '1005', 0, 0, 13)"
        << deleted;
    QTest::newRow("paid") << "INSERT INTO Payment (PaymentNomer, Customer, PaidAmount) VALUES ('P-9', 13, 4); INSERT INTO "
                             "PaymentDetail (PaymentNomer, InvKey, Payment, InvNomer, PaidAmount) VALUES ('P-9', 20, "
                             "'Invoice', '1005', 4)"
                          << paid;
    QTest::newRow("printed from the list") << "UPDATE Invoice SET Tobeprinted = 1 WHERE InvKey = 20" << "";
}

// Invoice 1005 open, its first line's quantity typed as 7; another
// workstation (the engine's own client) stores a change meanwhile; then
// Save. A refused save writes nothing (no line without its invoice, no log
// row, no number) and leaves what the user typed on screen.
void TestSalesSave::overtakenDocumentIsRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, other);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    DocumentTriggers triggers(fx);
    load(fx);
    SaveDoc doc(QStringLiteral("Invoice"), 20);
    QVERIFY(doc.d.Form_Load());
    doc.setLine(0, "BOLT", 7, 1.5);
    const QStringList written = cli(fx, other);
    QVERIFY2(written.isEmpty() || !written[0].startsWith(QLatin1String("error")), qPrintable(written.join(u' ')));
    const QStringList before = snapshot(fx);

    SalesSave s(doc.d);
    const SalesSave::Outcome o = s.run(doc.request());
    if (message.isEmpty()) {
        QVERIFY2(o == SalesSave::Outcome::Saved, qPrintable(doc.messages.join(u' ')));
        QCOMPARE(cli(fx, "select cast(Quantity as integer) from InvoiceDetail where InvDetKey = 31"), QStringList{"7"});
        return;
    }
    QVERIFY2(o == SalesSave::Outcome::Refused, qPrintable(doc.messages.join(u' ')));
    QCOMPARE(doc.messages, QStringList{message});
    QCOMPARE(doc.titles, QStringList{QStringLiteral("Invoice Update")});
    QCOMPARE(snapshot(fx), before);
    QCOMPARE(cli(fx, "select count(*) from InvoiceDetail d where not exists (select 1 from Invoice i where i.InvNomer = "
                     "d.InvNomer)"),
             QStringList{"0"});
    QCOMPARE(doc.d.lineValue(0, QStringLiteral("Quantity")).toDouble(), 7.0);
    QCOMPARE(doc.d.pbInvKey, 20);
}

void TestSalesSave::orderTakenElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("regim"); // what the other workstation makes from the order
    QTest::newRow("invoice") << "Invoice";
    QTest::newRow("sales receipt") << "SaleReceipt";
}

// Sales order SO-1 open here, its first line's item changed to X; another
// workstation (its own connection) makes a document from the order and saves
// it; then Save here: refused as for any other change of the order, nothing
// written, what was typed kept. The other document's lines still name the
// order lines they were taken from.
void TestSalesSave::orderTakenElsewhereIsRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    DocumentTriggers triggers(fx);
    load(fx);
    SaveDoc order(QStringLiteral("Order"), 50);
    QVERIFY(order.d.Form_Load());
    order.setLine(0, "X", 1, 4, 2);

    const ado::ConnectionPtr here = Module1::mConn;
    const auto back = qScopeGuard([here] { Module1::mConn = here; });
    Module1::mConn = ado::Connection::create();
    Module1::mConn->Open(fx.db.connectionString());
    {
        SaveDoc taken(regim);
        QVERIFY(taken.d.Form_Load());
        taken.d.customerNumber = QStringLiteral("C-13");
        takeInDocument(taken.d, SourceKind::Order, 50, 0);
        QCOMPARE(taken.d.lineCount(), 3);
        QVERIFY2(taken.save() == SalesSave::Outcome::Saved, qPrintable(taken.messages.join(u' ')));
    }
    Module1::mConn->Close();
    Module1::mConn = here;
    const QStringList before = snapshot(fx);

    SalesSave s(order.d);
    const SalesSave::Outcome o = s.run(order.request());
    QVERIFY2(o == SalesSave::Outcome::Refused, qPrintable(order.messages.join(u' ')));
    QCOMPARE(order.messages,
             QStringList{QStringLiteral("Sales order SO-1 was changed on another workstation after you opened it. Nothing "
                                        "was saved, so that the other workstation's changes stay as they are. Close it, "
                                        "open it again and enter your changes again.")});
    QCOMPARE(snapshot(fx), before);
    QCOMPARE(cli(fx, "select ProductCode from OrderDetail where InvDetKey = 61"), QStringList{"BOLT"});
    QCOMPARE(cli(fx, "select count(*) from InvoiceDetail d join OrderDetail o on o.InvDetKey = d.OrdDetKey "
                     "where d.ProductKey = o.ProductKey"),
             QStringList{"3"});
    QCOMPARE(order.d.lineValue(0, QStringLiteral("ProductCode")).toString(), QStringLiteral("X"));
}

// This workstation's own payment of the open invoice (its payments window)
// is read again with the paid amount: the next save is not refused.
void TestSalesSave::ownPaymentsKeepTheSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    DocumentTriggers triggers(fx);
    load(fx);
    SaveDoc doc(QStringLiteral("Invoice"), 20);
    QVERIFY(doc.d.Form_Load());
    fx.script("INSERT INTO Payment (PaymentNomer, Customer, PaidAmount) VALUES ('P-9', 13, 4);"
              "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, InvNomer, PaidAmount) VALUES ('P-9', 20, 'Invoice', "
              "'1005', 4)");
    doc.d.refreshPaid();
    QCOMPARE(doc.d.paidAmount, 4.0);
    doc.setLine(0, "BOLT", 7, 1.5);
    const SalesSave::Outcome o = doc.save();
    QVERIFY2(o == SalesSave::Outcome::Saved, qPrintable(doc.messages.join(u' ')));
    QCOMPARE(cli(fx, "select cast(Quantity as integer) from InvoiceDetail where InvDetKey = 31"), QStringList{"7"});
}

// Two workstations save invoice 1005, each with its own quantity on the
// first line, at the same moment: one is saved, the other refused and told,
// and the invoice holds the saved one's quantity.
void TestSalesSave::twoSavesAtOneMoment()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    DocumentTriggers triggers(fx);
    load(fx);
    const TestSupport::WorkerRun run = TestSupport::runWorkersTogether(
        2, {{"TRO_SAVE_WORKER", "overlap"}, {"TRO_SAVE_CONN", fx.db.connectionString()}, {"TRO_SAVE_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QStringList outcomes;
    for (const QString &out : run.outputs)
        outcomes << out.trimmed();
    outcomes.sort();
    QCOMPARE(outcomes.size(), 2);
    const QStringList refused = outcomes[0].split(QLatin1Char('|'));
    const QStringList saved = outcomes[1].split(QLatin1Char('|'));
    QCOMPARE(refused.value(0), QStringLiteral("refused"));
    QCOMPARE(refused.value(2), QStringLiteral("Invoice Update"));
    QCOMPARE(refused.value(3), kChanged);
    QCOMPARE(saved.value(0), QStringLiteral("saved"));
    QCOMPARE(cli(fx, "select cast(Quantity as integer) from InvoiceDetail where InvDetKey = 31"), QStringList{saved.value(1)});
    QCOMPARE(cli(fx, "select count(*) from LogEvent where DocNumber = '1005'"), QStringList{"1"});
}

// One workstation saves invoice 1005 while another deletes it from its list
// at the same moment: whichever comes first, the invoice is gone in the end
// and none of its lines is left without it; a save that comes second is
// refused and says the invoice was deleted.
void TestSalesSave::saveAndDeleteAtOneMoment()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, saveViews());
    DocumentTriggers triggers(fx);
    load(fx);
    const TestSupport::WorkerRun run = TestSupport::runWorkersTogether(
        2, {{"TRO_SAVE_WORKER", "save or delete"}, {"TRO_SAVE_CONN", fx.db.connectionString()}, {"TRO_SAVE_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QStringList outcomes;
    for (const QString &out : run.outputs)
        outcomes << out.trimmed();
    outcomes.sort();
    QCOMPARE(outcomes.value(0), QStringLiteral("deleted"));
    const QString deleted = QStringLiteral("refused|Invoice 1005 was deleted on another workstation after you opened it. "
                                           "Nothing was saved. Close it; if it is still needed, enter it again as a new "
                                           "document.");
    QVERIFY2(outcomes.value(1) == QLatin1String("saved") || outcomes.value(1) == deleted, qPrintable(outcomes.value(1)));
    QCOMPARE(cli(fx, "select count(*) from Invoice where InvKey = 20"), QStringList{"0"});
    QCOMPARE(cli(fx, "select count(*) from InvoiceDetail where InvNomer = '1005'"), QStringList{"0"});
}

void TestSalesSave::stockAtSave_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("key");         // -1 a new document, else I-5
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("status");      // of a new document; of I-5 as stored, saved live
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<bool>("oversold");   // another invoice took 3 more: 2 below nothing
    QTest::addColumn<QString>("refusal"); // "" saved
    const QString head = QStringLiteral("There is not enough stock to save this ");
    const QString tail = QStringLiteral("\nNothing was saved. Another workstation may have taken these units since "
                                        "they were entered: lower the quantity and save again.");
    QTest::newRow("new invoice, the last unit") << "Invoice" << -1 << "NUT" << 1.0 << 1.5 << 0 << "1" << false << "";
    QTest::newRow("new invoice, one too many")
        << "Invoice" << -1 << "NUT" << 2.0 << 1.5 << 0 << "1" << false
        << head + "invoice:\nLine 1, NUT at _Company: 1 left, the invoice takes 2." + tail;
    QTest::newRow("new sales receipt, one too many")
        << "SaleReceipt" << -1 << "NUT" << 3.0 << 1.5 << 0 << "1" << false
        << head + "sales receipt:\nLine 1, NUT at _Company: 1 left, the sales receipt takes 3." + tail;
    QTest::newRow("stored invoice takes the unit left") << "Invoice" << 80 << "NUT" << 5.0 << 1.5 << 0 << "1" << false << "";
    QTest::newRow("stored invoice takes two more")
        << "Invoice" << 80 << "NUT" << 6.0 << 1.5 << 0 << "1" << false
        << head + "invoice:\nLine 1, NUT at _Company: 1 left, the invoice takes 2 more." + tail;
    QTest::newRow("stored invoice, new price only, stock already below nothing")
        << "Invoice" << 80 << "NUT" << 4.0 << 2.0 << 0 << "1" << true << "";
    QTest::newRow("cancelled stored invoice made live again takes all its units")
        << "Invoice" << 80 << "NUT" << 6.0 << 1.5 << 2 << "1" << false
        << head + "invoice:\nLine 1, NUT at _Company: 5 left, the invoice takes 6." + tail;
    QTest::newRow("cancelled invoice takes nothing") << "Invoice" << -1 << "NUT" << 9.0 << 1.5 << 2 << "1" << false << "";
    QTest::newRow("a service keeps no stock") << "Invoice" << -1 << "FIX" << 9.0 << 20.0 << 0 << "1" << false << "";
    QTest::newRow("negative stock allowed") << "Invoice" << -1 << "NUT" << 9.0 << 1.5 << 0 << "0" << false << "";
    QTest::newRow("option not set") << "Invoice" << -1 << "NUT" << 9.0 << 1.5 << 0 << "" << false << "";
}

// With "Don't allow negative stocks" on, an invoice or a sales receipt that
// takes more of an item out of a location than is left there when it is
// saved is refused, naming the line, the item, the location and what is
// left; nothing is written and the document stays as the user typed it. A
// stored document needs only what it takes beyond what it had taken.
void TestSalesSave::stockAtSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, key);
    QFETCH(QString, item);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(int, status);
    QFETCH(QString, negativeStock);
    QFETCH(bool, oversold);
    QFETCH(QString, refusal);
    TestSupport::ProgramDir dir;
    refuseNegativeStock(dir, negativeStock);
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    fx.script(QString::fromLatin1(stockRows));
    if (oversold)
        fx.script("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse) "
                  "VALUES (90,'I-9',0,'2024-02-03 00:00:00',13,0,1);"
                  "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity, UnitPrice, InvKey, "
                  "ItemType, Warehouse, Status) VALUES (91,'I-9',7,'NUT',3,1.5,90,2,1,0);");
    if (key > 0 && status != 0)
        fx.script(QStringLiteral("UPDATE Invoice SET Status = %1 WHERE InvKey = %2;"
                                 "UPDATE InvoiceDetail SET Status = %1 WHERE InvKey = %2;")
                      .arg(status)
                      .arg(key));
    const QStringList before = snapshot(fx);
    SaveDoc doc(regim, key);
    QVERIFY(doc.d.Form_Load());
    if (key < 0) {
        doc.d.setHeader("Customer", 13);
        doc.d.customerNumber = "C-13";
        doc.d.setHeader("Status", status);
    } else {
        doc.d.setHeader("Status", 0);
    }
    doc.setLine(0, item, quantity, price, item == QLatin1String("FIX") ? 6 : 7);
    const SalesSave::Outcome o = doc.save();
    if (refusal.isEmpty()) {
        QCOMPARE(o, SalesSave::Outcome::Saved);
        QCOMPARE(doc.messages, QStringList());
        // The stock the database itself now holds at the location.
        const double left = (oversold ? -2 : 1) - (key < 0 && item == QLatin1String("NUT") && status < 2 ? quantity : 0)
            - (key > 0 ? quantity - 4 : 0);
        QCOMPARE(cli(fx, nutStock).value(0).toDouble(), left);
        return;
    }
    QCOMPARE(o, SalesSave::Outcome::Refused);
    QCOMPARE(doc.messages, QStringList{refusal});
    QCOMPARE(doc.titles, QStringList{QStringLiteral("Product is absent!")});
    QCOMPARE(snapshot(fx), before);
    // The document as typed, to be mended and saved again.
    QCOMPARE(doc.d.pbInvKey, key);
    QCOMPARE(doc.d.pbNew, key < 0);
    QCOMPARE(doc.d.lineCount(), 1);
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, QStringLiteral("Quantity"))), quantity);
}

void TestSalesSave::lastUnitsSavedOnce_data()
{
    QTest::addColumn<QString>("negativeStock");
    QTest::newRow("negative stock refused") << "1";
    QTest::newRow("negative stock allowed") << "0";
}

// Two workstations sell the last 2 units of an item at the same moment, each
// raising its own stored invoice by 2 while both units are on hand: with
// negative stock refused one invoice is saved and the other refused with
// the message; with it allowed both are saved and the location holds -2, as
// before.
void TestSalesSave::lastUnitsSavedOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, negativeStock);
    TestSupport::ProgramDir dir;
    refuseNegativeStock(dir, negativeStock);
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    // 4 NUT received, 1 sold on each of the stored invoices L-1 and L-2.
    fx.script("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, "
              "SalesPrice) VALUES (7,'NUT','NUT','NUT','Nut',2,1,1.5);"
              "INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Status, Warehouse) "
              "VALUES (70,'RC-1','2024-02-01 00:00:00',0,1);"
              "INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, Warehouse, "
              "Status) VALUES (71,'RC-1',7,'NUT',4,1,0);"
              "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate) "
              "VALUES (82,'L-1',0,'2024-02-02 00:00:00',13,0,1,1,1),(83,'L-2',0,'2024-02-02 00:00:00',13,0,1,1,1);"
              "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
              "Extention, InvKey, ItemType, Taxable, Warehouse, Status) "
              "VALUES (84,'L-1',7,'NUT','Nut',1,1.5,1.5,82,2,'Y',1,0),(85,'L-2',7,'NUT','Nut',1,1.5,1.5,83,2,'Y',1,0);");
    const TestSupport::WorkerRun run = TestSupport::runWorkersTogether(
        2, {{"TRO_SAVE_WORKER", "laststock"}, {"TRO_SAVE_CONN", fx.db.connectionString()}, {"TRO_SAVE_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QStringList outcomes;
    for (const QString &o : run.outputs)
        outcomes << o.trimmed();
    outcomes.sort();
    const QString stock = QString::fromLatin1(nutStock);
    if (negativeStock == QLatin1String("1")) {
        QCOMPARE(outcomes, (QStringList{QStringLiteral("refused There is not enough stock to save this invoice:|Line 1, "
                                                       "NUT at _Company: 0 left, the invoice takes 2 more.|Nothing was "
                                                       "saved. Another workstation may have taken these units since "
                                                       "they were entered: lower the quantity and save again."),
                                        QStringLiteral("saved")}));
        QCOMPARE(cli(fx, stock).value(0).toDouble(), 0.0);
        QCOMPARE(cli(fx, "select sum(Quantity) from InvoiceDetail where ProductKey = 7").value(0).toDouble(), 4.0);
    } else {
        QCOMPARE(outcomes, (QStringList{QStringLiteral("saved"), QStringLiteral("saved")}));
        QCOMPARE(cli(fx, stock).value(0).toDouble(), -2.0);
    }
}

void TestSalesSave::itemLocksAfterWhatOthersHold_data()
{
    QTest::addColumn<QString>("held");
    QTest::newRow("the last numbers") << "UPDATE LastNum SET ReceiverNomer = 'RC-9'";
    QTest::newRow("the order of the invoice's line") << "UPDATE SOrder SET Status = 0 WHERE InvKey = 195";
}

// On a server, a new invoice saved with negative stock refused while another
// workstation's save holds what the invoice's writes need (the last numbers'
// row; the order its line comes from, which writing the line marks changed)
// and is about to lock the item, as the other saves that check stock do
// (they write, then lock the items they take out): the invoice does not hold
// the item's lock while it waits, so both are saved, neither waiting for
// the other the other way round (which the server would end as a deadlock
// after a second, giving up one of the saves).
void TestSalesSave::itemLocksAfterWhatOthersHold()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, held);
    if (engine != QLatin1String("postgres"))
        QSKIP("the item locks are a server's");
    TestSupport::ProgramDir dir;
    refuseNegativeStock(dir, QStringLiteral("1"));
    SharedConnectionFixture fx(engine, saveViews());
    load(fx);
    // The triggers that mark the order changed when a line from it is written.
    DocumentTriggers triggers(fx);
    fx.script(QString::fromLatin1(stockRows));
    fx.script("INSERT INTO LastNum (InvNomer) SELECT NULL WHERE NOT EXISTS (SELECT 1 FROM LastNum);"
              "INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate) "
              "VALUES (195,'SO-195',0,'2024-02-02 00:00:00',13,0,1,1,1);"
              "INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
              "Extention, InvKey, ItemType, Taxable, Warehouse) VALUES (196,'SO-195',7,'NUT','Nut',1,1.5,1.5,195,2,'Y',1);");
    // The other workstation: what it holds, a pause, then the lock of NUT's
    // stock (the program's lock class of an item's stock), commit.
    QProcess other;
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QStringLiteral("psql"), {QString::fromUtf8(qgetenv("TRO_PG_CONNINFO"))
                                             .replace(QStringLiteral("dbname=postgres"),
                                                      QStringLiteral("dbname=") + fx.db.databaseName()),
                                         QStringLiteral("-Aq"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")});
    QVERIFY(other.waitForStarted());
    other.write("BEGIN;\n" + held.toUtf8()
                + ";\nSELECT pg_sleep(1.5);\nSELECT pg_advisory_xact_lock(1414681419, 7);\nCOMMIT;\n");
    other.closeWriteChannel();
    QTRY_COMPARE_WITH_TIMEOUT(cli(fx, "select count(*) from pg_stat_activity where state = 'active' and query like "
                                      "'%pg_sleep(1.5)%' and pid <> pg_backend_pid()")
                                  .value(0),
                              QStringLiteral("1"), 10000);
    SaveDoc doc(QStringLiteral("Invoice"), -1);
    QVERIFY(doc.d.Form_Load());
    doc.d.setHeader("Customer", 13);
    doc.d.customerNumber = "C-13";
    doc.setLine(0, QStringLiteral("NUT"), 1, 1.5, 7);
    doc.d.setLineValue(0, QStringLiteral("OrdDetKey"), 196);
    QCOMPARE(doc.save(), SalesSave::Outcome::Saved);
    QCOMPARE(doc.messages, QStringList());
    QVERIFY(other.waitForFinished(30000));
    QVERIFY2(other.exitCode() == 0, other.readAll().constData());
    QCOMPARE(cli(fx, nutStock).value(0).toDouble(), 0.0);
    QCOMPARE(cli(fx, "select count(*) from InvoiceDetail where OrdDetKey = 196").value(0), QStringLiteral("1"));
}

namespace {

int salesSaveMain(int argc, char **argv)
{
    const QString worker = qEnvironmentVariable("TRO_SAVE_WORKER");
    if (!worker.isEmpty()) {
        QCoreApplication app(argc, argv);
        try {
            return runWorker(worker, qEnvironmentVariable("TRO_SAVE_CONN"), qEnvironmentVariable("TRO_SAVE_DIR"));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            return 4;
        }
    }
    QCoreApplication app(argc, argv);
    TestSalesSave t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(salesSaveMain)

#include "tst_salessave.moc"
