// Saving a point-of-sale receipt: the stored rows, the salesperson right, the
// customer's balance, a failure that leaves nothing, two tills at once and a
// till killed while saving, on both engines. This executable is also its own
// worker for the process tests: started with TRO_POS_WORKER set it saves in a
// loop.
#include "core/LineNotices.h"
#include "core/DocumentChanges.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Ini.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "pos/PosReceipt.h"
#include "pos/tests/PosFixture.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QtTest>

#include <cstdio>

using namespace PosTests;
using Pos::PosReceipt;

namespace {

// A receipt of 3 nuts, 1 bolt and a line of quantity 0.
void ringUp(PosReceipt &r)
{
    for (auto [key, q] : {std::pair{2, 3.0}, std::pair{1, 1.0}, std::pair{4, 1.0}}) {
        double quantity = q;
        int k = key;
        r.AddItem(quantity, k);
    }
    r.changeQuantity(2, 0);
}

// Runs in the child process and reports through stdout and the exit code: 0 when every round was
// stored, 3 when a save was refused. An exception passes through to posSaveMain, which turns it
// into 4.
int runPosWorker(const QString &kind, const QString &connString, const QString &dir)
{
    qputenv("TRO_PROGRAM_DIR", dir.toLocal8Bit());
    QTextStream out(stdout);
    // The decimals, the session and the connection belong to the process. The worker never runs
    // initTestCase or init, so it has to set them itself before the first receipt.
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    Module1::mConn = ado::Connection::create();
    Module1::mConn->Open(connString);
    // Nobody sits in front of a worker, so sounds go nowhere and every question gets a default
    // answer at once.
    Sound::setPlayer([](const QString &) {});
    Dialogs::setResponder([](const Dialogs::Request &) { return Dialogs::Answer{}; });
    // The kill count is out of reach on purpose, as the parent ends that worker itself. Any other
    // kind saves 15 times, and two such workers make the 30 sales that
    // twoTillsStoreDistinctNumbers expects.
    const int rounds = kind == QLatin1String("kill") ? 1000000 : 15;
    int saved = 0;
    for (int i = 0; i < rounds; ++i) {
        // A fresh receipt each round, so no key or number of the previous sale is carried over.
        PosReceipt r;
        r.applySettings({});
        r.loadItems();
        // Always three lines per sale. The process tests rely on it: a header with any other
        // number of lines counts as half stored.
        for (int key : {2, 4, 5}) {
            double q = 1;
            int k = key;
            r.AddItem(q, k);
        }
        QString error;
        if (r.save(20, 20 - r.mTotal, &error) != PosReceipt::SaveOutcome::Saved) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 3;
        }
        ++saved;
        // Qt::endl flushes, so the line reaches the parent right after the save returned. Its
        // arrival tells the parent that at least one whole sale is stored.
        if (kind == QLatin1String("kill"))
            out << "saved " << i << Qt::endl;
    }
    // In a race run this is the whole output, a bare number, because the parent converts
    // everything it reads to an integer.
    out << saved << Qt::endl;
    return 0;
}

}

// Each test runs once per engine row of the global data, with its own program folder and freshly
// loaded rows. Two tests start this executable again as a worker and judge the result from the
// database alone.
class TestPosSave : public QObject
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
        // The session is shared by the whole process, and salespersonOnlyWithItsRight leaves a
        // restricted user logged in. Without the new login the tests after it would run with that
        // user's rights.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void storedRows();
    void salespersonOnlyWithItsRight_data();
    void salespersonOnlyWithItsRight();
    void changeIsNotOwed();
    void failedLineLeavesNothing();
    void twoTillsStoreDistinctNumbers();
    void killedSaveLeavesNoHeaderAlone();
    void nextSaleTakesTheDefaultCustomer();
    void lastUnitsSoldByAnotherTill();
};

// Follows one sale from the till into each table it touches, then a second sale to see what is
// repeated and what is not. Warehouse 2, template 7 and customer 13 differ from each other, so a
// value stored in the wrong column shows.
void TestPosSave::storedRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    PosReceipt r;
    Pos::PosSettings s;
    s.Warehouse = 2;
    s.Template = 7;
    s.Tax = 10;
    s.ShowCustomer = QStringLiteral("1");
    openReceipt(r, s);
    // Set after openReceipt, because opening a receipt puts the customer of the settings here.
    r.mCustomerKey = 13;
    // The semicolon and the quotes would break the statement or cut the text if the comment were
    // pasted into SQL as it is.
    r.comments = QStringLiteral("Paid cash; 'quoted'");
    TestSupport::DialogRecorder boxes;
    ringUp(r); // nothing of items 2 and 4 at location 2: the stock message, the quantity kept
    QCOMPARE(boxes.requests().size(), 2);
    boxes.clear();
    QVERIFY(r.dropZeroLines());
    r.TotalSum();
    // 3 × 2.50 untaxed + 1 × 1.10 taxed at 10 %: 8.60 + 0.11.
    QCOMPARE(r.mTotal, 8.71);
    QCOMPARE(fx.count("Template"), 0);
    QString error;
    // The spy has to exist before the save to catch the signal. One signal is expected for the
    // whole receipt, not one for each of its two lines.
    QSignalSpy changed(&DocumentChanges::instance(), &DocumentChanges::changed);
    // Paid 10 for 8.71 gives 1.29 back. The row below holds them as PaidAmount 10 and BalanceDue
    // 1.29.
    QCOMPARE(r.save(10, 1.29, &error), PosReceipt::SaveOutcome::Saved);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toString(), QStringLiteral("SaleReceipt"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(r.pbInvKey > 0);
    QVERIFY(r.pbInvNomer.endsWith(QLatin1String("sr")));
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer, TxnType, KeyCode, Status, Warehouse, Customer, TemplateKey, Total, Tax, "
                                    "Discount, SubTotal, BalanceDue, PaidAmount, Comments, PricesIncTax, CalcTax, TaxRate "
                                    "from Invoice where InvKey = %1").arg(r.pbInvKey)),
             QStringList{r.pbInvNomer + "|1|Cash Sale|0|2|13|7|8.71|0.11|0|8.6|1.29|10|Paid cash; 'quoted'|0|0|10"});
    // Ordered by the detail key, so the rows must come in the order they were rung up. The Nut is
    // untaxed (N) and the Bolt taxed (Y); the dropped line of item 4 must not appear.
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer, InvKey, ProductKey, ProductCode, Quantity, UnitPrice, Extention, Taxable, "
                                    "Warehouse from InvoiceDetail order by InvDetKey")),
             QStringList({r.pbInvNomer + "|" + QString::number(r.pbInvKey) + "|2|Nut|3|2.5|7.5|N|2",
                          r.pbInvNomer + "|" + QString::number(r.pbInvKey) + "|1|Bolt|1|1.1|1.1|Y|2"}));
    // NULL and an empty text both count as no salesperson.
    QVERIFY(fx.scalar("select Salesperson from Invoice").isNull() || fx.scalar("select Salesperson from Invoice").toString().isEmpty());
    QCOMPARE(fx.count("LogEvent"), 0);
    // The receipt got its number without leaving a row in LastNum.
    QCOMPARE(fx.count("LastNum"), 0);
    QCOMPARE(fx.rows("select FormName, TemplateName, Inactive from Template"), QStringList{"SaleReceipt|Sales Receipt Template|0"});
    // The next receipt takes the next number and writes no second template.
    r.NewReceipt();
    ringUp(r);
    // The same two stock messages come up again while ringing up. They are cleared here so that
    // the check at the end sees just what the save itself asks.
    QCOMPARE(boxes.requests().size(), 2);
    boxes.clear();
    r.dropZeroLines();
    // Read while the table still holds a single invoice; after the second save this query could
    // return either number.
    const QString first = fx.scalar("select InvNomer from Invoice").toString();
    QCOMPARE(r.save(20, 20 - r.mTotal), PosReceipt::SaveOutcome::Saved);
    QVERIFY(r.pbInvNomer != first);
    QCOMPARE(fx.count("Template"), 1);
    QCOMPARE(fx.count("Invoice"), 2);
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join('|')));
}

void TestPosSave::salespersonOnlyWithItsRight_data()
{
    QTest::addColumn<bool>("right");
    QTest::newRow("with the right") << true;
    QTest::newRow("without it") << false;
}

// Both rows use the same user, who may create sales receipts; AssignSalesPerson is the one
// difference between them. The sale must be stored either way, and the right decides whether the
// name Mara goes with it.
void TestPosSave::salespersonOnlyWithItsRight()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, right);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    Module1::UserRights rights;
    rights.isAdmin = false;
    rights.granted[Module1::Right::index(Module1::Right::SalesReceiptNew)] = true;
    rights.granted[Module1::Right::index(Module1::Right::AssignSalesPerson)] = right;
    Module1::CurrentSession.loginUser(5, QStringLiteral("till"), QStringLiteral("Mara"), rights);
    PosReceipt r;
    openReceipt(r);
    ringUp(r);
    r.dropZeroLines();
    QCOMPARE(r.save(r.mTotal, 0), PosReceipt::SaveOutcome::Saved);
    QCOMPARE(fx.rows("select UserKey, BalanceDue from Invoice"), QStringList{"5|0"});
    const QVariant salesperson = fx.scalar("select Salesperson from Invoice");
    // NULL becomes an empty text first, so the row without the right accepts either form.
    QCOMPARE(salesperson.isNull() ? QString() : salesperson.toString(), right ? QStringLiteral("Mara") : QString());
}

// The change handed back is stored in the receipt's BalanceDue, the column that holds the open
// amount on an invoice. This test keeps the customer's balance from counting it as a debt.
void TestPosSave::changeIsNotOwed()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    // An open invoice of 100 gives customer 13 a balance to compare with. A balance of zero could
    // not show whether the view works at all.
    fx.exec("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Customer, Status, Total, BalanceDue, ExchangeRate) "
            "VALUES (900, 'I-1', 0, 13, 0, 100, 100, 1)");
    const QStringList before = fx.rows("select BalanceDue from CustomerBalance where CustomerKey = 13");
    QCOMPARE(before, QStringList{"100"});
    SoundRecorder sounds;
    PosReceipt r;
    openReceipt(r);
    r.mCustomerKey = 13;
    ringUp(r);
    r.dropZeroLines();
    QCOMPARE(r.save(r.mTotal + 5, 5), PosReceipt::SaveOutcome::Saved);
    QCOMPARE(fx.scalar(QStringLiteral("select BalanceDue from Invoice where InvKey = %1").arg(r.pbInvKey)).toDouble(), 5.0);
    // Still 100, not 105, although the receipt has a BalanceDue of 5 for the same customer.
    QCOMPARE(fx.rows("select BalanceDue from CustomerBalance where CustomerKey = 13"), before);
}

void TestPosSave::failedLineLeavesNothing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    // Drops the trigger however the test ends, since a failed QCOMPARE returns at once. It is
    // declared after fx and so destroyed before it, while the connection can still be used.
    // PostgreSQL wants the table named in DROP TRIGGER, SQLite does not take it.
    struct DropTrigger
    {
        const SharedConnectionFixture &fx;
        ~DropTrigger()
        {
            // An exception leaving a destructor ends the program, so a failed drop is reported as
            // a warning.
            try {
                fx.script(fx.isServer() ? QStringLiteral("DROP TRIGGER IF EXISTS refuse ON InvoiceDetail")
                                        : QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
            } catch (const std::exception &e) {
                qWarning("%s", e.what());
            }
        }
    } dropTrigger{fx};
    // Only item 1 is refused, and it is the second line. By then the header and the Nut line have
    // been written, so the rollback has real work to undo.
    if (fx.isServer())
        fx.script("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                  "'refused by the test'; END $$ LANGUAGE plpgsql;\n"
                  "CREATE TRIGGER refuse BEFORE INSERT ON InvoiceDetail FOR EACH ROW WHEN (NEW.ProductKey = 1) "
                  "EXECUTE FUNCTION refuse_row();");
    else
        fx.script("CREATE TRIGGER refuse BEFORE INSERT ON InvoiceDetail WHEN NEW.ProductKey = 1 BEGIN "
                  "SELECT RAISE(ABORT, 'refused by the test'); END;");
    SoundRecorder sounds;
    PosReceipt r;
    openReceipt(r);
    ringUp(r);
    r.dropZeroLines();
    QString error;
    QCOMPARE(r.save(20, 20 - r.mTotal, &error), PosReceipt::SaveOutcome::Failed);
    QVERIFY2(error.contains(QLatin1String("refused by the test")), qPrintable(error));
    QCOMPARE(fx.count("Invoice"), 0);
    QCOMPARE(fx.count("InvoiceDetail"), 0);
    // The first save on an empty table also writes the receipt template, and that row has to go
    // with the rest.
    QCOMPARE(fx.count("Template"), 0);
    // The receipt is back to the key and number of an unsaved sale with both lines kept, so the
    // cashier can try again.
    QCOMPARE(r.pbInvKey, -5);
    QCOMPARE(r.pbInvNomer, Pos::PlaceholderNumber);
    QCOMPARE(r.lines.size(), 2);
    // A transaction left open would swallow whatever this connection writes next.
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

void TestPosSave::twoTillsStoreDistinctNumbers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    QList<QProcess *> workers;
    for (int i = 0; i < 2; ++i) {
        // The test object is the parent, so the processes are still freed when a check returns
        // before qDeleteAll.
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TRO_POS_WORKER", "race");
        env.insert("TRO_POS_CONN", fx.db.connectionString());
        env.insert("TRO_POS_DIR", dir.path());
        p->setProcessEnvironment(env);
        workers << p;
    }
    // Both are started before either is waited for; otherwise they would run one after the other
    // and never compete for a number.
    for (QProcess *p : workers)
        p->start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
    int saved = 0;
    for (QProcess *p : workers) {
        QVERIFY(p->waitForFinished(240000));
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, p->readAllStandardError().constData());
        saved += QString::fromUtf8(p->readAllStandardOutput()).trimmed().toInt();
    }
    qDeleteAll(workers);
    QCOMPARE(saved, 30);
    // A number given out twice would make the distinct count smaller than 30.
    QCOMPARE(fx.rows("select count(*), count(distinct InvNomer) from Invoice where TxnType = 1"), QStringList{"30|30"});
    QCOMPARE(fx.count("InvoiceDetail"), 90);
    // The match is on key and number together, so a line stored under the other till's receipt is
    // found even when the total of 90 is right.
    QCOMPARE(fx.rows("select count(*) from Invoice h where (select count(*) from InvoiceDetail d where d.InvKey = h.InvKey "
                     "and d.InvNomer = h.InvNomer) <> 3"),
             QStringList{"0"});
}

void TestPosSave::killedSaveLeavesNoHeaderAlone()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    // A fixed seed gives the same four waits in every run, so a failure can be repeated.
    QRandomGenerator random(57);
    for (int round = 0; round < 4; ++round) {
        QProcess worker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TRO_POS_WORKER", "kill");
        env.insert("TRO_POS_CONN", fx.db.connectionString());
        env.insert("TRO_POS_DIR", dir.path());
        worker.setProcessEnvironment(env);
        worker.start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
        QVERIFY(worker.waitForStarted(10000));
        // The first output means that one sale is complete. Four rounds therefore leave at least
        // four invoices, which is checked below.
        QVERIFY2(worker.waitForReadyRead(60000), worker.readAllStandardError().constData());
        QElapsedTimer t;
        t.start();
        // Between 5 and 119 ms, as the upper bound is excluded, so the kills land at different
        // points of a save.
        const int wait = int(random.bounded(5, 120));
        while (t.elapsed() < wait && worker.state() == QProcess::Running)
            worker.waitForReadyRead(wait - int(t.elapsed()));
        // A worker that ended by itself would make the kill meaningless, so its error text is
        // shown instead.
        QVERIFY2(worker.state() == QProcess::Running, worker.readAllStandardError().constData());
        worker.kill();
        QVERIFY(worker.waitForFinished(10000));
    }
    // A database file killed in a transaction is rolled back when next opened.
    auto check = fx.db.openAnother();
    QVERIFY(check->scalar("select count(*) from Invoice").toInt() >= 4);
    // Looks from the header's side for a sale without its three lines. The next query looks from
    // the other side, for lines whose header is missing.
    QCOMPARE(check->scalar("select count(*) from Invoice h where (select count(*) from InvoiceDetail d "
                           "where d.InvKey = h.InvKey) <> 3").toInt(),
             0);
    QCOMPARE(check->scalar("select count(*) from InvoiceDetail d where not exists (select 1 from Invoice h "
                           "where h.InvKey = d.InvKey)").toInt(),
             0);
}

void TestPosSave::nextSaleTakesTheDefaultCustomer()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "POS", "Customer", "13");
    PosReceipt r;
    openReceipt(r, Pos::PosSettings::load());
    QCOMPARE(r.mCustomerKey, 13);
    // Moves away from the default first. Without this line the check after NewReceipt would also
    // pass if NewReceipt left the customer alone.
    r.mCustomerKey = 0;
    ringUp(r);
    r.NewReceipt();
    QCOMPARE(r.mCustomerKey, 13);
    QVERIFY(r.lines.isEmpty());
    QCOMPARE(r.mTotal, 0.0);
    QCOMPARE(r.pbInvKey, -5);
    QCOMPARE(r.pbInvNomer, Pos::PlaceholderNumber);
}

// With "Don't allow negative stocks" on, two Bolts are rung up while both
// are on hand; another till sells one of them before this sale is tendered:
// the save stores nothing, says which line is short and what is left, and
// the sale stays on the screen to be mended.
void TestPosSave::lastUnitsSoldByAnotherTill()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    QVERIFY(modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                                  QStringLiteral("NegativeStock"), QStringLiteral("1")));
    SharedConnectionFixture fx(engine, posViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    PosReceipt r;
    // The notices the receipt's lines raise.
    struct Recorder final : LineNotices
    {
        QStringList told;
        void tell(int, Check, const QString &, const QString &text, int, const QString &) override { told << text; }
        void withdraw(int, Check) override {}
        void linesInserted(int, int) override {}
        void linesRemoved(int, int) override {}
        void withdrawAll() override {}
    } recorder;
    const QStringList &notices = recorder.told;
    // Attached before the first item is added, so a notice about that item would be recorded.
    r.lineNotices = &recorder;
    openReceipt(r);
    double quantity = 2;
    int key = 1;
    r.AddItem(quantity, key);
    // Two are on hand and two are taken, so the limit is reached but not passed, and no notice may
    // come.
    QCOMPARE(notices, QStringList());
    QCOMPARE(r.lines.size(), 1);
    QCOMPARE(r.lines[0].Quantity, 2.0);
    // Plays the other till in plain SQL: one Bolt leaves location 1, so one is left. The receipt
    // object hears nothing of it and can find out only when it saves.
    fx.script("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Warehouse) VALUES (900,'T2-1',1,0,1);"
              "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductKey, ProductCode, Quantity, Warehouse, Status) "
              "VALUES (900,'T2-1',900,1,'Bolt',1,1,0);");
    QString error;
    // Being short of stock has its own outcome, apart from Failed.
    QCOMPARE(r.save(20, 20 - r.mTotal, &error), PosReceipt::SaveOutcome::StockShort);
    QCOMPARE(error, QStringLiteral("There is not enough stock to save this sales receipt:\nLine 1, Bolt at Shop: 1 left, "
                                   "the sales receipt takes 2.\nNothing was saved. Another workstation may have taken "
                                   "these units since they were entered: lower the quantity and save again."));
    // The single invoice and the single line are those of the other till.
    QCOMPARE(fx.count("Invoice"), 1);
    QCOMPARE(fx.count("InvoiceDetail"), 1);
    QCOMPARE(r.pbInvKey, -5);
    QCOMPARE(r.lines.size(), 1);
    QCOMPARE(r.lines[0].Quantity, 2.0);
    QCOMPARE(fx.connection()->transactionDepth(), 0);
    // Mended to what is left, it is stored.
    r.changeQuantity(0, 1);
    // Takes 1 of 1 left. The same receipt object is used, which shows that the refused save left
    // it fit for another try.
    QCOMPARE(r.save(20, 20 - r.mTotal, &error), PosReceipt::SaveOutcome::Saved);
    QCOMPARE(fx.count("InvoiceDetail"), 2);
}

namespace {

// Chooses between the two uses of this executable. The application object is made first in either
// case; with TRO_POS_WORKER set, the worker's exit code is returned and no test runs.
int posSaveMain(int argc, char **argv)
{
    const QString worker = qEnvironmentVariable("TRO_POS_WORKER");
    QCoreApplication app(argc, argv);
    if (!worker.isEmpty()) {
        try {
            return runPosWorker(worker, qEnvironmentVariable("TRO_POS_CONN"), qEnvironmentVariable("TRO_POS_DIR"));
        } catch (const std::exception &e) {
            // The parent prints this text when it finds an exit code other than 0.
            std::fprintf(stderr, "error: %s\n", e.what());
            return 4;
        }
    }
    TestPosSave t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(posSaveMain)
#include "tst_possave.moc"
