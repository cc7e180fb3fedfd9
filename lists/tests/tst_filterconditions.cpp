/*
 * Checks how a page's filter choices turn into a condition, both as readable text per engine and
 * as a bound statement with its parameters. A compact spec goes through choicesOf, which writes it
 * to the settings file and loads it back, so the cases exercise loading as well as building. The
 * text cases need no database; the row cases run the bound statement over the rows of kRows and
 * compare the invoice numbers found. The remaining slots cover the default upper number, the
 * statement period, saving and loading, and the paging statement. Slots that touch the settings
 * file create a ProgramDir first and keep it alive while they use it.
 */
#include "core/Module1.h"
#include "lists/FilterConditions.h"
#include "lists/FilterSettings.h"
#include "lists/ListPaging.h"
#include "platform/Ini.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QRegularExpression>
#include <QtTest>

// The filter conditions: the text each page's choices give (the lists'
// condition text) and the rows the bound statement finds on both engines.
class tst_FilterConditions : public QObject
{
    Q_OBJECT
private slots:
    // These are global data rows, so QtTest repeats the slots once per engine row. Slots that
    // never fetch the engine just run the same work again.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void conditionText_data();
    void conditionText();
    void rowsFound_data();
    void rowsFound();
    void numberToBoxGetsNines();
    void statementPeriod();
    void savedChoicesRoundTrip();
    void pageStatementText();
};

namespace {

// Handed to the fixture by both slots that read rows; InvPay2 is the one they select from.
const QStringList kFilterViews = {QStringLiteral("PaymentDetaili2"), QStringLiteral("InvPay2")};

// The rows are chosen so that each filter splits them. Invoice 099 has the highest key, the latest
// date and a zero total, and as text it sorts before 100. Customer 1 owns two invoices and has a
// quote in the name.
const char *const kRows = R"SQL(
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, Email) VALUES
  (1,'C1','O''Brien','O''Brien Ltd','ob@x.ie'),(2,'C2','a','A Co','a@x'),(3,'C2b',' b','B Co','b@x'),(4,'C4','Zed','Zed Co','z@x');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, KeyCode, CurrKey, ExchangeRate) VALUES
  (1,'100',0,'2015-05-31 00:00:00',1,0,50,'North',1,1),
  (2,'101',0,'2015-06-01 00:00:00',1,0,150,'South',1,1),
  (3,'102',0,'2015-07-15 00:00:00',2,0,250,'North',1,1),
  (4,'099',0,'2015-08-01 00:00:00',4,0,0,'West',1,1);
INSERT INTO InvoiceDetail (InvNomer, ProductCode, Status) VALUES ('101','BOLT-7',0),('102','NUT',0);
)SQL";

FilterChoices choicesOf(const QString &spec)
{
    // "key=value;key=value" over the dialog's settings keys (a ";" inside a value stays).
    const QString ini = FilterSettings::iniFile();
    // Keys left by an earlier spec would otherwise be loaded too; a key that is missing from the
    // spec has to be missing from the file.
    QFile::remove(ini);
    // The lookahead splits only at a ";" that is directly followed by a chk, cmb or txt key and
    // its "=". In "cmbName==;txtName='; drop table Invoice; --" only the first ";" splits, as a
    // blank follows the others.
    for (const QString &pair : spec.split(QRegularExpression(QStringLiteral(";(?=(chk|cmb|txt)\\w*=)")), Qt::SkipEmptyParts)) {
        // Only the first "=" separates key and value, so "cmbName==" gives the key cmbName and the
        // value "=". Each part of a spec therefore needs at least one "=".
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        modINI::WriteIniValue(ini, QStringLiteral("Page"), pair.left(eq), pair.mid(eq + 1));
    }
    return FilterChoices::load(ini, QStringLiteral("Page"));
}

// Lets build run without a connection. The empty answer is why the "item without match" case
// expects the number '--'.
QString noLookup(const QString &) { return {}; }

}

void tst_FilterConditions::conditionText_data()
{
    // Column names must match the QFETCH names in conditionText. fileText is compared with
    // text(false) and serverText with text(true); the two differ only in how dates are quoted.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("choices");
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<QString>("serverText");
    // The text and the operator are filled in, but without chkName they have no effect.
    QTest::newRow("nothing checked") << "InvoiceList" << "txtName=x;cmbName==" << "" << "";
    QTest::newRow("date from") << "InvoiceList" << "chkDate=1;txtDateFrom=2015-06-01"
                               << " Date >= #2015-06-01#" << " Date >= '2015-06-01'";
    // With no upper number the range ends at fifteen nines. Both ends are quoted, as invoice
    // numbers are compared as text.
    QTest::newRow("number from") << "InvoiceList" << "chkNumber=1;txtNumberFrom=100"
                                 << " InvNomer  Between '100' AND '999999999999999'"
                                 << " InvNomer  Between '100' AND '999999999999999'";
    // An upper number alone makes no condition; the lower one is required.
    QTest::newRow("number without from") << "InvoiceList" << "chkNumber=1;txtNumber=5" << "" << "";
    QTest::newRow("name equal") << "InvoiceList" << "chkName=1;cmbName==;txtName=O'Brien"
                                << " FullName ='O''Brien'" << " FullName ='O''Brien'";
    // The list is split at the comma and not trimmed: "a, b" looks for 'a' and for ' b' with its
    // leading blank.
    QTest::newRow("customer items") << "CustomerList" << "chkItem=1;cmbItem==;txtItem=a, b"
                                    << " ( FullName ='a' OR FullName =' b')" << " ( FullName ='a' OR FullName =' b')";
    QTest::newRow("product begins") << "ProductList" << "chkItem=1;cmbItem=Like begin;txtItem=ab"
                                    << " Stock.FullName LIKE 'ab%'" << " Stock.FullName LIKE 'ab%'";
    QTest::newRow("total and balance") << "InvoiceList" << "chkTotal=1;cmbTotal=>;txtTotal=100;chkBalance=1;cmbBalance=<>;txtBalance=0"
                                       << " Total >100 AND BalanceDue <>0" << " Total >100 AND BalanceDue <>0";
    QTest::newRow("item without match") << "InvoiceList" << "chkItem=1;txtItem=nothing"
                                        << " InvNomer in ('--')" << " InvNomer in ('--')";
    // An operator that is not known drops the whole condition instead of reaching the text.
    QTest::newRow("unknown operator") << "CustomerList" << "chkItem=1;cmbItem=~;txtItem=a,b" << "" << "";
    QTest::newRow("rma status") << "CustomerRMA" << "chkStatus=1;cmbStatusRMA=<>;cmbStatus=0"
                                << " StatusName <>'Open'" << " StatusName <>'Open'";
    QTest::newRow("status unchecked") << "InvoiceList" << "chkStatus=0;cmbStatus=0" << "" << "";
    // DatePaid is written as month/day/two-digit year, while the Date cases above keep the
    // year-first form.
    QTest::newRow("date paid") << "PaymentList" << "chkDatePaid=1;txtDatePaidFrom=2015-06-01"
                               << " DatePaid >= #06/01/15#" << " DatePaid >= '06/01/15'";
    QTest::newRow("date on customer list") << "CustomerList" << "chkDate=1;txtDateFrom=2015-06-01" << "" << "";
    QTest::newRow("group on invoices") << "InvoiceList" << "chkGroup=1;cmbGroup=Like;txtGroup=No"
                                       << " Invoice.KeyCode LIKE '%No%'" << " Invoice.KeyCode LIKE '%No%'";
    QTest::newRow("a typed text is a value")
        << "InvoiceList" << "chkName=1;cmbName==;txtName='; drop table Invoice; --"
        << " FullName ='''; drop table Invoice; --'" << " FullName ='''; drop table Invoice; --'";
    // A total that is not a plain number gives no condition at all, not one cut down to its
    // leading 1.
    QTest::newRow("letters in total") << "InvoiceList" << "chkTotal=1;cmbTotal=>;txtTotal=1 or 1=1" << "" << "";
}

void tst_FilterConditions::conditionText()
{
    QFETCH(QString, page);
    QFETCH(QString, choices);
    QFETCH(QString, fileText);
    QFETCH(QString, serverText);
    TestSupport::ProgramDir dir;
    FilterChoices c = choicesOf(choices);
    // The status name is filled in by hand because the spec carries only its number. A negative
    // number means no status; on the RMA page only number 0 gets a name here.
    if (page == QLatin1String("CustomerRMA"))
        c.statusName = c.cmbStatus == 0 ? QStringLiteral("Open") : QString();
    else if (c.cmbStatus >= 0)
        c.statusName = QStringLiteral("Open");
    const SqlCondition cond = FilterConditions::build(page, c, noLookup);
    QCOMPARE(cond.text(false), fileText);
    QCOMPARE(cond.text(true), serverText);
    // The statement that runs carries no value of the choices.
    QVariantList params;
    const QString sql = cond.sql(&params);
    // The ESCAPE clause of a LIKE is the one quoted literal allowed, so it is removed from a copy
    // first. Any apostrophe (0x27) still left would mean that a value was written into the
    // statement instead of bound.
    QVERIFY2(!QString(sql).remove(QStringLiteral(" ESCAPE '\\'")).contains(QLatin1Char(0x27)), qPrintable(sql));
    QVERIFY(!sql.contains(QLatin1String("drop")));
    QVERIFY(!sql.contains(QLatin1String("O'Brien")));
}

void tst_FilterConditions::rowsFound_data()
{
    // The order of the numbers does not matter here, since rowsFound rearranges them by key before
    // comparing.
    QTest::addColumn<QString>("choices");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("date from") << "chkDate=1;txtDateFrom=2015-06-01" << QStringList{"101", "102", "099"};
    // Invoice 102 is dated exactly 2015-07-15 and must be found; 099, of August 1, must not.
    QTest::newRow("date range, last day included") << "chkDate=1;txtDateFrom=2015-06-01;txtDateTo=2015-07-15"
                                                   << QStringList{"101", "102"};
    QTest::newRow("number from") << "chkNumber=1;txtNumberFrom=100" << QStringList{"100", "101", "102"};
    QTest::newRow("name equal") << "chkName=1;cmbName==;txtName=O'Brien" << QStringList{"100", "101"};
    QTest::newRow("name like ignores case") << "chkName=1;cmbName=Like;txtName=o'b" << QStringList{"100", "101"};
    // Totals 150 and 250 pass; 50 and 0 fail the first condition, and 0 would fail on the balance
    // as well.
    QTest::newRow("total and balance") << "chkTotal=1;cmbTotal=>;txtTotal=100;chkBalance=1;cmbBalance=<>;txtBalance=0"
                                       << QStringList{"101", "102"};
    // Matches the product code BOLT-7 on the detail row of invoice 101, so part of a code is
    // enough and case is ignored.
    QTest::newRow("item") << "chkItem=1;txtItem=bolt" << QStringList{"101"};
    QTest::newRow("item without match") << "chkItem=1;txtItem=nothing" << QStringList{};
    QTest::newRow("group") << "chkGroup=1;cmbGroup==;txtGroup=north" << QStringList{"100", "102"};
    QTest::newRow("injection finds nothing") << "chkName=1;cmbName==;txtName='; drop table Invoice; --" << QStringList{};
    QTest::newRow("injection in a like") << "chkGroup=1;cmbGroup=Like;txtGroup=%' OR '1'='1" << QStringList{};
}

void tst_FilterConditions::rowsFound()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, choices);
    QFETCH(QStringList, numbers);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, kFilterViews);
    fx.script(QString::fromLatin1(kRows));
    FilterChoices c = choicesOf(choices);
    // No lookup is passed, unlike in conditionText: the item cases depend on the default one to
    // get from "bolt" to invoice 101.
    SqlCondition cond = FilterConditions::build(QStringLiteral("InvoiceList"), c);
    // As the invoice list runs it: on its saved query, without the table prefix.
    cond.replaceInSql(QStringLiteral("Invoice."), QString());
    cond.addSql(QStringLiteral("TxnType=0 "));
    QVariantList params;
    // Building the string also fills params, so it has to happen before Open is given both.
    const QString sql = QStringLiteral("select InvNomer from InvPay2 Where ") + cond.sql(&params)
        + QStringLiteral(" Order by InvKey");
    auto rs = ado::Recordset::create();
    rs->Open(sql, fx.connection(), ado::adOpenStatic, ado::adLockReadOnly, params);
    QStringList found;
    for (; !rs->EOF_(); rs->MoveNext())
        found << rs->value(0).toString();
    // In key order.
    QStringList expected;
    // These are the numbers in InvKey order 1 to 4, the order the statement sorts by; 099 comes
    // last because its key is 4.
    for (const char *n : {"100", "101", "102", "099"})
        if (numbers.contains(QLatin1String(n)))
            expected << QString::fromLatin1(n);
    QCOMPARE(found, expected);
    // All four invoices are still there, also after the cases whose typed text contains a drop
    // statement.
    QCOMPARE(fx.count(QStringLiteral("Invoice")), qint64(4));
}

void tst_FilterConditions::numberToBoxGetsNines()
{
    TestSupport::ProgramDir dir;
    FilterChoices c = choicesOf(QStringLiteral("chkNumber=1;txtNumberFrom=100;txtNumber=  "));
    // The result is ignored on purpose: build also writes to the choices it is given, and a number
    // box holding only blanks counts as empty.
    FilterConditions::build(QStringLiteral("InvoiceList"), c, noLookup);
    QCOMPARE(c.txtNumber, QStringLiteral("999999999999999"));
}

void tst_FilterConditions::statementPeriod()
{
    // The start value "keep" shows which of the two outputs is written: a missing end date must
    // leave its string untouched.
    QString from = QStringLiteral("keep"), to = QStringLiteral("keep");
    const SqlCondition c = FilterConditions::buildStatement(QStringLiteral("2015-06-01"), QString(), &from, &to);
    QCOMPARE(c.text(false), QStringLiteral(" Date >= #06/01/15#"));
    QCOMPARE(from, QStringLiteral("06/01/15"));
    QCOMPARE(to, QStringLiteral("keep"));
    const SqlCondition none = FilterConditions::buildStatement(QString(), QString(), &from, &to);
    QVERIFY(none.isEmpty());
}

void tst_FilterConditions::savedChoicesRoundTrip()
{
    TestSupport::ProgramDir dir;
    FilterChoices c;
    c.chkName = true;
    c.cmbName = QStringLiteral("Like");
    c.txtName = QStringLiteral("O'Neil");
    c.cmbStatus = 2;
    c.chkDate = true;
    c.txtDateFrom = QStringLiteral("2015-06-01");
    c.save(FilterSettings::iniFile(), QStringLiteral("InvoiceList"));
    const FilterChoices back = FilterChoices::load(FilterSettings::iniFile(), QStringLiteral("InvoiceList"));
    QCOMPARE(back.txtName, c.txtName);
    QCOMPARE(back.cmbName, c.cmbName);
    QCOMPARE(back.cmbStatus, 2);
    QVERIFY(back.chkDate && back.chkName && !back.chkTotal);
    // Never set above, so this is the operator the RMA status falls back to.
    QCOMPARE(back.cmbStatusRMA, QStringLiteral("<>"));
    // A page never saved: every row off, no status.
    const FilterChoices fresh = FilterChoices::load(FilterSettings::iniFile(), QStringLiteral("OrderList"));
    QVERIFY(!fresh.chkDate && !fresh.chkName);
    QCOMPARE(fresh.cmbStatus, -1);
}

void tst_FilterConditions::pageStatementText()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // The page runs from row 1 up to, but not including, row 51, which makes at most 50 rows. The
    // blanks around the condition are passed on as they are and show up in the expected text.
    const QString text = ListPaging::pageStatement(QStringLiteral("InvPay2"), QString(), QStringLiteral("InvKey"),
                                                   QStringLiteral(" TxnType=0 "), 1, 51);
    QCOMPARE(text, QStringLiteral("Select R.* from ( SELECT  *,   ROW_NUMBER() OVER ( ORDER BY InvKey) AS RowNum  from "
                                  "InvPay2 WHERE  TxnType=0  ) AS R Where R.RowNum >=1 AND R.RowNum < 51 ORDER BY R.RowNum"));
    SharedConnectionFixture fx(engine, kFilterViews);
    fx.script(QString::fromLatin1(kRows));
    auto rs = ado::Recordset::create();
    rs->Open(text, fx.connection(), ado::adOpenStatic, ado::adLockReadOnly);
    QCOMPARE(rs->RecordCount(), qsizetype(4));
    // RowNum is selected after "*", so it comes last and the view's own columns keep their
    // positions.
    QCOMPARE(rs->fieldName(rs->fieldCount() - 1), QStringLiteral("RowNum"));
    QCOMPARE(rs->value(u"InvNomer").toString(), QStringLiteral("100"));
}

TRO_TEST_GUILESS_MAIN(tst_FilterConditions)
#include "tst_filterconditions.moc"
