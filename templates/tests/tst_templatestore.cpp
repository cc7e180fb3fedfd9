#include "templates/defaults/DefaultLayouts.h"
#include "templates/store/TemplateStore.h"

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>

// The Template rows that the system writes by itself: the default of a kind
// at its first template list, the point-of-sale, RMA and statement rules,
// the designer's start row, the look-up of a kind's first template, and two
// workstations asking for the same defaults at the same moment.

namespace {

const QStringList RaceKinds{"Invoice", "Order", "Product", "PaymentVen"};
constexpr int kRounds = 150;

// Worker of the race: asks for the defaults of a few kinds over and over,
// deactivating them between rounds so that each round needs them anew, and
// counts every moment at which a kind had more than one active template.
int runWorker(const QString &connString)
{
    try {
        Module1::mConn = ado::Connection::create();
        Module1::mConn->Open(connString);
        ado::Connection &c = *Module1::mConn;
        // The race is about the write lock, not about what reaches the disk:
        // a database file's commits are not flushed to it, so that the
        // workers meet often without each commit waiting for the disk.
        if (c.engine() == ado::Engine::SQLite)
            c.executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
        int doubles = 0;
        for (int round = 0; round < kRounds; ++round) {
            for (const QString &kind : RaceKinds) {
                Templates::ensureComboDefault(kind);
                const int active =
                    c.scalar(QStringLiteral("select count(*) from Template where Inactive=0 and FormName=?"), {kind})
                        .toInt();
                if (active > 1)
                    ++doubles;
            }
            if (round % 2) {
                // Every active template made inactive (the inactive ones
                // stay as they are). Two workers updating the same rows at
                // once may meet in the opposite order; the server then
                // aborts one of them, which tries again, as a workstation
                // would.
                for (int attempt = 0;; ++attempt) {
                    try {
                        c.Execute(QStringLiteral("update Template set Inactive=1 where Inactive=0"));
                        break;
                    } catch (const ado::Error &e) {
                        if (attempt >= 5 || !e.description().contains(QLatin1String("deadlock")))
                            throw;
                    }
                }
            }
        }
        std::printf("%d\n", doubles);
        Module1::mConn->Close();
        return 0;
    } catch (const ado::Error &e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.description()));
        return 2;
    }
}

}

class tst_TemplateStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void defaultWrittenOnce_data();
    void defaultWrittenOnce();
    void inactiveKindGetsAnother();
    void listOrderAndNulls();
    void posReceipt();
    void rmaTemplate();
    void statementTemplate();
    void designerStart();
    void findByFormName();
    void twoWorkstations();
};

void tst_TemplateStore::defaultWrittenOnce_data()
{
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<bool>("hasScreen");
    QTest::newRow("Invoice") << "Invoice" << "Invoice Template" << true;
    QTest::newRow("Receiver") << "Receiver" << "Receiving Template" << true;
    QTest::newRow("PaymentVen") << "PaymentVen" << "Vendor Payment Template" << true;
    QTest::newRow("Customer label") << "Customer" << "Customer Label Template" << false;
    QTest::newRow("no default: PaymentOrd") << "PaymentOrd" << QString() << false;
    QTest::newRow("no default: CustomerRMA") << "CustomerRMA" << QString() << false;
    QTest::newRow("no default: a list") << "InvoiceList" << QString() << false;
    QTest::newRow("no default: case differs") << "invoice" << QString() << false;
}

void tst_TemplateStore::defaultWrittenOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, formName);
    QFETCH(QString, templateName);
    QFETCH(bool, hasScreen);
    SharedConnectionFixture fx(engine);

    const QList<Templates::TemplateEntry> first = Templates::comboTemplates(formName);
    if (templateName.isEmpty()) {
        QVERIFY(first.isEmpty());
        QCOMPARE(fx.count("Template"), 0);
        return;
    }
    QCOMPARE(first.size(), 1);
    QCOMPARE(first[0].name, templateName);
    QCOMPARE(fx.rows("select FormName, TemplateName, Inactive from Template"),
             QStringList{formName + "|" + templateName + "|0"});
    const Templates::DefaultTemplate *d = Templates::comboDefault(formName);
    QCOMPARE(fx.scalar("select TemplatePrint from Template").toString(), d->print());
    const QVariant screen = fx.scalar("select TemplateScreen from Template");
    QVERIFY(!screen.isNull()); // the label kinds store the empty text, not Null
    QCOMPARE(screen.toString(), hasScreen ? d->screen() : QString());

    // A second fill adds nothing and lists the same row.
    const QList<Templates::TemplateEntry> second = Templates::comboTemplates(formName);
    QCOMPARE(fx.count("Template"), 1);
    QCOMPARE(second.size(), 1);
    QCOMPARE(second[0].key, first[0].key);
}

void tst_TemplateStore::inactiveKindGetsAnother()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.exec("insert into Template (FormName, TemplateName, TemplatePrint, Inactive) values ('Invoice', 'Invoice Template', 'x', 1)");
    const QList<Templates::TemplateEntry> list = Templates::comboTemplates("Invoice");
    QCOMPARE(list.size(), 1);
    QCOMPARE(fx.scalar("select count(*) from Template where TemplateName='Invoice Template'").toInt(), 2);
    QCOMPARE(fx.scalar("select TemplatePrint from Template where PKey=?", {list[0].key}).toString(),
             ModuleSQL::DefaultInvoiceLayout());
}

void tst_TemplateStore::listOrderAndNulls()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.exec("insert into Template (FormName, TemplateName, Inactive) values ('Order', 'zeta', 0)");
    fx.exec("insert into Template (FormName, TemplateName, Inactive) values ('Order', 'Alpha', 0)");
    fx.exec("insert into Template (FormName, TemplateName, Inactive) values ('Order', NULL, 0)");
    fx.exec("insert into Template (FormName, TemplateName, Inactive) values ('Order', 'hidden', 1)");
    fx.exec("insert into Template (FormName, TemplateName, Inactive) values ('Orders', 'other', 0)");
    QStringList names;
    for (const Templates::TemplateEntry &e : Templates::comboTemplates("Order"))
        names << e.name;
    // Names compare without regard to case; Null sorts first and shows empty.
    QCOMPARE(names, (QStringList{"", "Alpha", "zeta"}));
    QCOMPARE(fx.count("Template"), 5); // the kind had active rows: no default
}

void tst_TemplateStore::posReceipt()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.exec("insert into Template (FormName, TemplateName, Inactive) values ('SaleReceipt', 'Old', 1)");
    const qint32 key = Templates::ensurePosReceiptTemplate();
    QVERIFY(key > 0);
    QCOMPARE(fx.rows("select FormName, TemplateName from Template where PKey=" + QString::number(key)),
             QStringList{"SaleReceipt|Sales Receipt Template"});
    QCOMPARE(fx.scalar("select TemplatePrint from Template where PKey=?", {key}).toString(),
             ModuleSQL::DefaultSaleReceiptLayout());
    QCOMPARE(Templates::ensurePosReceiptTemplate(), 0);
    QCOMPARE(fx.count("Template"), 2);
}

void tst_TemplateStore::rmaTemplate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const qint32 key = Templates::ensureRmaTemplate("CustomerRMA");
    QVERIFY(key > 0);
    QCOMPARE(fx.rows("select FormName, TemplateName, TemplateScreen from Template"),
             QStringList{"CustomerRMA|RMA template|NULL"});
    QCOMPARE(fx.scalar("select TemplatePrint from Template").toString(), ModuleSQL::DefaultRMALayout());

    // An inactive row of that name still counts; a renamed one does not.
    fx.exec("update Template set Inactive=1");
    QCOMPARE(Templates::ensureRmaTemplate("CustomerRMA"), key);
    fx.exec("update Template set TemplateName='My RMA'");
    const qint32 again = Templates::ensureRmaTemplate("CustomerRMA");
    QVERIFY(again != key);
    QCOMPARE(fx.count("Template"), 2);
}

void tst_TemplateStore::statementTemplate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const QString def = ModuleSQL::DefaultCustomerStatementLayout();
    const qint32 key = Templates::ensureStatementTemplate();
    QCOMPARE(fx.rows("select FormName, TemplateName, TemplateScreen from Template"),
             QStringList{"Customer statement|Customer statement|NULL"});

    // A designed layout is left alone; an emptied or Null one gets the default again.
    fx.exec("update Template set TemplatePrint='document,', Inactive=1");
    QCOMPARE(Templates::ensureStatementTemplate(), key);
    QCOMPARE(fx.scalar("select TemplatePrint from Template").toString(), QStringLiteral("document,"));
    for (const char *empty : {"''", "NULL"}) {
        fx.exec(QStringLiteral("update Template set TemplatePrint=%1").arg(QLatin1String(empty)));
        QCOMPARE(Templates::ensureStatementTemplate(), key);
        QCOMPARE(fx.scalar("select TemplatePrint from Template").toString(), def);
    }
    QCOMPARE(fx.count("Template"), 1);
}

void tst_TemplateStore::designerStart()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    Templates::DesignerStart s = Templates::designerStart("Customer statement");
    QCOMPARE(s.key, 0);
    QCOMPARE(s.templateName, QStringLiteral("Customer statement"));
    QCOMPARE(s.print, ModuleSQL::DefaultCustomerStatementLayout());
    s = Templates::designerStart("CustomerRMA");
    QCOMPARE(s.key, 0);
    QCOMPARE(s.formName, QStringLiteral("CustomerRMA"));
    QCOMPARE(s.templateName, QStringLiteral("RMA template"));
    QCOMPARE(s.print, ModuleSQL::DefaultRMALayout());
    QCOMPARE(fx.count("Template"), 0); // nothing stored before the user saves

    fx.exec("insert into Template (FormName, TemplateName, TemplatePrint) values ('Customer statement', 'Customer statement', '')");
    s = Templates::designerStart("Customer statement");
    QVERIFY(s.key > 0);
    QVERIFY(s.printFromDefault);
    QCOMPARE(fx.scalar("select TemplatePrint from Template").toString(), QString());
}

void tst_TemplateStore::findByFormName()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    QCOMPARE(Module1::FindTemplateKeyByFormName("Invoice"), 0);
    fx.exec("insert into Template (FormName, TemplateName, Inactive) values ('Invoice', 'B', 1)");
    fx.exec("insert into Template (FormName, TemplateName, Inactive) values ('Invoice', 'A', 0)");
    const int first = fx.scalar("select min(PKey) from Template").toInt();
    QCOMPARE(Module1::FindTemplateKeyByFormName("Invoice"), first); // inactive rows count
    QCOMPARE(Module1::FindTemplateKeyByFormName("O'Brien"), 0);      // a bound value, not SQL text
    QCOMPARE(fx.count("Template"), 2);
}

void tst_TemplateStore::twoWorkstations()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    const ado::Engine e = db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    db.exec(Schema::createStatements(e).join(QStringLiteral(";\n")) + QLatin1Char(';'));

    QList<QProcess *> workers;
    for (int i = 0; i < 3; ++i) {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TRO_TEMPLATE_WORKER"), db.connectionString());
        p->setProcessEnvironment(env);
        workers << p;
    }
    for (QProcess *p : workers)
        p->start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
    for (QProcess *p : workers) {
        QVERIFY(p->waitForStarted(10000));
        QVERIFY2(p->waitForFinished(240000), "a worker did not finish in time");
        const QByteArray err = p->readAllStandardError();
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, err.constData());
        QCOMPARE(p->readAllStandardOutput().trimmed(), QByteArray("0"));
    }
    qDeleteAll(workers);
    ado::ConnectionPtr c = db.connection();
    for (const QString &kind : RaceKinds)
        QVERIFY(c->scalar("select count(*) from Template where Inactive=0 and FormName=?", {kind}).toInt() <= 1);
}

namespace {

int templateStoreMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString worker = qEnvironmentVariable("TRO_TEMPLATE_WORKER");
    if (!worker.isEmpty())
        return runWorker(worker);
    tst_TemplateStore t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(templateStoreMain)

#include "tst_templatestore.moc"
