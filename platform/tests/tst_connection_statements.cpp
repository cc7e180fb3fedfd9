// Statements the server connection keeps prepared: a text that comes again
// is planned once and runs by name, with the same rows and counts as when it
// ran unnamed; a change of the schema, a lost or closed session and a
// failure inside a transaction leave every later statement working.
#include "platform/ado/Connection.h"
#include "platform/ado/TextChecks.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QtTest>

#include <cmath>
#include <functional>

#include <stdexcept>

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

// The engine column of the tests run on both engines.
void addEngines()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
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
    void readsKeptPrepared_data();
    void readsKeptPrepared();
    void savepointsOfARun_data();
    void savepointsOfARun();
    void releasesGoWithTheNextCommand_data();
    void releasesGoWithTheNextCommand();
    void largeStatementsInATransaction();
    void readRowsGivesWhatQueryGives_data();
    void readRowsGivesWhatQueryGives();
    void serverNumbersReadAsTheirText_data();
    void serverNumbersReadAsTheirText();
    void readsSentAhead_data();
    void readsSentAhead();
    void boundValuesWriteWhatVariantsWrite_data();
    void boundValuesWriteWhatVariantsWrite();
    void manyRowsAtOnce_data();
    void manyRowsAtOnce();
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

// Reads keep their statements prepared on both engines: the same text read
// again with new values, after a change of the table by this or another
// connection, after a failure and after a reconnection gives what a freshly
// prepared statement gives.
void tst_ConnectionStatements::readsKeptPrepared_data()
{
    addEngines();
}

void tst_ConnectionStatements::readsKeptPrepared()
{
    QFETCH(QString, engine);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text}, Qty {double})")));
    ConnectionPtr c = db.openAnother();
    const QString insert = QStringLiteral("INSERT INTO T (Name, Qty) VALUES (?, ?)");
    c->Execute(insert, {QStringLiteral("a"), 1.5});
    c->Execute(insert, {QStringLiteral("b"), QVariant()});
    c->Execute(insert, {QStringLiteral("c"), 3});

    // The same text, new values each time.
    const QString byName = QStringLiteral("SELECT K, Qty FROM T WHERE Name = ?");
    for (int round = 0; round < 3; ++round) {
        QueryResult r = c->query(byName, {QStringLiteral("A")});
        QCOMPARE(r.rows, 1);
        QCOMPARE(r.value(0, 1).toDouble(), 1.5);
        r = c->query(byName, {QStringLiteral("b")});
        QCOMPARE(r.rows, 1);
        QVERIFY(r.value(0, 1).isNull());
        QCOMPARE(c->query(byName, {QStringLiteral("nobody")}).rows, 0);
    }
    // A row written between two reads is seen by the second.
    c->Execute(insert, {QStringLiteral("nobody"), 7});
    QCOMPARE(c->query(byName, {QStringLiteral("nobody")}).value(0, 1).toDouble(), 7.0);

    // Changes of the table by this connection, then by another one.
    const QString all = QStringLiteral("SELECT * FROM T WHERE K = ?");
    QCOMPARE(c->query(all, {1}).columns.size(), size_t(3));
    c->Execute(QStringLiteral("ALTER TABLE T ADD Price %1 DEFAULT 2").arg(db.ddl(QStringLiteral("{double}"))));
    QueryResult r = c->query(all, {1});
    QCOMPARE(r.columns.size(), size_t(4));
    QCOMPARE(r.columns.at(3).name.toLower(), QStringLiteral("price"));
    QCOMPARE(r.value(0, 3).toDouble(), 2.0);
    ConnectionPtr other = db.openAnother();
    other->Execute(QStringLiteral("ALTER TABLE T RENAME COLUMN Qty TO Amount"));
    other->Close();
    r = c->query(all, {1});
    QCOMPARE(r.columns.size(), size_t(4));
    QCOMPARE(r.columns.at(2).name.toLower(), QStringLiteral("amount"));
    QCOMPARE(r.value(0, 2).toDouble(), 1.5);
    QCOMPARE(r.value(0, 1).toString(), QStringLiteral("a"));
    // A text naming the old column now fails; the new name reads.
    QVERIFY_THROWS_EXCEPTION(Error, c->query(byName, {QStringLiteral("a")}));
    const QString byNameNow = QStringLiteral("SELECT K, Amount FROM T WHERE Name = ?");

    // A read that fails leaves the text usable with other values.
    const QString convert = engine == QLatin1String("sqlite") ? QStringLiteral("SELECT json(?)")
                                                                : QStringLiteral("SELECT CAST(? AS integer)");
    QCOMPARE(c->scalar(convert, {QStringLiteral("12")}).toInt(), 12);
    QVERIFY_THROWS_EXCEPTION(Error, c->scalar(convert, {QStringLiteral("{no")}));
    QVERIFY(!c->Errors().isEmpty());
    QCOMPARE(c->scalar(convert, {QStringLiteral("13")}).toInt(), 13);
    QVERIFY(c->Errors().isEmpty());
    // A failure inside a transaction, rolled back: the reads go on.
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO T (Name, Amount) VALUES (?, ?)"), {QStringLiteral("d"), 4});
    QVERIFY_THROWS_EXCEPTION(Error, c->scalar(convert, {QStringLiteral("{no")}));
    c->RollbackTrans();
    QCOMPARE(c->query(byNameNow, {QStringLiteral("d")}).rows, 0);
    QCOMPARE(c->query(byNameNow, {QStringLiteral("c")}).value(0, 1).toDouble(), 3.0);
    // The table gone: the read fails; made again, it reads the new one.
    const QString count = QStringLiteral("SELECT count(*) FROM T WHERE Name <> ?");
    QCOMPARE(c->scalar(count, {QStringLiteral("a")}).toInt(), 3);
    c->Execute(QStringLiteral("DROP TABLE T"));
    QVERIFY_THROWS_EXCEPTION(Error, c->scalar(count, {QStringLiteral("a")}));
    c->Execute(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text})")));
    QCOMPARE(c->scalar(count, {QStringLiteral("a")}).toInt(), 0);
    c->Execute(QStringLiteral("INSERT INTO T (Name) VALUES ('x')"));
    QCOMPARE(c->scalar(count, {QStringLiteral("a")}).toInt(), 1);

    // A new session of the same connection object.
    c->Close();
    c->Open(db.connectionString());
    for (int round = 0; round < 2; ++round)
        QCOMPARE(c->scalar(count, {QStringLiteral("x")}).toInt(), 0);
    QCOMPARE(c->query(QStringLiteral("SELECT Name FROM T WHERE K = ?"), {1}).value(0, 0).toString(), QStringLiteral("x"));
    c->Close();
}

// A run of records, each in its own savepoint inside one transaction: the
// records that succeed are kept, one that fails is rolled back alone, and a
// failure left inside a savepoint that is then committed is reported, with
// nothing committed.
void tst_ConnectionStatements::savepointsOfARun_data()
{
    readsKeptPrepared_data();
}

void tst_ConnectionStatements::savepointsOfARun()
{
    QFETCH(QString, engine);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text} UNIQUE)")));
    ConnectionPtr c = db.openAnother();
    const QString insert = QStringLiteral("INSERT INTO T (Name) VALUES (?)");
    const QString names = QStringLiteral("SELECT Name FROM T ORDER BY K");
    c->BeginTrans();
    for (int i = 0; i < 3; ++i) {
        c->BeginTrans();
        c->Execute(insert, {QStringLiteral("r%1").arg(i)});
        c->CommitTrans();
    }
    c->BeginTrans();
    c->Execute(insert, {QStringLiteral("x")});
    QVERIFY_THROWS_EXCEPTION(Error, c->Execute(insert, {QStringLiteral("r1")}));
    c->RollbackTrans();
    c->BeginTrans();
    c->Execute(insert, {QStringLiteral("y")});
    c->CommitTrans();
    QCOMPARE(c->transactionDepth(), 1);
    QCOMPARE(c->query(names).rows, 4);
    // Savepoints nested two deep, committed one after the other.
    c->BeginTrans();
    c->BeginTrans();
    c->Execute(insert, {QStringLiteral("z")});
    c->CommitTrans();
    c->CommitTrans();
    c->CommitTrans();
    QCOMPARE(c->transactionDepth(), 0);
    ConnectionPtr other = db.openAnother();
    const QueryResult r = other->query(names);
    QStringList seen;
    for (qsizetype i = 0; i < r.rows; ++i)
        seen << r.value(i, 0).toString();
    QCOMPARE(seen, (QStringList{"r0", "r1", "r2", "y", "z"}));

    // A failed statement whose savepoint is committed all the same.
    c->BeginTrans();
    c->BeginTrans();
    c->Execute(insert, {QStringLiteral("lost")});
    QVERIFY_THROWS_EXCEPTION(Error, c->Execute(insert, {QStringLiteral("r0")}));
    bool committed = true;
    try {
        c->CommitTrans();
        c->Execute(insert, {QStringLiteral("after")});
        c->CommitTrans();
    } catch (const Error &) {
        committed = false;
    }
    if (engine == QLatin1String("postgres"))
        QVERIFY(!committed); // the server refuses the rest of the transaction
    while (c->transactionDepth() > 0)
        c->RollbackTrans();
    if (!committed)
        QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 5);
    // The connection goes on.
    c->BeginTrans();
    c->BeginTrans();
    c->Execute(insert, {QStringLiteral("w")});
    c->CommitTrans();
    c->CommitTrans();
    QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM T WHERE Name = ?"), {QStringLiteral("w")}).toInt(), 1);
    other->Close();
    c->Close();
}

// On the server a savepoint's release waits for the next command and goes
// with it: a run of records costs one round trip less per record. What the
// transaction holds is the same as when each release is sent at once.
void tst_ConnectionStatements::releasesGoWithTheNextCommand_data()
{
    readsKeptPrepared_data();
}

void tst_ConnectionStatements::releasesGoWithTheNextCommand()
{
    QFETCH(QString, engine);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    const bool server = engine == QLatin1String("postgres");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text} UNIQUE)")));
    ConnectionPtr c = db.openAnother();
    ConnectionPtr other = db.openAnother();
    const QString insert = QStringLiteral("INSERT INTO T (Name) VALUES (?)");
    const auto names = [&] {
        const QueryResult r = other->query(QStringLiteral("SELECT Name FROM T ORDER BY K"));
        QStringList seen;
        for (qsizetype i = 0; i < r.rows; ++i)
            seen << r.value(i, 0).toString();
        return seen;
    };

    // Two records: the first one's release travels with the second one's
    // savepoint, the second one's with the commit.
    QStringList log;
    c->setStatementLog([&](const QString &sql) { log << sql; });
    c->BeginTrans();
    for (const char *name : {"a", "b"}) {
        c->BeginTrans();
        c->Execute(insert, {QString::fromLatin1(name)});
        c->CommitTrans();
    }
    c->CommitTrans();
    c->setStatementLog({});
    const QStringList sent = server
        ? QStringList{"BEGIN", "SAVEPOINT tro_sp1", insert, "RELEASE SAVEPOINT tro_sp1; SAVEPOINT tro_sp1", insert,
                      "RELEASE SAVEPOINT tro_sp1; COMMIT"}
        : QStringList{"BEGIN IMMEDIATE", "SAVEPOINT tro_sp1", insert, "RELEASE SAVEPOINT tro_sp1", "SAVEPOINT tro_sp1",
                      insert, "RELEASE SAVEPOINT tro_sp1", "COMMIT"};
    QCOMPARE(log, sent);
    QCOMPARE(names(), (QStringList{"a", "b"}));

    // A read after a release: the release goes first, the read sees the row.
    c->BeginTrans();
    c->BeginTrans();
    c->Execute(insert, {QStringLiteral("c")});
    c->CommitTrans();
    QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM T WHERE Name = ?"), {QStringLiteral("c")}).toInt(), 1);
    // Released savepoints inside a savepoint that is rolled back: gone with it.
    c->BeginTrans();
    c->BeginTrans();
    c->Execute(insert, {QStringLiteral("inner")});
    c->CommitTrans();
    c->RollbackTrans();
    QCOMPARE(c->transactionDepth(), 1);
    c->CommitTrans();
    QCOMPARE(names(), (QStringList{"a", "b", "c"}));
    // Released savepoints of a transaction rolled back: nothing stays.
    c->BeginTrans();
    c->BeginTrans();
    c->Execute(insert, {QStringLiteral("d")});
    c->CommitTrans();
    c->RollbackTrans();
    QCOMPARE(c->transactionDepth(), 0);
    QCOMPARE(names(), (QStringList{"a", "b", "c"}));

    // A savepoint committed over a failed statement, then the transaction:
    // on the server the commit is refused (not turned into a silent
    // rollback), and after the rollback nothing of the transaction stands.
    c->BeginTrans();
    c->Execute(insert, {QStringLiteral("e")});
    c->BeginTrans();
    QVERIFY_THROWS_EXCEPTION(Error, c->Execute(insert, {QStringLiteral("a")}));
    bool committed = true;
    try {
        c->CommitTrans();
        c->CommitTrans();
    } catch (const Error &) {
        committed = false;
    }
    if (server)
        QVERIFY(!committed);
    while (c->transactionDepth() > 0)
        c->RollbackTrans();
    QCOMPARE(names().contains(QStringLiteral("e")), committed);
    // The connection goes on.
    c->BeginTrans();
    c->BeginTrans();
    c->Execute(insert, {QStringLiteral("f")});
    c->CommitTrans();
    c->CommitTrans();
    QVERIFY(names().contains(QStringLiteral("f")));
    other->Close();
    c->Close();
}

// Statements that change many pages, each in a savepoint of one transaction on
// a database file: the journal of each savepoint grows to tens of megabytes
// (with this engine's version, a journal that spills to a temporary file
// beyond an in-memory size of 16 MB fails as "database or disk is full"), and
// every statement, and the transaction, succeeds. The rows are wide, so that
// the pages are many and the rows few: the file has some 12,000 pages (48 MB),
// most of which the last update changes.
void tst_ConnectionStatements::largeStatementsInATransaction()
{
    TestDatabase db(QStringLiteral("sqlite"));
    db.exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, B TEXT, C INTEGER, D INTEGER, E TEXT)"));
    db.exec(QStringLiteral("CREATE INDEX Ind_T_B ON T (B)"));
    db.exec(QStringLiteral("CREATE INDEX Ind_T_C ON T (C)"));
    db.exec(QStringLiteral("CREATE INDEX Ind_T_D_C ON T (D, C)"));
    db.exec(QStringLiteral("CREATE INDEX Ind_T_E ON T (E)"));
    ConnectionPtr c = db.openAnother();
    constexpr int kRows = 10000;
    constexpr int kParts = 4;
    c->BeginTrans();
    for (int part = 0; part < kParts; ++part) {
        c->BeginTrans();
        c->Execute(QStringLiteral("INSERT INTO T (B, C, D, E) SELECT 'y' || (i * 7919 % 1000003), i % 1000, i % 77, "
                                  "'R' || (i / 200) || printf('%.500c', 'x') FROM (WITH RECURSIVE n(i) AS (SELECT 1 "
                                  "UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT i + %2 AS i FROM n)")
                       .arg(kRows)
                       .arg(part * kRows));
        c->CommitTrans();
    }
    // One more, rolled back alone.
    c->BeginTrans();
    c->Execute(QStringLiteral("UPDATE T SET E = 'changed', C = C + 1"));
    c->RollbackTrans();
    c->CommitTrans();
    QCOMPARE(c->transactionDepth(), 0);
    ConnectionPtr other = db.openAnother();
    QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), kRows * kParts);
    QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM T WHERE E = 'changed'")).toInt(), 0);
    QVERIFY(other->scalar(QStringLiteral("PRAGMA page_count")).toInt() > 11000); // of 4 KB
}


// Rows read forward give every cell as query() gives it, on both engines:
// numbers, a number beyond 32 bits, short, long and non-ASCII texts, dates,
// a text in a date column, a blob and Null. A failing statement is reported
// and a reader's own exception leaves the statement ready for its next run.
void tst_ConnectionStatements::readRowsGivesWhatQueryGives_data()
{
    addEngines();
}

void tst_ConnectionStatements::readRowsGivesWhatQueryGives()
{
    QFETCH(QString, engine);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text}, Qty {double}, N {int}, D {date}, B {blob})")));
    ConnectionPtr c = db.openAnother();
    const QString insert = QStringLiteral("INSERT INTO T (Name, Qty, N, D, B) VALUES (?, ?, ?, ?, ?)");
    c->Execute(insert, {QStringLiteral("a"), 1.5, 3, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 250)),
                        QByteArray("\x00\x01zz", 4)});
    c->Execute(insert, {QStringLiteral("Zürich – a longer text ☃"), QVariant(), QVariant(), QVariant(), QVariant()});
    c->Execute(insert, {QString(), -0.1, -7, QDateTime(QDate(1999, 12, 31), QTime(0, 0)), QByteArray()});
    const bool file = engine == QLatin1String("sqlite");
    if (file) // a database file keeps whatever text it is given in a date column
        c->Execute(QStringLiteral("INSERT INTO T (Name, D) VALUES ('odd date', 'soon')"));
    const QString sql = QStringLiteral("SELECT K, Name, Qty, N, D, B, K * 3000000000 AS Big, Qty * 2 AS Twice, "
                                       "Name || '!' AS Said FROM T WHERE K >= ? ORDER BY K");
    for (int round = 0; round < 2; ++round) { // the second run reads the kept statement
        const QueryResult expected = c->query(sql, {1});
        QCOMPARE(expected.rows, file ? 4 : 3);
        qsizetype row = 0;
        c->readRows(sql, {1}, [&](const RowReader &r) {
            QCOMPARE(r.columnCount(), int(expected.columns.size()));
            for (int col = 0; col < r.columnCount(); ++col) {
                const QVariant want = expected.value(row, col);
                const QVariant got = r.value(col);
                QVERIFY2(got.typeId() == want.typeId() && got == want,
                         qPrintable(QStringLiteral("row %1 column %2: %3 for %4").arg(row).arg(col)
                                        .arg(got.toString(), want.toString())));
                QCOMPARE(r.kind(col), expected.cells.kind(row, col));
                switch (r.kind(col)) {
                case CellStore::Int: QCOMPARE(r.intValue(col), want.toLongLong()); break;
                case CellStore::Double: QCOMPARE(r.doubleValue(col), want.toDouble()); break;
                case CellStore::Text: QCOMPARE(r.text(col), want.toString()); break;
                default: break;
                }
            }
            ++row;
        });
        QCOMPARE(row, expected.rows);
    }
    int seen = 0;
    c->readRows(sql, {2}, [&](const RowReader &) { ++seen; });
    QCOMPARE(seen, file ? 3 : 2);

    // A reader that gives up with an exception: the statement is left ready,
    // and another connection can write at once.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, c->readRows(sql, {1}, [](const RowReader &) {
        throw std::runtime_error("stop");
    }));
    ConnectionPtr other = db.openAnother();
    other->Execute(insert, {QStringLiteral("late"), 2, 2, QVariant(), QVariant()});
    other->Close();
    seen = 0;
    c->readRows(sql, {1}, [&](const RowReader &) { ++seen; });
    QCOMPARE(seen, file ? 5 : 4);

    // A statement that fails is reported, also after rows were handed.
    const QString convert = file ? QStringLiteral("SELECT json(Name) FROM T ORDER BY K")
                                 : QStringLiteral("SELECT CAST(Name AS integer) FROM T ORDER BY K");
    c->Execute(QStringLiteral("UPDATE T SET Name = ? WHERE K = 1"), {file ? QStringLiteral("[1]") : QStringLiteral("1")});
    seen = 0;
    QVERIFY_THROWS_EXCEPTION(Error, c->readRows(convert, {}, [&](const RowReader &) { ++seen; }));
    QVERIFY(!c->Errors().isEmpty());
    if (file)
        QCOMPARE(seen, 1); // the first row was read before the second failed
    c->readRows(QStringLiteral("SELECT count(*) FROM T"), {}, [&](const RowReader &r) { seen = int(r.intValue(0)); });
    QCOMPARE(seen, file ? 5 : 4);
    QVERIFY(c->Errors().isEmpty());
    c->Close();
}

void tst_ConnectionStatements::serverNumbersReadAsTheirText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative int") << "integer" << "-12";
    QTest::newRow("largest bigint") << "bigint" << "9223372036854775807";
    QTest::newRow("smallest bigint") << "bigint" << "-9223372036854775808";
    QTest::newRow("smallint") << "smallint" << "-32768";
    QTest::newRow("decimal with zeros") << "numeric(12,4)" << "10.5000";
    QTest::newRow("tenth") << "numeric" << "0.1";
    QTest::newRow("long decimal") << "numeric" << "123456789.123456789012345678";
    QTest::newRow("negative cents") << "numeric(12,2)" << "-0.07";
    QTest::newRow("big numeric") << "numeric" << "100000000000000000000000000000";
    QTest::newRow("exponent") << "double precision" << "1e+300";
    QTest::newRow("smallest normal") << "double precision" << "2.2250738585072014e-308";
    QTest::newRow("subnormal") << "double precision" << "4.9e-324";
    QTest::newRow("negative zero") << "double precision" << "-0";
    QTest::newRow("real") << "real" << "0.3";
    QTest::newRow("infinity") << "double precision" << "Infinity";
    QTest::newRow("minus infinity") << "double precision" << "-Infinity";
    QTest::newRow("not a number") << "double precision" << "NaN";
}

// A server's whole numbers and decimals arrive as text: each one is read as
// QByteArray reads that text, by query() and by a forward read alike.
void tst_ConnectionStatements::serverNumbersReadAsTheirText()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(QStringLiteral("postgres"));
    ConnectionPtr c = db.connection();
    const QString sql = QStringLiteral("SELECT CAST(CAST(? AS text) AS %1), CAST(CAST(CAST(? AS text) AS %1) AS text)").arg(type);
    const QueryResult r = c->query(sql, {text, text});
    QCOMPARE(r.rows, 1);
    const QByteArray sent = r.value(0, 1).toString().toLatin1(); // as the server writes it
    const bool whole = type.contains(QLatin1String("int"));
    const QVariant want = whole ? QVariant(sent.toLongLong()) : QVariant(sent.toDouble());
    const QVariant got = r.value(0, 0);
    if (whole) {
        QCOMPARE(got.toLongLong(), want.toLongLong());
    } else {
        const double a = got.toDouble(), b = want.toDouble();
        QVERIFY2((std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b)),
                 qPrintable(QStringLiteral("%1 read as %2, not %3").arg(QString::fromLatin1(sent)).arg(a, 0, 'g', 17)
                                .arg(b, 0, 'g', 17)));
    }
    c->readRows(sql, {text, text}, [&](const RowReader &row) {
        QCOMPARE(row.kind(0), r.cells.kind(0, 0));
        if (whole)
            QCOMPARE(row.intValue(0), want.toLongLong());
        else if (!std::isnan(want.toDouble()))
            QCOMPARE(row.doubleValue(0), want.toDouble());
    });
}

void tst_ConnectionStatements::readsSentAhead_data()
{
    addEngines();
}

// A read sent ahead gives the rows readRows gives, also when other
// statements (reads, writes, a transaction) run before its rows are read;
// one never read, or one that fails, leaves the connection working.
void tst_ConnectionStatements::readsSentAhead()
{
    QFETCH(QString, engine);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text}, Qty {double})")));
    ConnectionPtr c = db.openAnother();
    for (int i = 1; i <= 50; ++i)
        c->Execute(QStringLiteral("INSERT INTO T (Name, Qty) VALUES (?, ?)"), {QStringLiteral("Item %1").arg(i), i * 0.5});
    const QString sql = QStringLiteral("SELECT K, Name, Qty FROM T WHERE K > ? ORDER BY K");
    const auto rowsOf = [](const std::function<void(const std::function<void(const RowReader &)> &)> &read) {
        QStringList out;
        read([&out](const RowReader &r) {
            out << QStringLiteral("%1|%2|%3").arg(r.intValue(0)).arg(r.text(1)).arg(r.doubleValue(2));
        });
        return out;
    };
    const QStringList expected = rowsOf([&](const auto &row) { c->readRows(sql, {40}, row); });
    QCOMPARE(expected.size(), 10);

    // Read at once.
    std::shared_ptr<PendingRows> ahead = c->sendRows(sql, {40});
    QCOMPARE(rowsOf([&](const auto &row) { ahead->read(row); }), expected);

    // Other statements first: a read, a write in a transaction, a script.
    ahead = c->sendRows(sql, {40});
    QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 50);
    c->BeginTrans();
    QCOMPARE(c->Execute(QStringLiteral("UPDATE T SET Qty = Qty + 1 WHERE K = ?"), {45}), 1);
    c->CommitTrans();
    c->executeScript(QStringLiteral("UPDATE T SET Qty = Qty - 1 WHERE K = 45"));
    QCOMPARE(rowsOf([&](const auto &row) { ahead->read(row); }), expected);

    // Two sent ahead, read in the other order.
    std::shared_ptr<PendingRows> first = c->sendRows(sql, {40});
    std::shared_ptr<PendingRows> second = c->sendRows(sql, {48});
    QCOMPARE(rowsOf([&](const auto &row) { second->read(row); }), expected.mid(8));
    QCOMPARE(rowsOf([&](const auto &row) { first->read(row); }), expected);

    // Never read: dropped, and the next statement runs.
    c->sendRows(sql, {0});
    QCOMPARE(c->scalar(QStringLiteral("SELECT Name FROM T WHERE K = ?"), {3}).toString(), QStringLiteral("Item 3"));

    // A read that fails is reported when it is read; the connection goes on.
    ahead = c->sendRows(QStringLiteral("SELECT NoSuchColumn FROM T"), {});
    QVERIFY_THROWS_EXCEPTION(Error, rowsOf([&](const auto &row) { ahead->read(row); }));
    QVERIFY(!c->Errors().isEmpty());
    QCOMPARE(rowsOf([&](const auto &row) { c->readRows(sql, {40}, row); }), expected);
    QVERIFY(c->Errors().isEmpty());

    // A connection closed before the rows were read: the reader is told.
    ahead = c->sendRows(sql, {40});
    c->Close();
    if (engine == QLatin1String("postgres"))
        QVERIFY_THROWS_EXCEPTION(Error, rowsOf([&](const auto &row) { ahead->read(row); }));
}

void tst_ConnectionStatements::boundValuesWriteWhatVariantsWrite_data()
{
    addEngines();
}

// Values of known kinds (BoundValues) are stored as the same values given as
// QVariants are: texts (an empty one a text, not Null), whole numbers,
// numbers, dates and Null; a key comes back from RETURNING; the text checks
// refuse the same texts with the same messages; statements given as
// literals, run in turn, each run as themselves.
void tst_ConnectionStatements::boundValuesWriteWhatVariantsWrite()
{
    QFETCH(QString, engine);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE BV (K {key}, Tag {int}, Name {text}, Code {text}, Qty {double}, "
                                  "N {int}, D {date})")));
    TextChecks::registerTextSize(QStringLiteral("BV"), QStringLiteral("Code"), 5);
    ConnectionPtr c = db.openAnother();
    const QString insert = QStringLiteral("INSERT INTO BV (Tag, Name, Code, Qty, N, D) VALUES (?, ?, ?, ?, ?, ?)");
    struct Row
    {
        QString name;
        bool nullName;
        QString code;
        double qty;
        int n;
        QDate d;
    };
    const QList<Row> rows = {
        {QStringLiteral("Zürich – ☃ 😀"), false, QStringLiteral("AB"), -0.1, -7, QDate(2024, 2, 29)},
        {QString(), false, QStringLiteral(""), 0.1 + 0.2, 0, QDate(1999, 12, 31)},
        {QString(), true, QStringLiteral("abcde"), 1e20, 2147483647, QDate()},
        {QStringLiteral("it's \"quoted\""), false, QStringLiteral("x"), 123456789.125, 1, QDate(2000, 1, 1)},
    };
    for (const Row &r : rows) {
        c->Execute(insert, {1, r.nullName ? QVariant() : QVariant(r.name), r.code, r.qty, r.n,
                            r.d.isValid() ? QVariant(r.d) : QVariant()});
        BoundValues v;
        v.whole(2);
        if (r.nullName)
            v.null();
        else
            v.text(r.name);
        v.text(r.code).number(r.qty).whole(r.n);
        if (r.d.isValid())
            v.date(r.d);
        else
            v.null();
        c->Execute(insert, v);
    }
    const QueryResult byVariant =
        c->query(QStringLiteral("SELECT Name, Code, Qty, N, D FROM BV WHERE Tag = 1 ORDER BY K"));
    const QueryResult byKind = c->query(QStringLiteral("SELECT Name, Code, Qty, N, D FROM BV WHERE Tag = 2 ORDER BY K"));
    QCOMPARE(byKind.rows, qsizetype(rows.size()));
    for (qsizetype row = 0; row < byKind.rows; ++row)
        for (int col = 0; col < 5; ++col) {
            const QVariant want = byVariant.value(row, col), got = byKind.value(row, col);
            QVERIFY2(got.isNull() == want.isNull() && got.typeId() == want.typeId() && got == want,
                     qPrintable(QStringLiteral("row %1 column %2: %3 for %4")
                                    .arg(row)
                                    .arg(col)
                                    .arg(got.toString(), want.toString())));
        }
    QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM BV WHERE Name IS NULL")).toInt(), 2);
    QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM BV WHERE Name = ''")).toInt(), 2);

    // The key of a new row, from the insert itself.
    BoundValues k;
    k.whole(3).text(u"key").text(u"k").number(1).whole(1).null();
    const qint64 key = c->returnedKey(insert + QStringLiteral(" RETURNING K"), k);
    QVERIFY(key > 0);
    QCOMPARE(c->scalar(QStringLiteral("SELECT max(K) FROM BV")).toLongLong(), key);
    QCOMPARE(c->scalar(QStringLiteral("SELECT Name FROM BV WHERE K = ?"), {key}).toString(), QStringLiteral("key"));

    // The same refusals as of the same texts given as QVariants.
    auto refusal = [](const std::function<void()> &run) -> ErrorItem {
        try {
            run();
        } catch (const Error &e) {
            return e.item();
        }
        return {};
    };
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    for (const QString &bad : {nul, QStringLiteral("toolong")}) {
        const ErrorItem byVariantError =
            refusal([&] { c->Execute(insert, {4, QStringLiteral("n"), bad, 0, 0, QVariant()}); });
        BoundValues b;
        b.whole(4).text(u"n").text(bad).number(0).whole(0).null();
        const ErrorItem byKindError = refusal([&] { c->Execute(insert, b); });
        QVERIFY(!byVariantError.Description.isEmpty());
        QCOMPARE(byKindError.Description, byVariantError.Description);
        QCOMPARE(byKindError.SQLState, byVariantError.SQLState);
    }
    QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM BV WHERE Tag = 4")).toInt(), 0);

    // Three statements given as literals, run in turn: each writes its own rows.
    for (int round = 0; round < 10; ++round) {
        BoundValues v;
        v.whole(10).text(QString::number(round)).text(u"a").number(round).whole(round).null();
        c->Execute(insert, v);
        v.clear();
        v.whole(round);
        c->Execute(QStringLiteral("UPDATE BV SET N = N + 100 WHERE Tag = 10 AND N = ?"), v);
        v.clear();
        v.whole(11);
        c->Execute(QStringLiteral("DELETE FROM BV WHERE Tag = ?"), v);
    }
    QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM BV WHERE Tag = 10 AND N >= 100")).toInt(), 10);
    c->Close();
}


void tst_ConnectionStatements::manyRowsAtOnce_data()
{
    addEngines();
}

// One statement for many rows (a document's lines): on a server they go in
// one round trip. They write what the statements one by one write, a failing
// row throws its error and stops the rest, outside a transaction nothing of
// the lot stays, inside one the transaction is rolled back as after any
// failure, and the connection goes on working.
void tst_ConnectionStatements::manyRowsAtOnce()
{
    QFETCH(QString, engine);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text}, Qty {double})")));
    db.exec(QStringLiteral("CREATE UNIQUE INDEX T_Name ON T (Name)"));
    ConnectionPtr c = db.connection();
    const QString insert = QStringLiteral("INSERT INTO T (Name, Qty) VALUES (?, ?)");
    int statements = 0;
    c->setStatementLog([&statements, insert](const QString &sql) { statements += sql == insert ? 1 : 0; });
    std::vector<QVariantList> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back({QStringLiteral("row %1").arg(i), i == 7 ? QVariant() : QVariant(i * 0.25)});
    QCOMPARE(c->executeMany(insert, rows), 50);
    QCOMPARE(statements, 50); // each row's statement counted, as Execute counts it
    const ConnectionPtr other = db.openAnother();
    const QString sum = QStringLiteral("SELECT count(*), sum(Qty), count(Qty) FROM T");
    QueryResult r = other->query(sum);
    QCOMPARE(r.value(0, 0).toInt(), 50);
    QCOMPARE(r.value(0, 1).toDouble(), 0.25 * (1225 - 7));
    QCOMPARE(r.value(0, 2).toInt(), 49);

    // Updates by key, one of them of no row: the rows changed in all.
    std::vector<QVariantList> updates;
    for (int i = 0; i < 10; ++i)
        updates.push_back({100 + i, QStringLiteral("row %1").arg(i == 3 ? 999 : i)});
    QCOMPARE(c->executeMany(QStringLiteral("UPDATE T SET Qty = ? WHERE Name = ?"), updates), 9);
    QCOMPARE(other->scalar(QStringLiteral("SELECT Qty FROM T WHERE Name = 'row 9'")).toDouble(), 109.0);

    // The third row breaks the unique index: outside a transaction none of
    // the lot stays.
    std::vector<QVariantList> clash{{QStringLiteral("new 1"), 1}, {QStringLiteral("new 2"), 2},
                                    {QStringLiteral("row 4"), 3}, {QStringLiteral("new 4"), 4}};
    bool thrown = false;
    try {
        c->executeMany(insert, clash);
    } catch (const Error &e) {
        thrown = true;
        QVERIFY(Connection::isUniqueViolation(e.item()));
        QVERIFY(!c->Errors().isEmpty());
    }
    QVERIFY(thrown);
    QCOMPARE(c->transactionDepth(), 0);
    QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM T WHERE Name LIKE 'new%'")).toInt(), 0);

    // Inside a transaction: the failure is thrown, the caller rolls back,
    // and the connection goes on with the next statements.
    c->BeginTrans();
    c->Execute(QStringLiteral("UPDATE T SET Qty = 0 WHERE Name = 'row 1'"));
    thrown = false;
    try {
        c->executeMany(insert, clash);
    } catch (const Error &e) {
        thrown = true;
        QVERIFY(Connection::isUniqueViolation(e.item()));
    }
    QVERIFY(thrown);
    c->RollbackTrans();
    QCOMPARE(other->scalar(QStringLiteral("SELECT Qty FROM T WHERE Name = 'row 1'")).toDouble(), 101.0);
    QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM T WHERE Name LIKE 'new%'")).toInt(), 0);
    clash[2][0] = QStringLiteral("new 3");
    c->BeginTrans();
    QCOMPARE(c->executeMany(insert, clash), 4);
    c->CommitTrans();
    QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM T WHERE Name LIKE 'new%'")).toInt(), 4);
    QCOMPARE(c->query(sum).value(0, 0).toInt(), 54);
}

TRO_TEST_GUILESS_MAIN(tst_ConnectionStatements)
#include "tst_connection_statements.moc"
