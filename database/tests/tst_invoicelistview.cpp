// The invoice list's view (InvPay2) on both engines: the database file sums
// each invoice's own payment lines in correlated subqueries, the server in one
// lateral aggregate per invoice. Each form gives the rows of the plain form
// that joins the payments grouped over every line, column for column, over
// random invoices and payments (cancelled lines and payments, other kinds of
// payment lines, a rate of 0, several payments of one invoice, lines without
// their payment, invoices whose status has no name or two), filtered or
// whole; the server's list of one customer's invoices seeks that customer's
// invoices whatever the Status table holds; an older database's texts are
// replaced by the upgrade with their rows kept.

#include "database/schema/Schema.h"
#include "database/schema/Seeds.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

ado::Engine invoiceListEngine(const TestSupport::TestDatabase &db)
{
    return db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
}

void makeInvoiceListDatabase(TestSupport::TestDatabase &db)
{
    ado::ConnectionPtr c = db.connection();
    if (!db.isServer())
        c->executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
    c->executeScript(Schema::ddlScript(invoiceListEngine(db)));
    QString error;
    QVERIFY2(ViewInstaller::installAllViews(*c, &error), qPrintable(error));
    Seeds::seedReferenceTables(*c);
    Seeds::writeUpgradeRows(*c);
}

// 300 invoices of 30 customers over a year, and 400 payments of one to four
// lines each, drawn from a fixed seed. Status 3 has no name; with
// sharedStatusCode a second name is added for status 1 (the table does not
// keep its codes unique), so those invoices are listed under each name.
void addRandomInvoicesAndPayments(TestSupport::TestDatabase &db, quint32 seed, bool sharedStatusCode = false)
{
    QRandomGenerator random(seed);
    ado::ConnectionPtr c = db.connection();
    c->BeginTrans();
    c->Execute(QStringLiteral("DELETE FROM Currencies"));
    c->Execute(QStringLiteral("INSERT INTO Currencies (PKey, CurrCode) VALUES (1, 'USD'), (2, 'EUR')"));
    for (int i = 1; i <= 30; ++i)
        c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, Email) VALUES (?, ?, ?, ?)"),
                   {i, QStringLiteral("C%1").arg(i), QStringLiteral("Customer %1").arg(i),
                    QStringLiteral("c%1@shop.example").arg(i)});
    const QVariantList rates = {1.0, 2.0, 0.5, 0.0};
    const QVariantList statuses = {0, 0, 0, 1, 2, QVariant()};
    const QVariantList invoiceStatuses = {0, 0, 0, 1, 2, 3, QVariant()};
    if (sharedStatusCode)
        c->Execute(QStringLiteral("INSERT INTO Status (StatusCode, StatusName) VALUES (1, 'On hold')"));
    for (int i = 1; i <= 300; ++i)
        c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, "
                                  "ExchangeRate, KeyCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {i, QStringLiteral("I%1").arg(i), int(random.bounded(10) == 0),
                    QDateTime(QDate(2024, 1, 1).addDays(random.bounded(365)), QTime()),
                    random.bounded(30) + 1, invoiceStatuses.at(random.bounded(int(invoiceStatuses.size()))),
                    random.bounded(100000) / 100.0,
                    random.bounded(2) + 1, rates.at(random.bounded(int(rates.size()))), QStringLiteral("G%1").arg(random.bounded(4))});
    const QStringList kinds = {QStringLiteral("Invoice"), QStringLiteral("Invoice"), QStringLiteral("Invoice"), QStringLiteral("Order")};
    for (int p = 1; p <= 400; ++p) {
        const QString number = QStringLiteral("P%1").arg(p);
        c->Execute(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Date, DatePaid, Customer, Status, CurrKey, "
                                  "ExchangeRate, PaidAmount) VALUES (?, ?, ?, ?, ?, ?, 1, ?, 0)"),
                   {p, number, QDateTime(QDate(2024, 2, 1), QTime()), QDateTime(QDate(2024, 1, 1).addDays(random.bounded(400)), QTime()),
                    random.bounded(30) + 1, statuses.at(random.bounded(int(statuses.size()))),
                    rates.at(random.bounded(int(rates.size())))});
        const int lines = random.bounded(4) + 1;
        for (int l = 0; l < lines; ++l)
            c->Execute(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, InvNomer, PaidAmount, Status) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                       {number, random.bounded(320) + 1, kinds.at(random.bounded(int(kinds.size()))), QString(),
                        random.bounded(5000) / 100.0, statuses.at(random.bounded(int(statuses.size())))});
    }
    // Lines whose payment header is missing count as the grouped form counts them.
    c->Execute(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) "
                              "VALUES ('NOHEADER', 7, 'Invoice', 12.5, 0)"));
    c->CommitTrans();
}

// Every row of a select as text, money to the cent, in key order.
QStringList invoiceListRows(const ado::ConnectionPtr &c, const QString &sql, const QVariantList &params = {})
{
    const ado::QueryResult r = c->query(sql, params);
    QStringList rows;
    for (qsizetype i = 0; i < r.rows; ++i) {
        QStringList cells;
        for (int col = 0; col < int(r.columns.size()); ++col) {
            const QVariant v = r.value(i, col);
            if (v.isNull())
                cells << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'f', 6);
            else if (v.typeId() == QMetaType::QDateTime)
                cells << v.toDateTime().toString(Qt::ISODate);
            else
                cells << v.toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The database file's text of InvPay2 as a view of its own (it reads on
// both engines).
void createFileInvoiceListForm(TestSupport::TestDatabase &db, const QString &name)
{
    QString text = ModuleSQL::viewText(QStringLiteral("InvPay2"), ado::Engine::SQLite);
    text.replace(QStringLiteral("CREATE VIEW InvPay2 AS"), QStringLiteral("CREATE VIEW %1 AS").arg(name));
    db.connection()->executeScript(text);
}

// The plain form of the invoice list: the live payments of live payment
// headers grouped by invoice over every line, joined to the invoices.
QString groupedInvoiceListText(const QString &name)
{
    const QString divisor = QStringLiteral("(CASE WHEN Invoice.ExchangeRate IS NULL OR Invoice.ExchangeRate=0 THEN 1 "
                                           "ELSE Invoice.ExchangeRate END)");
    return QStringLiteral(
               "CREATE VIEW %1 AS SELECT Invoice.InvKey, Invoice.InvNomer, Invoice.Date, Customer.FullName, "
               "coalesce(Invoice.Total,0)-coalesce(Pay.Paid,0)/%2 AS BalanceDue, Invoice.Total, Currencies.CurrCode, "
               "Pay.Paid/%2 AS Paid, Invoice.KeyCode, Invoice.OrdNomer, Status.StatusName, Invoice.Status, "
               "Invoice.TxnType, Invoice.Customer, Customer.Email, Invoice.Statement, Invoice.Salesperson AS SalesPerson, "
               "Invoice.Notes, Customer.Contact, Pay.DatePaid, Invoice.BillAddress1, Invoice.BillAddress2, "
               "Invoice.BillAddress3, Invoice.BillAddress4, Invoice.BillAddress5, Invoice.ShipTo1, Invoice.ShipTo2, "
               "Invoice.ShipTo3, Invoice.ShipTo4, Invoice.ShipTo5, Customer.Phone1, Customer.Phone2 "
               "FROM (((Invoice LEFT JOIN (SELECT PaymentDetail.InvKey, "
               "Sum(PaymentDetail.PaidAmount*Payment.ExchangeRate) AS Paid, Max(Payment.DatePaid) AS DatePaid "
               "FROM PaymentDetail LEFT JOIN Payment ON PaymentDetail.PaymentNomer=Payment.PaymentNomer "
               "WHERE PaymentDetail.Payment='Invoice' AND (PaymentDetail.Status=0 OR PaymentDetail.Status IS NULL) "
               "AND (Payment.Status=0 OR Payment.Status IS NULL) GROUP BY PaymentDetail.InvKey) AS Pay "
               "ON Invoice.InvKey=Pay.InvKey) "
               "LEFT JOIN Customer ON Invoice.Customer=Customer.CustomerKey) "
               "LEFT JOIN Status ON Invoice.Status=Status.StatusCode) "
               "LEFT JOIN Currencies ON Invoice.CurrKey=Currencies.PKey")
        .arg(name, divisor);
}

// The server's text as it was before it read the status name and currency
// code per invoice: both joined.
QString joinedNamesText(QString text)
{
    text.replace(QStringLiteral("LEFT JOIN LATERAL (SELECT Status.StatusName FROM Status WHERE "
                                "Status.StatusCode=Invoice.Status OFFSET 0) AS Status ON true"),
                 QStringLiteral("LEFT JOIN Status ON Invoice.Status=Status.StatusCode"));
    text.replace(QStringLiteral("LEFT JOIN LATERAL (SELECT Currencies.CurrCode FROM Currencies WHERE "
                                "Currencies.PKey=Invoice.CurrKey OFFSET 0) AS Currencies ON true"),
                 QStringLiteral("LEFT JOIN Currencies ON Invoice.CurrKey=Currencies.PKey"));
    return text;
}

}

class tst_InvoiceListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void bothFormsGiveTheSameRows_data();
    void bothFormsGiveTheSameRows();
    void filteredListSeeksEachInvoice();
    void customerListSeeksCustomerIndex();
    void upgradeReplacesGroupedText_data();
    void upgradeReplacesGroupedText();
};

void tst_InvoiceListView::bothFormsGiveTheSameRows_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("sharedStatusCode");
    QTest::newRow("whole list, seed 1") << 1u << QStringLiteral("TxnType=0") << false;
    QTest::newRow("whole list, seed 2") << 2u << QStringLiteral("1=1") << false;
    QTest::newRow("two customers, half a year")
        << 3u << QStringLiteral("Customer IN (5,6) AND Date>='2024-03-01' AND Date<'2024-09-01'") << false;
    QTest::newRow("paid in part") << 4u << QStringLiteral("Paid>0 AND BalanceDue>0") << false;
    QTest::newRow("paid after a date") << 5u << QStringLiteral("DatePaid>='2024-06-01'") << false;
    QTest::newRow("never paid") << 6u << QStringLiteral("Paid IS NULL") << false;
    QTest::newRow("status code named twice, whole list") << 9u << QStringLiteral("1=1") << true;
    QTest::newRow("status code named twice, one customer")
        << 10u << QStringLiteral("TxnType=0 AND Customer=4") << true;
    QTest::newRow("status code named twice, by status")
        << 11u << QStringLiteral("Status=1 OR Status=3 OR Status IS NULL") << true;
}

void tst_InvoiceListView::bothFormsGiveTheSameRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(quint32, seed);
    QFETCH(QString, where);
    QFETCH(bool, sharedStatusCode);
    TestSupport::TestDatabase db(engine);
    makeInvoiceListDatabase(db);
    addRandomInvoicesAndPayments(db, seed, sharedStatusCode);
    ado::ConnectionPtr c = db.connection();
    c->executeScript(groupedInvoiceListText(QStringLiteral("InvPay2Grouped")));
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE ") + where + QStringLiteral(" ORDER BY InvKey, StatusName");
    const QStringList own = invoiceListRows(c, sql.arg(QStringLiteral("InvPay2")));
    QVERIFY(own.size() > 3);
    QCOMPARE(own, invoiceListRows(c, sql.arg(QStringLiteral("InvPay2Grouped"))));
    if (db.isServer()) {
        // The file's text on the server too: the two engines' forms agree.
        createFileInvoiceListForm(db, QStringLiteral("InvPay2File"));
        QCOMPARE(own, invoiceListRows(c, sql.arg(QStringLiteral("InvPay2File"))));
    }
    // The fixture reaches the cases the forms could differ on: paid and
    // unpaid invoices, and payments made in part.
    if (where == QLatin1String("1=1")) {
        const int paid = c->scalar(QStringLiteral("SELECT count(*) FROM InvPay2 WHERE Paid IS NOT NULL")).toInt();
        QVERIFY2(paid > 50 && paid < own.size(), qPrintable(QString::number(paid)));
        // Invoices without a status name, and each invoice of status 1 once
        // per name when the code is named twice.
        QVERIFY(c->scalar(QStringLiteral("SELECT count(*) FROM InvPay2 WHERE Status=3 AND StatusName IS NULL")).toInt() > 0);
        const int waiting = c->scalar(QStringLiteral("SELECT count(*) FROM Invoice WHERE Status=1")).toInt();
        QVERIFY(waiting > 0);
        QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM InvPay2 WHERE Status=1")).toInt(),
                 sharedStatusCode ? 2 * waiting : waiting);
    }
}

void tst_InvoiceListView::filteredListSeeksEachInvoice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeInvoiceListDatabase(db);
    addRandomInvoicesAndPayments(db, 7);
    ado::ConnectionPtr c = db.connection();
    c->executeScript(db.isServer() ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    const ado::QueryResult plan = c->query(QStringLiteral("EXPLAIN %1 SELECT * FROM InvPay2 WHERE Customer=? AND "
                                                          "Date>=? AND Date<?")
                                               .arg(db.isServer() ? QString() : QStringLiteral("QUERY PLAN")),
                                           {5, QStringLiteral("2024-03-01"), QStringLiteral("2024-04-01")});
    QStringList steps;
    for (qsizetype i = 0; i < plan.rows; ++i)
        steps << plan.value(i, int(plan.columns.size()) - 1).toString();
    const QString text = steps.join(QLatin1Char('\n'));
    // No pass over every payment line: the lines are sought by invoice and
    // read from the index alone.
    if (db.isServer()) {
        QVERIFY2(!text.contains(QLatin1String("Seq Scan on paymentdetail")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("ind_paymentdetail_invkey")), qPrintable(text));
    } else {
        QVERIFY2(!text.contains(QLatin1String("SCAN PaymentDetail")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("SEARCH PaymentDetail USING COVERING INDEX Ind_PaymentDetail_InvKey")), qPrintable(text));
    }
}

// A shop's database: 20,000 invoices of 200 customers, all approved in one
// currency, 1,000 of them (one in twenty) customer 1's, and three paid lines
// each; the three statuses every database is seeded with. Joined to those
// few rows by status or currency, the list could be read in that order,
// every invoice before the customer's: the plan must seek the customer's
// invoices by their index, and each line's payment header by its hash
// index. The planner chooses by the statistics of the rows, which at one
// customer's invoice in twenty lead it as they do on a large table.
void tst_InvoiceListView::customerListSeeksCustomerIndex()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeInvoiceListDatabase(db);
    ado::ConnectionPtr c = db.connection();
    constexpr int kInvoices = 20000, kCustomers = 200, kCustomersOwn = kInvoices / 20;
    const QString numbers = QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                           "SELECT i FROM n) AS s")
                                .arg(kInvoices);
    c->BeginTrans();
    c->Execute(QStringLiteral("DELETE FROM Currencies"));
    c->Execute(QStringLiteral("INSERT INTO Currencies (PKey, CurrCode) VALUES (1, 'USD')"));
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName) "
                              "SELECT i, 'C' || i, 'Customer ' || i FROM ") + numbers + QStringLiteral(" WHERE i <= %1").arg(kCustomers));
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, CurrKey, ExchangeRate, "
                              "Total) SELECT i, 'I' || i, 0, '2024-01-01 00:00:00', CASE WHEN i <= %1 THEN 1 "
                              "ELSE 2 + i % %2 END, 0, 1, 1, 100 FROM ")
                   .arg(kCustomersOwn)
                   .arg(kCustomers - 1)
               + numbers);
    c->Execute(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Date, DatePaid, Customer, Status, CurrKey, "
                              "ExchangeRate, PaidAmount) SELECT i, 'P' || i, '2024-02-01 00:00:00', '2024-02-01 00:00:00', 1, 0, "
                              "1, 1, 10 FROM ") + numbers);
    for (int part = 0; part < 3; ++part)
        c->Execute(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) "
                                  "SELECT 'P' || i, (i * 3 + %1) % %2 + 1, 'Invoice', 10, 0 FROM ")
                           .arg(part)
                           .arg(kInvoices)
                       + numbers);
    c->CommitTrans();
    c->executeScript(db.isServer() ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    // A customer's invoices, and the payment editor's chooser.
    for (const QString where : {QStringLiteral("TxnType=0 AND Customer=1"),
                                QStringLiteral("TxnType=0 AND Status=0 AND Customer=1 ORDER BY Date DESC, InvKey DESC")}) {
        const QString select = QStringLiteral("SELECT * FROM InvPay2 WHERE ") + where;
        const ado::QueryResult rows = c->query(select);
        QCOMPARE(rows.rows, qsizetype(kCustomersOwn));
        QCOMPARE(rows.value(0, 7).toDouble(), 30.0); // Paid
        const ado::QueryResult plan =
            c->query(QStringLiteral("EXPLAIN %1 ").arg(db.isServer() ? QString() : QStringLiteral("QUERY PLAN")) + select);
        QStringList steps;
        for (qsizetype i = 0; i < plan.rows; ++i)
            steps << plan.value(i, int(plan.columns.size()) - 1).toString();
        const QString text = steps.join(QLatin1Char('\n'));
        if (db.isServer()) {
            QVERIFY2(text.contains(QLatin1String("ind_invoice_customer")), qPrintable(text));
            QVERIFY2(!text.contains(QLatin1String("ind_invoice_status")), qPrintable(text));
            QVERIFY2(!text.contains(QLatin1String("ind_invoice_currkey")), qPrintable(text));
            QVERIFY2(!text.contains(QLatin1String("Seq Scan on invoice")), qPrintable(text));
            // Each line's payment header by one hash probe.
            QVERIFY2(text.contains(QLatin1String("hash_payment_paymentnomer")), qPrintable(text));
        } else {
            QVERIFY2(text.contains(QLatin1String("SEARCH Invoice USING INDEX Ind_Invoice_Customer")), qPrintable(text));
        }
    }
}

void tst_InvoiceListView::upgradeReplacesGroupedText_data()
{
    QTest::addColumn<bool>("groupedText");
    QTest::newRow("payments grouped over every line") << true;
    QTest::newRow("status names and currency codes joined") << false;
}

void tst_InvoiceListView::upgradeReplacesGroupedText()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, groupedText);
    TestSupport::TestDatabase db(engine);
    makeInvoiceListDatabase(db);
    addRandomInvoicesAndPayments(db, 8, true);
    ado::ConnectionPtr c = db.connection();
    const QString sql = QStringLiteral("SELECT * FROM InvPay2 ORDER BY InvKey, StatusName");
    const QStringList before = invoiceListRows(c, sql);
    const QString today = ModuleSQL::viewText(QStringLiteral("InvPay2"), c->engine());
    // A database of a previous version: the payments grouped over every
    // line, or (servers) each invoice's payments read per invoice with the
    // status names joined.
    QString older = groupedInvoiceListText(QStringLiteral("InvPay2"));
    if (!groupedText) {
        if (!db.isServer())
            QSKIP("a database file reads the status names and currency codes by joins");
        older = joinedNamesText(today);
        QVERIFY(older != today);
    }
    c->executeScript(QStringLiteral("DROP VIEW InvPay2; ") + older);
    const auto stored = [&] {
        return db.isServer()
            ? c->scalar(QStringLiteral("SELECT definition FROM pg_views WHERE viewname='invpay2'")).toString()
            : c->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='view' AND name='InvPay2'")).toString();
    };
    if (db.isServer())
        QCOMPARE(stored().count(QLatin1String("lateral"), Qt::CaseInsensitive), groupedText ? 0 : 1);
    ModuleSQL::ClearSchemaUpgraded();
    ModuleSQL::UpgradeSchemaOn(c);
    if (db.isServer()) {
        // The server keeps its own wording: today's text as it words it.
        c->executeScript(QStringLiteral("CREATE VIEW InvPay2Today AS ") + today.mid(today.indexOf(QLatin1String("SELECT"))));
        const QString expected =
            c->scalar(QStringLiteral("SELECT definition FROM pg_views WHERE viewname='invpay2today'")).toString();
        QCOMPARE(stored(), expected);
    } else {
        QCOMPARE(stored(), today);
    }
    QCOMPARE(invoiceListRows(c, sql), before);
    // A second upgrade leaves today's text as it is.
    ModuleSQL::ClearSchemaUpgraded();
    ModuleSQL::UpgradeSchemaOn(c);
    QCOMPARE(invoiceListRows(c, sql), before);
}

TRO_TEST_GUILESS_MAIN(tst_InvoiceListView)
#include "tst_invoicelistview.moc"
