/*
 * Gives the payment tests one known set of rows, a payment whose messages can be inspected, and a
 * second way to read the database. A test builds its connection fixture with paymentViews, calls
 * loadPaymentRows, and then drives a Doc from Form_Load through edits to save. What the save
 * stored is read back either through the fixture or with cli, which starts the engine's
 * command-line client as a process of its own and so sees committed data only.
 */
#pragma once
// Rows and helpers shared by the payment tests.

#include "payments/PaymentDocument.h"
#include "payments/PaymentSave.h"
#include "testsupport/SharedConnectionFixture.h"

#include <QProcess>
#include <QStringList>

namespace PaymentTests {

inline QStringList paymentViews()
{
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("OrderSale"), QStringLiteral("ReceivPay"),
                                  QStringLiteral("POrderPay"), QStringLiteral("SalePr"), QStringLiteral("Stock")});
}

// Customers 12 (Ann) and 13 (Bob, in EUR), vendor 7, the home currency and
// EUR at 2; invoice 7 (100, 20 paid by P-1: balance 80), invoice 8 (100 at
// rate 2), invoice 9 of Bob (50), sales order 3 (100, its rate 2 not counted),
// item receipt 10 (60), purchase order 5 (100 at rate 2).
inline const char *const paymentFixtureRows = R"SQL(
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1,'USD','$',0,1),(2,'EUR','EUR',1,2);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, CurrKey, Email)
  VALUES (12,'C-12','Ann Ltd','Ann Company',0,'ann@example.test'),(13,'C-13','Bob','Bob Company',2,'bob@example.test');
INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName, Email) VALUES (7,'V-7','Acme','Acme Supplies','acme@example.test');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Customer, Total, Date, CurrKey, ExchangeRate)
  VALUES (7,'INV-7',0,0,12,100,'2024-03-01 00:00:00',1,1),(8,'INV-8',0,0,12,100,'2024-03-02 00:00:00',2,2),
         (9,'INV-9',0,0,13,50,'2024-03-03 00:00:00',1,1);
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Status, Customer, Total, Date, CurrKey, ExchangeRate)
  VALUES (3,'SO-3',0,0,12,100,'2024-03-04 00:00:00',2,2);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Status, Vendor, Total, Date, CurrKey, ExchangeRate)
  VALUES (10,'R-10',0,0,7,60,'2024-03-05 00:00:00',1,1);
INSERT INTO POrder (POrdKey, POrdNomer, Status, Vendor, Total, Date, CurrKey, ExchangeRate)
  VALUES (5,'PO-5',0,7,100,'2024-03-06 00:00:00',2,2);
INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, Total, PaidAmount, Deposit, DatePaid, Date, Status, CurrKey, ExchangeRate)
  VALUES (1,'P-1',12,20,20,0,'2024-03-07 00:00:00','2024-03-07 00:00:00',0,1,1);
INSERT INTO PaymentDetail (PayDetKey, PaymentNomer, InvKey, Payment, InvNomer, PaidAmount, BalanceDue, Status)
  VALUES (1,'P-1',7,'Invoice','INV-7',20,100,0);
INSERT INTO LastNum (PaymentNomer, PayVenNomer) VALUES ('P-1','VP-1');
)SQL";

inline void loadPaymentRows(const SharedConnectionFixture &fx)
{
    fx.script(QString::fromLatin1(paymentFixtureRows));
    if (!fx.isServer())
        return;
    // The rows above carry explicit keys, which do not advance a PostgreSQL sequence. Without this
    // the first saved payment would be given key 1 and collide with P-1; after setval to 100 the
    // next key is 101. The names are lowered because PostgreSQL stores unquoted names in lower
    // case.
    for (const char *t : {"Payment|PaymentKey", "PaymentDetail|PayDetKey", "Invoice|InvKey"}) {
        const QStringList p = QString::fromLatin1(t).split(QLatin1Char('|'));
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 100)").arg(p[0].toLower(), p[1].toLower()));
    }
}

// A payment document whose messages are recorded.
struct Doc
{
    Payments::PaymentDocument d;
    QStringList messages, titles;
    explicit Doc(const QString &regim = QStringLiteral("Payment"), qint64 key = -1)
    {
        d.pbRegim = regim;
        d.pbPaymentKey = QString::number(key);
        d.pbNew = key < 0;
        // The callback keeps this Doc's address, so a Doc has to stay where it was constructed.
        d.message = [this](const QString &t, const QString &title) {
            messages << t;
            titles << title;
        };
    }
    // A null number means the one in the header. The test is isNull, not isEmpty, so blank text
    // given by a test reaches the save as typed.
    Payments::PaymentSave::Outcome save(const QString &number = QString())
    {
        Payments::PaymentSave s(d);
        return s.run(number.isNull() ? d.headerText(QStringLiteral("PaymentNomer")) : number);
    }
};

// Rows as the engine's own client prints them ("a|b"), one per line.
inline QStringList cli(const SharedConnectionFixture &fx, const QString &sql)
{
    // Both clients separate columns with "|" here: psql through -A, with -t dropping headings, and
    // sqlite3 by default.
    QProcess p;
    if (fx.isServer())
        p.start(QStringLiteral("psql"), {QString::fromUtf8(qgetenv("TRO_PG_CONNINFO"))
                                             .replace(QStringLiteral("dbname=postgres"),
                                                      QStringLiteral("dbname=") + fx.db.databaseName()),
                                         QStringLiteral("-Atc"), sql});
    else
        p.start(QStringLiteral("sqlite3"), {fx.db.filePath(), sql});
    // A failure comes back as a single "error: " line, so a comparison with expected rows fails
    // and shows the client's own message.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("error: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}
