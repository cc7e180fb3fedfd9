/*
 * Drives the company options window and checks what it leaves in the Company and Warehouse tables,
 * in the ini file of a temporary program folder and in shared program state. The tests take the
 * engine from a global data row, set up a program folder and then a connection fixture, and most
 * seed rows by SQL before Form_Load. They act on the window's widgets, save by clicking cmdOK, and
 * read the results back by SQL or from the ini file. The session and the shared page size outlive
 * a single test, so they are put back to a known state between runs.
 */
#include "core/AppState.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "masterdata/CompanyOptions.h"
#include "masterdata/ui/Company.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Asks the external crudini program for a key of the CompanyForm section, so the ini file is
// judged by an independent parser. If crudini cannot run, the result is empty and a comparison
// with a non-empty value fails. Trimming removes the line end crudini prints, and with it any
// blanks around the value.
QString crudiniGet(const QString &file, const QString &key)
{
    QProcess p;
    p.start(QStringLiteral("crudini"), {QStringLiteral("--get"), file, QStringLiteral("CompanyForm"), key});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Pictures are saved when TRO_SHOTS_DIR names a folder; otherwise nothing happens. The result of
// the save is ignored, so a folder that cannot be written does not fail a test.
void companyShot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("TRO_SHOTS_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}

class TestCompany : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global in Qt Test: each test function runs once per engine, and pageSize
    // once per engine for each typed value.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Runs before each test and each data row. The session is global, so without this the clerk
    // login of the last test, or any other change, would carry over.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void olderRowIsUpgradedOnOpen();
    void newRowSavedWithLocationAndOptions();
    void pageSize_data();
    void pageSize();
    void passwordNeverShownNorStoredInClear();
    void mailSwitches();
    void refusedWithoutRight();
};

// A row of an older program gets the version and the decimals as soon as the
// window opens, without Save.
void TestCompany::olderRowIsUpgradedOnOpen()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // Declared before the fixture and the window, so it is destroyed after them and the program
    // folder outlasts both.
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    // The seeded numbers differ from the expected ones (BarCode 4 becomes 2, DataProvider 4
    // becomes 2, DecimalQty 3 becomes 0), so the query after Form_Load proves that opening wrote
    // the row.
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyName, TaxHead, BarCode, DataProvider, DecimalQty, TaxRate) "
                           "VALUES ('Acme', '', 4, 4, 3, 1)"));
    Company w;
    QVERIFY(w.Form_Load());
    QCOMPARE(fx.rows(QStringLiteral("select TaxHead, BarCode, DataProvider, DecimalQty from Company")),
             QStringList{QStringLiteral("4.1.80|2|2|0")});
    // The upgrade does not count as an edit by the user: OK stays disabled and pbNeedSave stays
    // false.
    QVERIFY(!w.cmdOK->isEnabled());
    QVERIFY(!w.pbNeedSave);
    // This button stands for the seeded TaxRate of 1; the next test stores 1 by clicking it.
    QVERIFY(w.Option1[1]->isChecked());
    QCOMPARE(w.chkFields[0]->text(), QStringLiteral("Calculate Cost and Sales Price after receiving and shipping"));
    QCOMPARE(w.cmbDecimalPrice->currentText(), QStringLiteral("2"));
    w.cmdCancel->click();
    QCOMPARE(fx.count(QStringLiteral("Company")), 1);
}

// With no row the window starts one that Save writes; Save names location 1
// after the company (apostrophe intact) and writes the options in order.
void TestCompany::newRowSavedWithLocationAndOptions()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    // Location 1 must exist under another name beforehand, so the rename made by the save can be
    // seen.
    fx.exec(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Old', 'Old')"));
    Company w;
    QVERIFY(w.Form_Load());
    // The new row is still in memory: the table stays empty until OK is clicked.
    QCOMPARE(fx.count(QStringLiteral("Company")), 0);
    QCOMPARE(w.txtThunderbird->text(), MasterData::defaultThunderbirdPath());
    QCOMPARE(w.cmbFields[0]->currentText(), QStringLiteral("Manual"));
    // The list entry ends in a blank while the current text does not. The comparison is exact, so
    // both forms are pinned.
    QCOMPARE(w.cmbFields[0]->itemText(0), QStringLiteral("Manual "));
    QCOMPARE(w.txtPerc[4]->text(), QStringLiteral("30"));
    QVERIFY(w.chkShow[5]->isChecked());
    companyShot(&w, QStringLiteral("company-1"));
    // The first page was captured above as company-1, so tab indexes 1 to 3 give company-2 to
    // company-4.
    for (int tab = 1; tab < 4; ++tab) {
        w.TabStrip1->setCurrentIndex(tab);
        companyShot(&w, QStringLiteral("company-%1").arg(tab + 1));
    }
    // Key events are used because they make the line edit report a user edit, which setText does
    // not; that edit is what enables OK.
    QTest::keyClicks(w.txtFields1[1], QStringLiteral("O'Neil Ltd"));
    QVERIFY(w.cmdOK->isEnabled());
    QTest::keyClicks(w.txtFields1[8], QStringLiteral("1 Main St"));
    w.cmdCopy->click();
    QCOMPARE(w.txtFields1[13]->text(), QStringLiteral("1 Main St"));
    w.Option1[1]->click();
    w.cmbDecimalQty->setCurrentIndex(3);
    // setText reports no user edit, but OK is already enabled by the typing above, and the save
    // reads the box's current text.
    w.txtPerc[1]->setText(QStringLiteral("12.5"));
    w.cmdOK->click();
    QVERIFY(w.pbNeedSave);
    // CompanyNomer 01 and BarCode 2 were not entered here and come from the new row. TaxRate 1
    // comes from the option button and DecimalQty 3 from list index 3.
    QCOMPARE(fx.rows(QStringLiteral("select CompanyName, CompanyNomer, ShippAddress1, TaxRate, BarCode, DecimalQty from Company")),
             QStringList{QStringLiteral("O'Neil Ltd|01|1 Main St|1|2|3")});
    QCOMPARE(fx.rows(QStringLiteral("select WarehouseName, FullName from Warehouse where PKey = 1")),
             QStringList{QStringLiteral("O'Neil Ltd|_Company")});
    // Saving also refreshes the global company name, not just the table.
    QCOMPARE(Module1::CompanyName, QStringLiteral("O'Neil Ltd"));
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    QCOMPARE(crudiniGet(ini, QStringLiteral("Perc1")), QStringLiteral("12.5"));
    QCOMPARE(crudiniGet(ini, QStringLiteral("CalcMethod0")), QStringLiteral("Manual"));
    QCOMPARE(crudiniGet(ini, QStringLiteral("OutLook")), QStringLiteral("0"));
    QCOMPARE(crudiniGet(ini, QStringLiteral("ShowSalesPricePO")), QStringLiteral("1"));
    QCOMPARE(crudiniGet(ini, QStringLiteral("PriceName2")), QStringLiteral("Sales price 2"));
    // Every key is written, in the window's order.
    QStringList keys;
    // The file is read raw because single lookups by key cannot show the order. Cutting at the
    // first equals sign keeps the key whole even if the value contains another one.
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.contains('='))
            keys << QString::fromLatin1(line.left(line.indexOf('='))).trimmed();
    // The whole list is compared, so a missing, extra or moved key fails. A new option has to be
    // added here at the position where the window writes it.
    QStringList expected;
    for (const char *k : {"CalcMethod0", "CalcMethod1", "CalcMethod2", "CalcMethod3", "CalcMethod4", "RoundSales",
                          "Perc0", "Perc1", "Perc2", "Perc3", "Perc4", "TaxShipping", "NegativeStock", "LockNumber",
                          "LockItemCode", "OutLook", "Thunderbird", "ThunderbirdPath", "ShowVendorPrice",
                          "ShowSalesPrice", "ShowSalesPrice2", "ShowSalesPrice3", "ShowSalesPrice4",
                          "ShowSalesPricePO", "AutoBackup", "FileBackup", "ExistedProduct", "PriceName0",
                          "PriceName1", "PriceName2", "PriceName3", "PriceName4", "VAT", "DontReplicate", "PageSize",
                          "DontAllowWithoutGroup"})
        expected << QLatin1String(k);
    QCOMPARE(keys, expected);
}

void TestCompany::pageSize_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shared");
    // A number below 5, an empty box or text that is no number gives 200, not 5. The limit itself
    // is accepted: 5 stays 5.
    QTest::newRow("3") << "3" << 200;
    QTest::newRow("0") << "0" << 200;
    QTest::newRow("abc") << "abc" << 200;
    QTest::newRow("empty") << "" << 200;
    QTest::newRow("5") << "5" << 5;
    QTest::newRow("350") << "350" << 350;
}

// The page size is stored as typed; the shared value is never below 5.
void TestCompany::pageSize()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, typed);
    QFETCH(int, shared);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyName, TaxHead) VALUES ('Acme', '4.1.80')"));
    Company w;
    QVERIFY(w.Form_Load());
    QCOMPARE(w.txtPageSize->text(), QStringLiteral("200"));
    w.txtPageSize->setText(typed);
    // setText does not emit textEdited, so the signal is sent by hand to make the window treat the
    // value as typed.
    emit w.txtPageSize->textEdited(typed);
    w.cmdOK->click();
    QCOMPARE(MasterData::readCompanyForm(QStringLiteral("PageSize")), typed);
    QCOMPARE(AppContext::current().lists.PageSize, shared);
    // The shared value outlives this row, so it is set back to 200 for the tests that follow.
    AppContext::current().lists.PageSize = 200;
}

// The password box is masked and empty; a typed password is stored
// enciphered, an empty box keeps the stored one.
void TestCompany::passwordNeverShownNorStoredInClear()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    // DefaultEmail 1 switches authentication on, which is what leaves the password box enabled for
    // typing.
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyName, TaxHead, DefaultEmail) VALUES ('Acme', '4.1.80', 1)"));
    const QString secret = QStringLiteral("Tr0ub4dor&3xyz");
    {
        Company w;
        QVERIFY(w.Form_Load());
        QCOMPARE(w.txtFields1[2]->echoMode(), QLineEdit::Password);
        QVERIFY(w.txtFields1[2]->isEnabled());
        QTest::keyClicks(w.txtFields1[2], secret);
        w.cmdOK->click();
    }
    const QString stored = fx.scalar(QStringLiteral("select Type from Company")).toString();
    QVERIFY(!stored.isEmpty());
    // Searching for the text inside the stored value also catches a password stored with something
    // added around it.
    QVERIFY(!stored.contains(secret));
    {
        Company w;
        QVERIFY(w.Form_Load());
        QCOMPARE(w.txtFields1[2]->text(), QString());
        // Editing the name enables OK while the password box stays untouched, so this save has to
        // keep the stored password.
        QTest::keyClicks(w.txtFields1[1], QStringLiteral(" Inc"));
        w.cmdOK->click();
    }
    QCOMPARE(fx.scalar(QStringLiteral("select Type from Company")).toString(), stored);
    // Where the database is a local file, its whole content can be searched. The connection is
    // closed first so the file is read while this test does not hold it open.
    if (!fx.isServer()) {
        fx.connection()->Close();
        QProcess dump;
        dump.start(QStringLiteral("sqlite3"), {fx.db.filePath(), QStringLiteral(".dump")});
        QVERIFY(dump.waitForFinished());
        const QByteArray text = dump.readAllStandardOutput();
        // Finding the company name proves the dump has content; an empty dump would pass the
        // search for the password as well.
        QVERIFY(text.contains("Acme Inc"));
        QVERIFY(!text.contains(secret.toUtf8()));
        QFile file(fx.db.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw bytes are searched too, because a SQLite file can keep old data in free space
        // that a dump does not print.
        QVERIFY(!file.readAll().contains(secret.toUtf8()));
        // Reopened so that the fixture gets its connection back in the state it had.
        fx.connection()->Open(fx.db.connectionString());
    }
}

// "Use authentication" enables the login boxes; ticking Thunderbird clears
// Outlook, which stays hidden and is written as "0".
void TestCompany::mailSwitches()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyName, TaxHead, DefaultEmail) VALUES ('Acme', '4.1.80', 0)"));
    Company w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(!w.txtFields1[0]->isEnabled());
    QVERIFY(!w.txtFields1[2]->isEnabled());
    QVERIFY(w.chkOutlook->isHidden());
    w.TabStrip1->setCurrentIndex(1);
    w.chkFields[1]->click();
    QVERIFY(w.txtFields1[0]->isEnabled());
    // Clicking another check box must leave the login boxes as they are.
    w.chkFields[3]->click();
    QVERIFY(w.txtFields1[0]->isEnabled());
    // The box is hidden from the user, so it is ticked in code to give the Thunderbird click
    // something to clear.
    w.chkOutlook->setChecked(true);
    w.chkThunderbird->click();
    QVERIFY(!w.chkOutlook->isChecked());
    w.cmdOK->click();
    QCOMPARE(MasterData::readCompanyForm(QStringLiteral("Thunderbird")), QStringLiteral("1"));
    QCOMPARE(MasterData::readCompanyForm(QStringLiteral("OutLook")), QStringLiteral("0"));
    QCOMPARE(fx.scalar(QStringLiteral("select DefaultEmail from Company")).toInt(), 1);
}

// Without the company right the command opens nothing.
void TestCompany::refusedWithoutRight()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    registerCompanyWindow();
    // Replaces the administrator login made before each test with a user holding default rights.
    Module1::CurrentSession.loginUser(3, QStringLiteral("clerk"), QString(), Module1::UserRights{});
    // Must exist before the command runs, so that the refusal is recorded and its text can be
    // compared.
    TestSupport::DialogRecorder boxes;
    CommandRegistry::instance().command(QStringLiteral("Company"))();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("You have no right to change the company options.")});
    // The panel is a second way to the same window and has to refuse as well, by returning null.
    QCOMPARE(CommandRegistry::instance().panel(QStringLiteral("Company"))({}), nullptr);
}

TRO_TEST_MAIN(TestCompany)
#include "tst_company.moc"
