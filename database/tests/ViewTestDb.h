/*
 * Gives tests one interface to a SQLite or PostgreSQL database and turns whatever a query returns
 * into text that can be compared across the two. A derived class supplies only connection();
 * running scripts, reading rows and formatting values are done once in Db on top of it. A typical
 * run constructs a database, calls loadFixture, which creates the tables and then inserts the
 * documents, and reads results through rows, value or viewRows. Views are not installed by these
 * helpers. exec reports an error as a test failure, while the reading functions hand it back or
 * only log it.
 */
#pragma once
// Databases for the view tests: the base tables the views read, created on a
// fresh database file or a fresh server database through the program's
// connection, a fixture of documents of every kind, and result sets read back
// as comparable text. Header-only so that each test executable and the
// benchmark include it.

#include "database/schema/DatabaseFile.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "platform/ado/AdoTypes.h"
#include "testsupport/TestDatabase.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace ViewTestDb {

// One database of either engine.
class Db
{
public:
    virtual ~Db() = default;
    // Asked of the connection itself, so it also holds for a class that is not told its engine,
    // such as FileDb.
    bool server() const { return connection().engine() == ado::Engine::PostgreSQL; }
    // Const but returning a changeable connection, which lets the const helpers of this class run
    // statements that write.
    virtual ado::Connection &connection() const = 0;
    bool hasView(const QString &name) const { return ViewInstaller::hasView(connection(), name); }
    // Runs statements (several separated by ";"); fails the test on error.
    void exec(const QString &sql) const
    {
        // QFAIL records the failure and returns from exec only, so the calling function goes on
        // with its next line; a test that cannot continue has to ask QTest::currentTestFailed().
        // The statement is cut to 300 characters because the fixture script is very long.
        try {
            connection().executeScript(sql);
        } catch (const ado::Error &e) {
            QFAIL(qPrintable(QStringLiteral("%1: %2\n%3").arg(server() ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
                                                              e.description(), sql.left(300))));
        }
    }
    // Column names and rows as text: numbers in a fixed form prefixed "n:",
    // texts and dates prefixed "t:", Null as "NULL".
    bool query(const QString &sql, QStringList *columns, QList<QStringList> *rows, QString *error) const
    {
        // On an error only *error is set: columns and rows keep what they held. On success *error
        // is left as it was, so callers should go by the returned bool.
        ado::QueryResult r;
        try {
            r = connection().query(sql);
        } catch (const ado::Error &e) {
            *error = e.description();
            return false;
        }
        // The column list is replaced, but the rows below are appended to what the caller's list
        // already holds. Both callers in this header pass an empty one.
        columns->clear();
        for (const ado::ColumnInfo &c : r.columns)
            *columns << c.name;
        for (qsizetype row = 0; row < r.rows; ++row) {
            QStringList values;
            for (int i = 0; i < int(r.columns.size()); ++i)
                values << text(r.value(row, i));
            *rows << values;
        }
        return true;
    }

    // A failed query is only logged as a warning and gives an empty list, the same as a query
    // without rows. A test that must tell the two apart should call query().
    QList<QStringList> rows(const QString &sql) const
    {
        QStringList cols;
        QList<QStringList> r;
        QString error;
        if (!query(sql, &cols, &r, &error))
            qWarning("%s: %s", qPrintable(sql), qPrintable(error));
        return r;
    }
    // First value of the first row, without prefix; "NULL" for Null or no row.
    QString value(const QString &sql) const
    {
        // The whole result is read and formatted before the first value is taken, so this is meant
        // for queries that return little.
        const QList<QStringList> r = rows(sql);
        if (r.isEmpty() || r.first().isEmpty())
            return QStringLiteral("NULL");
        const QString v = r.first().first();
        // Drops the two-character prefix: "n:12.5" becomes "12.5" and "t:Acme" becomes "Acme".
        // Null has no prefix and is passed through whole. A stored text "NULL" arrives as "t:NULL"
        // and comes out the same as a real Null; only query() and rows() keep them apart.
        return v == QLatin1String("NULL") ? v : v.mid(2);
    }

private:
    // The prefix depends on the kind of value, not on its exact type, so a column that one engine
    // returns as an integer and the other as a double still compares equal: 3 and 3.0 both give
    // "n:3". The text "3" gives "t:3" and stays different from the number.
    static QString text(const QVariant &v)
    {
        // Only an invalid variant counts as Null here. An empty string is valid and becomes "t:",
        // so the two remain distinct in a comparison.
        if (!v.isValid())
            return QStringLiteral("NULL");
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
        case QMetaType::Bool: {
            double d = v.toDouble();
            // Negative zero compares equal to 0, so this assignment replaces it; otherwise it
            // would print as "-0" and differ from a plain zero.
            if (d == 0)
                d = 0; // no negative zero
            // Twelve significant digits hide the rounding noise of sums: 0.1 + 0.2 prints as 0.3.
            // They also limit what can be told apart, as 1234567890123 prints as
            // 1.23456789012e+12. A Bool prints as 0 or 1.
            return QStringLiteral("n:") + QString::number(d, 'g', 12);
        }
        case QMetaType::QDateTime:
            // Written in the same form as the dates in the fixture, so a date returned as
            // QDateTime equals one returned as stored text. Fractions of a second are dropped.
            return QStringLiteral("t:") + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::QByteArray:
            // Bytes get the text prefix as well, so a text that arrives as a byte array equals the
            // same text arriving as a string. They are read as UTF-8.
            return QStringLiteral("t:") + QString::fromUtf8(v.toByteArray());
        default:
            return QStringLiteral("t:") + v.toString();
        }
    }
};

// A fresh database of the engine ("sqlite" or "postgres").
class FreshDb : public Db
{
public:
    explicit FreshDb(const QString &engine) : m_db(engine)
    {
        if (!m_db.isServer()) // a throw-away file: no need to wait for the disk
            m_db.exec(QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY"));
    }
    // The connection belongs to m_db, so the reference must not be kept longer than this object.
    ado::Connection &connection() const override { return *m_db.connection(); }

private:
    TestSupport::TestDatabase m_db;
};

class SqliteDb : public FreshDb
{
public:
    SqliteDb() : FreshDb(QStringLiteral("sqlite")) {}
};

class PostgresDb : public FreshDb
{
public:
    // Static, so that a test can ask before it constructs a PostgresDb and skip itself when there
    // is no server.
    static bool available() { return TestSupport::TestDatabase::serverAvailable(); }
    PostgresDb() : FreshDb(QStringLiteral("postgres")) {}
};

// A database file that exists (the shipped files have the default database
// password).
class FileDb : public Db
{
public:
    explicit FileDb(const QString &path) : m_conn(ado::Connection::create())
    {
        // Path and password both pass through quoteValue so that a character with a meaning in
        // connection strings does not end the value early. The two-argument arg() replaces both
        // places in one pass, so a "%2" inside the path stays as it is.
        m_conn->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;")
                         .arg(ado::Connection::quoteValue(path),
                              ado::Connection::quoteValue(DatabaseFile::defaultPassword())));
    }
    ado::Connection &connection() const override { return *m_conn; }

private:
    ado::ConnectionPtr m_conn;
};

// The base tables and indexes of the program's schema.
inline void createTables(Db &db)
{
    // Only the script differs between the engines; it runs through exec, so a statement that fails
    // is reported as a test failure.
    db.exec(Schema::ddlScript(db.server() ? ado::Engine::PostgreSQL : ado::Engine::SQLite));
}

// Reference rows and documents of every kind: receipts (one in a foreign
// currency, one cancelled, one with a Null status), an adjustment, a
// transfer, a work order, invoices in two currencies, a cancelled invoice, a
// sales receipt and a return, sales and purchase orders filled in parts,
// partial payments in both currencies and cancelled payments.
inline QString fixtureSql()
{
    return QStringLiteral(R"SQL(
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (PKey, CurrCode, ExchangeRate) VALUES (1,'USD',1),(2,'EUR',2);
INSERT INTO ItemType (PKey, iType) VALUES (1,'Service'),(2,'Inventory Part'),(3,'Non-Inventory Part'),(6,'Subtotal'),(12,'Inventory Assembly');
INSERT INTO Users (UserKey, UserName) VALUES (1,'clerk');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company'),(2,'North','North'),(3,'South','South');
INSERT INTO CustomerType (PKey, FullName) VALUES (1,'Retail');
INSERT INTO VendorType (PKey, FullName) VALUES (1,'Wholesale');
INSERT INTO PaymentTerms (PKey, PaymentTerm) VALUES (1,'Net 30');
INSERT INTO ShipMethod (PKey, ShippingMethod) VALUES (1,'UPS');
INSERT INTO PaymentMethod (PKey, PaymentMethod) VALUES (1,'Cash');
INSERT INTO JobType (PKey, JobType) VALUES (1,'Install');
INSERT INTO JobStatus (PKey, JobStatus) VALUES (1,'Open');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, Phone1, Email, KeyCode, CustomerType, Hold, CreditLimit, UserKey, JobStartDate) VALUES
 (1,'C1','Acme','Acme Ltd','555-1','a@acme.test','Retail',1,0,1000,1,'2024-01-01 00:00:00'),
 (2,'C2','Bolt','Bolt Inc','555-2',NULL,NULL,NULL,1,0,NULL,NULL),
 (3,'C3','Idle',NULL,NULL,NULL,NULL,1,0,NULL,NULL,NULL);
INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName, KeyCode, CustomerType, Hold, JobType, JobStatus, UserKey) VALUES
 (1,'V1','Supply Co','Supply Company','Main',1,0,1,1,1),
 (2,'V2','Parts Ltd',NULL,NULL,NULL,1,NULL,NULL,NULL);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, ProdType, InvDescription, PODescription, KeyCode, YourCost, ListPrice, SalesPrice, SalesPrice2, SalesPrice3, SalesPrice4, MinQuantity, MaxQuantity, TargetQuantity, PrefVendorKey, NonStock, NonDepleting, PrintItemsGroup, TaxInv, TaxPo, UserKey) VALUES
 (1,'100001','W','Widget',2,'Widget','Widget buy','Tools',4,5,10,9,8,7,2,20,10,1,0,0,0,1,1,1),
 (2,'100002','G','Gadget',2,'Gadget',NULL,'Tools:Small',7,8,15,14,13,12,0,5,30,2,0,0,0,0,0,NULL),
 (3,'100003','S','Service',3,'Fitting',NULL,NULL,0,0,25,0,0,0,0,0,0,NULL,0,0,0,1,0,NULL),
 (4,'100004','K','Kit',12,'Kit',NULL,'Kits',20,25,50,0,0,0,0,0,0,NULL,0,0,1,1,1,NULL),
 (5,'','ST','Subtotal',6,NULL,NULL,NULL,0,0,0,0,0,0,0,0,0,NULL,0,0,0,0,0,NULL),
 (6,'100006','I','Idle',2,'Idle',NULL,NULL,1,1,2,0,0,0,1,3,2,NULL,0,0,0,1,1,NULL),
 (7,'100007','D','Download',2,'Download',NULL,NULL,1,1,3,0,0,0,0,0,0,NULL,0,1,0,1,1,NULL);
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Total, SubTotal, Shipping, Discount, Tax, Tax2, Fee, CurrKey, ExchangeRate, Status, DateShip, Salesperson, Notes, POrder, UserKey) VALUES
 (1,'SO-1',0,'2024-02-01 00:00:00',1,200,200,5,0,0,0,0,1,1,0,'2024-02-10 00:00:00','Ann','rush','PO77',1),
 (2,'SO-2',0,'2024-02-02 00:00:00',2,80,80,0,0,0,0,0,2,2,0,NULL,NULL,NULL,NULL,NULL),
 (3,'SO-3',0,'2024-02-03 00:00:00',1,10,10,0,0,0,0,0,1,0,2,NULL,NULL,NULL,NULL,NULL);
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, ItemType, Quantity, UnitPrice, Extention, Taxable, Warehouse, Status, AllocStatus) VALUES
 (1,'SO-1',1,'100001','Widget',2,10,10,100,'Y',1,0,''),
 (2,'SO-1',2,'100002','Gadget',2,10,10,100,'N',1,0,'Part.Shipped'),
 (3,'SO-2',1,'100001','Widget',2,4,10,40,'Y',2,0,'Cancelled'),
 (4,'SO-2',2,'100002','Gadget',2,6,10,60,'N',1,0,NULL),
 (5,'SO-2',6,'100006','Idle',2,3,2,6,'Y',NULL,NULL,''),
 (6,'SO-3',6,'100006','Idle',2,5,2,10,'Y',1,2,'');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, OrdKey, OrdNomer, Total, SubTotal, Discount, Shipping, Tax, Tax2, TaxRate, TaxRate2, Fee, CurrKey, ExchangeRate, Status, Warehouse, KeyCode, Salesperson, Terms, TermPkey, ShipMethod, Notes, UserKey) VALUES
 (1,'INV-1',0,'2024-03-01 00:00:00',1,1,'SO-1',100,100,0,0,0,0,0,0,0,2,2,0,1,'North','Ann','Net 30',1,1,NULL,1),
 (2,'INV-2',0,'2024-03-02 00:00:00',1,1,'SO-1',50,60,10,0,0,0,0,0,1.5,1,1,0,1,NULL,NULL,NULL,NULL,NULL,NULL,NULL),
 (3,'INV-3',0,'2024-03-03 00:00:00',2,-1,NULL,40,40,0,0,0,0,0,0,0,1,1,2,1,NULL,NULL,NULL,NULL,NULL,NULL,NULL),
 (4,'SR-1',1,'2024-03-04 00:00:00',1,1,'SO-1',30,30,30,0,0,0,0,0,0,1,1,0,1,NULL,NULL,NULL,NULL,NULL,NULL,NULL),
 (5,'WO-1',2,'2024-03-05 00:00:00',-6,6,NULL,40,40,0,0,0,0,0,0,0,1,1,0,1,'Build',NULL,NULL,NULL,NULL,'two kits',1),
 (9,'TR-1',3,'2024-03-06 00:00:00',NULL,-1,NULL,0,0,0,0,0,0,0,0,0,1,1,0,1,'Move',NULL,NULL,3,NULL,NULL,NULL),
 (10,'INV-4',0,'2024-03-07 00:00:00',3,-1,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,0,1,0,0,1,NULL,NULL,NULL,NULL,NULL,NULL,NULL);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, ItemType, Quantity, UnitPrice, Extention, Taxable, Serial, Warranty, Warehouse, VendorK, Status, OrdDetKey, InvKey) VALUES
 (1,'INV-1',1,'100001','Widget',2,3,20,60,'Y','S1','2025-01-01 00:00:00',1,1,0,1,1),
 (2,'INV-1',5,'','Subtotal',6,0,0,60,'N',NULL,NULL,1,NULL,0,0,1),
 (3,'INV-1',2,'100002','Gadget',2,2,20,40,'N','',NULL,2,2,NULL,0,1),
 (4,'INV-2',1,'100001','Widget',2,2,10,20,'Y',NULL,NULL,1,NULL,0,1,2),
 (5,'INV-2',2,'100002','Gadget',2,12,2.5,30,'N',NULL,NULL,1,NULL,0,2,2),
 (6,'INV-2',3,'100003','Fitting',3,1,10,10,'Y',NULL,NULL,NULL,NULL,0,0,2),
 (7,'INV-2',1,'100001','Widget return',2,-1,10,-10,'Y','S1','2025-01-01 00:00:00',1,NULL,0,0,2),
 (8,'INV-3',2,'100002','Gadget',2,4,10,40,'N',NULL,NULL,1,NULL,2,4,3),
 (9,'SR-1',1,'100001','Widget',2,1,30,30,'Y',NULL,NULL,2,NULL,0,1,4),
 (10,'WO-1',1,'100001','Widget',2,2,4,8,'N',NULL,NULL,1,NULL,0,0,5),
 (11,'TR-1',1,'100001','Widget',2,5,4,20,'N',NULL,NULL,1,NULL,0,0,9),
 (12,'INV-4',7,'100007','Download',2,4,3,12,'Y',NULL,NULL,1,NULL,0,0,10),
 (13,'ORPHAN',2,'100002','Gadget',2,9,1,9,'N',NULL,NULL,1,NULL,0,0,NULL);
INSERT INTO POrder (POrdKey, POrdNomer, Date, DateRequired, Vendor, ShipMethod, TermPkey, KeyCode, Total, SubTotal, Discount, Shipping, Tax, Tax2, CurrKey, ExchangeRate, Status, UserKey) VALUES
 (1,'PO-1','2024-01-10 00:00:00','2024-01-20 00:00:00',1,1,1,'Stock',215,215,0,0,0,0,1,1,0,1),
 (2,'PO-2','2024-01-11 00:00:00',NULL,2,NULL,NULL,NULL,80,80,0,0,0,0,2,2,0,NULL),
 (3,'PO-3','2024-01-12 00:00:00',NULL,9,NULL,NULL,NULL,10,10,0,0,0,0,1,0,2,NULL);
INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, ProductKey, ProductCode, Description, ItemType, Quantity, UnitPrice, Extention, Taxable, Serial, Warehouse, Customer, Status) VALUES
 (1,'PO-1',1,1,'100001','Widget',2,10,4,40,'Y','S1',1,1,0),
 (2,'PO-1',1,2,'100002','Gadget',2,25,7,175,'N',NULL,2,NULL,0),
 (3,'PO-2',2,1,'100001','Widget',2,6,4,24,'Y',NULL,NULL,NULL,NULL),
 (4,'PO-2',2,5,'','Subtotal',6,0,0,0,'N',NULL,NULL,NULL,0),
 (5,'PO-3',3,6,'100006','Idle',2,5,1,5,'N',NULL,1,NULL,2);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, DateReceived, Vendor, VendorInv, POrdKey, POrdNomer, TermsKey, Salesperson, KeyCode, Total, SubTotal, Discount, Shipping, Tax, CurrKey, ExchangeRate, Status, UserKey) VALUES
 (1,'R-1',0,'2024-01-15 00:00:00','2024-01-15 00:00:00',1,'B-1',1,'PO-1',1,'Bob','Stock',100,100,0,0,0,1,1,0,1),
 (2,'R-2',0,'2024-01-16 00:00:00',NULL,2,'B-2',2,'PO-2',NULL,NULL,NULL,60,60,0,0,0,2,2,0,NULL),
 (3,'R-3',0,'2024-01-17 00:00:00',NULL,1,NULL,NULL,NULL,NULL,NULL,NULL,30,30,0,0,0,1,1,2,NULL),
 (4,'R-4',NULL,'2024-01-18 00:00:00',NULL,1,NULL,NULL,NULL,NULL,NULL,NULL,20,20,0,0,0,1,1,NULL,NULL),
 (5,'ADJ-1',4,'2024-01-19 00:00:00',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,0,0,0,0,0,1,1,0,NULL),
 (6,'R-6',0,'2024-01-20 00:00:00',NULL,1,'B-6',1,'PO-1',NULL,NULL,NULL,35,35,0,0,0,1,1,0,NULL);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, Description, ItemType, Quantity, ToDayReceiv, UnitPrice, ReceivPrice, Costs, Extention, Taxable, Serial, Warranty, Warehouse, Status, POrdDetKey, Transfer, Customer) VALUES
 (1,'R-1',1,'100001','Widget',2,10,10,4,4,4,40,'Y','S1','2025-01-01 00:00:00',1,0,1,0,1),
 (2,'R-1',2,'100002','Gadget',2,25,20,7,7,7,140,'N',NULL,NULL,2,0,2,0,NULL),
 (3,'R-2',1,'100001','Widget',2,6,5,4.5,4.5,4.5,22.5,'Y','S2',NULL,2,0,3,0,NULL),
 (4,'R-3',2,'100002','Gadget',2,8,8,7,7,7,56,'N',NULL,NULL,1,2,NULL,0,NULL),
 (5,'t',1,'100001','Widget',2,5,5,4,4,4,20,'N',NULL,NULL,3,0,NULL,9,NULL),
 (6,'m',4,'100004','Kit',12,2,2,20,20,20,40,'Y','K1',NULL,1,0,NULL,0,2),
 (7,'ADJ-1',2,'100002','Gadget',2,0,-2,7,7,7,-14,'N',NULL,NULL,1,0,NULL,0,NULL),
 (8,'R-4',1,'100001','Widget',2,3,3,4,4,4,12,'Y','S2','2025-06-01 00:00:00',1,NULL,NULL,NULL,NULL),
 (9,'R-6',2,'100002','Gadget',2,5,5,7,7,7,35,'N',NULL,NULL,2,0,2,0,NULL),
 (10,'R-6',5,'','Subtotal',6,0,0,0,0,0,0,'N',NULL,NULL,1,0,NULL,0,NULL),
 (11,'R-1',7,'100007','Download',2,10,10,1,1,1,10,'Y',NULL,NULL,1,0,NULL,0,NULL);
INSERT INTO Payment (PaymentKey, PaymentNomer, Date, Customer, PaidAmount, PaymentMethod, DatePaid, Deposit, KeyCode, Total, CurrKey, ExchangeRate, Status, UserKey) VALUES
 (1,'PAY-1','2024-03-10 00:00:00',1,100,1,'2024-03-10 00:00:00',5,NULL,100,1,1,0,1),
 (2,'PAY-2','2024-03-11 00:00:00',1,30,1,'2024-03-11 00:00:00',NULL,NULL,30,1,1,0,NULL),
 (3,'PAY-3','2024-03-12 00:00:00',1,25,1,'2024-03-12 00:00:00',NULL,NULL,25,1,1,2,NULL),
 (4,'PAY-4','2024-03-13 00:00:00',2,40,NULL,'2024-03-13 00:00:00',NULL,'X',40,2,2,NULL,NULL),
 (5,'PAY-5','2024-03-14 00:00:00',3,0,NULL,NULL,NULL,NULL,0,1,1,0,NULL);
INSERT INTO PaymentDetail (PayDetKey, PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES
 (1,'PAY-1',1,'Invoice',100,0),
 (2,'PAY-2',2,'Invoice',20,0),
 (3,'PAY-2',1,'Order',10,NULL),
 (4,'PAY-3',2,'Invoice',25,0),
 (5,'PAY-4',2,'Order',20,0),
 (6,'PAY-4',2,'Order',5,0),
 (7,'PAY-4',1,'Invoice',3,2),
 (8,'PAY-3',1,'Order',7,0);
INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Date, Customer, PaidAmount, PaymentMethod, DatePaid, Deposit, KeyCode, Total, CurrKey, ExchangeRate, Status, UserKey) VALUES
 (1,'VP-1','2024-02-01 00:00:00',1,60,1,'2024-02-01 00:00:00',5,NULL,60,1,1,0,1),
 (2,'VP-2','2024-02-02 00:00:00',1,40,1,'2024-02-02 00:00:00',NULL,NULL,40,2,1.5,0,NULL),
 (3,'VP-3','2024-02-03 00:00:00',1,50,NULL,NULL,NULL,NULL,50,1,1,0,NULL),
 (4,'VP-4','2024-02-04 00:00:00',1,20,NULL,NULL,NULL,NULL,20,1,1,NULL,NULL),
 (5,'VP-5','2024-02-05 00:00:00',1,10,NULL,NULL,NULL,NULL,10,1,1,2,NULL);
INSERT INTO PaymentDetailVen (PayDetKey, PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES
 (1,'VP-1',1,'Receive',60,0),
 (2,'VP-2',6,'Receive',40,0),
 (3,'VP-3',1,'POrder',50,0),
 (4,'VP-4',1,'POrder',20,NULL),
 (5,'VP-5',1,'Receive',10,0),
 (6,'VP-2',2,'POrder',0,0);
)SQL");
}

inline void loadFixture(Db &db)
{
    // The tables must exist before the inserts. As exec does not stop its caller, the fixture is
    // still attempted after a failed table script, and more failures may follow the first one. The
    // routines in Seeds are not called, so the lookup rows are those of the fixture alone.
    createTables(db);
    db.exec(fixtureSql());
}

// Sorted rows of a whole view, for comparing engines.
inline QStringList viewRows(Db &db, const QString &view, QStringList *columns, QString *error)
{
    QList<QStringList> rows;
    // A failed query and an empty view both return an empty list. Since query() does not clear
    // *error on success, the caller should pass an empty string and look at it afterwards.
    if (!db.query(QStringLiteral("SELECT * FROM %1").arg(view), columns, &rows, error))
        return {};
    QStringList lines;
    // One line per row with the prefixed values, for example "n:1|t:INV-1|NULL".
    for (const QStringList &r : rows)
        lines << r.join(QLatin1Char('|'));
    // The query has no ORDER BY, so the engines may return rows in any order, and their own
    // sorting of text could differ too. Sorting the finished lines here gives both the same order.
    // Duplicate rows are kept, so a row returned twice by one engine still shows up as a
    // difference.
    lines.sort();
    return lines;
}

}
