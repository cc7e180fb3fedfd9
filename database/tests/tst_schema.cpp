// Template database file, demo database file and server table script: the
// column inventory, shared column positions, keys, case-insensitive text,
// standard rows, the database password hash and the demo's stock.

#include "database/schema/DatabaseFile.h"
#include "database/schema/Schema.h"
#include "database/schema/Seeds.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct InventoryEntry
{
    QString table, column;
};

QList<InventoryEntry> inventory()
{
    QList<InventoryEntry> out;
    QFile f(QStringLiteral(TRO_SOURCE_DIR "/database/schema/columns.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() >= 2)
            out.append({parts.at(0), parts.at(1)});
    }
    return out;
}

// A database file opened through the program's connection (the shipped
// files and their copies have the default database password).
class Db
{
public:
    explicit Db(const QString &path, const QString &password = DatabaseFile::defaultPassword())
        : c(ado::Connection::create())
    {
        c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;")
                    .arg(ado::Connection::quoteValue(path), ado::Connection::quoteValue(password)));
    }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const { return c->scalar(sql, params); }
    qint64 count(const QString &table) const { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }
    QStringList columns(const QString &table) const
    {
        QStringList out;
        const ado::QueryResult r = c->query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (qsizetype i = 0; i < r.rows; ++i)
            out << r.value(i, 1).toString();
        return out;
    }

    ado::ConnectionPtr c;
};

// Whether a database file opens with the password.
bool opensWith(const QString &path, const QString &password)
{
    try {
        Db db(path, password);
        return true;
    } catch (const ado::Error &) {
        return false;
    }
}

QString templatePath()
{
    return ProgramFolder::shippedFile(QStringLiteral("Tinvent.ddb"));
}

// Runs the sqlite3 command-line tool on a file; its standard output.
QString sqliteCli(const QString &file, const QString &sql, bool *ok)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file, sql});
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        qWarning() << p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A fresh database of the engine holding the tables and indexes only.
void createSchemaTables(const TestSupport::TestDatabase &db)
{
    const ado::Engine e = db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    db.exec(Schema::createStatements(e).join(QStringLiteral(";\n")) + QLatin1Char(';'));
}

qint64 count(const ado::ConnectionPtr &c, const QString &table)
{
    return c->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

// The values of a query's rows as texts ("<null>" for Null).
QList<QStringList> textRows(const ado::ConnectionPtr &c, const QString &sql)
{
    QList<QStringList> out;
    const ado::QueryResult r = c->query(sql);
    for (qsizetype i = 0; i < r.rows; ++i) {
        QStringList row;
        for (int j = 0; j < int(r.columns.size()); ++j) {
            const QVariant v = r.value(i, j);
            row << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
        }
        out << row;
    }
    return out;
}

// Runs the server's own client on a database of the test server.
bool psql(const QString &database, const QStringList &args, QString *output)
{
    QProcess p;
    p.start(QStringLiteral("psql"), QStringList{qEnvironmentVariable("TRO_PG_CONNINFO") + QStringLiteral(" dbname=") + database}
                                        + args
                                        + QStringList{QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                                      QStringLiteral("-q"), QStringLiteral("-X")});
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *output += QString::fromUtf8(p.readAllStandardError());
    return ok;
}

} // namespace

class tst_Schema : public QObject
{
    Q_OBJECT

private slots:
    void inventoryMatchesDescription();
    void templateHasEveryColumn();
    void sharedPositionsOfOneStepInvoice();
    void joinIndexes_data();
    void joinIndexes();
    void keysAndCaseOnTemplateCopy_data();
    void keysAndCaseOnTemplateCopy();
    void seedItemTypes();
    void seedReferenceTablesOnlyWhenEmpty();
    void templateRows();
    void newDatabaseFile();
    void newDatabaseFileFailures();
    void demoDatabase();
    void serverScript();
};

// Every column of the description is in the checked-in inventory and the
// other way round, in the same order.
void tst_Schema::inventoryMatchesDescription()
{
    const QList<InventoryEntry> inv = inventory();
    QVERIFY2(!inv.isEmpty(), "columns.txt not found or empty");
    QStringList fromInventory, fromSchema;
    for (const InventoryEntry &e : inv)
        fromInventory << e.table + QLatin1Char('.') + e.column;
    for (const Schema::Table &t : Schema::tables())
        for (const Schema::Column &c : t.columns)
            fromSchema << t.name + QLatin1Char('.') + c.name;
    QCOMPARE(fromSchema, fromInventory);
}

void tst_Schema::templateHasEveryColumn()
{
    const QString path = templatePath();
    QVERIFY2(!path.isEmpty(), "Tinvent.ddb is not shipped");
    Db db(path);
    QHash<QString, QStringList> columns;
    QStringList missing;
    for (const InventoryEntry &e : inventory()) {
        if (!columns.contains(e.table))
            columns[e.table] = db.columns(e.table);
        if (!columns[e.table].contains(e.column, Qt::CaseInsensitive))
            missing << e.table + QLatin1Char('.') + e.column;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    // The file keeps the description's column order.
    for (const Schema::Table &t : Schema::tables()) {
        QStringList expected;
        for (const Schema::Column &c : t.columns)
            expected << c.name;
        QCOMPARE(columns.value(t.name), expected);
    }
}

// The one-step invoice copies Invoice positions 2-20 and 31-48 from SOrder and
// InvoiceDetail positions 1-20 from OrderDetail by name: each must exist in
// the source at the same position, and what the new invoice must not inherit
// (kind, status, payments, identifiers) stays outside those positions.
void tst_Schema::sharedPositionsOfOneStepInvoice()
{
    Db db(templatePath());
    const QStringList invoice = db.columns(QStringLiteral("Invoice"));
    const QStringList order = db.columns(QStringLiteral("SOrder"));
    const QStringList estimate = db.columns(QStringLiteral("Estimate"));
    QCOMPARE(order, invoice);
    QCOMPARE(estimate, invoice);
    QVERIFY(invoice.size() > 48);
    QStringList copied = invoice.mid(2, 19) + invoice.mid(31, 18);
    for (const char *kept : {"TxnType", "Status", "PaidAmount", "TxnID", "InvKey", "InvNomer", "OrdKey", "OrdNomer"})
        QVERIFY2(!copied.contains(QString::fromLatin1(kept)), kept);
    for (const char *taken : {"Customer", "Total", "SubTotal", "Tax", "Tax2", "Discount", "Shipping", "Comments", "TermPkey", "Signature"})
        QVERIFY2(copied.contains(QString::fromLatin1(taken)), taken);

    const QStringList invLines = db.columns(QStringLiteral("InvoiceDetail"));
    const QStringList ordLines = db.columns(QStringLiteral("OrderDetail"));
    QCOMPARE(ordLines, invLines);
    QVERIFY(invLines.size() > 20);
    const QStringList lineCopied = invLines.mid(1, 20);
    for (const char *kept : {"InvKey", "TxnLineID", "InvDetKey"})
        QVERIFY2(!lineCopied.contains(QString::fromLatin1(kept)), kept);
    for (const char *taken : {"ProductKey", "Quantity", "UnitPrice", "Extention", "Warehouse", "ItemType", "Serial"})
        QVERIFY2(lineCopied.contains(QString::fromLatin1(taken)), taken);
}

void tst_Schema::joinIndexes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    const char *pairs[][2] = {
        {"InvoiceDetail", "InvNomer"}, {"OrderDetail", "InvNomer"}, {"EstimateDetail", "InvNomer"},
        {"POrderDetail", "POrdNomer"}, {"ReceiverDetail", "ReceiverNomer"}, {"PaymentDetail", "PaymentNomer"},
        {"PaymentDetailVen", "PaymentNomer"}, {"InvoiceDetail", "ProductKey"}, {"InvoiceDetail", "Warehouse"},
        {"InvoiceDetail", "OrdDetKey"}, {"OrderDetail", "ProductKey"}, {"POrderDetail", "ProductKey"},
        {"POrderDetail", "Warehouse"}, {"ReceiverDetail", "ProductKey"}, {"ReceiverDetail", "Warehouse"},
        {"ReceiverDetail", "POrdDetKey"}, {"Invoice", "InvNomer"}, {"SOrder", "InvNomer"}, {"POrder", "POrdNomer"},
        {"Receiver", "ReceiverNomer"}, {"Payment", "PaymentNomer"}, {"PaymentVen", "PaymentNomer"},
    };
    for (const auto &p : pairs)
        QTest::addRow("%s.%s", p[0], p[1]) << QString::fromLatin1(p[0]) << QString::fromLatin1(p[1]);
}

// Lines join their headers by number, and stock sums read lines by item and
// location: each such column leads an index in the template file and in the
// server script.
void tst_Schema::joinIndexes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    Db db(templatePath());
    // (A header's number leads two: the plain one and the unique one.)
    QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_index_list(?) l, pragma_index_info(l.name) i"
                                     " WHERE i.seqno = 0 AND i.name = ? COLLATE NOCASE"), {table, column}).toLongLong() >= 1);
    const QString script = ProgramFolder::shippedFile(QStringLiteral("InvSQL.psw"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // (Alone, or first of the columns an index carries.)
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(QStringLiteral(" ON %1 (%2)").arg(table, column))
            || text.contains(QStringLiteral(" ON %1 (%2,").arg(table, column)));
}

void tst_Schema::keysAndCaseOnTemplateCopy_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("Customer") << "Customer" << "FullName";
    QTest::newRow("Invoice") << "Invoice" << "InvNomer";
    QTest::newRow("ReceiverDetail") << "ReceiverDetail" << "ReceiverNomer";
    QTest::newRow("LastNum") << "LastNum" << "InvNomer";
    QTest::newRow("CustomerRMA") << "CustomerRMA" << "InvNomer";
}

// Three rows inserted without a key get keys 1, 2, 3; text compares ignoring
// case with "=" and LIKE, and sorts ignoring case.
void tst_Schema::keysAndCaseOnTemplateCopy()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Test.idb"));
    QString error;
    QVERIFY2(DatabaseFile::createFromTemplate(path, DatabaseFile::defaultPassword(), &error), qPrintable(error));
    Db db(path);
    const QString key = Schema::table(table)->keyColumn();
    // A receipt line is stored under a receipt of its number only.
    if (table == QLatin1String("ReceiverDetail"))
        for (const char *v : {"INV-1", "Hammer", "apple"})
            db.c->Execute(QStringLiteral("INSERT INTO Receiver (ReceiverNomer) VALUES (?)"), {QString::fromLatin1(v)});
    for (const char *v : {"INV-1", "Hammer", "apple"})
        db.c->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), {QString::fromLatin1(v)});
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(%1) FROM (SELECT %1 FROM %2 ORDER BY %1)").arg(key, table)).toString(),
             QStringLiteral("1,2,3"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(key, table, column), {QStringLiteral("inv-1")}).toLongLong(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIKE 'ham%'").arg(key, table, column)).toLongLong(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(%1) FROM (SELECT %1 FROM %2 ORDER BY %1)").arg(column, table)).toString(),
             QStringLiteral("apple,Hammer,INV-1"));
}

void tst_Schema::seedItemTypes()
{
    TestSupport::TestDatabase db(QStringLiteral("sqlite"));
    createSchemaTables(db);
    const ado::ConnectionPtr c = db.connection();
    Seeds::SeedItemTypes(*c);
    const QString listing = QStringLiteral("SELECT group_concat(PKey || '=' || iType, '|') FROM (SELECT * FROM ItemType ORDER BY PKey)");
    QStringList expected;
    for (int i = 0; i < Seeds::itemTypeNames().size(); ++i)
        expected << QStringLiteral("%1=%2").arg(i + 1).arg(Seeds::itemTypeNames().at(i));
    QCOMPARE(expected.size(), 12);
    QCOMPARE(c->scalar(listing).toString(), expected.join(QLatin1Char('|')));
    QCOMPARE(expected.at(11), QStringLiteral("12=Inventory Assembly"));

    // Edited names come back at the next run; a row beyond the twelfth keeps its name.
    c->Execute(QStringLiteral("UPDATE ItemType SET iType = 'Labour' WHERE PKey = 1"));
    c->Execute(QStringLiteral("INSERT INTO ItemType (iType) VALUES ('Rental')"));
    Seeds::SeedItemTypes(*c);
    QCOMPARE(c->scalar(listing).toString(), expected.join(QLatin1Char('|')) + QStringLiteral("|13=Rental"));
    QCOMPARE(count(c, QStringLiteral("ItemType")), 13);
}

void tst_Schema::seedReferenceTablesOnlyWhenEmpty()
{
    TestSupport::TestDatabase db(QStringLiteral("sqlite"));
    createSchemaTables(db);
    const ado::ConnectionPtr c = db.connection();
    // A user's own payment method: that table gets no seed rows.
    c->Execute(QStringLiteral("INSERT INTO PaymentMethod (PaymentMethod) VALUES ('Barter')"));
    Seeds::seedReferenceTables(*c);
    QCOMPARE(count(c, QStringLiteral("PaymentMethod")), 1);
    QCOMPARE(c->scalar(QStringLiteral("SELECT group_concat(PaymentTerm || ':' || StdDueDays || ':' || DiscountPct || ':' || StdDiscountDays, '|') "
                                       "FROM (SELECT * FROM PaymentTerms ORDER BY PKey)")).toString(),
             QStringLiteral("1% 10 Net 30:30:1.0:10|2% 10 Net 30:30:2.0234:10|Due on receipt:0:0.0:0|"
                            "Net 15:15:0.0:0|Net 30:30:0.0:0|Net 60:60:0.0:0"));
    QCOMPARE(c->scalar(QStringLiteral("SELECT group_concat(StatusCode || StatusName, ',') FROM Status")).toString(),
             QStringLiteral("0Approved,1Waiting,2Cancel"));
    QCOMPARE(c->scalar(QStringLiteral("SELECT group_concat(TaxCode || Taxable, ',') FROM SalesTaxCode")).toString(),
             QStringLiteral("Tax1,Non0"));
    QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM JobType WHERE JobType = FullName")).toLongLong(), 4);
    QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerType WHERE CustomerType = FullName")).toLongLong(), 3);
    QCOMPARE(count(c, QStringLiteral("ShipMethod")), 5);
    QCOMPARE(count(c, QStringLiteral("JobStatus")), 6);
    QCOMPARE(count(c, QStringLiteral("Comments")), 6);

    // A second run adds nothing; emptying a table brings its seeds back.
    Seeds::seedReferenceTables(*c);
    QCOMPARE(count(c, QStringLiteral("PaymentTerms")), 6);
    c->Execute(QStringLiteral("DELETE FROM ShipMethod"));
    Seeds::seedReferenceTables(*c);
    QCOMPARE(count(c, QStringLiteral("ShipMethod")), 5);

    // A missing table fails the seeds.
    c->executeScript(QStringLiteral("DROP TABLE Comments"));
    QVERIFY_THROWS_EXCEPTION(ado::Error, Seeds::seedReferenceTables(*c));
}

void tst_Schema::templateRows()
{
    Db db(templatePath());
    QCOMPARE(db.count(QStringLiteral("ItemType")), 12);
    QCOMPARE(db.count(QStringLiteral("PaymentTerms")), 6);
    QCOMPARE(db.count(QStringLiteral("StatusRMA")), 7);
    QCOMPARE(db.scalar(QStringLiteral("SELECT CurrCode || CurrSymbol FROM Currencies WHERE PKey = 1")).toString(), QStringLiteral("USDUS$"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT FullName FROM Warehouse WHERE PKey = 1")).toString(), QStringLiteral("_Company"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT CompanyNomer || '/' || TaxHead || '/' || BarCode || DataProvider || DecimalQty FROM Company")).toString(),
             QStringLiteral("01/4.1.80/220"));
    QVERIFY(db.scalar(QStringLiteral("SELECT ListID FROM Company")).isNull());
    // Only the standard rows: no documents, parties or items.
    for (const char *t : {"Invoice", "Customer", "Vendor", "Product", "Users", "ReceiverDetail"})
        QCOMPARE(db.count(QString::fromLatin1(t)), 0);
    // The file opens with the default database password only (case counts).
    QVERIFY(opensWith(templatePath(), DatabaseFile::defaultPassword()));
    QVERIFY(!opensWith(templatePath(), QStringLiteral("QWALMU7316")));
    bool ok;
    QCOMPARE(sqliteCli(templatePath(), QStringLiteral("PRAGMA integrity_check;"), &ok), QStringLiteral("ok"));
    QVERIFY(ok);
}

void tst_Schema::newDatabaseFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Invent0615.idb"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a database");
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QString error;
    QVERIFY2(DatabaseFile::createFromTemplate(path, QStringLiteral("s3cret"), &error), qPrintable(error));
    QCOMPARE(QFile::permissions(path) & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Invent0615.idb")});
    QVERIFY(!opensWith(path, DatabaseFile::defaultPassword()));
    Db db(path, QStringLiteral("s3cret"));
    QCOMPARE(db.count(QStringLiteral("DatabasePassword")), 1);
    QCOMPARE(db.count(QStringLiteral("ItemType")), 12);
    // The salted hash differs from the template's even for the same password.
    Db tmpl(templatePath());
    QVERIFY(tmpl.scalar(QStringLiteral("SELECT PwdHash FROM DatabasePassword"))
            != db.scalar(QStringLiteral("SELECT PwdHash FROM DatabasePassword")));
}

void tst_Schema::newDatabaseFileFailures()
{
    QTemporaryDir dir;
    QString error;
    const QString target = dir.filePath(QStringLiteral("New.idb"));
    QVERIFY(!DatabaseFile::createFromTemplate(target, DatabaseFile::defaultPassword(), &error,
                                              dir.filePath(QStringLiteral("missing.ddb"))));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(target));
    // A folder that does not exist: nothing is written, the message says why.
    error.clear();
    QVERIFY(!DatabaseFile::copyFile(templatePath(), dir.filePath(QStringLiteral("no/such/folder/New.idb")), &error));
    QVERIFY(!error.isEmpty());
    // A file without a password table opens with any password.
    TestSupport::TestDatabase plain(QStringLiteral("sqlite"));
    QVERIFY(opensWith(plain.filePath(), DatabaseFile::defaultPassword()));
}

// The demo file, read with the sqlite3 tool: a business with every kind of
// item and document whose stock per item and location is never negative.
void tst_Schema::demoDatabase()
{
    const QString demo = ProgramFolder::shippedFile(QStringLiteral("Dinvent.ddb"));
    QVERIFY2(!demo.isEmpty(), "Dinvent.ddb is not shipped");
    bool ok;
    QCOMPARE(sqliteCli(demo, QStringLiteral("PRAGMA integrity_check;"), &ok), QStringLiteral("ok"));
    QVERIFY(ok);

    // Movements in date order: receipt lines (items received, adjustments,
    // work-order output "m", transfer destinations "t") add, live invoice,
    // sales-receipt, work-order and transfer lines take away. The running
    // stock of each item at each location never drops below zero.
    const QString stock = QStringLiteral(
        "WITH mv AS ("
        " SELECT d.ProductKey AS item, d.Warehouse AS loc, d.ToDayReceiv AS qty,"
        "  COALESCE(r.Date, i.Date, w.Date) AS day, 0 AS side, d.RecDetKey AS k"
        " FROM ReceiverDetail d LEFT JOIN Receiver r ON r.ReceiverNomer = d.ReceiverNomer"
        "  LEFT JOIN Invoice i ON d.ReceiverNomer = 't' AND i.InvKey = d.Transfer"
        "  LEFT JOIN Invoice w ON d.ReceiverNomer = 'm' AND w.OrdKey = d.RecDetKey AND w.TxnType = 2"
        " WHERE IFNULL(d.Status, 0) = 0 AND IFNULL(r.Status, 0) = 0"
        " UNION ALL"
        " SELECT d.ProductKey, d.Warehouse, -d.Quantity, h.Date, 1, d.InvDetKey"
        " FROM InvoiceDetail d JOIN Invoice h ON h.InvNomer = d.InvNomer"
        " WHERE IFNULL(d.Status, 0) = 0 AND IFNULL(h.Status, 0) = 0),"
        " stocked AS (SELECT mv.* FROM mv JOIN Product p ON p.ProductKey = mv.item WHERE p.ProdType IN (0, 2, 4, 12)"
        "  AND IFNULL(p.NonStock, 0) = 0),"
        " running AS (SELECT item, loc, SUM(qty) OVER (PARTITION BY item, loc ORDER BY day, side, k) AS onhand FROM stocked)"
        " SELECT COUNT(*), MIN(onhand), (SELECT COUNT(DISTINCT loc) FROM stocked),"
        "  (SELECT COUNT(*) FROM mv WHERE day IS NULL) FROM running;");
    const QStringList s = sqliteCli(demo, stock, &ok).split(QLatin1Char('|'));
    QVERIFY(ok);
    QCOMPARE(s.size(), 4);
    QVERIFY2(s.at(0).toInt() > 20, qPrintable(s.join(QLatin1Char('|'))));
    QVERIFY2(s.at(1).toDouble() >= 0, qPrintable(s.join(QLatin1Char('|'))));
    QCOMPARE(s.at(2).toInt(), 3);        // stock at three locations
    QCOMPARE(s.at(3), QStringLiteral("0")); // every movement belongs to a dated document

    // Every kind of item and document.
    QCOMPARE(sqliteCli(demo, QStringLiteral("SELECT group_concat(k) FROM (SELECT DISTINCT ProdType AS k FROM Product ORDER BY 1);"), &ok),
             QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12"));
    QCOMPARE(sqliteCli(demo, QStringLiteral("SELECT group_concat(k) FROM (SELECT DISTINCT TxnType AS k FROM Invoice ORDER BY 1);"), &ok),
             QStringLiteral("0,1,2,3"));
    QCOMPARE(sqliteCli(demo, QStringLiteral("SELECT group_concat(k) FROM (SELECT DISTINCT TxnType AS k FROM Receiver ORDER BY 1);"), &ok),
             QStringLiteral("0,4"));
    QCOMPARE(sqliteCli(demo, QStringLiteral("SELECT (SELECT COUNT(DISTINCT p.ProdType) FROM ProductSet s JOIN Product p ON p.ProductKey = s.ProductGroup"
                                            " WHERE p.ProdType IN (7, 12));"), &ok),
             QStringLiteral("2"));
    for (const char *t : {"SOrder", "Estimate", "POrder", "Payment", "PaymentVen", "CustomerRMA", "Customer", "Vendor"})
        QVERIFY2(sqliteCli(demo, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(QString::fromLatin1(t)), &ok).toInt() > 0, t);
    // Lines join their headers: no orphans outside the "m" and "t" pseudo-numbers.
    QCOMPARE(sqliteCli(demo, QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM InvoiceDetail d LEFT JOIN Invoice h ON h.InvNomer = d.InvNomer WHERE h.InvKey IS NULL)"
        " + (SELECT COUNT(*) FROM OrderDetail d LEFT JOIN SOrder h ON h.InvNomer = d.InvNomer WHERE h.InvKey IS NULL)"
        " + (SELECT COUNT(*) FROM ReceiverDetail d LEFT JOIN Receiver h ON h.ReceiverNomer = d.ReceiverNomer"
        "    WHERE h.ReceiverKey IS NULL AND d.ReceiverNomer NOT IN ('m', 't'))"
        " + (SELECT COUNT(*) FROM PaymentDetail d LEFT JOIN Payment h ON h.PaymentNomer = d.PaymentNomer WHERE h.PaymentKey IS NULL);"), &ok),
             QStringLiteral("0"));
    // Header totals are the sums of their lines plus tax.
    QCOMPARE(sqliteCli(demo, QStringLiteral(
        "SELECT COUNT(*) FROM Invoice h WHERE ABS(h.SubTotal - (SELECT SUM(Extention) FROM InvoiceDetail d WHERE d.InvNomer = h.InvNomer)) > 0.005"
        " OR ABS(h.Total - h.SubTotal - h.Tax - h.Shipping) > 0.005;"), &ok),
             QStringLiteral("0"));
}

// The server table script runs on an empty database without error and gives
// the same tables, columns and column order as the template.
void tst_Schema::serverScript()
{
    if (!TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestSupport::TestDatabase server(QStringLiteral("postgres"));
    const QString script = ProgramFolder::shippedFile(QStringLiteral("InvSQL.psw"));
    QVERIFY2(!script.isEmpty(), "InvSQL.psw is not shipped");
    QString output;
    QVERIFY2(psql(server.databaseName(), {QStringLiteral("-f"), script}, &output), qPrintable(output));
    const ado::ConnectionPtr pg = server.connection();

    const auto cols = textRows(pg, QStringLiteral("SELECT table_name, column_name FROM information_schema.columns"
                                             " WHERE table_schema = 'public' ORDER BY table_name, ordinal_position"));
    QHash<QString, QStringList> server_columns;
    for (const QStringList &r : cols)
        server_columns[r.at(0)] << r.at(1);
    QStringList missing;
    for (const InventoryEntry &e : inventory())
        if (!server_columns.value(e.table.toLower()).contains(e.column.toLower()))
            missing << e.table + QLatin1Char('.') + e.column;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    for (const Schema::Table &t : Schema::tables()) {
        QStringList expected;
        for (const Schema::Column &c : t.columns)
            expected << c.name.toLower();
        QCOMPARE(server_columns.value(t.name.toLower()), expected);
    }

    // Keys 1, 2, 3; case-insensitive "=", LIKE and ORDER BY.
    for (const char *v : {"INV-1", "Hammer", "apple"})
        pg->Execute(QStringLiteral("INSERT INTO Invoice (InvNomer) VALUES (?)"), {QString::fromLatin1(v)});
    QCOMPARE(textRows(pg, QStringLiteral("SELECT string_agg(InvKey::text, ',' ORDER BY InvKey) FROM Invoice")).value(0).value(0), QStringLiteral("1,2,3"));
    QCOMPARE(textRows(pg, QStringLiteral("SELECT InvKey FROM Invoice WHERE InvNomer = 'inv-1'")).value(0).value(0), QStringLiteral("1"));
    QCOMPARE(textRows(pg, QStringLiteral("SELECT InvKey FROM Invoice WHERE InvNomer LIKE 'ham%'")).value(0).value(0), QStringLiteral("2"));
    QStringList sorted;
    for (const QStringList &r : textRows(pg, QStringLiteral("SELECT InvNomer FROM Invoice ORDER BY InvNomer")))
        sorted << r.value(0);
    QCOMPARE(sorted.join(QLatin1Char(',')), QStringLiteral("apple,Hammer,INV-1"));
    // Defaults the documents rely on.
    QCOMPARE(textRows(pg, QStringLiteral("SELECT TxnType, Status, Warehouse, CurrKey, ExchangeRate, Fee, Note2 FROM Invoice WHERE InvKey = 1")).value(0),
             (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                          QStringLiteral("0"), QString()}));

    // Seeds through the same statements as on the database file.
    pg->Execute(QStringLiteral("INSERT INTO Comments (Comments) VALUES (?)"), {QStringLiteral("Our own note")});
    Seeds::seedReferenceTables(*pg);
    Seeds::writeUpgradeRows(*pg);
    QStringList kinds;
    for (int i = 0; i < 12; ++i)
        kinds << QStringLiteral("%1=%2").arg(i + 1).arg(Seeds::itemTypeNames().at(i));
    QCOMPARE(textRows(pg, QStringLiteral("SELECT string_agg(PKey || '=' || iType, '|' ORDER BY PKey) FROM ItemType")).value(0).value(0),
             kinds.join(QLatin1Char('|')));
    QCOMPARE(textRows(pg, QStringLiteral("SELECT string_agg(PaymentTerm || ':' || StdDueDays || ':' || DiscountPct || ':' || StdDiscountDays, '|' ORDER BY PKey)"
                                    " FROM PaymentTerms")).value(0).value(0),
             QStringLiteral("1% 10 Net 30:30:1:10|2% 10 Net 30:30:2.0234:10|Due on receipt:0:0:0|Net 15:15:0:0|Net 30:30:0:0|Net 60:60:0:0"));
    QCOMPARE(count(pg, QStringLiteral("Comments")), 1);
    QCOMPARE(count(pg, QStringLiteral("StatusRMA")), 7);
    QCOMPARE(textRows(pg, QStringLiteral("SELECT FullName FROM Warehouse WHERE PKey = 1")).value(0).value(0), QStringLiteral("_Company"));
    // Running the seeds again restores edited kind names and adds nothing.
    pg->Execute(QStringLiteral("UPDATE ItemType SET iType = 'Labour' WHERE PKey = 1"));
    Seeds::seedReferenceTables(*pg);
    QCOMPARE(textRows(pg, QStringLiteral("SELECT string_agg(PKey || '=' || iType, '|' ORDER BY PKey) FROM ItemType")).value(0).value(0),
             kinds.join(QLatin1Char('|')));
    QCOMPARE(count(pg, QStringLiteral("PaymentTerms")), 6);
}

TRO_TEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
