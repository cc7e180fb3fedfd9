// The schema upgrade on both engines: the version parse, an up-to-date
// database (nothing changed, no DDL), an empty Company table, an old database
// brought to the current schema with its rows kept, failures in guarded and
// unguarded steps, and the version-gated view replacements.

#include "core/Module1.h"
#include "database/schema/DatabaseFile.h"
#include "database/schema/Schema.h"
#include "platform/ado/Transaction.h"
#include "database/schema/Seeds.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Recordset.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Schema, trigger and view texts differ by engine, so the helpers below turn the fixture's server
// flag into the enum those generators take. Passing the wrong engine would give the database DDL
// in the other dialect.
ado::Engine schemaEngine(const TestSupport::TestDatabase &db)
{
    return db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
}

// A database as the template and the table script make it: every table,
// every view, the reference rows, the company row and location 1.
void makeCurrent(TestSupport::TestDatabase &db)
{
    // The order matters: the views read the tables, so the table script runs first, and the seed
    // rows need their tables. A failed QVERIFY2 returns from this helper alone, so a caller that
    // must not go on asks QTest::currentTestFailed() afterwards.
    ado::ConnectionPtr c = db.connection();
    if (!db.isServer()) // a throw-away file: no need to wait for the disk
        c->executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
    c->executeScript(Schema::ddlScript(schemaEngine(db)));
    QString error;
    QVERIFY2(ViewInstaller::installAllViews(*c, &error), qPrintable(error));
    Seeds::seedReferenceTables(*c);
    Seeds::writeUpgradeRows(*c);
}

// A few documents: an item, a customer, an invoice with two lines, a sales
// order with a line, a receipt with a line.
void addDocuments(TestSupport::TestDatabase &db)
{
    // The literal keys rest on Product and Customer being empty: the first row inserted gets key
    // 1, and the later rows refer to it. The totals agree with the lines: 2 + 1 pieces at 4.75
    // give 14.25, 2 at 4.75 give 9.5, and 10 at 2.5 give 25. Later tests count on these figures,
    // for example a quantity sum of 3 over the invoice lines.
    db.exec(QStringLiteral(
        "INSERT INTO Product (ProductName, FullName, YourCost, SalesPrice) VALUES ('W-1', 'Widget', 2.5, 4.75);"
        "INSERT INTO Customer (CompanyName, FullName) VALUES ('Acme', 'Acme Ltd');"
        "INSERT INTO Invoice (InvNomer, Customer, Total, Notes) VALUES ('1001', 1, 14.25, 'first');"
        "INSERT INTO InvoiceDetail (InvNomer, ProductKey, Quantity, UnitPrice, Warehouse) VALUES ('1001', 1, 2, 4.75, 1);"
        "INSERT INTO InvoiceDetail (InvNomer, ProductKey, Quantity, UnitPrice, Warehouse) VALUES ('1001', 1, 1, 4.75, 1);"
        "INSERT INTO SOrder (InvNomer, Customer, Total) VALUES ('S1', 1, 9.5);"
        "INSERT INTO OrderDetail (InvNomer, ProductKey, Quantity, UnitPrice) VALUES ('S1', 1, 2, 4.75);"
        "INSERT INTO Receiver (ReceiverNomer, Total) VALUES ('R1', 25);"
        "INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, Quantity, UnitPrice, Warehouse) VALUES ('R1', 1, 10, 2.5, 1)"));
}

// LIMIT 0 returns the column list without reading a row, and it works for views as well as tables.
// Names come back in lower case because PostgreSQL folds unquoted names while SQLite keeps the
// spelling of the DDL, so callers compare with lower-case text, such as "salesprice2".
QStringList columnsOf(const ado::ConnectionPtr &c, const QString &name)
{
    QStringList out;
    for (const ado::ColumnInfo &col : c->query(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(name)).columns)
        out << col.name.toLower();
    return out;
}

// Tells whether a table or view can really be read, not merely whether its name exists. SQLite
// accepts a view over columns that are not there and reports it only when the view is used, so a
// look-up in the catalogue would not do. Any ado::Error counts as "no".
bool opens(const ado::ConnectionPtr &c, const QString &name)
{
    try {
        c->query(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(name));
        return true;
    } catch (const ado::Error &) {
        return false;
    }
}

// Every value of the table's rows in key order, as "column=value" texts.
QStringList snapshot(const ado::ConnectionPtr &c, const QString &table, const QStringList &only = {})
{
    // The table has to be one the schema lists, since its key column gives the order. Without that
    // ORDER BY, two snapshots of the same rows could differ only in the order in which the engine
    // returned them.
    const Schema::Table *t = Schema::table(table);
    const ado::QueryResult r = c->query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, t->keyColumn()));
    QStringList out;
    const size_t n = r.columns.size();
    for (qsizetype row = 0; row < r.rows; ++row)
        for (size_t i = 0; i < n; ++i) {
            // Names in `only` must be lower case to match here; an empty list means all columns.
            // oldDatabase uses it to compare just the columns that existed before the upgrade.
            const QString name = r.columns[i].name.toLower();
            if (!only.isEmpty() && !only.contains(name))
                continue;
            // NULL is written out so that it differs from an empty text: "Invoice[0].notes=NULL"
            // against "Invoice[0].notes=". A first invoice of 14.25 gives
            // "Invoice[0].total=14.25". The row number in brackets is the position in key order,
            // not the key.
            const QVariant v = r.value(row, int(i));
            out << QStringLiteral("%1[%2].%3=%4").arg(table).arg(row).arg(name,
                                                                          v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
    return out;
}

// Drops every view (on the server with CASCADE, last first).
void dropAllViews(TestSupport::TestDatabase &db)
{
    // Later views may read earlier ones, hence the reversed list. IF EXISTS lets the loop go on
    // when a CASCADE has already taken a view, and SQLite has no CASCADE for DROP VIEW, so the two
    // engines need separate texts.
    QStringList names = ModuleSQL::viewNames();
    std::reverse(names.begin(), names.end());
    for (const QString &v : names)
        db.exec(db.isServer() ? QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(v)
                              : QStringLiteral("DROP VIEW IF EXISTS %1").arg(v));
}

// Creates those views of the catalogue that the schema as it stands allows.
void createPossibleViews(TestSupport::TestDatabase &db, const QStringList &except)
{
    // Goes through the catalogue in its own order, so that a view is made after those before it in
    // the list. Names in `except` are left out even where the schema would allow them, which gives
    // the upgrade views to add.
    ado::ConnectionPtr c = db.connection();
    for (const QString &v : ModuleSQL::viewNames()) {
        if (except.contains(v))
            continue;
        // A successful createView is not enough: SQLite stores a view without resolving its
        // columns. One that was made but cannot be read is dropped again, so an old database does
        // not hold broken views.
        if (ViewInstaller::createView(*c, v) && !opens(c, v))
            ViewInstaller::dropView(*c, v);
    }
}

// Views and triggers that use the column must be gone before this is called, since the engines
// refuse to drop a column that something still reads. makeOld therefore drops both kinds first.
// The table must be known to the schema.
void dropColumn(TestSupport::TestDatabase &db, const QString &table, const QString &column)
{
    // SQLite refuses to drop a column that an index uses, so each index naming it goes first. IF
    // EXISTS is needed because an index over several columns may have gone with an earlier one of
    // them, and some indexes exist on one engine only.
    for (const Schema::Index &i : Schema::table(table)->indexes)
        if (i.columns.contains(column, Qt::CaseInsensitive))
            db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(i.name));
    db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
}

// Drops the triggers of the document tables.
void dropDocumentTriggers(TestSupport::TestDatabase &db)
{
    // PostgreSQL names a trigger within its table and so needs the ON part; in SQLite the name
    // alone is enough. On the server this removes the triggers only, while the functions they call
    // stay in the database.
    for (const Schema::Trigger &t : Schema::triggers(db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite))
        db.exec(db.isServer() ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(t.name, t.table)
                              : QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(t.name));
}

// An older database: the current one without the columns, tables, views and
// triggers later versions added, holding a few documents, stored version
// 2.3.10.
void makeOld(TestSupport::TestDatabase &db)
{
    // Works backwards from the current schema. The documents go in while the triggers and columns
    // are still there; views and triggers must then go before the columns they mention can be
    // dropped.
    makeCurrent(db);
    addDocuments(db);
    dropAllViews(db);
    dropDocumentTriggers(db);
    // Not each of these headers has both columns, so the schema is asked before a drop; dropping a
    // column that does not exist would be an error.
    for (const char *t : {"Invoice", "SOrder", "Estimate", "POrder", "Receiver", "Payment", "PaymentVen"})
        for (const char *col : {"Revision", "PaidRevision"})
            if (Schema::table(QString::fromLatin1(t))->column(QString::fromLatin1(col)))
                dropColumn(db, QString::fromLatin1(t), QString::fromLatin1(col));
    for (const QString &t : {QStringLiteral("Invoice"), QStringLiteral("SOrder"), QStringLiteral("Estimate")})
        for (const QString &col : {QStringLiteral("Fee"), QStringLiteral("Note2"), QStringLiteral("CurrKey"),
                                   QStringLiteral("ExchangeRate"), QStringLiteral("ShippingIncTax")})
            dropColumn(db, t, col);
    // Takes away the price levels 2 to 4, nine columns in all, from SalesPrice2 to MethodSales4.
    // Level 1 has no number in its name and stays, as the old database has it.
    for (int n = 2; n <= 4; ++n)
        for (const char *col : {"SalesPrice", "PercentSales", "MethodSales"})
            dropColumn(db, QStringLiteral("Product"), QString::fromLatin1(col) + QString::number(n));
    for (const char *col : {"Tax", "PriceWithTax", "AmountWithTax"})
        dropColumn(db, QStringLiteral("InvoiceDetail"), QString::fromLatin1(col));
    dropColumn(db, QStringLiteral("OrderDetail"), QStringLiteral("AllocStatus"));
    for (const char *col : {"RMAEdit", "RMAList", "RMANew"})
        dropColumn(db, QStringLiteral("Users"), QString::fromLatin1(col));
    // DROP TABLE has no CASCADE here, so on the server a table that others depend on would have to
    // come after them. Keep that in mind when adding to or reordering this list.
    for (const char *t : {"CustomerRMAdocs", "CustomerRMA", "StatusRMA", "LogEvent", "Currencies"})
        db.exec(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(t)));
    // Made before the template-in-use check sought its tables by index.
    for (const char *t : {"Invoice", "Customer", "PaymentVen", "Receiver"})
        db.exec(QStringLiteral("DROP INDEX IF EXISTS Ind_%1_TemplateKey").arg(QString::fromLatin1(t)));
    // Made before the sales-history import found its buyers and items by index.
    for (const char *t : {"Customer", "Vendor"})
        for (const char *col : {"Contact", "Email"})
            db.exec(QStringLiteral("DROP INDEX IF EXISTS Ind_%1_%2").arg(QString::fromLatin1(t), QString::fromLatin1(col)));
    db.exec(QStringLiteral("DROP INDEX IF EXISTS Ind_Product_InvDescription; DROP INDEX IF EXISTS Hash_Product_InvDescription"));
    // Runs last, when the columns and tables have gone, so that only views the reduced schema can
    // serve come back. The four names are withheld in any case, so the upgrade has to make at
    // least these.
    createPossibleViews(db, {QStringLiteral("InvPay2"), QStringLiteral("SerialShipping"),
                             QStringLiteral("SOrderReport2"), QStringLiteral("AllocatedReport")});
    // The version decides which gated steps apply: "2.3.10" parses to 203010, below the current
    // 401080. The ListID is set to a known text so that oldDatabase can show that an existing
    // identity is kept.
    db.exec(QStringLiteral("UPDATE Company SET TaxHead='2.3.10', ListID='OLD-ID'"));
}

// The database holds every table, column, view and trigger of the current schema.
void verifyCurrent(const ado::ConnectionPtr &c)
{
    // Goes by Schema::tables() and not by a list of its own, so a table, column or index added to
    // the schema is checked here without a change to the test. A failure returns from this
    // function only.
    for (const Schema::Table &t : Schema::tables()) {
        QVERIFY2(opens(c, t.name), qPrintable(t.name));
        const QStringList have = columnsOf(c, t.name);
        for (const Schema::Column &col : t.columns)
            QVERIFY2(have.contains(col.name.toLower()), qPrintable(t.name + u'.' + col.name));
        // An index marked fileOnly is expected in a database file and passed over on the server.
        // Hash indexes are the reverse case: only PostgreSQL is asked for them.
        for (const Schema::Index &i : t.indexes)
            if (!i.fileOnly || c->engine() == ado::Engine::SQLite)
                QVERIFY2(ModuleSQL::IndexExists(c, t.name, i.name), qPrintable(t.name + u' ' + i.name));
        if (c->engine() == ado::Engine::PostgreSQL)
            for (const Schema::Index &i : t.hashIndexes)
                QVERIFY2(ModuleSQL::IndexExists(c, t.name, i.name), qPrintable(t.name + u' ' + i.name));
    }
    // Every trigger of the document tables.
    {
        // On the server the internal triggers are left out because PostgreSQL makes those itself,
        // for foreign keys among others. Names are compared in lower case, since the server stores
        // unquoted names folded and the file keeps them as written.
        const bool server = c->engine() == ado::Engine::PostgreSQL;
        const ado::QueryResult r = c->query(
            server ? QStringLiteral("SELECT tgname FROM pg_trigger WHERE NOT tgisinternal")
                   : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"));
        QStringList have;
        for (qsizetype i = 0; i < r.rows; ++i)
            have << r.value(i, 0).toString().toLower();
        for (const Schema::Trigger &t : Schema::triggers(c->engine()))
            QVERIFY2(have.contains(t.name.toLower()), qPrintable(t.name));
    }
    // Each view is opened and not just looked up, because a view over a column that is gone still
    // has its entry in a SQLite file.
    for (const QString &v : ModuleSQL::viewNames())
        QVERIFY2(opens(c, v), qPrintable(QStringLiteral("view ") + v));
}

// Makes any later UPDATE of the table fail, to stop an upgrade step part-way. ALTER TABLE does not
// fire the trigger, so a step's new columns are added before its update is refused. allowUpdate
// takes the trigger away again.
void failOnUpdate(TestSupport::TestDatabase &db, const QString &table)
{
    if (db.isServer()) {
        // PostgreSQL triggers must call a function, so one is made first. allowUpdate drops the
        // trigger but not this function, so failOnUpdate can be called once per server database; a
        // second CREATE FUNCTION of the same name would be refused.
        db.exec(QStringLiteral("CREATE FUNCTION refuse_update() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 FOR EACH STATEMENT "
                               "EXECUTE FUNCTION refuse_update()").arg(table));
    } else {
        // SQLite triggers fire per row, so here the table must hold a row that the update touches,
        // while the server's statement trigger fires even for none. ABORT undoes the failing
        // statement but leaves the transaction open, so undoing earlier statements of a step is up
        // to the upgrade.
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(table));
    }
}

void allowUpdate(TestSupport::TestDatabase &db, const QString &table)
{
    db.exec(db.isServer() ? QStringLiteral("DROP TRIGGER refuse ON %1").arg(table) : QStringLiteral("DROP TRIGGER refuse"));
}

// Lets a test show that not one byte of a database file changed. A file that cannot be opened
// gives an empty array, which differs from any digest, since a SHA-256 digest is 32 bytes long.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Tests of the schema upgrade, run once for each engine row. Apart from the version parse, a test
// builds its own database, sets it back or changes it, calls ModuleSQL::UpgradeSchemaOn and
// compares what is there afterwards. They share process-wide state in ModuleSQL: the "already
// upgraded" flag, the company identity and the two lists of duplicates.
class tst_SchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    // Global data of the whole class: Qt Test repeats the test functions for each engine row added
    // here, and TRO_FETCH_GLOBAL_ENGINE reads which one applies.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // Runs before each test and each data row. The flag outlives a database, so without this reset
    // an upgrade done by one test would turn the next test's UpgradeSchemaOn into a call that does
    // nothing.
    void init() { ModuleSQL::ClearSchemaUpgraded(); }

    void versionParse_data();
    void versionParse();
    void statementLogCountsRepeats();
    void upToDate();
    void startupCheck_data();
    void startupCheck();
    void emptyCompany();
    void oldDatabase();
    void triggersOfAnEarlierVersion();
    void unguardedFailure();
    void guardedFailure();
    void gatedReplacements_data();
    void gatedReplacements();
    void newDatabasesAlike();
    void numberIndexes();
    void stockIndexesAndViews();
    void coveringLineIndexes();
    void headerHashIndexes();
    void duplicateNumbers();
    void barCodesHeldOnce();
    void duplicateBarCodes();
    void viewColumnsAdded();
    void damagedFile_data();
    void damagedFile();

private:
    // Not a slot, so Qt Test does not run it by itself. newDatabasesAlike calls it inside a try
    // block, which keeps the handling of database errors out of this long body.
    void makeAndCompareNewDatabases();
};

void tst_SchemaUpgrade::versionParse_data()
{
    // The code is major * 100000 + minor * 1000 + revision, so versions compare as plain numbers.
    // "4.1.80" gives 400000 + 1000 + 80 = 401080, and "2.3.10" gives 200000 + 3000 + 10 = 203010.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("current") << "4.1.80" << 401080;
    QTest::newRow("2.3.10") << "2.3.10" << 203010;
    // The revision counts as a number and is not filled up on the right: "8" is 8, so 4.1.8 is
    // older than 4.1.80.
    QTest::newRow("revision not padded") << "4.1.8" << 401008;
    // Only the first two characters of the revision are used, so "800" is read as 80 and the code
    // equals that of 4.1.80.
    QTest::newRow("two characters of revision") << "4.1.800" << 401080;
    // Without a second dot the minor part is not counted either: the result is 400000, not 401000,
    // the same as for "4" alone.
    QTest::newRow("no second dot") << "4.1" << 400000;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks around") << "  4.1.80 " << 401080;
    // A part that is no number counts as 0 and the others still count: 0 + 1 * 1000 + 5 = 1005.
    QTest::newRow("part not a number") << "x.1.5" << 1005;
    QTest::newRow("major only") << "4" << 400000;
}

void tst_SchemaUpgrade::versionParse()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(ModuleSQL::ParseVersion(text).code(), code);
}

// The log the DDL checks read sees every statement the engine runs, also a
// prepared statement run again and a repeated query or script.
void tst_SchemaUpgrade::statementLogCountsRepeats()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    ado::ConnectionPtr c = db.connection();
    // db.ddl puts the engine's own types in place of {key} and {text}, so one text serves both
    // engines. The table is made before the log is set, so this statement is not among the ten
    // counted below.
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text})")));
    QStringList log;
    // The callback holds a reference to the local list. It has to be taken off the connection
    // before the list goes out of scope, which is why the tests set an empty log when they are
    // done.
    c->setStatementLog([&](const QString &sql) { log << sql; });
    const QString insert = QStringLiteral("INSERT INTO T (Name) VALUES (?)");
    // The log holds the statement's text with its placeholder, not the bound values, so five
    // different rows count as five equal entries.
    for (int i = 0; i < 5; ++i)
        c->Execute(insert, {QStringLiteral("row %1").arg(i)});
    for (int i = 0; i < 3; ++i)
        c->scalar(QStringLiteral("SELECT COUNT(*) FROM T"));
    // The second run finds the index and changes nothing, yet it must be logged as well. The DDL
    // checks in other tests would otherwise overlook a needless CREATE ... IF NOT EXISTS.
    const QString index = QStringLiteral("CREATE INDEX IF NOT EXISTS TName ON T (Name)");
    c->Execute(index);
    c->Execute(index);
    c->setStatementLog({});
    QCOMPARE(log.count(insert), 5);
    QCOMPARE(log.count(QStringLiteral("SELECT COUNT(*) FROM T")), 3);
    QCOMPARE(log.count(index), 2);
    // 5 inserts, 3 counts and 2 index statements. The total shows that the connection logs nothing
    // of its own in between; the count query on the next line is not logged, as the callback is
    // off by then.
    QCOMPARE(log.size(), 10);
    QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 5);
}

void tst_SchemaUpgrade::upToDate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    addDocuments(db);
    ado::ConnectionPtr c = db.connection();
    ModuleSQL::UpgradeSchemaOn(c); // the first run gives the database its identity
    // Taken after the first run, because that run may still write to the Company row. From here on
    // the two snapshots must not change.
    const QStringList company = snapshot(c, QStringLiteral("Company"));
    const QStringList invoices = snapshot(c, QStringLiteral("Invoice"));

    // Without clearing the flag the next call would return at once, and the checks on the log
    // would say nothing about the upgrade itself.
    ModuleSQL::ClearSchemaUpgraded();
    QStringList log;
    c->setStatementLog([&](const QString &sql) { log << sql; });
    ModuleSQL::UpgradeSchemaOn(c);
    QVERIFY(ModuleSQL::SchemaUpgraded());
    // Matches only at the start of a statement, after blanks, so a query that mentions one of
    // these words further on is not taken for DDL.
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|DROP|ALTER)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QString &s : log)
        QVERIFY2(!ddl.match(s).hasMatch(), qPrintable(s));
    // An empty log would let the loop above pass without having checked anything. This shows that
    // the second run did look at the database.
    QVERIFY(!log.isEmpty());
    QCOMPARE(snapshot(c, QStringLiteral("Company")), company);
    QCOMPARE(snapshot(c, QStringLiteral("Invoice")), invoices);

    // A database file that needs no change is not written to (nor read
    // through for damage: an ordinary start stays as fast).
    if (!db.isServer()) {
        // Compares the whole file and so also notices writes that leave all values as they were,
        // such as an UPDATE to the same value, which the snapshots cannot see.
        const QByteArray before = fileHash(db.filePath());
        ModuleSQL::ClearSchemaUpgraded();
        ModuleSQL::UpgradeSchemaOn(c);
        QCOMPARE(fileHash(db.filePath()), before);
    }

    // A second call in the same run does nothing at all.
    log.clear();
    // The flag is still set from the run before, so not even a reading statement may appear. The
    // log was emptied just above and is still attached to the connection.
    ModuleSQL::UpgradeSchemaOn(c);
    QVERIFY2(log.isEmpty(), qPrintable(log.join(u'\n')));
    c->setStatementLog({});
}

void tst_SchemaUpgrade::startupCheck_data()
{
    // Each row makes one change to a database that is up to date, and "checked" says whether the
    // upgrade then has something to write. The empty text stands for no change at all.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("checked");
    QTest::newRow("up to date") << QString() << false;
    QTest::newRow("older version") << QStringLiteral("UPDATE Company SET TaxHead='4.1.00'") << true;
    QTest::newRow("item type renamed") << QStringLiteral("UPDATE ItemType SET iType='Labour' WHERE PKey=1") << true;
    QTest::newRow("item type missing") << QStringLiteral("DELETE FROM ItemType WHERE PKey=12") << true;
}

// The start-up upgrade reads the whole database file through for damage only
// when it has something to write, and then before its first write.
void tst_SchemaUpgrade::startupCheck()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("a database file only");
    QFETCH(QString, change);
    QFETCH(bool, checked);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    addDocuments(db);
    ado::ConnectionPtr c = db.connection();
    // Brings the database fully up to date first, so that the one change made next is the only
    // reason the second run can have to write.
    ModuleSQL::UpgradeSchemaOn(c);
    if (!change.isEmpty())
        c->Execute(change);

    ModuleSQL::ClearSchemaUpgraded();
    QStringList log;
    c->setStatementLog([&](const QString &sql) { log << sql.trimmed(); });
    ModuleSQL::UpgradeSchemaOn(c);
    c->setStatementLog({});
    QVERIFY(ModuleSQL::SchemaUpgraded());
    static const QRegularExpression write(QStringLiteral("^(INSERT|UPDATE|DELETE|REPLACE|CREATE|DROP|ALTER)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const qsizetype check = log.indexOf(QStringLiteral("PRAGMA quick_check(5)"));
    qsizetype firstWrite = -1;
    // Stops at the first writing statement; firstWrite stays -1 when the log has none.
    for (qsizetype i = 0; i < log.size() && firstWrite < 0; ++i) {
        if (write.match(log.at(i)).hasMatch())
            firstWrite = i;
    }
    if (!checked) {
        QVERIFY2(check < 0, qPrintable(log.join(u'\n')));
        // value() and not at(): in the passing case the index is -1, for which value() gives an
        // empty text while at() would assert.
        QVERIFY2(firstWrite < 0, qPrintable(log.value(firstWrite)));
    } else {
        QVERIFY2(check >= 0, qPrintable(log.join(u'\n')));
        // The log takes a statement's text before the statement runs, or is
        // held back while a step is first only read: the check runs between
        // the text of the first writing statement that runs and its step.
        QVERIFY(firstWrite >= 0);
        QVERIFY2(firstWrite < check && write.match(log.at(check - 1)).hasMatch(), qPrintable(log.join(u'\n')));
        // Reading the whole file is slow on a large database, so it happens once per run, however
        // many statements write afterwards.
        QCOMPARE(log.count(QStringLiteral("PRAGMA quick_check(5)")), 1);
    }
    // Holds for each data row: the renamed type has its name again and the deleted twelfth row is
    // back. Where the item types were not touched, they are simply unchanged.
    QCOMPARE(c->scalar(QStringLiteral("SELECT iType FROM ItemType WHERE PKey=1")).toString(), Seeds::itemTypeNames().at(0));
    QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM ItemType")).toInt(), 12);
}

void tst_SchemaUpgrade::emptyCompany()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    // Removes the company row and renames the location, so that both the new row's defaults and
    // the location's name seen below can come only from the upgrade.
    db.exec(QStringLiteral("DELETE FROM Company; UPDATE Warehouse SET FullName='Main store'"));
    ado::ConnectionPtr c = db.connection();
    ModuleSQL::UpgradeSchemaOn(c);

    const ado::QueryResult r = c->query(QStringLiteral(
        "SELECT CompanyNomer, BarCode, DataProvider, DecimalQty, TaxHead, ListID, Smtp, Email FROM Company"));
    // Exactly one row: the upgrade adds the company row when the table is empty and does not add a
    // second. The values are read by position, in the order of the SELECT list above.
    QCOMPARE(r.rows, 1);
    QCOMPARE(r.value(0, 0).toString(), QStringLiteral("01"));
    QCOMPARE(r.value(0, 1).toInt(), 2);
    QCOMPARE(r.value(0, 2).toInt(), 2);
    QCOMPARE(r.value(0, 3).toInt(), 0);
    QCOMPARE(r.value(0, 4).toString(), QStringLiteral("4.1.80"));
    const QString listId = r.value(0, 5).toString();
    // The new identity is a 4 followed by 13 or 14 more digits. Its value differs between
    // databases, so only the form can be checked, together with the copy the program keeps in
    // CompanyListID.
    QVERIFY2(QRegularExpression(QStringLiteral("^4\\d{12}\\d{1,2}$")).match(listId).hasMatch(), qPrintable(listId));
    QCOMPARE(ModuleSQL::CompanyListID, listId);
    // toString() gives an empty text for NULL as well, so this passes whether the column holds
    // NULL or an empty text.
    QCOMPARE(r.value(0, 6).toString(), QString());
    QCOMPARE(c->scalar(QStringLiteral("SELECT FullName FROM Warehouse ORDER BY PKey LIMIT 1")).toString(),
             QStringLiteral("_Company"));
}

// A database whose document triggers an earlier version made: a line
// raised its document's counter with every line, and what the triggers
// share now (the marks) is missing. The upgrade makes each trigger and each
// server function again as the schema has it, and a transaction then raises
// a document once whatever number of its lines it writes.
void tst_SchemaUpgrade::triggersOfAnEarlierVersion()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    addDocuments(db);
    const ado::Engine e = schemaEngine(db);
    // Puts today's triggers in place first, so both branches start from a known state and then set
    // back only the parts an earlier version had otherwise.
    db.exec(Schema::triggerScript(e));
    if (db.isServer()) {
        // The function keeps its name and only its body is old, so the triggers that call it stay
        // attached. An upgrade that looked merely for the names of functions would find nothing to
        // do here.
        db.exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION tro_touch_invoicedetail() RETURNS trigger LANGUAGE plpgsql AS $$\nBEGIN\n"
            "IF TG_OP <> 'DELETE' THEN UPDATE Invoice SET Revision = Revision + 1 WHERE InvNomer = NEW.InvNomer; END IF;\n"
            "RETURN NULL;\nEND\n$$;"
            "DROP FUNCTION tro_marked(text, integer); DROP FUNCTION tro_mark(text, integer);"));
        for (const Schema::Trigger &t : Schema::triggers(e))
            if (t.name.endsWith(QLatin1String("_Written")) || t.name.endsWith(QLatin1String("_Raised")))
                db.exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(t.name, t.table));
    } else {
        // As on the server, the trigger has today's name with yesterday's text. The upgrade has to
        // compare the stored text to notice it, not just whether a trigger of that name exists.
        db.exec(QStringLiteral(
            "DROP TABLE RevisionRaised; DROP TRIGGER InvoiceDetail_Touch_Insert;"
            "CREATE TRIGGER InvoiceDetail_Touch_Insert AFTER INSERT ON InvoiceDetail FOR EACH ROW BEGIN UPDATE Invoice "
            "SET Revision = Revision + 1 WHERE InvNomer = NEW.InvNomer; END"));
        for (const Schema::Trigger &t : Schema::triggers(e))
            if (t.name.endsWith(QLatin1String("_Inserted")) || t.name.endsWith(QLatin1String("_Raised")))
                db.exec(QStringLiteral("DROP TRIGGER %1").arg(t.name));
    }
    ado::ConnectionPtr c = db.connection();
    ModuleSQL::UpgradeSchemaOn(c);
    // Covers the dropped triggers by name. The text comparison that follows is needed on top,
    // since verifyCurrent does not look at what a trigger does.
    verifyCurrent(c);

    // Each trigger's text (a server: each function's body) as the schema has it.
    static const QRegularExpression function(QStringLiteral("^CREATE OR REPLACE FUNCTION (\\w+)\\(.*?\\$\\$(.*)\\$\\$$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    QStringList statements = Schema::triggerSupport(e);
    for (const Schema::Trigger &t : Schema::triggers(e))
        statements << t.statements;
    for (const QString &st : std::as_const(statements)) {
        if (db.isServer()) {
            // The first group is the function's name, the second its body between the dollar
            // quotes. PostgreSQL keeps exactly that body in prosrc, line breaks included, so the
            // two can be compared as they are; the name is looked up in lower case because it was
            // created unquoted.
            const QRegularExpressionMatch m = function.match(st);
            // On the server the list also holds statements that do not define a function, such as
            // those that make the triggers. They do not match and are passed over.
            if (m.hasMatch())
                QCOMPARE(c->scalar(QStringLiteral("SELECT prosrc FROM pg_proc WHERE proname = ?"), {m.captured(1).toLower()})
                             .toString(),
                         m.captured(2));
        } else if (st.startsWith(QLatin1String("CREATE TRIGGER "))) {
            // In "CREATE TRIGGER Name AFTER ..." the words are counted from 0, so word 2 is the
            // name. SQLite keeps the text of the statement in sqlite_master, which allows an exact
            // comparison.
            const QString name = st.section(QLatin1Char(' '), 2, 2);
            QCOMPARE(c->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {name}).toString(), st);
        }
    }

    const QString invoice = c->scalar(QStringLiteral("SELECT InvNomer FROM Invoice ORDER BY InvKey")).toString();
    const qint64 before = c->scalar(QStringLiteral("SELECT Revision FROM Invoice WHERE InvNomer = ?"), {invoice}).toLongLong();
    {
        // The thirty lines must share one transaction, as the counter is to rise once per
        // transaction and document. The old per-line trigger would have ended at before + 30 in
        // place of before + 1.
        ado::Transaction transaction(*c);
        for (int i = 0; i < 30; ++i)
            c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, Quantity) VALUES (?, 1)"), {invoice});
        transaction.commit();
    }
    QCOMPARE(c->scalar(QStringLiteral("SELECT Revision FROM Invoice WHERE InvNomer = ?"), {invoice}).toLongLong(), before + 1);
}

void tst_SchemaUpgrade::oldDatabase()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeOld(db);
    // A check that fails inside makeOld ends only that helper. Without this test the upgrade would
    // run on a half-made database and report misleading errors.
    if (QTest::currentTestFailed())
        return;
    ado::ConnectionPtr c = db.connection();
    // Shows that the starting point really is old, with a table and a column absent. If makeOld
    // stopped removing them, the rest of the test would pass without proving anything.
    QVERIFY(!opens(c, QStringLiteral("LogEvent")));
    QVERIFY(!columnsOf(c, QStringLiteral("Product")).contains(QStringLiteral("salesprice2")));

    // Everything the old database holds, in the columns it has.
    QStringList before;
    // The columns of each table as they were before the upgrade. The second snapshot is limited to
    // them, because added columns would otherwise show up as differences.
    QHash<QString, QStringList> oldColumns;
    for (const Schema::Table &t : Schema::tables())
        if (t.name != QLatin1String("Company") && opens(c, t.name)) {
            oldColumns.insert(t.name, columnsOf(c, t.name));
            before << snapshot(c, t.name, oldColumns.value(t.name));
        }

    ModuleSQL::UpgradeSchemaOn(c);
    QVERIFY(ModuleSQL::SchemaUpgraded());
    verifyCurrent(c);

    // Every row and value is kept (the Company row gets its new version below).
    QStringList after;
    // Walks the tables in the same order as before, so the two lists can be compared whole. Tables
    // the upgrade has just made are not in oldColumns and are left out.
    for (const Schema::Table &t : Schema::tables())
        if (oldColumns.contains(t.name))
            after << snapshot(c, t.name, oldColumns.value(t.name));
    QCOMPARE(after, before);

    QCOMPARE(c->scalar(QStringLiteral("SELECT TaxHead FROM Company")).toString(), QStringLiteral("4.1.80"));
    QCOMPARE(c->scalar(QStringLiteral("SELECT ListID FROM Company")).toString(), QStringLiteral("OLD-ID"));
    // From here on, what existing rows hold in the added columns. The old data has one invoice and
    // one item, so a scalar without a WHERE reads the row that is meant.
    QCOMPARE(c->scalar(QStringLiteral("SELECT CurrKey FROM Invoice")).toInt(), 1);
    QCOMPARE(c->scalar(QStringLiteral("SELECT ExchangeRate FROM Invoice")).toDouble(), 1.0);
    QCOMPARE(c->scalar(QStringLiteral("SELECT SalesPrice2 FROM Product")).toDouble(), 0.0);
    QCOMPARE(c->scalar(QStringLiteral("SELECT MethodSales3 FROM Product")).toString(), QStringLiteral("Manual"));
    QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM StatusRMA")).toInt(), 7);
    QCOMPARE(c->scalar(QStringLiteral("SELECT CurrCode FROM Currencies WHERE PKey=1")).toString(), QStringLiteral("USD"));
    // The lines with quantities 2 and 1 are still there once each; a step that copied or lost
    // lines would change the sum.
    QCOMPARE(c->scalar(QStringLiteral("SELECT SUM(Quantity) FROM InvoiceDetail")).toDouble(), 3.0);

    // Now up to date: a new run changes nothing.
    ModuleSQL::ClearSchemaUpgraded();
    QStringList log;
    c->setStatementLog([&](const QString &sql) { log << sql; });
    ModuleSQL::UpgradeSchemaOn(c);
    c->setStatementLog({});
    for (const QString &s : log)
        QVERIFY2(!s.trimmed().startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive)
                     && !s.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)
                     && !s.trimmed().startsWith(QLatin1String("DROP"), Qt::CaseInsensitive),
                 qPrintable(s));
}

// Views of an older version lack columns the report lists read: the upgrade
// makes them again, also on a database at the program's version.
void tst_SchemaUpgrade::viewColumnsAdded()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    if (QTest::currentTestFailed())
        return;
    ado::ConnectionPtr c = db.connection();
    // Each pair is a view and the column to take from it. The column is given in lower case, to
    // match what columnsOf returns.
    const QList<QPair<QString, QString>> views = {{QStringLiteral("CustomerBalance"), QStringLiteral("type")},
                                                  {QStringLiteral("WorkOrderItems"), QStringLiteral("taxable")}};
    for (const auto &[view, column] : views) {
        QStringList kept = columnsOf(c, view);
        // removeAll returns how many entries it took out. Exactly one shows that today's view has
        // the column, so the test fails here if the column is renamed.
        QVERIFY(kept.removeAll(column) == 1);
        // Keeps only the SELECT of the view's text: it cuts behind the first " AS ", which is 4
        // characters long. "CREATE VIEW V AS SELECT 1" becomes "SELECT 1".
        QString text = ModuleSQL::viewText(view, schemaEngine(db));
        text = text.mid(text.indexOf(QLatin1String(" AS ")) + 4);
        db.exec(db.isServer() ? QStringLiteral("DROP VIEW %1 CASCADE").arg(view) : QStringLiteral("DROP VIEW %1").arg(view));
        // Today's SELECT becomes a subquery from which all columns but the one are picked. The
        // view thus still works and has its rows, and differs from the current one by that column
        // alone.
        db.exec(QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM (%3) old").arg(view, kept.join(u','), text));
        QVERIFY(!columnsOf(c, view).contains(column));
    }
    // On the server the CASCADE above also took the views that read these two. They are made again
    // on top of the shortened ones, so the upgrade meets a complete set of views and must replace
    // one that others depend on.
    createPossibleViews(db, {});

    ModuleSQL::UpgradeSchemaOn(c);
    for (const auto &[view, column] : views)
        QVERIFY2(columnsOf(c, view).contains(column), qPrintable(view));
    verifyCurrent(c);
}

void tst_SchemaUpgrade::unguardedFailure()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeOld(db);
    if (QTest::currentTestFailed())
        return;
    ado::ConnectionPtr c = db.connection();
    // The line tax step adds two columns and then sets them on every line:
    // refusing that update fails the step after its ALTERs ran.
    failOnUpdate(db, QStringLiteral("InvoiceDetail"));
    QVERIFY_THROWS_EXCEPTION(ado::Error, ModuleSQL::UpgradeSchemaOn(c));
    // The flag stays unset after a failure, which is what lets the second call below do its work.
    QVERIFY(!ModuleSQL::SchemaUpgraded());
    // Nothing half-made: neither column of the failed step is there.
    const QStringList lines = columnsOf(c, QStringLiteral("InvoiceDetail"));
    // The added columns are gone again although their ALTER statements had succeeded: the step is
    // undone as a whole, on SQLite as on PostgreSQL, both of which can roll back DDL.
    QVERIFY(!lines.contains(QStringLiteral("tax")));
    QVERIFY(!lines.contains(QStringLiteral("pricewithtax")));
    // Steps before it stay done; the version is not written.
    QVERIFY(columnsOf(c, QStringLiteral("Invoice")).contains(QStringLiteral("fee")));
    QCOMPARE(c->scalar(QStringLiteral("SELECT TaxHead FROM Company")).toString(), QStringLiteral("2.3.10"));

    // The next connection runs the whole upgrade again.
    allowUpdate(db, QStringLiteral("InvoiceDetail"));
    // Runs on the same connection, so the failed run must not have left a transaction open on it.
    // Steps that were completed the first time must also bear being run again.
    ModuleSQL::UpgradeSchemaOn(c);
    QVERIFY(ModuleSQL::SchemaUpgraded());
    verifyCurrent(c);
    QCOMPARE(c->scalar(QStringLiteral("SELECT TaxHead FROM Company")).toString(), QStringLiteral("4.1.80"));
}

void tst_SchemaUpgrade::guardedFailure()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeOld(db);
    if (QTest::currentTestFailed())
        return;
    ado::ConnectionPtr c = db.connection();
    // The price-level repairs are guarded: refusing them is passed over.
    failOnUpdate(db, QStringLiteral("Product"));
    // Must not throw, in contrast to unguardedFailure: the update is refused in the same manner,
    // but the upgrade goes on and still writes the new version.
    ModuleSQL::UpgradeSchemaOn(c);
    QVERIFY(ModuleSQL::SchemaUpgraded());
    QCOMPARE(c->scalar(QStringLiteral("SELECT TaxHead FROM Company")).toString(), QStringLiteral("4.1.80"));
    // The failed repair step left nothing of itself.
    QVERIFY(c->scalar(QStringLiteral("SELECT MethodSales2 FROM Product")).isNull());
    // The structure is complete even though the repair of values was refused: MethodSales2 exists
    // but is NULL, while in oldDatabase the repair ran and MethodSales3 holds "Manual".
    verifyCurrent(c);
}

void tst_SchemaUpgrade::gatedReplacements_data()
{
    QTest::addColumn<QString>("taxHead");
    // An empty version parses to 0 and "2.3.10" to 203010, so both lie far below the current
    // 401080.
    QTest::newRow("no version") << QString();
    QTest::newRow("2.3.10") << QStringLiteral("2.3.10");
}

// Every version-gated replacement, on the server also of views that other
// views read (dropped with them and made again).
void tst_SchemaUpgrade::gatedReplacements()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, taxHead);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    addDocuments(db);
    ado::ConnectionPtr c = db.connection();
    // Only the stored version is set back; tables, views and documents are current. Whatever the
    // upgrade replaces here it replaces because of the version number.
    c->Execute(QStringLiteral("UPDATE Company SET TaxHead=?"), {taxHead});
    // Remembers only whether Stock returns any rows, as a word that reads well in a failure
    // message. The figures themselves are compared in stockIndexesAndViews.
    const QString stockBefore = c->query(QStringLiteral("SELECT * FROM Stock")).rows > 0
                                    ? QStringLiteral("rows") : QStringLiteral("none");
    ModuleSQL::UpgradeSchemaOn(c);
    verifyCurrent(c);
    QCOMPARE(c->scalar(QStringLiteral("SELECT TaxHead FROM Company")).toString(), QStringLiteral("4.1.80"));
    QCOMPARE(c->query(QStringLiteral("SELECT * FROM Stock")).rows > 0 ? QStringLiteral("rows")
                                                                               : QStringLiteral("none"),
             stockBefore);
}

// New databases made as a user makes them: a database file copied from the
// template, a server database from the table script and the views on an
// empty database; each upgraded at its first connection. Every seeded table holds the same
// rows on both, and statements calling the server functions run on the server.
void tst_SchemaUpgrade::newDatabasesAlike()
{
    if (!TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    try {
        // A database error from anywhere in the comparison ends up in the handler below and
        // becomes an ordinary test failure that shows the engine's own description.
        makeAndCompareNewDatabases();
    } catch (const ado::Error &e) {
        QFAIL(qPrintable(e.description()));
    }
}

void tst_SchemaUpgrade::makeAndCompareNewDatabases()
{
    TestSupport::ProgramDir dir;
    const QString file = dir.file(QStringLiteral("New.idb"));
    QString error;
    QVERIFY2(DatabaseFile::createFromTemplate(file, DatabaseFile::defaultPassword(), &error), qPrintable(error));
    ado::ConnectionPtr lite = ado::Connection::create();
    // Opens the file by a connection string from the program's own builder and not one from the
    // test fixture, so this path is covered too.
    lite->Open(Module1::BuildConnectionString(QStringLiteral("1"), file, {}, {}, {}));
    ModuleSQL::UpgradeSchemaOn(lite);

    // The file's upgrade has just set the process-wide flag. Without clearing it the server's
    // upgrade would be skipped and the comparison would run on a database that was never upgraded.
    ModuleSQL::ClearSchemaUpgraded();
    TestSupport::TestDatabase server(QStringLiteral("postgres"), TestSupport::TestDatabase::Bare);
    QFile script(ProgramFolder::shippedFile(QStringLiteral("InvSQL.psw")));
    QVERIFY2(script.open(QIODevice::ReadOnly), "InvSQL.psw is not shipped");
    server.exec(QString::fromUtf8(script.readAll()));
    ado::ConnectionPtr pg = server.connection();
    QVERIFY2(ViewInstaller::installAllViews(*pg, &error), qPrintable(error));
    ModuleSQL::UpgradeSchemaOn(pg);
    verifyCurrent(pg);

    // The tables to compare: ItemType is named by hand, the others come from the two seed lists. A
    // table may appear in several seeds, so it is added only once.
    QStringList seeded{QStringLiteral("ItemType")};
    for (const Seeds::TableSeed &t : Seeds::referenceSeeds() + Seeds::upgradeRows())
        if (!seeded.contains(t.table))
            seeded << t.table;
    for (const QString &table : seeded) {
        // The company's identity is made afresh for each database.
        QStringList fileRows = snapshot(lite, table), serverRows = snapshot(pg, table);
        static const QRegularExpression identity(QStringLiteral("^Company\\[0\\]\\.listid="));
        // The Company row's listid is taken out of both lists before comparing, since it differs
        // by design. The pattern is tied to that one column, so other differences in the row still
        // show.
        fileRows.removeIf([](const QString &r) { return identity.match(r).hasMatch(); });
        serverRows.removeIf([](const QString &r) { return identity.match(r).hasMatch(); });
        // Two empty lists would compare equal, so a seed that was never written has to be caught
        // here.
        QVERIFY2(!fileRows.isEmpty(), qPrintable(table));
        QCOMPARE(serverRows, fileRows);
    }

    // The functions the statements of the program lean on.
    pg->Execute(QStringLiteral("INSERT INTO Comments (Comments) VALUES (NULL)"));
    auto rs = ado::Recordset::create();
    // Ordered by key downwards, the comment with NULL comes first: IsNull gives "none", its key is
    // above 6 so IIf gives "new", and 'No. ' + NULL stays NULL. The seeded row after it shows the
    // joined text.
    rs->Open(QStringLiteral("SELECT IsNull(Comments, 'none') AS C, IIf(PKey > 6, 'new', 'seed') AS K,"
                            " 'No. ' + Comments AS T, getdate() AS D FROM Comments ORDER BY PKey DESC"),
             pg, ado::adOpenStatic, ado::adLockReadOnly);
    QVERIFY(!rs->EOF_());
    QCOMPARE(rs->value(u"C").toString(), QStringLiteral("none"));
    QCOMPARE(rs->value(u"K").toString(), QStringLiteral("new"));
    QVERIFY(rs->value(u"T").isNull());
    QVERIFY(rs->value(u"D").toDateTime().isValid());
    rs->MoveNext();
    QCOMPARE(rs->value(u"T").toString(), QStringLiteral("No. ") + rs->value(u"C").toString());
    QCOMPARE(pg->scalar(QStringLiteral("SELECT First(CurrCode) FROM Currencies")).toString(), QStringLiteral("USD"));
    // Last depends on the order in which the rows reach it, so they are sorted by StatusCode in a
    // subquery. The sort cannot simply follow the aggregate, which returns one row only.
    QCOMPARE(pg->scalar(QStringLiteral("SELECT Last(StatusName) FROM (SELECT StatusName FROM StatusRMA ORDER BY StatusCode) s")).toString(),
             QStringLiteral("Closed"));
}

// Every header table holds each document number once, ignoring case; blank
// and missing numbers may repeat.
void tst_SchemaUpgrade::numberIndexes()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    ado::ConnectionPtr c = db.connection();
    QStringList tables;
    for (const Schema::NumberIndex &n : Schema::numberIndexes())
        tables << n.table + u'.' + n.column;
    // The list is written out in full, order included, so that a table that drops out of
    // Schema::numberIndexes() is noticed. The loop below would just skip it without a word.
    QCOMPARE(tables, (QStringList{"Invoice.InvNomer", "SOrder.InvNomer", "Estimate.InvNomer", "POrder.POrdNomer",
                                  "Receiver.ReceiverNomer", "Payment.PaymentNomer", "PaymentVen.PaymentNomer",
                                  "CustomerRMA.InvNomer"}));
    for (const Schema::NumberIndex &n : Schema::numberIndexes()) {
        // The number, and 0 in the columns that need a value.
        const Schema::Table *t = Schema::table(n.table);
        // One INSERT has to suit all these tables. Columns that are NOT NULL without a default get
        // a 0, except the generated key and the number itself, which is the statement's only
        // parameter.
        QStringList columns{n.column}, values{QStringLiteral("?")};
        for (const Schema::Column &col : t->columns)
            if (col.notNull && col.defaultValue.isEmpty() && col.type != Schema::Type::Key && col.name != n.column) {
                columns << col.name;
                values << QStringLiteral("0");
            }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(n.table, columns.join(u','), values.join(u','));
        c->Execute(insert, {QStringLiteral("N-0001")});
        bool refused = false;
        try {
            // The same number in lower case. Only a unique violation counts as refused, so an
            // INSERT that fails for another reason, such as a column that needs a value, does not
            // pass for one.
            c->Execute(insert, {QStringLiteral("n-0001")});
        } catch (const ado::Error &e) {
            refused = ado::Connection::isUniqueViolation(e.item());
        }
        QVERIFY2(refused, qPrintable(n.table));
        c->Execute(insert, {QStringLiteral("")});
        c->Execute(insert, {QStringLiteral("")});
        // One real number and two blanks make 3 rows. Where the column allows NULL two more are
        // added, making 5. The refused row must not be among them.
        int rows = 3;
        if (!t->column(n.column)->notNull) {
            c->Execute(insert, {QVariant()});
            c->Execute(insert, {QVariant()});
            rows += 2;
        }
        QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(n.table)).toInt(), rows);
    }
    // Invoices, sales receipts, work orders and transfers share one series.
    QVERIFY_THROWS_EXCEPTION(ado::Error, c->Execute(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType) VALUES "
                                                                   "('N-0001', 3)")));
}

// A database whose stored numbers repeat: the upgrade goes on, makes the
// index of every table that allows it, and lists the repeated numbers for
// the user; once they are renumbered the next start makes the last index.
// A database made before the stock views read the item indexes alone: the
// upgrade adds the indexes, gives a database file today's view texts (same
// figures) and the planner statistics for them.
void tst_SchemaUpgrade::stockIndexesAndViews()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    addDocuments(db);
    ado::ConnectionPtr c = db.connection();
    // The indexes this test removes are found by rule: not unique and over more than one column.
    // The fixed count of 10 has to be changed when such an index joins or leaves the schema.
    QStringList compound;
    for (const Schema::Table &t : Schema::tables())
        for (const Schema::Index &i : t.indexes)
            if (i.columns.size() > 1 && !i.unique)
                compound << i.name;
    QCOMPARE(compound.size(), 10);
    for (const QString &name : compound)
        c->executeScript(QStringLiteral("DROP INDEX %1").arg(name));
    // The last-price index as it was before it carried the quantity.
    const QString lastPrice = QStringLiteral("Ind_InvoiceDetail_ProductKey_InvDetKey");
    // Has the right name but lacks Quantity, so an upgrade that asks only whether the index exists
    // would leave it as it is. It must look at the columns.
    c->executeScript(QStringLiteral("CREATE INDEX %1 ON InvoiceDetail (ProductKey,InvDetKey,Status,UnitPrice,InvNomer)").arg(lastPrice));
    const QString onHand = QStringLiteral("SELECT On_Hand, Sum_Paid, Sum_Sale, Allocated FROM Stock WHERE CustomerKey=1");
    // The figures with today's view, read before the view is set back. They serve as the expected
    // values after the upgrade.
    const ado::QueryResult figures = c->query(onHand);
    QCOMPARE(figures.rows, qsizetype(1));
    if (!db.isServer()) {
        // The text of an older file: the grouped form, which SQLite reads whole
        // for one item.
        const QString grouped = ModuleSQL::viewText(QStringLiteral("Stock"), ado::Engine::PostgreSQL);
        // Stores the server's text of the view in the file. It runs on SQLite as well, so the view
        // works but its text is not the one the schema gives for a file.
        c->executeScript(QStringLiteral("DROP VIEW Stock; ") + grouped);
    }

    ModuleSQL::UpgradeSchemaOn(c);
    const ado::QueryResult indexes = c->query(
        db.isServer() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                      : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    QStringList have;
    for (qsizetype i = 0; i < indexes.rows; ++i)
        have << indexes.value(i, 0).toString().toLower();
    for (const QString &name : compound)
        QVERIFY2(have.contains(name.toLower()), qPrintable(name));
    // The index of the old columns is made again on today's.
    const QString lastPriceColumns =
        db.isServer() ? c->scalar(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname=?"), {lastPrice.toLower()}).toString()
                      : c->scalar(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM pragma_index_info(?) ORDER BY seqno)"),
                                  {lastPrice}).toString();
    QVERIFY2(lastPriceColumns.contains(QLatin1String("Quantity"), Qt::CaseInsensitive), qPrintable(lastPriceColumns));
    const ado::QueryResult after = c->query(onHand);
    // Compares the four selected columns by position. NULL and 0 both read as 0.0 here, so the
    // comparison is about amounts only.
    for (int col = 0; col < 4; ++col)
        QCOMPARE(after.value(0, col).toDouble(), figures.value(0, col).toDouble());
    if (!db.isServer()) {
        // The stored text has to equal the catalogue's text for SQLite, which shows that the
        // grouped form put in above was replaced.
        QCOMPARE(c->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='Stock'")).toString(),
                 ModuleSQL::viewText(QStringLiteral("Stock"), ado::Engine::SQLite));
        // SQLite fills sqlite_stat1 when ANALYZE runs, with one row per index, so one row here
        // shows that statistics were gathered for this index.
        QVERIFY(c->scalar(QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE idx=?"),
                          {QStringLiteral("Ind_ReceiverDetail_ProductKey_Warehouse")}).toInt() == 1);
    }
}

// A database made before the line indexes carried what the received sums of
// an order's lines and the paid sums of an invoice read: the upgrade makes
// those indexes again on today's columns, the sums read from them alone, and
// they come out the same.
void tst_SchemaUpgrade::coveringLineIndexes()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    addDocuments(db);
    ado::ConnectionPtr c = db.connection();
    db.exec(QStringLiteral(
        "INSERT INTO POrderDetail (POrdDetKey, POrdNomer, ProductKey, Quantity) VALUES (1, 'PO1', 1, 10);"
        "INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, POrdDetKey, ToDayReceiv, Status) VALUES ('R2', 1, 1, 4, 0);"
        "INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, POrdDetKey, ToDayReceiv, Status) VALUES ('R3', 1, 1, 3, 2);"
        "INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, POrdDetKey, ToDayReceiv) VALUES ('R4', 1, 1, 1.5);"
        "INSERT INTO Payment (PaymentNomer, Customer, Status, ExchangeRate, DatePaid) VALUES ('P1', 1, 0, 1, '2024-02-01');"
        "INSERT INTO Payment (PaymentNomer, Customer, Status, ExchangeRate, DatePaid) VALUES ('P2', 1, 2, 1, '2024-02-02');"
        "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES ('P1', 1, 'Invoice', 5.25, 0);"
        "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES ('P2', 1, 'Invoice', 7, 2);"
        "INSERT INTO PaymentVen (PaymentNomer, Status, ExchangeRate) VALUES ('V1', 0, 1);"
        "INSERT INTO PaymentDetailVen (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES ('V1', 1, 'Receiving', 2.5, 0)"));
    // One index as an older database has it: today's name on the leading column alone. The loop
    // below puts these in place of the wider ones, so the upgrade finds the names taken and must
    // compare columns.
    struct Old { const char *table; const char *index; const char *column; };
    const Old old[] = {{"ReceiverDetail", "Ind_ReceiverDetail_POrdDetKey", "POrdDetKey"},
                       {"PaymentDetail", "Ind_PaymentDetail_InvKey", "InvKey"},
                       {"PaymentDetailVen", "Ind_PaymentDetailVen_InvKey", "InvKey"},
                       {"InvoiceDetail", "Ind_InvoiceDetail_InvNomer", "InvNomer"}};
    for (const Old &o : old)
        db.exec(QStringLiteral("DROP INDEX %1; CREATE INDEX %1 ON %2 (%3)")
                    .arg(QString::fromLatin1(o.index), QString::fromLatin1(o.table), QString::fromLatin1(o.column)));
    // Sums what other receipts brought in for an order line; the second parameter leaves one
    // receipt out. "R-none" names no receipt and so gives the full 5.5, while "R4" takes off its
    // 1.5 and gives 4.0.
    const QString received = QStringLiteral(
        "SELECT Sum(ReceiverDetail.ToDayReceiv) FROM ReceiverDetail WHERE ReceiverDetail.POrdDetKey = ? "
        "AND ReceiverDetail.ReceiverNomer <> ? AND (ReceiverDetail.Status = 0 OR ReceiverDetail.Status IS NULL)");
    const QString paid = QStringLiteral("SELECT Paid, BalanceDue FROM InvPay2 WHERE InvKey = 1");
    QCOMPARE(c->scalar(received, {1, QStringLiteral("R-none")}).toDouble(), 5.5);
    const ado::QueryResult paidBefore = c->query(paid);
    QCOMPARE(paidBefore.value(0, 0).toDouble(), 5.25);

    ModuleSQL::UpgradeSchemaOn(c);
    for (const Old &o : old) {
        const QString name = QString::fromLatin1(o.index);
        QStringList wanted;
        for (const Schema::Index &i : Schema::table(QString::fromLatin1(o.table))->indexes)
            if (i.name == name)
                wanted = i.columns;
        // The schema must list more than one column for the index. With a single one the old index
        // would already be right and the comparison would prove nothing.
        QVERIFY2(wanted.size() > 1, qPrintable(name));
        QStringList stored;
        if (db.isServer()) {
            // "CREATE INDEX … ON … USING btree (a, b, c)"
            const QString def = c->scalar(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                                         "AND indexname = ?"), {name.toLower()}).toString();
            // Takes the text between the last pair of brackets: "... USING btree (a, b, c)" gives
            // "a, b, c", which is split at the commas. This works as long as the index is over
            // plain columns, with no expression or further bracketed part behind them.
            const qsizetype open = def.lastIndexOf(QLatin1Char('('));
            for (const QString &col : def.mid(open + 1, def.lastIndexOf(QLatin1Char(')')) - open - 1).split(QLatin1Char(',')))
                stored << col.trimmed().remove(QLatin1Char('"'));
        } else {
            const ado::QueryResult info = c->query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {name});
            for (qsizetype row = 0; row < info.rows; ++row)
                stored << info.value(row, 0).toString();
        }
        // Joined and compared as one text, so the order of the columns counts too. The leading
        // column decides which look-ups the index can serve.
        QCOMPARE(stored.join(QLatin1Char(',')).toLower(), wanted.join(QLatin1Char(',')).toLower());
    }
    QCOMPARE(c->scalar(received, {1, QStringLiteral("R-none")}).toDouble(), 5.5);
    QCOMPARE(c->scalar(received, {1, QStringLiteral("R4")}).toDouble(), 4.0);
    const ado::QueryResult paidAfter = c->query(paid);
    QCOMPARE(paidAfter.value(0, 0).toDouble(), paidBefore.value(0, 0).toDouble());
    QCOMPARE(paidAfter.value(0, 1).toDouble(), paidBefore.value(0, 1).toDouble());
    // The sums read the line indexes alone.
    if (db.isServer()) {
        // VACUUM marks the pages as visible to all, without which an index-only scan would still
        // have to visit the table. PostgreSQL does not allow VACUUM inside a transaction, so none
        // may be open here.
        c->executeScript(QStringLiteral("VACUUM ANALYZE ReceiverDetail"));
        // On a table of a few rows the planner would rather read it whole. Turning off the other
        // scans shows whether the index can answer the query alone; the settings are put back
        // right after the plan is taken.
        c->executeScript(QStringLiteral("SET enable_seqscan = off; SET enable_bitmapscan = off"));
        const ado::QueryResult plan = c->query(QStringLiteral("EXPLAIN ") + received, {1, QStringLiteral("R-none")});
        c->executeScript(QStringLiteral("RESET enable_seqscan; RESET enable_bitmapscan"));
        QString text;
        for (qsizetype i = 0; i < plan.rows; ++i)
            text += plan.value(i, 0).toString() + QLatin1Char('\n');
        QVERIFY2(text.contains(QLatin1String("Index Only Scan using ind_receiverdetail_porddetkey")), qPrintable(text));
    } else {
        for (const auto &[sql, params, index] :
             {std::tuple{received, QVariantList{1, QStringLiteral("R-none")}, QStringLiteral("Ind_ReceiverDetail_POrdDetKey")},
              std::tuple{QStringLiteral("SELECT Sum(PaidAmount) FROM PaymentDetail WHERE InvKey = ? AND Payment = 'Invoice' "
                                        "AND (Status = 0 OR Status IS NULL)"),
                         QVariantList{1}, QStringLiteral("Ind_PaymentDetail_InvKey")}}) {
            // SQLite names an index "COVERING" when the query needs nothing from the table itself.
            // The readable text of a plan step is in the fourth column, hence index 3 below.
            const ado::QueryResult plan = c->query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
            QString text;
            for (qsizetype i = 0; i < plan.rows; ++i)
                text += plan.value(i, 3).toString() + QLatin1Char('\n');
            QVERIFY2(text.contains(QStringLiteral("USING COVERING INDEX ") + index), qPrintable(text));
        }
    }
}

// A server database made before the payment headers and the items' full
// names had hash indexes gets them; a database file has none (its b-tree
// index serves the look-ups).
void tst_SchemaUpgrade::headerHashIndexes()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    addDocuments(db);
    ado::ConnectionPtr c = db.connection();
    // P2 has status 2 on its header but 0 on its line, so the line alone looks valid. The paid sum
    // is right only if the view looks at the header: 5.25, and not 5.25 + 7 = 12.25.
    db.exec(QStringLiteral(
        "INSERT INTO Payment (PaymentNomer, Customer, Status, ExchangeRate, DatePaid) VALUES ('P1', 1, 0, 1, '2024-02-01');"
        "INSERT INTO Payment (PaymentNomer, Customer, Status, ExchangeRate, DatePaid) VALUES ('P2', 1, 2, 1, '2024-02-02');"
        "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES ('P1', 1, 'Invoice', 5.25, 0);"
        "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES ('P2', 1, 'Invoice', 7, 0)"));
    const QStringList names = {QStringLiteral("Hash_Product_FullName"), QStringLiteral("Hash_Product_InvDescription"),
                               QStringLiteral("Hash_Payment_PaymentNomer"), QStringLiteral("Hash_PaymentVen_PaymentNomer")};
    // Goes by position with the names above: entry i is the column that index i must hash. Both
    // lists have to be changed together.
    const QStringList hashed = {QStringLiteral("fullname"), QStringLiteral("invdescription"), QStringLiteral("paymentnomer"),
                                QStringLiteral("paymentnomer")};
    QStringList listed;
    for (const Schema::Table &t : Schema::tables())
        for (const Schema::Index &i : t.hashIndexes)
            listed << i.name;
    QCOMPARE(listed, names);
    // For the server this returns each index's definition, for a file the number of objects of
    // that name. An index that is absent on the server has no definition, and checkDefinitions
    // then fails and names it.
    const auto definitions = [&] {
        QStringList out;
        for (const QString &name : names)
            out << (db.isServer() ? c->scalar(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                                             "AND indexname = ?"), {name.toLower()}).toString()
                                  : c->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ? COLLATE NOCASE"),
                                              {name}).toString());
        return out;
    };
    // A failure in here leaves the lambda only, so later steps of the test still run; the test as
    // a whole is marked as failed all the same.
    const auto checkDefinitions = [&] {
        const QStringList defs = definitions();
        for (int i = 0; i < names.size(); ++i) {
            if (db.isServer())
                QVERIFY2(defs.at(i).contains(QStringLiteral("USING hash (%1)").arg(hashed.at(i))),
                         qPrintable(names.at(i) + u' ' + defs.at(i)));
            else
                QCOMPARE(defs.at(i), QStringLiteral("0"));
        }
    };
    // New databases: made by the table script.
    checkDefinitions();
    const QString paid = QStringLiteral("SELECT Paid, BalanceDue FROM InvPay2 WHERE InvKey = 1");
    const ado::QueryResult before = c->query(paid);
    // The cancelled payment is not counted.
    QCOMPARE(before.value(0, 0).toDouble(), 5.25);

    // An older server database: no hash indexes; the upgrade makes them, once.
    if (db.isServer())
        for (const QString &name : names)
            db.exec(QStringLiteral("DROP INDEX %1").arg(name));
    // On a file nothing was dropped before, and the check after it still expects "0": the upgrade
    // must not add indexes there that only the server has.
    ModuleSQL::UpgradeSchemaOn(c);
    checkDefinitions();
    ModuleSQL::ClearSchemaUpgraded();
    ModuleSQL::UpgradeSchemaOn(c);
    checkDefinitions();
    const ado::QueryResult after = c->query(paid);
    QCOMPARE(after.value(0, 0).toDouble(), before.value(0, 0).toDouble());
    QCOMPARE(after.value(0, 1).toDouble(), before.value(0, 1).toDouble());
}

void tst_SchemaUpgrade::duplicateNumbers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    addDocuments(db);
    ado::ConnectionPtr c = db.connection();
    // As a database of an earlier version: no unique number indexes.
    for (const Schema::NumberIndex &n : Schema::numberIndexes())
        db.exec(QStringLiteral("DROP INDEX %1").arg(n.name));
    // Together with the invoice from addDocuments "1001" now stands twice, and "W7" and "w7" are
    // equal when case is ignored. P1 and P2 are different, so the POrder index can still be made.
    db.exec(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType) VALUES ('1001', 1);"
                           "INSERT INTO Invoice (InvNomer, TxnType) VALUES ('W7', 2);"
                           "INSERT INTO Invoice (InvNomer, TxnType) VALUES ('w7', 2);"
                           "INSERT INTO POrder (POrdNomer) VALUES ('P1');"
                           "INSERT INTO POrder (POrdNomer) VALUES ('P2');"));

    // Records the message boxes the upgrade shows, so it must exist before the upgrade runs.
    TestSupport::DialogRecorder dialogs;
    ModuleSQL::UpgradeSchemaOn(c);
    QVERIFY(ModuleSQL::SchemaUpgraded());
    // ("W7" and "w7" are one number; either spelling may be listed.)
    QCOMPARE(ModuleSQL::DuplicateNumbers.size(), 1);
    // One entry covers a whole table and lists each repeated number with its count, which is why
    // two repeated numbers still make a list of size 1.
    QCOMPARE(ModuleSQL::DuplicateNumbers.first().toLower(),
             QStringLiteral("invoice.invnomer: \"1001\" (2 documents), \"w7\" (2 documents)"));
    QCOMPARE(dialogs.requests().size(), 1);
    const Dialogs::Request &box = dialogs.requests().first();
    QCOMPARE(box.title, QStringLiteral("Document numbers"));
    QCOMPARE(box.icon, int(Dialogs::Exclamation));
    QVERIFY2(box.text.contains(QLatin1String("Invoice.InvNomer: \"1001\" (2 documents)")), qPrintable(box.text));
    QVERIFY(!ModuleSQL::IndexExists(c, QStringLiteral("Invoice"), QStringLiteral("Uni_Invoice_InvNomer")));
    // Repeated numbers in one table must not hold up the others: the remaining indexes are there,
    // and the lower-case "p1" below is refused because of one of them.
    for (const Schema::NumberIndex &n : Schema::numberIndexes())
        if (n.table != QLatin1String("Invoice"))
            QVERIFY2(ModuleSQL::IndexExists(c, n.table, n.name), qPrintable(n.name));
    QVERIFY_THROWS_EXCEPTION(ado::Error, c->Execute(QStringLiteral("INSERT INTO POrder (POrdNomer) VALUES ('p1')")));
    // Nothing was renumbered or removed by the upgrade.
    QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM Invoice")).toInt(), 4);

    c->Execute(QStringLiteral("UPDATE Invoice SET InvNomer='1001sr' WHERE TxnType=1"));
    // The highest key belongs to the row inserted last, "w7". Renaming it to "W8" leaves "W7" as
    // the only one of its kind, so no number repeats any more.
    c->Execute(QStringLiteral("UPDATE Invoice SET InvNomer='W8' WHERE InvKey=(SELECT MAX(InvKey) FROM Invoice)"));
    // Empties the record, so that the check for no dialogs below speaks of the second run alone.
    dialogs.clear();
    ModuleSQL::ClearSchemaUpgraded();
    ModuleSQL::UpgradeSchemaOn(c);
    QVERIFY(ModuleSQL::DuplicateNumbers.isEmpty());
    QVERIFY(dialogs.requests().isEmpty());
    verifyCurrent(c);
}

// Every bar code not blank belongs to one item, ignoring case; blank and
// missing codes may repeat.
void tst_SchemaUpgrade::barCodesHeldOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    ado::ConnectionPtr c = db.connection();
    const Schema::NumberIndex &b = Schema::barCodeIndex();
    QVERIFY(ModuleSQL::IndexExists(c, b.table, b.name));
    const QString insert = QStringLiteral("INSERT INTO Product (ProductCode, FullName) VALUES (?, ?)");
    c->Execute(insert, {QStringLiteral("4006381"), QStringLiteral("NAILS")});
    c->Execute(insert, {QStringLiteral("ab-1"), QStringLiteral("SCREWS")});
    // The first code repeats one exactly, the second only when case is ignored, since "ab-1" was
    // stored in lower case.
    for (const QString &code : {QStringLiteral("4006381"), QStringLiteral("AB-1")}) {
        bool refused = false;
        try {
            c->Execute(insert, {code, QStringLiteral("OTHER")});
        } catch (const ado::Error &e) {
            refused = ado::Connection::isUniqueViolation(e.item());
        }
        QVERIFY2(refused, qPrintable(code));
    }
    bool refused = false;
    try {
        // The rule must hold for changes as well as for new items: NAILS may not take over the
        // code that SCREWS already has.
        c->Execute(QStringLiteral("UPDATE Product SET ProductCode='AB-1' WHERE FullName='NAILS'"));
    } catch (const ado::Error &e) {
        refused = ado::Connection::isUniqueViolation(e.item());
    }
    QVERIFY(refused);
    for (const QVariant &blank : {QVariant(QStringLiteral("")), QVariant(QStringLiteral("")), QVariant(), QVariant()})
        c->Execute(insert, {blank, QStringLiteral("BLANK")});
    // NAILS, SCREWS and the four items without a code make 6. The refused inserts left no row
    // behind.
    QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toInt(), 6);
}

// A database whose items share bar codes: the upgrade goes on, lists the
// codes with their items for the user and changes nothing; once each item
// has a code of its own, the next start makes the index.
void tst_SchemaUpgrade::duplicateBarCodes()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    ado::ConnectionPtr c = db.connection();
    const Schema::NumberIndex &b = Schema::barCodeIndex();
    // As a database of an earlier version: no unique bar code index.
    db.exec(QStringLiteral("DROP INDEX %1").arg(b.name));
    // The second item's name is the same text as the shared code, so the expected list holds
    // "zzbar1" both as code and as item. "777" stands alone and the two blank codes do not count
    // as shared, so one entry is expected.
    db.exec(QStringLiteral("INSERT INTO Product (ProductCode, FullName) VALUES ('ZZBAR1','NAILS');"
                           "INSERT INTO Product (ProductCode, FullName) VALUES ('zzbar1','ZZBAR1');"
                           "INSERT INTO Product (ProductCode, FullName) VALUES ('777','BOLT');"
                           "INSERT INTO Product (ProductCode, FullName) VALUES ('','WASHER');"
                           "INSERT INTO Product (ProductCode, FullName) VALUES ('','SPACER');"));
    // Covers all columns of all items, so a code that the upgrade changed by itself to make the
    // index possible would be noticed.
    const QStringList before = snapshot(c, QStringLiteral("Product"));

    TestSupport::DialogRecorder dialogs;
    ModuleSQL::UpgradeSchemaOn(c);
    QVERIFY(ModuleSQL::SchemaUpgraded());
    // ("ZZBAR1" and "zzbar1" are one code; either spelling may be listed.)
    QCOMPARE(ModuleSQL::DuplicateBarCodes.size(), 1);
    QCOMPARE(ModuleSQL::DuplicateBarCodes.first().toLower(), QStringLiteral("\"zzbar1\": nails, zzbar1"));
    QCOMPARE(dialogs.requests().size(), 1);
    const Dialogs::Request &box = dialogs.requests().first();
    QCOMPARE(box.title, QStringLiteral("Bar codes"));
    QCOMPARE(box.icon, int(Dialogs::Exclamation));
    // The text is searched from the colon on, because either spelling of the code may stand before
    // it. The item names follow in a fixed order.
    QVERIFY2(box.text.contains(QLatin1String(": NAILS, ZZBAR1")), qPrintable(box.text));
    QVERIFY(!ModuleSQL::IndexExists(c, b.table, b.name));
    // Nothing was changed or removed.
    QCOMPARE(snapshot(c, QStringLiteral("Product")), before);

    // Chosen by FullName, because that tells the two items apart while their codes are equal when
    // case is ignored.
    c->Execute(QStringLiteral("UPDATE Product SET ProductCode='ZZBAR2' WHERE FullName='ZZBAR1'"));
    dialogs.clear();
    ModuleSQL::ClearSchemaUpgraded();
    ModuleSQL::UpgradeSchemaOn(c);
    QVERIFY(ModuleSQL::DuplicateBarCodes.isEmpty());
    QVERIFY(dialogs.requests().isEmpty());
    QVERIFY(ModuleSQL::IndexExists(c, b.table, b.name));
    verifyCurrent(c);
}

void tst_SchemaUpgrade::damagedFile_data()
{
    // Pages are numbered from 1 as SQLite does. Page 1 is not among them: it starts with the file
    // header, without which the file would not be taken for a database at all.
    QTest::addColumn<int>("page");
    for (int page : {2, 10, 60, 100})
        QTest::newRow(qPrintable(QStringLiteral("page %1").arg(page))) << page;
}

// A database file with one damaged page that needs the upgrade: nothing is
// written to it, and the failure names the file and asks for a backup.
void tst_SchemaUpgrade::damagedFile()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("a database file only");
    QFETCH(int, page);
    TestSupport::TestDatabase db(engine);
    makeCurrent(db);
    addDocuments(db);
    ado::ConnectionPtr c = db.connection();
    // Fills the file with 120 rows of 3000 characters so that page 100 exists. One transaction
    // around them spares a commit per row.
    c->BeginTrans();
    for (int i = 0; i < 120; ++i)
        c->Execute(QStringLiteral("INSERT INTO LogEvent (UserName, DocType, UserAction) VALUES (?, ?, ?)"),
                   {QStringLiteral("admin"), QStringLiteral("Invoice"), QString(3000, QChar(u'a' + i % 26))});
    c->CommitTrans();
    // Brings the file up to date before the version is set back, so the second run has a reason to
    // write and the file is otherwise in order.
    ModuleSQL::UpgradeSchemaOn(c);
    c->Execute(QStringLiteral("UPDATE Company SET TaxHead='4.1.00'")); // an older version: the upgrade writes
    const int pageSize = c->scalar(QStringLiteral("pragma page_size")).toInt();
    QVERIFY(c->scalar(QStringLiteral("pragma page_count")).toInt() > 100);
    // Closes the connection before the file is changed from outside, so that no cached page hides
    // the damage and no lock is in the way.
    c->Close();
    {
        QFile f(db.filePath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Page n starts at (n - 1) * pageSize: with pages of 4096 bytes, page 10 starts at byte
        // 36864.
        QVERIFY(f.seek(qint64(page - 1) * pageSize));
        QByteArray noise(pageSize, '\0');
        // The bytes follow from position and page number and not from a random source, so a
        // failing case looks the same in each run. The block ends right after the write, which
        // closes the file before it is hashed.
        for (int i = 0; i < pageSize; ++i)
            noise[i] = char((i * 131 + 7 * page) ^ 0x5a);
        f.write(noise);
    }
    const QByteArray before = fileHash(db.filePath());

    ModuleSQL::ClearSchemaUpgraded();
    QString message;
    try {
        // A new connection has to read the damaged page from disk. Opening and upgrading are in
        // the same block, as either may be the first to fail.
        auto d = ado::Connection::create();
        d->Open(db.connectionString());
        ModuleSQL::UpgradeSchemaOn(d);
    } catch (const ado::Error &e) {
        message = e.description();
    }
    // If nothing was thrown, the message stays empty and the checks on its text below fail, so an
    // upgrade that passes over the damage does not go unnoticed.
    QVERIFY(!ModuleSQL::SchemaUpgraded());
    QVERIFY2(message.startsWith(QStringLiteral("The database file \"%1\" is damaged").arg(db.filePath())),
             qPrintable(message));
    QVERIFY2(message.endsWith(QLatin1String("Restore the database from a backup copy.")), qPrintable(message));
    // The file is the same byte for byte as just after the damage, so the upgrade wrote nothing
    // before it gave up.
    QCOMPARE(fileHash(db.filePath()), before);
}

// The moc include below has to stay: a class with Q_OBJECT defined in a .cpp file gets its
// meta-object code from there, and without it the slots cannot be found or linked.
TRO_TEST_GUILESS_MAIN(tst_SchemaUpgrade)
#include "tst_schema_upgrade.moc"
