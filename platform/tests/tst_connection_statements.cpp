// Statements the server connection keeps prepared: a text that comes again
// is planned once and runs by name, with the same rows and counts as when it
// ran unnamed; a change of the schema, a lost or closed session and a
// failure inside a transaction leave every later statement working.
#include "platform/ado/Connection.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using namespace ado;
using TestSupport::TestDatabase;

namespace {

// Prepared statements of the connection's session whose text names the table.
int preparedOn(const ConnectionPtr &c, const QString &table)
{
    // A text that names a fresh value each time never becomes prepared itself.
    static int serial = 0;
    return c->scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement ILIKE ? AND %1 > 0")
                         .arg(++serial),
                     {QStringLiteral("%") + table + QStringLiteral("%")})
        .toInt();
}

}

class tst_ConnectionStatements : public QObject
{
    Q_OBJECT
private slots:
    void repeatedTextsRunPrepared();
    void schemaChangeOfThisSession();
    void schemaChangeOfAnotherSession();
    void reconnectStartsAnew();
    void failureInTransaction();
};

void tst_ConnectionStatements::repeatedTextsRunPrepared()
{
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(QStringLiteral("postgres"));
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text}, Qty {double})")));
    ConnectionPtr c = db.connection();
    const QString insert = QStringLiteral("INSERT INTO T (Name, Qty) VALUES (?, ?)");
    QCOMPARE(c->Execute(insert, {QStringLiteral("first"), 1.5}), 1);
    QCOMPARE(preparedOn(c, QStringLiteral("INSERT INTO t")), 0); // a text seen once runs unnamed
    for (int i = 0; i < 20; ++i)
        QCOMPARE(c->Execute(insert, {QStringLiteral("row %1").arg(i), i == 7 ? QVariant() : QVariant(i * 0.25)}), 1);
    QCOMPARE(preparedOn(c, QStringLiteral("INSERT INTO t")), 1);
    const QString sum = QStringLiteral("SELECT count(*), sum(Qty), count(Qty) FROM T WHERE Name LIKE ?");
    for (int i = 0; i < 3; ++i) {
        const QueryResult r = c->query(sum, {QStringLiteral("row%")});
        QCOMPARE(r.value(0, 0).toInt(), 20);
        QCOMPARE(r.value(0, 1).toDouble(), 0.25 * (190 - 7));
        QCOMPARE(r.value(0, 2).toInt(), 19);
    }
    // Names keep their spelling and the rows their columns when read by name.
    const QString read = QStringLiteral("SELECT K, Name AS ItemName, Qty FROM T WHERE K = ?");
    for (int i = 0; i < 3; ++i) {
        const QueryResult r = c->query(read, {1});
        QCOMPARE(r.rows, 1);
        QCOMPARE(r.columns.at(1).name, QStringLiteral("ItemName"));
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("first"));
    }
    const QString update = QStringLiteral("UPDATE T SET Qty = Qty + ? WHERE Name = ?");
    QCOMPARE(c->Execute(update, {1, QStringLiteral("ROW 3")}), 1); // case-insensitive text
    QCOMPARE(c->Execute(update, {1, QStringLiteral("nobody")}), 0);
    QCOMPARE(c->scalar(QStringLiteral("SELECT Qty FROM T WHERE Name = 'row 3'")).toDouble(), 1.75);
}

void tst_ConnectionStatements::schemaChangeOfThisSession()
{
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(QStringLiteral("postgres"));
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text})")));
    ConnectionPtr c = db.connection();
    c->Execute(QStringLiteral("INSERT INTO T (Name) VALUES ('a')"));
    const QString all = QStringLiteral("SELECT * FROM T");
    QCOMPARE(c->query(all).columns.size(), size_t(2));
    QCOMPARE(c->query(all).columns.size(), size_t(2));
    QCOMPARE(preparedOn(c, QStringLiteral("FROM t")), 1);
    c->Execute(QStringLiteral("ALTER TABLE T ADD Qty double precision"));
    const QueryResult r = c->query(all);
    QCOMPARE(r.columns.size(), size_t(3));
    c->query(all); // prepared anew, after the old names are dropped
    QCOMPARE(preparedOn(c, QStringLiteral("FROM t")), 1);
    c->executeScript(QStringLiteral("ALTER TABLE T DROP COLUMN Qty; ALTER TABLE T ADD Price double precision DEFAULT 2"));
    c->query(all);
    const QueryResult again = c->query(all);
    QCOMPARE(again.columns.size(), size_t(3));
    QCOMPARE(again.value(0, 2).toDouble(), 2.0);
}

void tst_ConnectionStatements::schemaChangeOfAnotherSession()
{
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(QStringLiteral("postgres"));
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text})")));
    ConnectionPtr c = db.connection();
    c->Execute(QStringLiteral("INSERT INTO T (Name) VALUES ('a')"));
    const QString all = QStringLiteral("SELECT * FROM T");
    c->query(all);
    c->query(all);
    ConnectionPtr other = db.openAnother();
    other->Execute(QStringLiteral("ALTER TABLE T ADD Qty double precision DEFAULT 3"));
    other->Close();
    // The statement planned for two columns now reads three.
    const QueryResult r = c->query(all);
    QCOMPARE(r.columns.size(), size_t(3));
    QCOMPARE(r.value(0, 2).toDouble(), 3.0);
    QCOMPARE(c->query(all).columns.size(), size_t(3));
    QVERIFY(c->Errors().isEmpty());
}

void tst_ConnectionStatements::reconnectStartsAnew()
{
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(QStringLiteral("postgres"));
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text})")));
    ConnectionPtr c = db.openAnother();
    const QString insert = QStringLiteral("INSERT INTO T (Name) VALUES (?)");
    for (int i = 0; i < 3; ++i)
        c->Execute(insert, {QStringLiteral("x")});
    c->Close();
    c->Open(db.connectionString());
    for (int i = 0; i < 3; ++i)
        c->Execute(insert, {QStringLiteral("y")});
    QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 6);
    QCOMPARE(preparedOn(c, QStringLiteral("INSERT INTO t")), 1);
    c->Close();
}

void tst_ConnectionStatements::failureInTransaction()
{
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(QStringLiteral("postgres"));
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text} UNIQUE)")));
    ConnectionPtr c = db.connection();
    const QString insert = QStringLiteral("INSERT INTO T (Name) VALUES (?)");
    c->Execute(insert, {QStringLiteral("a")});
    c->Execute(insert, {QStringLiteral("b")});
    c->BeginTrans();
    c->Execute(insert, {QStringLiteral("c")});
    bool failed = false;
    try {
        c->Execute(insert, {QStringLiteral("A")}); // breaks the unique index
    } catch (const Error &e) {
        failed = Connection::isUniqueViolation(e.item());
    }
    QVERIFY(failed);
    // The aborted transaction refuses a statement not prepared before.
    QVERIFY_THROWS_EXCEPTION(Error, c->Execute(QStringLiteral("UPDATE T SET Name = ? WHERE K = ?"), {QStringLiteral("z"), 1}));
    c->RollbackTrans();
    c->Execute(insert, {QStringLiteral("d")});
    c->Execute(QStringLiteral("UPDATE T SET Name = ? WHERE K = ?"), {QStringLiteral("z"), 1});
    c->Execute(QStringLiteral("UPDATE T SET Name = ? WHERE K = ?"), {QStringLiteral("y"), 2});
    QCOMPARE(c->scalar(QStringLiteral("SELECT string_agg(Name::text, ',' ORDER BY Name) FROM T")).toString(),
             QStringLiteral("d,y,z"));
}

TRO_TEST_GUILESS_MAIN(tst_ConnectionStatements)
#include "tst_connection_statements.moc"
