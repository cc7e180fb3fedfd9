/*
 * Checks the translation of SQL text between dialects at two levels. Pure text tests compare what
 * SqlDialect::rewrite() and identifiers() return with exact expected strings and need no database.
 * The row tests then run a file text and a server text for the same question against a small Item
 * table and expect the same values from both. A last test runs only with a server and checks the
 * settings its session starts with.
 */
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlDialect.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using namespace ado;
using TestSupport::TestDatabase;

// Qt Test runs the private slots in turn, and calls a slot ending in _data first to fill the table
// that its namesake reads with QFETCH, so the two names of a pair must change together.
class tst_SqlDialect : public QObject
{
    Q_OBJECT
private slots:
    void rewrite_data();
    void rewrite();
    void identifiers();
    void sameRowsOnBothEngines_data();
    void sameRowsOnBothEngines();
    void serverSessionDefaults();
};

void tst_SqlDialect::rewrite_data()
{
    // The engine is stored as an int, which rewrite() casts back to Engine.
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    const int L = int(Engine::SQLite), P = int(Engine::PostgreSQL);
    QTest::newRow("top") << L << "select top 5 * from T order by a" << "select * from T order by a LIMIT 5";
    QTest::newRow("distinct top, semicolon") << L << "select distinct top 1 a from T;" << "select distinct a from T LIMIT 1;";
    // Each LIMIT belongs at the end of its own sub-select, before the closing bracket, not at the
    // end of the whole statement.
    QTest::newRow("top in a sub-select") << L << "select * from (select top 2 a from T order by a) x where b in (select top 1 c from U)"
                                         << "select * from (select a from T order by a LIMIT 2) x where b in (select c from U LIMIT 1)";
    // Without a number after it, top is an ordinary column name and stays.
    QTest::newRow("column named top") << L << "select top from T" << "select top from T";
    QTest::newRow("derived table") << L << "select x.a from [SELECT a FROM T WHERE b = #1/2/2024#]. AS x"
                                   << "select x.a from (SELECT a FROM T WHERE b = '2024-01-02 00:00:00') AS x";
    // Dates are month first: 03/05 becomes 5 March, written year first.
    QTest::newRow("date") << L << "where D >= #03/05/2024#" << "where D >= '2024-03-05 00:00:00'";
    QTest::newRow("date two-digit year and time") << L << "#3/5/24 1:05 PM#" << "'2024-03-05 13:05:00'";
    QTest::newRow("date 1999") << L << "#12/31/99#" << "'1999-12-31 00:00:00'";
    QTest::newRow("IsNull one argument") << L << "IIf(IsNull(a), 0, isnull (b.c))" << "IIf((a IS NULL), 0, (b.c IS NULL))";
    // The comma inside f(1, 2) must not count: this call has two arguments, not three, and so
    // becomes ifnull instead of a null test.
    QTest::newRow("isnull two arguments") << L << "isnull(sum(a), f(1, 2))" << "ifnull(sum(a), f(1, 2))";
    // Only the ampersands outside the quotes are operators; the one within ' & ' is data.
    QTest::newRow("ampersand joins texts") << L << "a & ' & ' & b" << "a || ' & ' || b";
    QTest::newRow("strings untouched") << L << "'it''s #1/1/2024# top 5 IsNull(x) ?'" << "'it''s #1/1/2024# top 5 IsNull(x) ?'";
    QTest::newRow("comment untouched") << L << "-- select top 5\nselect 1" << "-- select top 5\nselect 1";
    QTest::newRow("brackets kept on SQLite") << L << "select [Sales Price] from T" << "select [Sales Price] from T";
    QTest::newRow("hash that is no date") << L << "select a # b" << "select a # b";
    QTest::newRow("server top") << P << "select top 5 a from T" << "select a from T LIMIT 5";
    // Placeholders are numbered in order of appearance, skipping the quoted '?', so c gets $2. A
    // bracketed name with a space needs double quotes, a plain one loses its brackets.
    QTest::newRow("server brackets and placeholders")
        << P << "select [ProductName], [Sales Price] from T where a = ? and b = '?' and c = ?"
        << "select ProductName, \"Sales Price\" from T where a = $1 and b = '?' and c = $2";
    QTest::newRow("server isnull kept") << P << "isnull(a,0) + IsNull(b)" << "isnull(a,0) + (b IS NULL)";
    // Brackets directly after a name are a subscript here, not a quoted name.
    QTest::newRow("server array subscript") << P << "i.indkey[0]" << "i.indkey[0]";
    QTest::newRow("server ampersand kept") << P << "a & 4" << "a & 4";
}

void tst_SqlDialect::rewrite()
{
    QFETCH(int, engine);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(SqlDialect::rewrite(in, Engine(engine)), out);
}

// Names come back in order of appearance, keywords included, without their brackets or quotes; a
// doubled quote gives one, and the text 'Str' is no identifier.
void tst_SqlDialect::identifiers()
{
    QCOMPARE(SqlDialect::identifiers("select Qty AS [On Hand], \"Full\"\"Name\" from T where x = 'Str'"),
             QStringList({"select", "Qty", "AS", "On Hand", "Full\"Name", "from", "T", "where", "x"}));
}

void tst_SqlDialect::sameRowsOnBothEngines_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QString>("rows");
    // Expected values are the first column of each row, joined by a bar. In "dates", Bolt at
    // midnight on 5 March is just included and Nut, one minute before it, is not; read day first,
    // the limit would be 3 May and no row would match.
    const struct { const char *name, *file, *server, *rows; } cases[] = {
        // The server sorts Null last ascending and first descending: its texts say where they go.
        {"top", "select top 2 Name from Item order by Qty desc", "select top 2 Name from Item order by Qty desc nulls last", "Cog|Bolt"},
        {"derived table",
         "select x.Name from [SELECT Name, Qty FROM Item WHERE Qty > 1]. AS x order by x.Name",
         "select x.Name from (SELECT Name, Qty FROM Item WHERE Qty > 1) AS x order by x.Name", "Bolt|Cog"},
        {"dates", "select Name from Item where Made >= #03/05/2024# order by Name",
         "select Name from Item where Made >= '03/05/2024' order by Name", "Bolt|Cog"},
        {"null tests", "select IIf(IsNull(Qty), -1, Qty) AS Q from Item order by Name",
         "select case when Qty is null then -1 else Qty end AS Q from Item order by Name", "5|7|-1"},
        {"two-argument isnull", "select isnull(Qty, 0) AS Q from Item order by Name",
         "select isnull(Qty, 0) AS Q from Item order by Name", "5|7|0"},
        {"iif", "select iif(Qty > 5, 'big', 'small') AS S from Item where Qty is not null order by Name",
         "select iif(Qty > 5, 'big', 'small') AS S from Item where Qty is not null order by Name", "small|big"},
        {"texts ignore case", "select Name from Item where Name = 'BOLT' or Name like 'co%'",
         "select Name from Item where Name = 'BOLT' or Name like 'co%'", "Bolt|Cog"},
        {"joining texts", "select Name & '-' & Code AS NC from Item order by Name",
         "select Name + '-' + Code AS NC from Item order by Name", "Bolt-b1|Cog-c1|Nut-n1"},
        {"last aggregate", "select Last(Name) AS L from (select Name from Item order by Name)",
         "select Last(Name) AS L from (select Name from Item order by Name) s", "Nut"},
    };
    // Every case runs once per engine, with the engine in the row's name to tell failures apart.
    for (const QString &e : TestSupport::engines())
        for (const auto &c : cases)
            QTest::newRow(qPrintable(e + ": " + c.name)) << e << c.file << c.server << c.rows;
}

void tst_SqlDialect::sameRowsOnBothEngines()
{
    TRO_FETCH_ENGINE(engine);
    QFETCH(QString, fileText);
    QFETCH(QString, serverText);
    QFETCH(QString, rows);
    TestDatabase db(engine);
    db.exec(db.ddl("CREATE TABLE Item (ItemKey {key}, Name {text}, Code {text}, Qty {double}, Made {date})"));
    // Nut has no Qty, which the null, top and derived table cases depend on. ItemKey is left out,
    // so the database has to assign it.
    db.connection()->Execute("INSERT INTO Item (Name, Code, Qty, Made) VALUES (?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?)",
                             {"Bolt", "b1", 5, QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                              "Cog", "c1", 7, QDateTime(QDate(2024, 4, 1), QTime(9, 30)),
                              "Nut", "n1", QVariant(), QDateTime(QDate(2024, 3, 4), QTime(23, 59))});
    Recordset rs;
    rs.Open(db.isServer() ? serverText : fileText, db.connection(), adOpenStatic, adLockReadOnly);
    QStringList got;
    // A Null would add an empty text here, so the null cases turn it into -1 or 0 to make it
    // visible.
    for (; !rs.EOF_(); rs.MoveNext())
        got << rs.value(0).toString();
    QCOMPARE(got.join('|'), rows);
}

void tst_SqlDialect::serverSessionDefaults()
{
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db("postgres");
    ConnectionPtr c = db.connection();
    // Month first, as the program writes quoted dates.
    QCOMPARE(c->scalar("select CAST('03/05/2024' AS timestamp)").toDateTime().date(), QDate(2024, 3, 5));
    // PostgreSQL has no getdate() of its own, so this works only if the connection has defined it.
    QVERIFY(c->scalar("select getdate()").toDateTime().isValid());
    // The command time-out becomes the statement time-out.
    c->setCommandTimeout(1);
    // The three-second sleep outlasts the one-second limit, so the server cancels it and reports
    // 57014, its code for a cancelled query.
    QVERIFY_THROWS_EXCEPTION(ado::Error, c->Execute("select pg_sleep(3)"));
    QCOMPARE(c->Errors().value(0).SQLState, QStringLiteral("57014"));
    QVERIFY2(c->Errors().value(0).Description.startsWith(
                 QStringLiteral("The server database did not finish this command within 1 seconds")),
             qPrintable(c->Errors().value(0).Description));
    // The limit is in seconds, and the server shows 600 of them as 10min. Raising it also keeps
    // the one-second limit from cutting off the statements below.
    c->setCommandTimeout(600);
    QCOMPARE(c->scalar("select current_setting('statement_timeout')").toString(), QStringLiteral("10min"));
    // No just-in-time compilation of the item lists' per-item seeks.
    QCOMPARE(c->scalar("select current_setting('jit')").toString(), QStringLiteral("off"));
    // Installing the functions again is harmless.
    c->installServerFunctions();
}

TRO_TEST_GUILESS_MAIN(tst_SqlDialect)
#include "tst_sqldialect.moc"
