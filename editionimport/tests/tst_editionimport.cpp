// The edition imports: connection-string builders, key finders, paged
// recordsets, the Pelkin and Morlen copy runs, the merge of a database file
// into a server database, and the commands' failure handling.

#include "core/AppContext.h"
#include "core/Encryption.h"
#include "core/Module1.h"
#include "database/DatabaseSettings.h"
#include "database/admin/ServerAdmin.h"
#include "database/login/Login.h"
#include "database/login/PasswordHash.h"
#include "database/schema/DatabaseFile.h"
#include "database/schema/Schema.h"
#include "database/schema/Seeds.h"
#include "editionimport/EditionImport.h"
#include "editionimport/ImportCommands.h"
#include "editionimport/source/SourceConnections.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Recordset.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QtTest>

#include <cmath>

using namespace EditionImport;

namespace {

using Row = QVariantList;
const QVariant N; // Null

// The Pelkin database of the tests.
MemorySource pelkinSource()
{
    // Each row stands for a case that pelkinCopy checks. The keys differ from table to table, so a
    // reference looked up in the wrong table finds nothing instead of a row that happens to have
    // the same number.
    MemorySource s;
    s.setTable("Company", {"CompanyKey", "CompanyName", "AdminName", "AdminPwd"}, {{1, "Pelkin Shop", "Boss", N}});
    // Rows 1 and 5 both carry the company's own location, the second only once its blanks are
    // trimmed. Row 7 is the one real location, and documents below point at it by that key.
    s.setTable("Warehouse", {"PKey", "WarehouseName", "FullName"},
               {{1, "_Company", "_Company"}, {5, "X", "  _Company  "}, {7, "Back", "Back"}});
    // Keys 3 and 6 lie among the six standard terms and 8 lies beyond them, with 6 as the last key
    // still left out. The rows are out of key order, so the choice cannot rest on their position.
    s.setTable("PaymentTerms", {"PKey", "PaymentTerm", "StdDueDays"},
               {{8, "Net 45", 45}, {3, "Net 10", 10}, {6, "Net 60", 60}});
    s.setTable("Vendor", {"VendorKey", "VendorNomer", "FullName", "CompanyName"}, {{11, "V1", "V1", "Vendor one"}});
    s.setTable("Customer", {"CustomerKey", "CustomNomer", "FullName", "CompanyName", "CreditLimit"},
               {{21, "C1", "C1", "Customer one", N}});
    // The three kinds of ProdType that matter to the copy: a set value (4), a Null and a 0.
    // StorageLoc is Null throughout, so the locations of the lines come from their own Warehouse
    // column.
    s.setTable("Product", {"ProductKey", "ProductCode", "ProductName", "FullName", "ProdType", "StorageLoc"},
               {{33, "C", "C", "C", 4, N}, {31, "A", "A", "A", N, N}, {32, "B", "B", "B", 0, N}});
    s.setTable("Location", {"LocationKey", "Location"}, {});
    s.setTable("Invoice", {"InvKey", "InvNomer", "Customer", "TxnType", "Warehouse", "TermPkey", "Total"},
               {{41, "1001", 21, 0, 7, 8, 12.5}});
    // The four lines carry the locations 0, 1, Null and 7, and the second names item 99, which the
    // Product table above does not hold.
    s.setTable("InvoiceDetail", {"InvDetKey", "InvNomer", "ProductKey", "Quantity", "Warehouse"},
               {{51, "1001", 31, 2, 0}, {52, "1001", 99, 1, 1}, {53, "1001", 32, 1, N}, {54, "1001", 33, 1, 7}});
    s.setTable("Receiver", {"ReceiverKey", "ReceiverNomer", "vendor", "TermsKey"},
               {{61, "R1", 11, 3}, {62, "R2", 11, 8}});
    s.setTable("ReceiverDetail", {"RecDetKey", "ReceiverNomer", "ProductKey", "Quantity", "Warehouse"},
               {{71, "R1", 31, 5, 7}});
    s.setTable("Payment", {"PaymentKey", "PaymentNomer", "Customer", "Total", "Comments"}, {{81, "P1", 21, 10.5, N}});
    // Only P1 has a row in Payment. The kind of P2 points at sales orders, a table this source
    // does not have, and the kind of P3 is none that the copy knows how to follow.
    s.setTable("PaymentDetail", {"PayDetKey", "PaymentNomer", "InvKey", "Payment", "PaidAmount", "Notes"},
               {{91, "P1", 41, "Invoice", 10.5, "a"}, {92, "P2", 41, "Order", 1, "b"}, {93, "P3", 41, "Other", 2, "c"}});
    return s;
}

MemorySource morlenSource()
{
    // Documents here name their terms, payment methods and storage locations by text instead of by
    // key, so the copy has to build the lists and the references itself. Blanks and letter case
    // vary between the rows on purpose of the checks in morlenCopy.
    MemorySource s;
    s.setTable("Company", {"CompanyKey", "CompanyName"}, {{1, "Morlen Shop"}});
    s.setTable("Location", {"LocationKey", "Location", "Address"}, {{1, "Back", "Dock 1"}, {2, "Front", "Main"}});
    // Number 1042 is all digits and gets the company name appended; " V-2 " is not and is carried
    // over with its blanks. The customers below repeat both cases, but with a Null company name
    // for the digits.
    s.setTable("Vendor", {"VendorKey", "VendorNomer", "CompanyName", "PrintNotesInv"},
               {{11, "1042", "Harbour Metalworks", 0}, {12, " V-2 ", "X", 0}});
    s.setTable("Customer", {"CustomerKey", "CustomNomer", "CompanyName"}, {{21, "1042", N}, {22, "  Cust  ", "Y"}});
    // StorageLoc is a location name. "Back" exists in Location, "Nowhere" does not, and the third
    // item names none, which gives one line that finds its location and two that keep the default.
    s.setTable("Product", {"ProductKey", "ProductCode", "ProductName", "StorageLoc", "ListPrice"},
               {{31, "BOLT", "Bolt name", "Back", 1.5}, {32, "NUT", "Nut", "Nowhere", 2}, {33, "WASH", "Washer", N, 3}});
    // The blanks around the terms make this the same entry as the plain "Net 30" of the invoices
    // and the purchase order, so that a copy that forgot to trim would make two rows of it.
    s.setTable("SOrder", {"InvKey", "InvNomer", "Customer", "Terms", "Total"}, {{41, "S1", 21, " Net 30 ", 9}});
    s.setTable("OrderDetail", {"InvDetKey", "InvNomer", "ProductKey", "Quantity", "InvKey"}, {{42, "S1", 31, 1, 41}});
    s.setTable("Invoice", {"InvKey", "InvNomer", "Customer", "Terms", "OrdKey"},
               {{43, "I1", 22, "Net 30", 41}, {44, "I2", 22, "", N}});
    s.setTable("InvoiceDetail", {"InvDetKey", "InvNomer", "ProductKey", "Quantity"},
               {{45, "I1", 31, 1}, {46, "I1", 32, 1}, {47, "I1", 33, 1}});
    s.setTable("POrder", {"POrdKey", "POrdNomer", "vendor", "Terms"}, {{51, "PO1", 11, "Net 30"}});
    s.setTable("POrderDetail", {"POrdDetKey", "POrdNomer", "ProductKey", "Quantity"}, {{52, "PO1", 31, 3}});
    s.setTable("Receiver", {"ReceiverKey", "ReceiverNomer", "vendor", "POrdKey", "Terms", "ShipTo1", "ShipTo4"},
               {{53, "R1", 11, 51, "COD", "ship1", "ship4"}});
    s.setTable("ReceiverDetail", {"RecDetKey", "ReceiverNomer", "ProductKey", "Quantity"}, {{54, "R1", 31, 3}});
    s.setTable("PaymentVen", {"PaymentKey", "PaymentNomer", "Customer", "PaymentKind", "Total"},
               {{55, "PV1", 11, "Check", 5}});
    // One line pays a purchase order (51) and one a receipt (53), so InvKey is read against a
    // different table depending on the text in Payment. PV2 has no row in PaymentVen.
    s.setTable("PaymentDetailVen", {"PayDetKey", "PaymentNomer", "InvKey", "Payment"},
               {{56, "PV1", 51, "POrder"}, {57, "PV2", 53, "Receive"}});
    s.setTable("Payment", {"PaymentKey", "PaymentNomer", "Customer", "PaymentKind"}, {{58, "P1", 22, " Check "}});
    // P2 and P3 name the same order 41 and differ only in the case of the kind: "order" is left at
    // the default key, "Order" is followed. Neither of the two has a row in Payment.
    s.setTable("PaymentDetail", {"PayDetKey", "PaymentNomer", "InvKey", "Payment"},
               {{59, "P1", 43, "Invoice"}, {60, "P2", 41, "order"}, {61, "P3", 41, "Order"}});
    return s;
}

// A source written into a plain SQLite file (as a source file on disk).
void writeSqlite(const MemorySource &src, const QStringList &tables, const QString &path)
{
    QFile(path).open(QIODevice::WriteOnly); // an empty file is an empty database
    ado::Connection c;
    c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ado::Connection::quoteValue(path));
    for (const QString &t : tables) {
        const SourceTable table = src.read(t);
        // The columns are created without a type, so SQLite gives them no affinity and keeps each
        // value in the type it is bound with: a number stays a number, a text keeps its blanks, a
        // Null stays Null.
        c.Execute(QStringLiteral("create table %1 (%2)").arg(t, table.columns.join(u',')));
        QStringList marks;
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            marks << QStringLiteral("?");
        // The markers are counted from the columns, so a row must have exactly as many values as
        // its table has columns; SQLite refuses the insert otherwise.
        for (const Row &row : table.rows)
            c.Execute(QStringLiteral("insert into %1 values (%2)").arg(t, marks.join(u',')), row);
    }
    c.Close();
}

// The tables writeSqlite takes from pelkinSource. A table added to that source reaches the file on
// disk only when it is named here as well.
const QStringList kPelkinTables = {"Company", "Warehouse", "PaymentTerms", "Vendor", "Customer", "Product", "Location",
                                   "Invoice", "InvoiceDetail", "Receiver", "ReceiverDetail", "Payment", "PaymentDetail"};

QVariant one(const SharedConnectionFixture &fx, const QString &sql, const QVariantList &params = {})
{
    return fx.scalar(sql, params);
}

// Row counts of the tables a merge writes, as psql reads them.
QString psqlCounts(const QString &database)
{
    QProcess p;
    // The option -X skips the user's start-up file and -At leaves bare values without header or
    // padding, so the output is one line of nine numbers with commas between them. Reading through
    // a separate program shows what was committed, not what the test's own connection sees.
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-c"),
             QStringLiteral("select (select count(*) from Warehouse)||','||(select count(*) from PaymentTerms)||','||"
                            "(select count(*) from Vendor)||','||(select count(*) from Customer)||','||"
                            "(select count(*) from Product)||','||(select count(*) from Invoice)||','||"
                            "(select count(*) from InvoiceDetail)||','||(select count(*) from Receiver)||','||"
                            "(select count(*) from ReceiverDetail)"),
             qEnvironmentVariable("TRO_PG_CONNINFO") + QStringLiteral(" dbname=") + database});
    // Waits up to 30 seconds. A timeout or a nonzero exit code gives the text psql wrote to its
    // error output in place of the counts.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("psql failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The shared connection's routines, as the program wires them.
void wireDatabase()
{
    // The commands reach the program's connection only through these hooks, and cleanup() resets
    // the context after each test, so every test that runs a command on the shared connection has
    // to call this first.
    AppContext &app = AppContext::current();
    app.database.OpenConnection = [] { return Module1::OpenConnection(); };
    app.database.CheckmConn = [] { return Module1::CheckmConn(); };
    app.database.connectionExists = [] { return Module1::mConn != nullptr; };
    app.database.closeConnection = [] {
        // A second call does nothing: the connection is closed only when there is one, and
        // dropping the pointer afterwards is what makes connectionExists answer false.
        if (Module1::mConn)
            Module1::mConn->Close();
        Module1::mConn.reset();
    };
    app.database.ConfigureConnection = [](const QString &type) { DatabaseSettings().ConfigureConnection(type); };
}

QString iniValue(const QString &key)
{
    // A key the settings file does not hold gives an empty text, which several tests use to show
    // that a command stored nothing.
    return modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("InventoryMain"), key, {});
}

}

// The engine rows added in initTestCase_data are global data, so Qt runs every slot once per
// engine, on top of the slot's own data rows. Slots that make sense for one engine only skip the
// others at their start. Slots that open a SharedConnectionFixture work on the program's shared
// state, so they cannot run side by side.
class TestEditionImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // Runs after every slot and data row, failed ones included, so hooks set by one test never
    // reach the next.
    void cleanup() { AppContext::current().reset(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void builders_data();
    void builders();
    void jetPasswordsAreSettings();
    void pagedRecordset();
    void finders();
    void findersLookUpTheDestination();

    void pelkinCopy_data();
    void pelkinCopy();
    void morlenNumberRule_data();
    void morlenNumberRule();
    void morlenCopy();
    void linesWithoutTheirDocumentCopied();
    void barCodesBroughtOnce_data();
    void barCodesBroughtOnce();

    void mergeIntoServer();
    void mergeRefusesDatabaseFile();
    void mergeErrorLeavesServerAsItWas();
    void mergeKeepsBarCodesOnce();
    void mergeNamesWhatItCannotBring();
    void mergeCoversEveryTable();
    void mergeBringsTheWholeShop_data();
    void mergeBringsTheWholeShop();

    void failedFileImportReopensPreviousDatabase();
    void damagedSourceRefused();
    void sourceAdministrator_data();
    void sourceAdministrator();
    void templateRequiredAndOwnPathRefused();
    void serverCommandDropsItsDatabaseOnFailure_data();
    void serverCommandDropsItsDatabaseOnFailure();
};

void TestEditionImport::builders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    // The kind chooses the provider. For a server the text names every part, an empty password
    // included, and puts single quotes around all values but the security flag, the data source
    // and the timeout.
    QTest::newRow("server") << "2"
                            << "Provider= 'sqloledb.1' ;Persist Security Info=True;User ID= 'sa';Password= '';Initial "
                               "Catalog= 'inventory';Data Source=127.0.0.1;Connect Timeout=0";
    // An unknown kind and an empty one both give an empty string, which a caller can test for
    // before it tries to connect.
    QTest::newRow("seven") << "7" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("jet without password") << "5" << "Provider= 'Microsoft.Jet.OLEDB.4.0';Persist Security Info=False;Data Source= 'inventory'";
}

void TestEditionImport::builders()
{
    TestSupport::ProgramDir dir;
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    const ado::Engine kindBefore = Module1::DbKind;
    // The three builders must agree for these kinds, so one expected text serves all of them. They
    // part only where a file password comes in, which jetPasswordsAreSettings checks.
    for (auto build : {&Module1::BuildPelkinConnectionString, &Module1::BuildSourceConnectionString,
                       &Module1::BuildMorlenConnectionString})
        QCOMPARE(build(kind, "inventory", "sa", "", "127.0.0.1"), expected);
    QCOMPARE(Module1::DbKind, kindBefore); // the builders change nothing
}

void TestEditionImport::jetPasswordsAreSettings()
{
    TestSupport::ProgramDir dir;
    // Compares the one parsed value instead of the whole text, so the order and quoting of the
    // other parts do not matter. The parser gives its keys in lower case, hence the spelling used
    // here.
    auto passwordOf = [](const QString &s) { return ado::Connection::parseConnectionString(s).value("jet oledb:database password"); };
    // With no setting in the fresh program folder each builder falls back to its own default, and
    // the three defaults differ.
    QCOMPARE(passwordOf(Module1::BuildPelkinConnectionString("1", "a.idb", "", "", "")), QStringLiteral("tepfok8427"));
    QCOMPARE(passwordOf(Module1::BuildMorlenConnectionString("1", "a.mdb", "", "", "")), QStringLiteral("pud63"));
    QCOMPARE(passwordOf(Module1::BuildSourceConnectionString("0", "a.idb", "", "", "")), QStringLiteral("qwalmu7316"));
    // A setting (enciphered as the program keeps passwords) overrides the default.
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "InventoryMain", "PelkinDatabasePassword",
                          Encryption::EncipherSetting(QStringLiteral("other one"), Encryption::SettingsKey()));
    // The setting changes the builder whose name it carries and no other: the Morlen default below
    // is the same as before the write.
    QCOMPARE(passwordOf(Module1::BuildPelkinConnectionString("1", "a.idb", "", "", "")), QStringLiteral("other one"));
    QCOMPARE(passwordOf(Module1::BuildMorlenConnectionString("1", "a.mdb", "", "", "")), QStringLiteral("pud63"));
}

void TestEditionImport::pagedRecordset()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::TestDatabase db(engine);
    db.exec(db.ddl("CREATE TABLE T (K {key}, V {int})"));
    // The values 1 to 10 equal each row's place in the ordered result, so the first value of a
    // page tells directly which row the page starts with.
    for (int i = 1; i <= 10; ++i)
        db.connection()->Execute("insert into T (V) values (?)", {i});
    ado::Recordset rs;
    qsizetype count = 0;
    // Page 9 lies past the end. Ten rows at three a page make four pages (3 + 3 + 3 + 1), so the
    // page is brought down to 4, and that page holds only the value 10. The variable is both input
    // and result.
    int page = 9;
    Module1::OpenPagedRecordset(rs, "select V from T order by V", db.connection(), ado::adOpenStatic, ado::adLockReadOnly, 3,
                                page, count);
    QCOMPARE(count, qsizetype(10));
    QCOMPARE(page, 4);
    QCOMPARE(rs.value(0).toInt(), 10); // the first (only) row of page 4
    // A page below the first is brought up to 1. The same recordset is opened again here without
    // being closed by the caller.
    page = 0;
    Module1::OpenPagedRecordset(rs, "select V from T order by V", db.connection(), ado::adOpenStatic, ado::adLockReadOnly, 3,
                                page, count);
    QCOMPARE(page, 1);
    QCOMPARE(rs.value(0).toInt(), 1);
    page = 2; // page size 0: the whole result, the page left alone
    Module1::OpenPagedRecordset(rs, "select V from T order by V", db.connection(), ado::adOpenStatic, ado::adLockReadOnly, 0,
                                page, count);
    QCOMPARE(page, 2);
    QCOMPARE(rs.value(0).toInt(), 1);
}

void TestEditionImport::finders()
{
    // No destination is set, so these lookups rest on the added pairs alone; the next test adds
    // the database lookup.
    KeyFinders k;
    // Locations have a fallback: 0, 1, a negative key and an unknown key all give location 1, the
    // company's own. A line is therefore never left without a location.
    QCOMPARE(k.FindWarehouseKey(0), 1);
    QCOMPARE(k.FindWarehouseKey(1), 1);
    QCOMPARE(k.FindWarehouseKey(-3), 1);
    QCOMPARE(k.FindWarehouseKey(9), 1); // no location carries 9
    k.warehouses.add(9, 4);
    QCOMPARE(k.FindWarehouseKey(9), 4);
    // Terms, customers and the rest have no such fallback; an unknown key gives 0, meaning no
    // reference.
    QCOMPARE(k.FindTermsKey(8), 0);
    k.customers.add(21, 3);
    k.customers.add(21, 7); // the first pair wins
    QCOMPARE(k.FindCustomerKey(21), 3);
    QCOMPARE(k.FindCustomerKey(-21), 0);
    KeyPairs pairs;
    // Key 0 means "no reference" and finds nothing even when a pair carries it, so the 9 added
    // here must not come back. A negative key is looked up like any other.
    pairs.add(-5, 2);
    pairs.add(0, 9);
    QCOMPARE(FindNewKey(pairs, 0), 0);
    QCOMPARE(FindNewKey(pairs, -5), 2);
    QCOMPARE(FindNewKey(pairs, 6), 0);
    // The form with two parallel lists: the position found in the first picks the value in the
    // second. Key 5 stands at positions 1 and 2, and the first of them gives 50, not 51.
    QCOMPARE(FindNewKey(std::vector<int>{4, 5, 5}, std::vector<int>{40, 50, 51}, 5), 50);
    QCOMPARE(FindNewKey(std::vector<int>{0}, std::vector<int>{40}, 0), 0);
    QCOMPARE(FindNewKey(std::vector<int>{}, std::vector<int>{}, 3), 0);
}

// A key no row of this run carries is looked up in the destination by the
// column that keeps the source key, as an earlier run left it.
void TestEditionImport::findersLookUpTheDestination()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // The source key is kept as text in ListID for terms and locations and as a number in UserKey
    // for customers, vendors and items, so the finders need two forms of lookup.
    fx.exec("insert into PaymentTerms (PaymentTerm, ListID) values ('Net 7', '7')");
    fx.exec("insert into Warehouse (WarehouseName, FullName, ListID) values ('Main', 'Main', '1'), ('Back', 'Back', '9')");
    fx.exec("insert into Customer (CustomNomer, FullName, UserKey) values ('C1', 'C1', 21)");
    fx.exec("insert into Product (ProductName, FullName, UserKey) values ('P1', 'P1', 33)");
    KeyFinders k;
    // The finders hold a bare pointer to the connection, so the fixture has to outlive them.
    k.destination = fx.connection().get();
    QCOMPARE(k.FindTermsKey(7), one(fx, "select PKey from PaymentTerms where ListID='7'").toInt());
    // Needed beside the comparison above: had neither side found a row, both would be 0 and would
    // compare equal.
    QVERIFY(k.FindTermsKey(7) > 0);
    QCOMPARE(k.FindWarehouseKey(9), one(fx, "select PKey from Warehouse where ListID='9'").toInt());
    // Neither a pair nor a ListID carries 8, so the fallback to location 1 still holds once the
    // destination has been asked.
    QCOMPARE(k.FindWarehouseKey(8), 1);
    QCOMPARE(k.FindCustomerKey(21), one(fx, "select CustomerKey from Customer where UserKey=21").toInt());
    QCOMPARE(k.FindProductKey(33), one(fx, "select ProductKey from Product where UserKey=33").toInt());
    // 21 is kept as a customer's source key. The vendor lookup asks its own table only and finds
    // nothing.
    QCOMPARE(k.FindVendorKey(21), 0);
    QCOMPARE(k.FindCustomerKey(0), 0);
    // A row copied in this run wins over the destination's.
    k.products.add(34, 77);
    // No destination row has the UserKey 34, and the pair is found without one.
    QCOMPARE(k.FindProductKey(34), 77);
}

void TestEditionImport::pelkinCopy_data()
{
    // Both commands share one copy run and differ in its target, which decides what becomes of
    // Null values; see the last checks of pelkinCopy.
    QTest::addColumn<bool>("server");
    QTest::newRow("database file command") << false;
    QTest::newRow("server command") << true;
}

void TestEditionImport::pelkinCopy()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, server);
    SharedConnectionFixture fx(engine);
    const MemorySource src = pelkinSource();
    RunOptions o;
    o.target = server ? Target::ServerDatabase : Target::DatabaseFile;
    QList<int> steps;
    // The run also reports steps with an empty text; those are passed over here, so the list holds
    // one entry for each step that was announced with words.
    o.progress = [&](int step, const QString &text) {
        if (!text.isEmpty())
            steps << step;
    };
    runPelkin(*fx.connection(), src, o);
    // Exact equality covers three things at once: no step is missing, none comes twice, and they
    // come in rising order.
    QCOMPARE(steps, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // Locations: the company's own one made once, "_Company" with blanks not copied.
    QCOMPARE(fx.count("Warehouse"), 2LL);
    // The key the destination gave the row. The checks below compare references with it instead of
    // with a fixed number, since the new key need not be the source's 7.
    const int back = one(fx, "select PKey from Warehouse where FullName='Back'").toInt();
    QCOMPARE(one(fx, "select ListID from Warehouse where FullName='Back'").toString(), QStringLiteral("7"));
    // Terms: only those beyond the six standard ones.
    QCOMPARE(fx.count("PaymentTerms"), 1LL);
    const int net45 = one(fx, "select PKey from PaymentTerms where PaymentTerm='Net 45'").toInt();
    // Source key 3 belongs to the standard terms, which are not copied, and the destination holds
    // no row for it, so the receipt ends with 0. Key 8 is followed to the new row.
    QCOMPARE(one(fx, "select TermsKey from Receiver where ReceiverNomer='R1'").toInt(), 0);
    QCOMPARE(one(fx, "select TermsKey from Receiver where ReceiverNomer='R2'").toInt(), net45);
    // Masters keep their source keys.
    QCOMPARE(one(fx, "select UserKey from Customer where CustomNomer='C1'").toInt(), 21);
    // Read back by number because the destination gives its own key. The invoice header must carry
    // this one, not the source's 21.
    const int customer = one(fx, "select CustomerKey from Customer where CustomNomer='C1'").toInt();
    QCOMPARE(one(fx, "select UserKey from Vendor where VendorNomer='V1'").toInt(), 11);
    // Items: no kind becomes an inventory part.
    QCOMPARE(one(fx, "select ProdType from Product where ProductCode='A'").toInt(), 2);
    // A ProdType of 0 is treated like the Null of item A and becomes 2, while the 4 of item C is
    // left as it is.
    QCOMPARE(one(fx, "select ProdType from Product where ProductCode='B'").toInt(), 2);
    QCOMPARE(one(fx, "select ProdType from Product where ProductCode='C'").toInt(), 4);
    // Invoice header: customer, location and terms translated.
    QCOMPARE(one(fx, "select Customer from Invoice where InvNomer='1001'").toInt(), customer);
    QCOMPARE(one(fx, "select Warehouse from Invoice where InvNomer='1001'").toInt(), back);
    QCOMPARE(one(fx, "select TermPkey from Invoice where InvNomer='1001'").toInt(), net45);
    QCOMPARE(one(fx, "select Total from Invoice where InvNomer='1001'").toDouble(), 12.5);
    // Lines: a missing item gives 0; locations 0, 1 and Null give 1.
    QCOMPARE(fx.rows("select case when ProductKey <> 0 then 1 else 0 end, Warehouse from InvoiceDetail order by InvDetKey"),
             QStringList({"1|1", "0|1", "1|1", "1|" + QString::number(back)}));
    // The receipt line goes through the same location lookup as the invoice lines: source key 7
    // becomes the new key of "Back".
    QCOMPARE(one(fx, "select Warehouse from ReceiverDetail").toInt(), back);
    // Payment lines: "Order" finds no sales order, another kind keeps the default.
    const int invoice = one(fx, "select InvKey from Invoice where InvNomer='1001'").toInt();
    QCOMPARE(one(fx, "select InvKey from PaymentDetail where PaymentNomer='P1'").toInt(), invoice);
    // The line is kept although its kind finds nothing; its InvKey is 0 and must not be left at
    // the source's 41, which could be the key of some other document here.
    QCOMPARE(one(fx, "select InvKey from PaymentDetail where PaymentNomer='P2'").toInt(), 0);
    QCOMPARE(one(fx, "select InvKey from PaymentDetail where PaymentNomer='P3'").toInt(), 0);
    QCOMPARE(one(fx, "select Payment from PaymentDetail where PaymentNomer='P3'").toString(), QStringLiteral("Other"));
    // Nulls: the server command leaves the defaults, the file command copies them.
    if (server) {
        // A Null credit limit is left out of the insert for a server, so the column's default of 0
        // applies.
        QCOMPARE(one(fx, "select CreditLimit from Customer").toDouble(), 0.0);
        // An empty text and a Null both read as an empty QString, so this line alone would not
        // tell them apart. The check for Null that follows does.
        QCOMPARE(one(fx, "select Comments from Payment").toString(), QString());
        QVERIFY(!one(fx, "select Comments from Payment").isNull());
    } else {
        QVERIFY(one(fx, "select CreditLimit from Customer").isNull());
        QVERIFY(one(fx, "select Comments from Payment").isNull());
    }
}

void TestEditionImport::morlenNumberRule_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QVariant>("company");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // The number and one blank take 5 of the 20 characters, which leaves 15 for the name: "Harbour
    // Metalworks" is cut after "Harbour Metalwo".
    QTest::newRow("fits to the width") << "1042" << QVariant("Harbour Metalworks") << 20 << "1042 Harbour Metalwo";
    // A Null company name still leaves the blank after the number, so the result is five
    // characters long. morlenCopy finds the same text in a customer row.
    QTest::newRow("no company name") << "1042" << QVariant() << 20 << "1042 ";
    QTest::newRow("blanks around") << " 7 " << QVariant("Ab") << 20 << "7 Ab";
    // Six digits fill a width of 6, so neither the blank nor any of the name is added and the
    // number itself is not cut.
    QTest::newRow("no room") << "123456" << QVariant("Name") << 6 << "123456";
}

void TestEditionImport::morlenNumberRule()
{
    QFETCH(QString, number);
    QFETCH(QVariant, company);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QVERIFY(isNumericNumber(number));
    QCOMPARE(numericNumber(number, company, width), expected);
    // One character that is no digit takes a number out of the rule; such numbers are copied
    // without the company name.
    QVERIFY(!isNumericNumber(QStringLiteral("V-2")));
}

void TestEditionImport::morlenCopy()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // The new database's own company location is there first, so that the
    // copied locations get keys other than their source keys.
    fx.exec("insert into Warehouse (WarehouseName, FullName) values ('_Company', '_Company')");
    const MemorySource src = morlenSource();
    RunOptions o;
    o.target = Target::ServerDatabase;
    runMorlen(*fx.connection(), src, o);

    // A query that matches no row still describes its columns, so the expected text is cut to the
    // width the schema gives, whatever the engine, and the test follows a change of that width.
    const int width = fx.connection()->query("select VendorNomer from Vendor where 1=0").columns.at(0).definedSize;
    QCOMPARE(one(fx, "select VendorNomer from Vendor where UserKey=11").toString(),
             numericNumber("1042", "Harbour Metalworks", width));
    // The two tables treat a number that is not all digits differently: the customer's is trimmed
    // to "Cust", while the vendor's " V-2 " below keeps its blanks.
    QCOMPARE(one(fx, "select CustomNomer from Customer where UserKey=21").toString(), QStringLiteral("1042 "));
    QCOMPARE(one(fx, "select CustomNomer from Customer where UserKey=22").toString(), QStringLiteral("Cust"));
    QCOMPARE(one(fx, "select VendorNomer from Vendor where UserKey=12").toString(), QStringLiteral(" V-2 "));
    // Items: all inventory parts named by their codes.
    QCOMPARE(fx.rows("select ProdType, ProductName, FullName from Product order by ProductKey"),
             QStringList({"2|BOLT|BOLT", "2|NUT|NUT", "2|WASH|WASH"}));
    // A receipt keeps only the fourth ship-to line.
    QCOMPARE(fx.rows("select coalesce(ShipTo1,''), ShipTo4 from Receiver"), QStringList({"|ship4"}));
    // Terms and methods named in the documents exist once, trimmed.
    QCOMPARE(fx.rows("select PaymentTerm from PaymentTerms order by PaymentTerm"), QStringList({"COD", "Net 30"}));
    // "Check" comes from a payment to a vendor and " Check " from one of a customer, and both end
    // in the same single row.
    QCOMPARE(fx.rows("select PaymentMethod from PaymentMethod"), QStringList({"Check"}));
    const int net30 = one(fx, "select PKey from PaymentTerms where PaymentTerm='Net 30'").toInt();
    // The order spells its terms with blanks around them, so it reaches this row only when the
    // lookup trims as the list did.
    QCOMPARE(one(fx, "select TermPkey from SOrder").toInt(), net30);
    // An empty terms text makes no row in the list and leaves the invoice without terms.
    QCOMPARE(one(fx, "select TermPkey from Invoice where InvNomer='I2'").toInt(), 0);
    // References: the order of an invoice, the order of a receipt.
    const int order = one(fx, "select InvKey from SOrder").toInt();
    // Source key 41 is translated to the order's new key. Invoice I2 has a Null there, and its 0
    // below shows that the translation does not pick up the key of the invoice before it.
    QCOMPARE(one(fx, "select OrdKey from Invoice where InvNomer='I1'").toInt(), order);
    QCOMPARE(one(fx, "select OrdKey from Invoice where InvNomer='I2'").toInt(), 0);
    QCOMPARE(one(fx, "select POrdKey from Receiver").toInt(), one(fx, "select POrdKey from POrder").toInt());
    // Payment lines: "order" in lower case keeps the default; "Order" finds it.
    QCOMPARE(one(fx, "select InvKey from PaymentDetail where PaymentNomer='P2'").toInt(), 0);
    QCOMPARE(one(fx, "select Payment from PaymentDetail where PaymentNomer='P2'").toString(), QStringLiteral("order"));
    // Same source key as P2, and the exact spelling "Order" makes the difference between this key
    // and 0.
    QCOMPARE(one(fx, "select InvKey from PaymentDetail where PaymentNomer='P3'").toInt(), order);
    QCOMPARE(one(fx, "select InvKey from PaymentDetail where PaymentNomer='P1'").toInt(),
             one(fx, "select InvKey from Invoice where InvNomer='I1'").toInt());
    // The same column holds the key of a purchase order for PV1 and of a receipt for PV2, each
    // translated through the pairs of its own table.
    QCOMPARE(one(fx, "select InvKey from PaymentDetailVen where PaymentNomer='PV1'").toInt(),
             one(fx, "select POrdKey from POrder").toInt());
    QCOMPARE(one(fx, "select InvKey from PaymentDetailVen where PaymentNomer='PV2'").toInt(),
             one(fx, "select ReceiverKey from Receiver").toInt());
    // In PaymentVen the column named Customer holds a vendor's key, so it has to go through the
    // vendor pairs.
    QCOMPARE(one(fx, "select Customer from PaymentVen").toInt(), one(fx, "select VendorKey from Vendor where UserKey=11").toInt());
    // A line whose item is stored at "Back" lands on the row copied from "Back"
    // (source key 1, which is not location 1 here).
    const int back = one(fx, "select PKey from Warehouse where FullName='Back'").toInt();
    // Guards the checks that follow: were the new key 1 as well, a source key copied without
    // translation would pass unseen. The row inserted at the start of the test is what moves the
    // keys apart.
    QVERIFY(back != 1);
    QCOMPARE(one(fx, "select ListID from Warehouse where FullName='Back'").toString(), QStringLiteral("1"));
    const int bolt = one(fx, "select ProductKey from Product where ProductCode='BOLT'").toInt();
    // InvoiceDetail has no location in this source. It comes from the item: the line names BOLT,
    // BOLT is stored at "Back", and "Back" was copied to this key.
    QCOMPARE(one(fx, "select Warehouse from InvoiceDetail where ProductKey=?", {bolt}).toInt(), back);
    QCOMPARE(one(fx, "select Warehouse from ReceiverDetail where ProductKey=?", {bolt}).toInt(), back);
    // No location named, or one the source lacks: the default stays.
    const QVariant defaultWarehouse = one(fx, "select Warehouse from InvoiceDetail where ProductKey=?",
                                          {one(fx, "select ProductKey from Product where ProductCode='WASH'")});
    // The item NUT is stored at "Nowhere", which is in no Location row. Its line is compared with
    // the one of WASH, which names no location, so the test does not depend on what the default
    // is.
    QCOMPARE(one(fx, "select Warehouse from InvoiceDetail where ProductKey=?",
                 {one(fx, "select ProductKey from Product where ProductCode='NUT'")}),
             defaultWarehouse);
}

namespace {

// A database file of this program, made from the template, as a merge source.
QString makeOwnFile(const QString &path)
{
    // An empty result means success and any other text is the reason of the failure, so callers
    // compare it with an empty QString and a failing test prints the reason.
    QString error;
    if (!DatabaseFile::createFromTemplate(path, Module1::DatabasePassword(), &error))
        return error;
    ado::Connection c;
    c.Open(Module1::BuildConnectionString("1", path, "", "", ""));
    // The template brings rows of its own. They are removed so that the fixed keys inserted below
    // cannot collide with them and the counts depend on this function alone.
    c.Execute("delete from Warehouse");
    c.Execute("delete from PaymentTerms");
    c.Execute("delete from Vendor");
    c.Execute("delete from Customer");
    c.Execute("delete from Product");
    // Keys are given outright, because the rows further down refer to them: location 5, terms 9,
    // vendors 11 and 12, customer 21, item 31.
    c.Execute("insert into Warehouse (PKey, WarehouseName, FullName) values (1, '_Company', '_Company')");
    c.Execute("insert into Warehouse (PKey, WarehouseName, FullName) values (5, 'Back', 'Back')");
    c.Execute("insert into PaymentTerms (PKey, PaymentTerm) values (9, 'Net 45')");
    // V1 also exists in the destination of mergeIntoServer, there with another company name and
    // telephone number, while V2 is new to it.
    c.Execute("insert into Vendor (VendorKey, VendorNomer, FullName, CompanyName, Phone1) values (11, 'V1', 'V1', 'Source Co', '111')");
    c.Execute("insert into Vendor (VendorKey, VendorNomer, FullName, CompanyName) values (12, 'V2', 'V2', 'Second')");
    c.Execute("insert into Customer (CustomerKey, CustomNomer, FullName) values (21, 'C1', 'C1')");
    c.Execute("insert into Product (ProductKey, ProductCode, ProductName, FullName, ProdType) values (31, 'BOLT', 'Bolt', 'Bolt', 0)");
    // An invoice whose references all need translating. Of its two lines one lies at location 5
    // and one at the company's own location 1.
    c.Execute("insert into Invoice (InvKey, InvNomer, TxnType, Customer, Warehouse, TermPkey, Total) values (41, '2001', 0, 21, 5, 9, 30)");
    c.Execute("insert into InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, Warehouse) values ('2001', 41, 31, 2, 5)");
    c.Execute("insert into InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, Warehouse) values ('2001', 41, 31, 3, 1)");
    // TxnType 3 is a transfer. It shares the table Invoice with the sales documents, so its number
    // 1001 can meet an invoice of the same number in the destination.
    c.Execute("insert into Invoice (InvKey, InvNomer, TxnType, Warehouse, Total) values (42, '1001', 3, 5, 0)");
    c.Execute("insert into InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, Warehouse) values ('1001', 42, 31, 4, 5)");
    // The receiving side of a transfer: the row belongs to no receipt and points by Transfer at
    // the key of the document in Invoice, here 42.
    c.Execute("insert into ReceiverDetail (ReceiverNomer, Transfer, ProductKey, Quantity, Warehouse) values ('t', 42, 31, 4, 5)");
    // The same shape as the transfer above, under a number that is free in the destination, so it
    // comes over unchanged.
    c.Execute("insert into Invoice (InvKey, InvNomer, TxnType, Warehouse, Total) values (43, '3001', 3, 5, 0)");
    c.Execute("insert into InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, Warehouse) values ('3001', 43, 31, 8, 5)");
    c.Execute("insert into ReceiverDetail (ReceiverNomer, Transfer, ProductKey, Quantity, Warehouse) values ('t', 43, 31, 8, 5)");
    c.Execute("insert into Receiver (ReceiverKey, ReceiverNomer, Vendor, TermsKey, Warehouse) values (61, 'R1', 12, 9, 5)");
    c.Execute("insert into ReceiverDetail (ReceiverNomer, ProductKey, Quantity, Warehouse) values ('R1', 31, 6, 5)");
    c.Close();
    return {};
}

}

// The source's payment lines P2 and P3 belong to no payment, as lines of an
// older database may: the copy brings them over as they are into a database
// whose triggers refuse such a line, and those triggers refuse one again
// after the copy.
void TestEditionImport::linesWithoutTheirDocumentCopied()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // Put in place before the copy, so the copy itself has to get past the triggers; it outlives
    // the insert at the end, which must meet them again.
    DocumentTriggers triggers(fx);
    fx.exec("insert into Warehouse (WarehouseName, FullName) values ('_Company', '_Company')");
    RunOptions o;
    o.target = Target::ServerDatabase;
    runMorlen(*fx.connection(), morlenSource(), o);
    // Both lines arrive although no payment P2 or P3 exists on either side.
    QCOMPARE(fx.rows("select PaymentNomer from PaymentDetail where PaymentNomer in ('P2', 'P3') order by PaymentNomer"),
             QStringList({"P2", "P3"}));
    QCOMPARE(fx.rows("select PaymentNomer from PaymentDetailVen where PaymentNomer = 'PV2'"), QStringList({"PV2"}));
    // Set only when the error carries the words of the trigger. An insert that fails for another
    // reason, such as a misspelt column, leaves it false and the test fails.
    bool refused = false;
    try {
        fx.exec("insert into PaymentDetail (PaymentNomer, PaidAmount) values ('P9', 1)");
    } catch (const ado::Error &e) {
        refused = e.description().contains(QStringLiteral("not in the database"));
    }
    QVERIFY2(refused, "a line without its document was stored after the copy");
}

void TestEditionImport::barCodesBroughtOnce_data()
{
    QTest::addColumn<QString>("edition");
    QTest::newRow("Pelkin") << QStringLiteral("Pelkin");
    QTest::newRow("Morlen") << QStringLiteral("Morlen");
}

// A bar code belongs to one item only: an item of the source whose code an
// item copied before it holds (letter case ignored), or one of the new
// database, comes without it and is named; every item comes.
void TestEditionImport::barCodesBroughtOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, edition);
    SharedConnectionFixture fx(engine);
    // Present before the copy, as in a new database, so that the run meets an existing location of
    // the company.
    fx.exec("insert into Warehouse (WarehouseName, FullName) values ('_Company', '_Company')");
    // The destination's own holder of code B. The source's item B is a different item by name, so
    // it cannot be taken for the same one and only its code is in dispute.
    fx.exec("insert into Product (ProductCode, ProductName, FullName, ProdType) values ('B', 'Kept', 'Kept', 2)");
    MemorySource src = edition == QLatin1String("Pelkin") ? pelkinSource() : morlenSource();
    // Replaces the Product table of the source with one that adds item 34, whose code "a" equals
    // the "A" of item 31 once case is ignored. The two editions need separate lists because their
    // columns differ.
    if (edition == QLatin1String("Pelkin"))
        src.setTable("Product", {"ProductKey", "ProductCode", "ProductName", "FullName", "ProdType", "StorageLoc"},
                     {{33, "C", "C", "C", 4, N}, {31, "A", "A", "A", N, N}, {32, "B", "B", "B", 0, N},
                      {34, "a", "A2", "A2", 2, N}});
    else
        src.setTable("Product", {"ProductKey", "ProductCode", "ProductName", "StorageLoc", "ListPrice"},
                     {{31, "A", "Bolt name", "Back", 1.5}, {32, "B", "Nut", "Nowhere", 2}, {33, "C", "Washer", N, 3},
                      {34, "a", "Second bolt", N, 4}});
    // The run writes into this list through the pointer in its options, so the list must outlive
    // the run.
    QStringList leftOut;
    RunOptions o;
    o.barCodesLeftOut = &leftOut;
    if (edition == QLatin1String("Pelkin"))
        runPelkin(*fx.connection(), src, o);
    else
        runMorlen(*fx.connection(), src, o);
    // Morlen names its items by their codes.
    const QString second = edition == QLatin1String("Pelkin") ? QStringLiteral("A2") : QStringLiteral("a");
    // An entry is the item's name with the disputed code in brackets. B is named because of the
    // destination's row and the second item because of one copied earlier in the same run.
    QCOMPARE(leftOut, (QStringList{QStringLiteral("B (B)"), second + QStringLiteral(" (a)")}));
    // Sorted by source key with the destination's own item first, since it has none. Five rows
    // show that no item was dropped, and an empty second part shows which of them lost their code.
    QCOMPARE(fx.rows("select FullName, ProductCode from Product order by coalesce(UserKey, 0), ProductKey"),
             (QStringList{QStringLiteral("Kept|B"), QStringLiteral("A|A"), QStringLiteral("B|"), QStringLiteral("C|C"),
                          second + QStringLiteral("|")}));
}

void TestEditionImport::mergeIntoServer()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("postgres"))
        QSKIP("the merge writes into a server database (the refusal of a file is tested apart)");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    SharedConnectionFixture fx(engine);
    fx.exec("insert into Warehouse (WarehouseName, FullName) values ('_Company', '_Company')");
    // Same number as the file's V1 but other details, which lets the test tell a row that was kept
    // from one that was overwritten.
    fx.exec("insert into Vendor (VendorNomer, FullName, CompanyName, Phone1, UserKey) values ('V1', 'V1', 'Dest Co', '999', 0)");
    // An ordinary invoice that holds the number 1001, which the file uses for a transfer. Its
    // total and its line of quantity 7 must survive the runs.
    fx.exec("insert into Invoice (InvNomer, TxnType, Total) values ('1001', 0, 50)");
    fx.exec("insert into InvoiceDetail (InvNomer, Quantity) values ('1001', 7)");
    const QString file = dir.file("Own.idb");
    QCOMPARE(makeOwnFile(file), QString());

    // The transfer numbered like an invoice here comes under the next free
    // number, named at the end; a second run finds it under that number.
    const QString renumberedText = QStringLiteral("Import finished\n\nBrought over under new numbers, because documents "
                                                  "of another kind here have their numbers: transfer 1001 as 1002");
    for (int run = 1; run <= 2; ++run) {
        const QString before = psqlCounts(fx.db.databaseName());
        // The answer to the file dialog is queued before the command runs, since the command asks
        // while it is running. Each run uses up one answer.
        dialogs.answer(Dialogs::Ok, file);
        CommandHost host;
        QVERIFY2(importTarvikToServer(host), qPrintable(dialogs.texts().join(" / ")));
        // Only the first run gives a new number. In the second the transfer is recognised under
        // 1002, so there is nothing to name and the message is the plain one.
        QCOMPARE(dialogs.texts().last(), run == 1 ? renumberedText : QStringLiteral("Import finished"));
        const QString after = psqlCounts(fx.db.databaseName());
        if (run == 2)
            QCOMPARE(after, before); // a second run doubles nothing
        else
            QVERIFY(after != before);
    }
    // The chosen path is remembered in the settings after a successful run.
    QCOMPARE(iniValue("DatabasePelura"), file);
    // The vendor of the same number keeps its columns, relinked to the source key.
    QCOMPARE(fx.rows("select CompanyName, Phone1, UserKey, DateEdit is not null from Vendor where VendorNomer='V1'"),
             QStringList({"Dest Co|999|11|true"}));
    // V1 was merged into the existing row and V2 was added: two rows, not three.
    QCOMPARE(one(fx, "select count(*) from Vendor").toInt(), 2);
    // The transfer numbered like an invoice leaves the invoice and its lines alone.
    QCOMPARE(fx.rows("select TxnType, Total from Invoice where InvNomer='1001'"), QStringList({"0|50"}));
    QCOMPARE(fx.rows("select Quantity from InvoiceDetail where InvNomer='1001'"), QStringList({"7"}));
    // References through the merged rows and the location pairs.
    const int back = one(fx, "select PKey from Warehouse where FullName='Back'").toInt();
    // The file's lines of 2 and 3 pieces lie at its locations 5 and 1. The first becomes the new
    // key of "Back"; the second stays 1, the company's own location on both sides.
    QCOMPARE(fx.rows("select Warehouse from InvoiceDetail where InvNomer='2001' order by Quantity"),
             QStringList({QString::number(back), "1"}));
    QCOMPARE(one(fx, "select TermPkey from Invoice where InvNomer='2001'").toInt(),
             one(fx, "select PKey from PaymentTerms where PaymentTerm='Net 45'").toInt());
    // The receipt named vendor 12 in the file. Comparing with the key of V2 here shows the
    // reference went through the merged vendors.
    QCOMPARE(one(fx, "select Vendor from Receiver").toInt(), one(fx, "select VendorKey from Vendor where VendorNomer='V2'").toInt());
    // A transfer comes with its lines and its receiving rows.
    const int transfer = one(fx, "select InvKey from Invoice where InvNomer='3001' and TxnType=3").toInt();
    // Looked up by InvKey, the new key of the transfer, so this also proves that the lines point
    // at their document by key and not only by number.
    QCOMPARE(fx.rows("select Quantity from InvoiceDetail where InvKey=" + QString::number(transfer)), QStringList({"8"}));
    QCOMPARE(one(fx, "select count(*) from ReceiverDetail where Transfer=?", {transfer}).toInt(), 1);
    // So does the renumbered one, its lines under its new number.
    const int moved = one(fx, "select InvKey from Invoice where InvNomer='1002' and TxnType=3").toInt();
    QVERIFY(moved > 0);
    // The lines carry the document's number as well as its key, and both have to change together:
    // found through the key, the line must read 1002.
    QCOMPARE(fx.rows("select InvNomer, Quantity from InvoiceDetail where InvKey=" + QString::number(moved)),
             QStringList({"1002|4"}));
    QCOMPARE(one(fx, "select count(*) from ReceiverDetail where Transfer=?", {moved}).toInt(), 1);
    // Once the number is free, the transfer comes too, and the run says only that it finished.
    fx.exec("delete from InvoiceDetail where InvNomer='1001'");
    // The lines go before their invoice. With both gone nothing in the destination holds 1001 any
    // more.
    fx.exec("delete from Invoice where InvNomer='1001'");
    dialogs.answer(Dialogs::Ok, file);
    QVERIFY(importTarvikToServer(CommandHost{}));
    QCOMPARE(dialogs.texts().last(), QStringLiteral("Import finished"));
    QCOMPARE(fx.rows("select TxnType from Invoice where InvNomer='1001'"), QStringList({"3"}));
    // There is one item, which the file stores with ProdType 0; it arrives as 2, an inventory
    // part, as in the copy runs.
    QCOMPARE(one(fx, "select ProdType from Product").toInt(), 2);
}

void TestEditionImport::mergeRefusesDatabaseFile()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("a server destination is the merge's own case");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    SharedConnectionFixture fx(engine);
    const QString file = dir.file("Own.idb");
    QCOMPARE(makeOwnFile(file), QString());
    dialogs.answer(Dialogs::Ok, file);
    QVERIFY(!importTarvikToServer(CommandHost{}));
    QVERIFY(dialogs.texts().last().startsWith(QStringLiteral("The database in use is a database file.")));
    // The refusal comes before any row is written, and the settings below show that the path of
    // the file was not stored either.
    QCOMPARE(fx.count("Vendor"), 0LL);
    QVERIFY(iniValue("DatabasePelura").isEmpty());
    MemorySource empty;
    // The run checks its destination itself and does not rely on the command, so a direct call
    // with a source that has no tables at all fails in the same way.
    QVERIFY_THROWS_EXCEPTION(RunError, EditionImport::mergeIntoServer(*fx.connection(), empty, RunOptions{}));
}

void TestEditionImport::mergeErrorLeavesServerAsItWas()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("postgres"))
        QSKIP("the merge writes into a server database");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    SharedConnectionFixture fx(engine);
    // A row that belongs to the destination alone. It has to be there after the failure, and
    // nothing from the file may stand beside it.
    fx.exec("insert into Vendor (VendorNomer, FullName) values ('V9', 'V9')");
    const QString file = dir.file("Own.idb");
    QCOMPARE(makeOwnFile(file), QString());
    {
        // An item receipt whose terms key is no number.
        ado::Connection c;
        // SQLite stores a text even in a column declared for numbers, so the file accepts a value
        // that the server cannot take as a key.
        c.Open(Module1::BuildConnectionString("1", file, "", "", ""));
        c.Execute("update Receiver set TermsKey='abc'");
        c.Close();
    }
    const QString before = psqlCounts(fx.db.databaseName());
    dialogs.answer(Dialogs::Ok, file);
    QVERIFY(!importTarvikToServer(CommandHost{}));
    const QString shown = dialogs.texts().last();
    // The end of the message tells at which point of the run the error arose.
    QVERIFY2(shown.endsWith(QStringLiteral(" ep=11")), qPrintable(shown));
    QCOMPARE(dialogs.requests().last().title, QStringLiteral("Import to MS SQL"));
    // Equal counts in the nine tables, read over a separate connection, show that the rows written
    // before the failing receipt were taken back as a whole.
    QCOMPARE(psqlCounts(fx.db.databaseName()), before);
    QCOMPARE(fx.rows("select VendorNomer from Vendor"), QStringList({"V9"}));
}

// Merging into a server whose item holds the bar code of a new item of the
// file: the item comes without it, and the closing message names it.
void TestEditionImport::mergeKeepsBarCodesOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("postgres"))
        QSKIP("the merge writes into a server database");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    SharedConnectionFixture fx(engine);
    fx.exec("insert into Warehouse (WarehouseName, FullName) values ('_Company', '_Company')");
    // The code differs from the file's BOLT only in case, and the name differs altogether. So the
    // file's item counts as new while its code counts as taken.
    fx.exec("insert into Product (ProductCode, ProductName, FullName, ProdType) values ('bolt', 'Dest bolt', 'Dest bolt', 2)");
    const QString file = dir.file("Own.idb");
    QCOMPARE(makeOwnFile(file), QString());
    dialogs.answer(Dialogs::Ok, file);
    QVERIFY2(importTarvikToServer(CommandHost{}), qPrintable(dialogs.texts().join(" / ")));
    QCOMPARE(dialogs.texts().last(),
             QStringLiteral("Import finished\n\nBrought over without their bar code, because another item has it (a bar "
                            "code belongs to one item only): Bolt (BOLT)"));
    // Two rows, ordered by key: the server's item keeps its code, and the one from the file
    // follows with an empty code.
    QCOMPARE(fx.rows("select FullName, ProductCode from Product order by ProductKey"),
             (QStringList{QStringLiteral("Dest bolt|bolt"), QStringLiteral("Bolt|")}));
}

// A payment part paid on an invoice the file no longer holds, and a
// component of a kit that is not in the file, cannot be brought over: the
// payment comes, and the closing message names what did not, also on the
// second run, which doubles nothing.
void TestEditionImport::mergeNamesWhatItCannotBring()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("postgres"))
        QSKIP("the merge writes into a server database");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    SharedConnectionFixture fx(engine);
    fx.exec("insert into Warehouse (WarehouseName, FullName) values ('_Company', '_Company')");
    const QString file = dir.file("Own.idb");
    QCOMPARE(makeOwnFile(file), QString());
    {
        ado::Connection c;
        c.Open(Module1::BuildConnectionString("1", file, "", "", ""));
        c.Execute("insert into Payment (PaymentNomer, Customer, Total, PaidAmount) values ('P1', 21, 42.5, 42.5)");
        // The payment of 42.5 is made of two parts, 30 on invoice 41, which the file has, and 12.5
        // on key 99, which it has not. Only the number 0999 in the line still tells what the
        // second part was for.
        c.Execute("insert into PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer) values ('P1', 41, 'Invoice', 30, '2001')");
        c.Execute("insert into PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer) values ('P1', 99, 'Invoice', 12.5, '0999')");
        // A kit (ProdType 7) with one component from the file, item 31, and one with the key 77,
        // for which there is no item.
        c.Execute("insert into Product (ProductKey, ProductCode, ProductName, FullName, ProdType) values (32, 'KIT', 'Kit', 'Kit', 7)");
        c.Execute("insert into ProductSet (ProductGroup, Component, Quantity) values (32, 31, 2)");
        c.Execute("insert into ProductSet (ProductGroup, Component, Quantity) values (32, 77, 1)");
        c.Close();
    }
    for (int run = 1; run <= 2; ++run) {
        dialogs.answer(Dialogs::Ok, file);
        QVERIFY2(importTarvikToServer(CommandHost{}), qPrintable(dialogs.texts().join(" / ")));
        // The same text is expected in both runs: what cannot be brought over is worked out anew
        // each time and does not fall silent because the payment is already there.
        QCOMPARE(dialogs.texts().last(),
                 QStringLiteral("Import finished\n\nNot brought over: item Kit: a component that is not in the file; "
                                "payment P1: the part paid on invoice 0999, which is not in the file"));
        // Both parts are stored with their amounts, so they still add up to the total of 42.5. The
        // last column shows that the second part was not tied to the invoice that does exist.
        QCOMPARE(fx.rows("select p.PaymentNomer, p.Total, d.InvNomer, d.PaidAmount, d.InvKey = (select InvKey from Invoice "
                         "where InvNomer='2001') from Payment p join PaymentDetail d on d.PaymentNomer=p.PaymentNomer "
                         "order by d.PayDetKey"),
                 (QStringList{"P1|42.5|2001|30|true", "P1|42.5|0999|12.5|false"}));
        QCOMPARE(fx.rows("select k.FullName, c.FullName, s.Quantity from ProductSet s join Product k on k.ProductKey=s.ProductGroup "
                         "join Product c on c.ProductKey=s.Component"),
                 QStringList{"Kit|Bolt|2"});
    }
}

// Every table of the schema is either brought over by the merge or named
// there with the reason, and every link column the merge translates is a
// column of the schema pointing at a table of the schema.
void TestEditionImport::mergeCoversEveryTable()
{
    // Needs no database: it compares the merge's own lists with the schema, in both directions. A
    // table added to the schema fails here until someone decides how the merge treats it.
    QStringList schemaTables, listed;
    for (const Schema::Table &t : Schema::tables())
        schemaTables << t.name;
    for (const MergeTable &t : mergeTables()) {
        QVERIFY2(Schema::table(t.table), qPrintable(t.table + " is not a table of the schema"));
        QVERIFY2(!t.how.isEmpty(), qPrintable(t.table + " says nothing of how it is brought over"));
        // The natural columns are what a row is recognised by when it is merged again, so a
        // misspelt one would leave rows without a match.
        for (const QString &c : t.natural)
            QVERIFY2(Schema::table(t.table)->column(c), qPrintable(t.table + "." + c + " is no column"));
        listed << t.table;
    }
    // All missing names are collected before the check, so that one run of the test shows the full
    // list.
    QStringList forgotten;
    for (const QString &t : schemaTables)
        if (!listed.contains(t))
            forgotten << t;
    QVERIFY2(forgotten.isEmpty(), qPrintable("tables the merge does not name: " + forgotten.join(", ")));
    for (const MergeReference &r : mergeReferences()) {
        const Schema::Table *t = Schema::table(r.table);
        // The test of the pointer comes first, so an unknown table fails with this message instead
        // of being dereferenced.
        QVERIFY2(t && t->column(r.column), qPrintable(r.table + "." + r.column + " is no column"));
        QVERIFY2(Schema::table(r.target), qPrintable(r.target + " is not a table"));
    }
}

namespace {

// Every table of the schema as one database holds it.
struct TableRows
{
    QStringList columns;
    std::vector<QVariantList> rows;
    int column(const QString &name) const
    {
        // Case is ignored because PostgreSQL folds unquoted names to lower case while the file
        // keeps the spelling of the schema. Callers that use the position at once rely on the
        // column being there, since -1 is no valid index.
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
};
using Tables = QHash<QString, TableRows>; // by lower-case name

Tables readAll(ado::Connection &c)
{
    Tables out;
    for (const Schema::Table &t : Schema::tables()) {
        // The two databases may list the columns of a table in different orders, so the names are
        // kept with the rows and cells are looked up by name later.
        const ado::QueryResult r = c.query(QStringLiteral("select * from ") + t.name);
        TableRows rows;
        for (const ado::ColumnInfo &col : r.columns)
            rows.columns << col.name;
        for (qsizetype i = 0; i < r.rows; ++i) {
            QVariantList row;
            for (int k = 0; k < int(r.columns.size()); ++k)
                row << r.value(i, k);
            rows.rows.push_back(row);
        }
        // The whole database is held in memory from here on, so what was read before a merge stays
        // as it was while the merge changes the tables.
        out.insert(t.name.toLower(), rows);
    }
    return out;
}

// Brings dates of both engines to one text. A value that arrives as a date and one that arrives as
// the text 2026-03-12T10:00:00.000 both give 2026-03-12 10:00:00: the text is cut to 19 characters
// and its T replaced by a blank.
QString dateCell(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    QDateTime d = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
    if (!d.isValid())
        d = QDateTime::fromString(v.toString().trimmed().left(19).replace(u'T', u' '), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A text that is no date is returned as it stands, so a difference between the two sides still
    // shows instead of vanishing into an empty cell.
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : v.toString();
}

// Reads a key whatever type the driver gives it, so 41, "41" and "41.0" are the same. A Null gives
// 0, which the callers read as no reference, and so does a text that is no number.
qint64 whole(const QVariant &v)
{
    return v.isNull() ? 0 : qint64(std::llround(v.toString().toDouble()));
}

// The columns that hold another row's key, and that row's table, as the
// program's windows and views use them (written here on their own, so that
// a link the merge leaves untranslated shows: the server's keys run apart
// from the file's). Links whose table depends on the row are rendered where
// the rows are.
const QHash<QString, QString> kLinks = [] {
    QHash<QString, QString> l;
    // Adds to the links a table already has, so a table may be named in several calls: the line
    // tables get their shared columns in a loop and the link to their own header after it.
    auto add = [&](const QString &table, const QList<std::pair<QString, QString>> &columns) {
        for (const auto &[column, target] : columns)
            l.insert(table + u'.' + column, target);
    };
    // Customers and vendors share their column names but not all of the tables behind them:
    // CustomerType points at VendorType for a vendor, and Parent points at the party's own table.
    for (const QString &party : {QStringLiteral("Customer"), QStringLiteral("Vendor")})
        add(party, {{"CurrKey", "Currencies"}, {"CustomerType", party == QLatin1String("Customer") ? "CustomerType" : "VendorType"},
                    {"Terms", "PaymentTerms"}, {"SalesTaxCode", "SalesTaxCode"}, {"ItemSalesTax", "Product"},
                    {"Parent", party}, {"JobStatus", "JobStatus"}, {"JobType", "JobType"}, {"TemplateKey", "Template"}});
    add("Product", {{"Parent", "Product"}, {"PrefVendorKey", "Vendor"}, {"TaxCode", "SalesTaxCode"},
                    {"PaymentMethod", "PaymentMethod"}, {"TaxAgency", "Vendor"}, {"TemplateKey", "Template"},
                    {"COGSAccount", "Account"}, {"IncomeAccount", "Account"}, {"AssetAccount", "Account"}});
    add("ProductSet", {{"ProductGroup", "Product"}, {"Component", "Product"}});
    add("ImageP", {{"ProductKey", "Product"}});
    add("Warehouse", {{"Parent", "Warehouse"}});
    for (const char *t : {"CustomerType", "VendorType", "JobType"})
        add(QString::fromLatin1(t), {{"Parent", QString::fromLatin1(t)}});
    add("ShipMethod", {{"TemplateKey", "Template"}});
    add("LogEvent", {{"UserKey", "Users"}});
    for (const char *h : {"Invoice", "SOrder", "Estimate"})
        add(QString::fromLatin1(h), {{"Customer", "Customer"}, {"ShipMethod", "ShipMethod"}, {"TermPkey", "PaymentTerms"},
                                     {"TaxCode", "Product"}, {"TaxCode2", "Product"}, {"TaxCodeCust", "SalesTaxCode"},
                                     {"Warehouse", "Warehouse"}, {"TemplateKey", "Template"}, {"CurrKey", "Currencies"}});
    for (const char *d : {"InvoiceDetail", "OrderDetail", "EstimateDetail"})
        add(QString::fromLatin1(d), {{"ProductKey", "Product"}, {"Warehouse", "Warehouse"}, {"VendorK", "Vendor"}});
    // InvKey bears the same name in all three line tables and means a different header in each,
    // hence one entry per table.
    add("InvoiceDetail", {{"InvKey", "Invoice"}});
    add("OrderDetail", {{"InvKey", "SOrder"}});
    add("EstimateDetail", {{"InvKey", "Estimate"}});
    add("POrder", {{"Vendor", "Vendor"}, {"ShipMethod", "ShipMethod"}, {"TermPkey", "PaymentTerms"}, {"TaxCode", "Product"},
                   {"TaxCode2", "Product"}, {"Warehouse", "Warehouse"}, {"TemplateKey", "Template"}, {"CurrKey", "Currencies"}});
    add("POrderDetail", {{"POrdKey", "POrder"}, {"ProductKey", "Product"}, {"Warehouse", "Warehouse"}, {"Customer", "Customer"}});
    add("Receiver", {{"Vendor", "Vendor"}, {"POrdKey", "POrder"}, {"TermsKey", "PaymentTerms"}, {"Warehouse", "Warehouse"},
                     {"TemplateKey", "Template"}, {"CurrKey", "Currencies"}});
    // Transfer points at Invoice, because transfers are stored there as rows of their own TxnType.
    add("ReceiverDetail", {{"ProductKey", "Product"}, {"Warehouse", "Warehouse"}, {"POrdDetKey", "POrderDetail"},
                           {"Transfer", "Invoice"}, {"Customer", "Customer"}, {"POrdKey", "POrder"}});
    add("Payment", {{"Customer", "Customer"}, {"PaymentMethod", "PaymentMethod"}, {"TemplateKey", "Template"},
                    {"CurrKey", "Currencies"}});
    // The column Customer of a payment to a vendor holds a vendor's key.
    add("PaymentVen", {{"Customer", "Vendor"}, {"PaymentMethod", "PaymentMethod"}, {"TemplateKey", "Template"},
                       {"CurrKey", "Currencies"}});
    add("CustomerRMA", {{"Customer", "Customer"}, {"Warehouse", "Warehouse"}});
    // Documents attached to a return. TraKey and WorKey both lead to Invoice, like InvKey, since
    // that table holds these kinds of document too.
    add("CustomerRMAdocs", {{"RMAkey", "CustomerRMA"}, {"InvKey", "Invoice"}, {"SOrdKey", "SOrder"}, {"RecKey", "Receiver"},
                            {"POrdKey", "POrder"}, {"EstKey", "Estimate"}, {"TraKey", "Invoice"}, {"WorKey", "Invoice"},
                            {"PayKey", "Payment"}, {"PayVKey", "PaymentVen"}});
    return l;
}();

// The rows of a database written with natural keys in place of keys: an
// item, party, location, list row or document is named by what the merge
// finds it by; a line by its document's number and its place among its
// lines. Columns the merge sets itself (the source key it keeps, the time of
// the run, the change counters) are left out.
class Rendered
{
public:
    explicit Rendered(Tables tables) : m_t(std::move(tables))
    {
        // The natural keys are taken from the merge's list, but the links from kLinks, so that a
        // link missing from the merge is still followed here. Both maps use lower-case names
        // because the lookups are made in lower case.
        for (const MergeTable &t : mergeTables())
            m_natural.insert(t.table.toLower(), t.natural);
        for (auto it = kLinks.cbegin(); it != kLinks.cend(); ++it)
            m_refs.insert(it.key().toLower(), it.value());
    }

    // Each row of a table: its natural key and its rendering.
    QList<std::pair<QString, QString>> rows(const QString &table) const
    {
        // The two texts serve different ends: the first tells whether two rows are the same thing,
        // the second whether they hold the same data.
        QList<std::pair<QString, QString>> out;
        const TableRows &t = tab(table);
        for (const QVariantList &row : t.rows)
            out.append({natural(table, row), render(table, row)});
        return out;
    }
    qsizetype count(const QString &table) const { return tab(table).rows.size(); }

private:
    const TableRows &tab(const QString &table) const
    {
        // A table that was not read is treated as one without rows. The empty value is static
        // because a reference to it is returned.
        static const TableRows none;
        const auto it = m_t.constFind(table.toLower());
        return it == m_t.constEnd() ? none : *it;
    }
    static bool isLineTable(const QString &t)
    {
        // For these tables the natural columns name the document and not the single row, so
        // natural() adds a place to tell the lines apart.
        static const QStringList lines = {"invoicedetail", "orderdetail", "estimatedetail", "porderdetail", "receiverdetail",
                                          "paymentdetail", "paymentdetailven", "customerrmadocs"};
        return lines.contains(t.toLower());
    }
    const QVariantList *byKey(const QString &table, qint64 key) const
    {
        const TableRows &t = tab(table);
        // The table must be one of the schema that has a key column. The search goes through all
        // rows, and the pointer returned leads into m_t, so it is good for as long as this object
        // lives.
        const int k = t.column(Schema::table(table)->keyColumn());
        for (const QVariantList &row : t.rows)
            if (whole(row.at(k)) == key)
                return &row;
        return nullptr;
    }
    QString ownParts(const QString &table, const QVariantList &row) const
    {
        const TableRows &t = tab(table);
        QStringList parts;
        for (const QString &c : m_natural.value(table.toLower())) {
            const QVariant v = row.at(t.column(c));
            const Schema::Column *col = Schema::table(table)->column(c);
            QString text = col->type == Schema::Type::Date ? dateCell(v) : v.isNull() ? QString() : v.toString();
            // A natural column can itself hold a key, which differs between the databases. It is
            // replaced by the natural key of the row it points at, which may in turn follow a link
            // of that row.
            if (m_refs.contains(table.toLower() + u'.' + c.toLower()))
                text = reference(m_refs.value(table.toLower() + u'.' + c.toLower()), v);
            // Blanks at the ends and letter case do not make two rows different in their natural
            // key; the rendering of the cells in render() keeps both.
            parts << text.trimmed().toLower();
        }
        return parts.join(u'/');
    }
    QString natural(const QString &table, const QVariantList &row) const
    {
        const QString own = ownParts(table, row);
        if (!isLineTable(table))
            return own;
        // A line: its place among the lines of its document.
        const TableRows &t = tab(table);
        // The place counts the lines of the same document with a smaller key. If invoice 2001 has
        // lines with the keys 51 and 52, they end in /0 and /1; with the keys 701 and 702 on the
        // server they end the same way, as long as the merge keeps their order.
        const int k = t.column(Schema::table(table)->keyColumn());
        int place = 0;
        for (const QVariantList &other : t.rows)
            if (whole(other.at(k)) < whole(row.at(k)) && ownParts(table, other) == own)
                ++place;
        return own + u'/' + QString::number(place);
    }
    QString reference(const QString &target, const QVariant &v) const
    {
        const qint64 key = whole(v);
        // Locations have no "missing" case: 0, 1 and a key without a row are all written as the
        // company's own location, which is what the merge makes of them.
        if (target == QLatin1String("Warehouse")) {
            const QVariantList *row = key > 1 ? byKey(target, key) : nullptr;
            return row ? natural(target, *row) : QStringLiteral("_company");
        }
        // Zero and negative values are no keys and are written as they are, so the -1 that marks
        // an invoice without an order must still be -1 on the server.
        if (key <= 0)
            return QString::number(key);
        const QVariantList *row = byKey(target, key);
        // A key that leads nowhere is written with its number. Two sides then agree only if both
        // hold the same dangling key, and never agree with a link that does find its row.
        return row ? target + u' ' + natural(target, *row) : QStringLiteral("missing ") + target + u' ' + QString::number(key);
    }
    // A work order's assembly row: its item and quantity.
    QString assembly(qint64 key) const
    {
        // The assembly row is a row of ReceiverDetail. It is described by item and quantity
        // instead of by its natural key, and the number is passed through a double so that 8 and
        // 8.0000 read alike.
        const QVariantList *row = byKey(QStringLiteral("ReceiverDetail"), key);
        if (!row)
            return QStringLiteral("missing assembly ") + QString::number(key);
        const TableRows &t = tab(QStringLiteral("receiverdetail"));
        return reference(QStringLiteral("Product"), row->at(t.column(QStringLiteral("ProductKey")))) + QStringLiteral(" x ")
             + QString::number(row->at(t.column(QStringLiteral("Quantity"))).toDouble());
    }
    QString render(const QString &table, const QVariantList &row) const
    {
        // In these tables UserKey keeps the source key, which the merge writes and which therefore
        // differs from the file. LogEvent is left out on purpose of its own UserKey, which is a
        // link to Users and has to be compared.
        static const QStringList carriers = {"customer", "vendor", "product", "invoice", "sorder", "estimate",
                                             "porder",   "receiver", "payment", "paymentven"};
        const QString lt = table.toLower();
        const Schema::Table *schema = Schema::table(table);
        const TableRows &t = tab(lt);
        QStringList cells;
        // The meaning of some invoice columns depends on the kind of the document. In other tables
        // the value is -1, so none of the tests for a kind below can match there.
        const qint64 type = lt == QLatin1String("invoice") ? whole(row.at(t.column(QStringLiteral("TxnType")))) : -1;
        for (const Schema::Column &c : schema->columns) {
            const QString lc = c.name.toLower();
            // Skips what may rightly differ: the key itself, the change counters, the time of the
            // last edit, the kept source keys and three columns of Company. DateEdit of LogEvent
            // is compared, since there it is the time of the logged event.
            if (c.type == Schema::Type::Key || lc == QLatin1String("revision") || lc == QLatin1String("paidrevision")
                || (lc == QLatin1String("dateedit") && lt != QLatin1String("logevent"))
                || (lc == QLatin1String("userkey") && carriers.contains(lt))
                || (lc == QLatin1String("listid") && (lt == QLatin1String("warehouse") || lt == QLatin1String("paymentterms")))
                || (lt == QLatin1String("company")
                    && (lc == QLatin1String("adminname") || lc == QLatin1String("adminpwd") || lc == QLatin1String("taxhead"))))
                continue;
            // A column of the schema that the database lacks is rendered as a Null instead of
            // being skipped, so both sides always have the same cells in the same order.
            const int i = t.column(c.name);
            const QVariant v = i < 0 ? QVariant() : row.at(i);
            QString target = m_refs.value(lt + u'.' + lc);
            if (type == 3 && lc == QLatin1String("termpkey"))
                target = QStringLiteral("Warehouse"); // a transfer's receiving location
            // A work order (type 2) keeps the key of its assembly row in OrdKey and is handled
            // further down; every other kind names a sales order there.
            if (lt == QLatin1String("invoice") && lc == QLatin1String("ordkey"))
                target = type == 2 ? QString() : QStringLiteral("SOrder");
            // An invoice line may come from a sales order or from an estimate, and nothing in the
            // line says which. An order line with that key is taken first, and the estimate lines
            // are tried when there is none.
            if (lc == QLatin1String("orddetkey"))
                target = lt == QLatin1String("invoicedetail") && byKey(QStringLiteral("OrderDetail"), whole(v))
                             ? QStringLiteral("OrderDetail")
                             : QStringLiteral("EstimateDetail");
            if ((lt == QLatin1String("paymentdetail") || lt == QLatin1String("paymentdetailven")) && lc == QLatin1String("invkey")) {
                // The kind is compared without case or outer blanks. A kind outside the four
                // leaves no target, and the number is then written as a plain value.
                const QString kind = row.at(t.column(QStringLiteral("Payment"))).toString().trimmed().toLower();
                target = kind == QLatin1String("invoice") ? QStringLiteral("Invoice")
                       : kind == QLatin1String("order")   ? QStringLiteral("SOrder")
                       : kind == QLatin1String("receive") ? QStringLiteral("Receiver")
                       : kind == QLatin1String("porder")  ? QStringLiteral("POrder")
                                                          : QString();
            }
            QString text;
            // The order of the branches matters: the two special columns of a work order come
            // before the general link. A Customer of -71 is no party but the assembly row 71,
            // written with a minus sign in front. Pictures are compared by their hash to keep the
            // text short, and numbers are formatted with 15 digits so that 12.5 and 12.50 are
            // equal.
            if (type == 2 && lc == QLatin1String("ordkey"))
                text = assembly(whole(v));
            else if (type == 2 && lc == QLatin1String("customer") && whole(v) < 0)
                text = QStringLiteral("-") + assembly(-whole(v));
            else if (!target.isEmpty())
                text = reference(target, v);
            else if (c.type == Schema::Type::Date)
                text = dateCell(v);
            else if (c.type == Schema::Type::Picture)
                text = v.isNull() ? QString() : QString::fromLatin1(QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Md5).toHex());
            else if (c.type == Schema::Type::Integer || c.type == Schema::Type::Money || c.type == Schema::Type::Flag)
                text = QString::number(v.isNull() ? 0.0 : v.toString().toDouble(), 'g', 15);
            else
                text = v.isNull() ? QString() : v.toString();
            // The column name stands before the value, as in Total=12.5, so a reported difference
            // can be read without counting cells.
            cells << c.name + u'=' + text;
        }
        return cells.join(u'|');
    }

    Tables m_t;
    // By lower-case table name, the columns a row is recognised by, in the order in which ownParts
    // joins them.
    QHash<QString, QStringList> m_natural;
    // By "table.column" in lower case, the table a link points at. Links that depend on the row's
    // kind are chosen in render() instead.
    QHash<QString, QString> m_refs;
};

// What the server should hold after the merge: every row of the file, and
// the server's own rows of before whose natural key the file does not have.
// The differences, "" when there are none.
QString compareTables(const Rendered &file, const Rendered &before, const Rendered &after)
{
    // The summary names tables and numbers of rows, the problems list the rows themselves. They
    // are kept apart so that a long failure message starts with the short part.
    QStringList summary, problems;
    for (const Schema::Table &t : Schema::tables()) {
        QStringList expected, actual;
        QSet<QString> naturals;
        // Every row of the file is expected on the server, and its natural key is noted for the
        // next loop.
        for (const auto &[natural, row] : file.rows(t.name)) {
            expected << row;
            naturals.insert(natural);
        }
        // A row that the server had before and the file has too is expected only in the file's
        // form, taken above. Adding it here as well would ask for it twice.
        for (const auto &[natural, row] : before.rows(t.name))
            if (!naturals.contains(natural))
                expected << row;
        for (const auto &[natural, row] : after.rows(t.name))
            actual << row;
        // The keys, and with them the order of the rows, differ between the databases, so both
        // lists are sorted and compared as collections.
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        if (expected == actual)
            continue;
        // Each row found takes away one equal row only, so numbers count: with a line expected
        // twice and present once, one copy stays in the missing list. What finds no partner is
        // extra.
        QStringList missing = expected, extra;
        for (const QString &r : actual)
            if (!missing.removeOne(r))
                extra << r;
        summary << QStringLiteral("%1 (%2 rows not on the server, %3 only there)").arg(t.name).arg(missing.size()).arg(extra.size());
        problems << t.name + QStringLiteral(": not on the server: ") + missing.join(QStringLiteral(" ; "))
                        + QStringLiteral(" — only on the server: ") + extra.join(QStringLiteral(" ; "));
    }
    if (summary.isEmpty())
        return {};
    return summary.join(QStringLiteral(", ")) + u'\n' + problems.join(u'\n');
}

// The figures a shop reads, as the saved views give them on each side (read
// with sqlite3 on the file and psql on the server), sorted.
const QStringList kFigures = {
    "select c.CustomNomer, cast(round(coalesce(v.Sum_Total,0)*100) as integer), "
    "cast(round(coalesce(v.Sum_PaidAmount,0)*100) as integer), cast(round(coalesce(v.BalanceDue,0)*100) as integer) "
    "from CustomerBalance v join Customer c on c.CustomerKey=v.CustomerKey",
    "select c.VendorNomer, cast(round(coalesce(v.Sum_Total,0)*100) as integer), "
    "cast(round(coalesce(v.Sum_PaidAmount,0)*100) as integer), cast(round(coalesce(v.BalanceDue,0)*100) as integer) "
    "from VendorBalance v join Vendor c on c.VendorKey=v.CustomerKey",
    "select p.FullName, cast(round(coalesce(v.OnHand,0)*1000) as integer) from ProdOnHand v "
    "join Product p on p.ProductKey=v.ProductKey",
    "select FullName, cast(round(coalesce(On_Hand,0)*1000) as integer), cast(round(coalesce(Allocated,0)*1000) as integer) "
    "from Stock",
    "select p.FullName, cast(round(coalesce(v.OnOrde,0)*1000) as integer) from OnOrder v join Product p on p.ProductKey=v.ProductKey",
    "select p.FullName, cast(round(coalesce(v.sAllocated,0)*1000) as integer) from pAllocated v "
    "join Product p on p.ProductKey=v.ProductKey",
};
// The views the statements above read from. They are handed to the fixture, which builds them
// together with whatever they rest on; a figure from another view needs its name here.
const QStringList kFigureViews = {"CustomerBalance", "VendorBalance", "ProdOnHand", "Stock", "OnOrder", "pAllocated"};

QStringList toolRows(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    // A tool that fails or runs longer than 60 seconds gives one row with its error text, so the
    // failing comparison shows the reason.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError())};
    // Sorted here and not in the statement, because the two engines may order texts differently.
    // The figures are whole numbers (cents, or thousandths of a piece), so the rows can be
    // compared as text.
    QStringList rows = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    std::sort(rows.begin(), rows.end());
    return rows;
}
QStringList fileFigures(const QString &file, const QString &sql)
{
    // Writes the columns with a bar between them and without a header, the same form that the
    // options of psql below produce.
    return toolRows(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-separator"), QStringLiteral("|"), file, sql});
}
QStringList serverFigures(const QString &database, const QString &sql)
{
    return toolRows(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-F"), QStringLiteral("|"),
                                             QStringLiteral("-c"), sql,
                                             qEnvironmentVariable("TRO_PG_CONNINFO") + QStringLiteral(" dbname=") + database});
}

// Rows a shop adds to the demo database itself: its own currency, ship
// method, customer type, comment, a location within another, a user and his
// log, a customer in that currency, an open order partly invoiced, a payment
// over several invoices, a purchase order paid ahead, a kit with a picture.
void addShopRows(const QString &path)
{
    ado::Connection c;
    c.Open(Module1::BuildConnectionString("1", path, "", "", ""));
    // Keys are read back after each insert instead of being assumed, since the demo database may
    // already hold rows in these tables.
    auto key = [&](const QString &sql) { return c.scalar(sql).toInt(); };
    c.Execute("insert into Currencies (CurrCode, CurrName, CurrSymbol, SymbolPos, ExchangeRate, Comments) "
              "values ('EUR', 'Euro', 'EUR', 1, 1.08, 'Second currency')");
    const int eur = key("select PKey from Currencies where CurrCode='EUR'");
    c.Execute("insert into ShipMethod (ShippingMethod, Inactive) values ('Courier North', 0)");
    const int courier = key("select PKey from ShipMethod where ShippingMethod='Courier North'");
    c.Execute("insert into CustomerType (CustomerType, FullName, Parent, Inactive) values ('Wholesale', 'Wholesale', 0, 0)");
    const int wholesale = key("select PKey from CustomerType where CustomerType='Wholesale'");
    c.Execute("insert into Comments (Comments, Inactive) values ('Deliver to the back door', 0)");
    // Parent 2 is a fixed key of the demo database, and the full name spells out the same parent,
    // "Downtown Shop", before the colon. The merge has to translate the key and keep the text.
    c.Execute("insert into Warehouse (WarehouseName, FullName, Parent, Address1) "
              "values ('Back room', 'Downtown Shop:Back room', 2, '15 Main Street, rear')");
    c.Execute("insert into Users (UserName, UserPwd) values ('Clerk', '')");
    const int clerk = key("select UserKey from Users where UserName='Clerk'");
    // The time is a fixed one, since the DateEdit of a log row is among the cells that are
    // compared.
    c.Execute("insert into LogEvent (DocType, DocNumber, UserAction, UserName, UserKey, DateEdit) "
              "values ('Invoice', '000010', 'New', 'Clerk', ?, '2026-03-12 10:00:00')", {clerk});
    // A customer that uses the new currency and customer type, so that links to rows added here
    // are translated as well as links to rows the demo database already had.
    c.Execute("insert into Customer (CustomNomer, FullName, CompanyName, CurrKey, CustomerType, Terms, PaymentTerm) "
              "values ('C0006', 'Northwind Traders', 'Northwind Traders', ?, ?, 5, 'Net 30')", {eur, wholesale});
    const int northwind = key("select CustomerKey from Customer where CustomNomer='C0006'");
    // A kit of a hammer and two boxes of screws, with a picture.
    c.Execute("insert into Product (ProductCode, ProductName, FullName, ProdType, SalesPrice) "
              "values ('KIT-PRO', 'KIT-PRO', 'KIT-PRO', 7, 29.9)");
    const int kit = key("select ProductKey from Product where FullName='KIT-PRO'");
    // The components 1 and 4 are items of the demo database, so this row links a new item with an
    // old one.
    c.Execute("insert into ProductSet (ProductGroup, Component, Quantity) values (?, 1, 1)", {kit});
    c.Execute("insert into ProductSet (ProductGroup, Component, Quantity) values (?, 4, 2)", {kit});
    c.Execute("insert into ImageP (ProductKey, ImageI) values (?, ?)", {kit, QByteArray("\x89PNG kit picture")});
    // An open order of Greenfield Builders, partly invoiced.
    c.Execute("insert into SOrder (InvNomer, Customer, TxnType, Status, Date, OrdKey, Warehouse, SubTotal, Total, BalanceDue) "
              "values ('000010', 1, 0, 0, '2026-03-01 00:00:00', -1, 1, 441.75, 441.75, 441.75)");
    const int order = key("select InvKey from SOrder where InvNomer='000010'");
    // Five pieces at 16.95 make 84.75. With the 357 of the second line, three at 119, this gives
    // the 441.75 in the order's header.
    c.Execute("insert into OrderDetail (InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Extention, Warehouse) "
              "values ('000010', ?, 1, 5, 16.95, 84.75, 1)", {order});
    // The row just inserted has the highest key, so the maximum is its key. Nothing else writes to
    // the file meanwhile.
    const int line1 = key("select max(InvDetKey) from OrderDetail");
    c.Execute("insert into OrderDetail (InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Extention, Warehouse) "
              "values ('000010', ?, 2, 3, 119, 357, 1)", {order});
    const int line2 = key("select max(InvDetKey) from OrderDetail");
    // Part of the order: two pieces at 16.95 and one at 119 make 152.9. After the payment of 100 a
    // balance of 52.9 stays open, which the last checks of the test expect as 5290 cents.
    c.Execute("insert into Invoice (InvNomer, Customer, TxnType, Status, Date, OrdKey, OrdNomer, Warehouse, SubTotal, Total, "
              "PaidAmount, BalanceDue) values ('000011', 1, 0, 0, '2026-03-02 00:00:00', ?, '000010', 1, 152.9, 152.9, 100, 52.9)",
              {order});
    const int inv11 = key("select InvKey from Invoice where InvNomer='000011'");
    c.Execute("insert into InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Extention, Warehouse, OrdDetKey) "
              "values ('000011', ?, 1, 2, 16.95, 33.9, 1, ?)", {inv11, line1});
    // OrdDetKey ties the line to the order line it delivers. The allocated figures rest on that
    // link, so a wrong key would show there too.
    c.Execute("insert into InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Extention, Warehouse, OrdDetKey) "
              "values ('000011', ?, 2, 1, 119, 119, 1, ?)", {inv11, line2});
    // Two invoices of Northwind Traders in euros, shipped by the courier,
    // and one payment over both.
    c.Execute("insert into Invoice (InvNomer, Customer, TxnType, Status, Date, OrdKey, Warehouse, ShipMethod, CurrKey, ExchangeRate, "
              "SubTotal, Total, PaidAmount, BalanceDue) values ('000010', ?, 0, 0, '2026-03-03 00:00:00', -1, 1, ?, ?, 1.08, "
              "100, 100, 100, 0)", {northwind, courier, eur});
    // The number 000010 also belongs to the sales order above. They are rows of different tables,
    // so each has to keep its own lines and its own payments.
    const int inv10 = key("select InvKey from Invoice where InvNomer='000010'");
    c.Execute("insert into InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Extention, Warehouse) "
              "values ('000010', ?, 4, 10, 10, 100, 1)", {inv10});
    // Of the 80 invoiced here 50 is paid and 30 is open, unlike invoice 000010, which is paid in
    // full.
    c.Execute("insert into Invoice (InvNomer, Customer, TxnType, Status, Date, OrdKey, Warehouse, CurrKey, ExchangeRate, SubTotal, "
              "Total, PaidAmount, BalanceDue) values ('000012', ?, 0, 0, '2026-03-04 00:00:00', -1, 1, ?, 1.08, 80, 80, 50, 30)",
              {northwind, eur});
    const int inv12 = key("select InvKey from Invoice where InvNomer='000012'");
    c.Execute("insert into InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Extention, Warehouse) "
              "values ('000012', ?, 3, 2, 40, 80, 1)", {inv12});
    // One payment of 150 with two parts, 100 on invoice 000010 and 50 on 000012, each translated
    // on its own.
    c.Execute("insert into Payment (PaymentNomer, Date, Customer, PaidAmount, Total, PaymentMethod, CurrKey, ExchangeRate, Status) "
              "values ('000010', '2026-03-10 00:00:00', ?, 150, 150, 3, ?, 1.08, 0)", {northwind, eur});
    c.Execute("insert into PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer) values ('000010', ?, 'Invoice', 100, '000010')",
              {inv10});
    c.Execute("insert into PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer) values ('000010', ?, 'Invoice', 50, '000012')",
              {inv12});
    c.Execute("insert into Payment (PaymentNomer, Date, Customer, PaidAmount, Total, PaymentMethod, Status) "
              "values ('000011', '2026-03-11 00:00:00', 1, 100, 100, 3, 0)");
    c.Execute("insert into PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer) values ('000011', ?, 'Invoice', 100, '000011')",
              {inv11});
    // A purchase order paid ahead.
    const int po = key("select POrdKey from POrder where POrdNomer='000002'");
    // The vendor is taken from the purchase order, so the payment goes to the party that the order
    // names.
    const int poVendor = key("select Vendor from POrder where POrdNomer='000002'");
    c.Execute("insert into PaymentVen (PaymentNomer, Date, Customer, PaidAmount, Total, PaymentMethod, Status) "
              "values ('000002', '2026-03-12 00:00:00', ?, 50, 50, 3, 0)", {poVendor});
    // InvKey holds the key of a purchase order here, which only the text "POrder" tells.
    c.Execute("insert into PaymentDetailVen (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer) values ('000002', ?, 'POrder', 50, '000002')",
              {po});
    c.Close();
}

}

void TestEditionImport::mergeBringsTheWholeShop_data()
{
    // The first row moves the demo database as it is shipped, the second the same file with the
    // rows of addShopRows, which reach tables and links the demo data may leave unused.
    QTest::addColumn<bool>("shopRows");
    QTest::newRow("demo database") << false;
    QTest::newRow("with the shop's own rows") << true;
}

// A shop moves its database file to a new server database: afterwards the
// server holds every row of every table (by natural key, links included),
// and every balance, stock, on-order and allocated figure reads as in the
// file; a second run changes nothing.
void TestEditionImport::mergeBringsTheWholeShop()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, shopRows);
    if (engine != QLatin1String("postgres"))
        QSKIP("the merge writes into a server database");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    // The fixture is given the views behind the figures, because the test reads them on the server
    // side as well as in the file.
    SharedConnectionFixture fx(engine, viewsWithTheirSources(kFigureViews));
    DocumentTriggers triggers(fx);
    // A new server database: its standard rows, and keys that run apart
    // from the file's, so that a link left untranslated shows.
    ado::Connection &server = *fx.connection();
    // These rows are on the server before the merge, so the run also has to match the file's
    // standard rows with existing ones instead of adding them again.
    Seeds::SeedItemTypes(server);
    Seeds::seedReferenceTables(server);
    Seeds::writeUpgradeRows(server);
    // Moves the key counter of each table that has one to 700, so the next row gets 701. The low
    // keys of the file then name no new row here, and a link copied as it is would be rendered as
    // missing or as a different row.
    for (const Schema::Table &t : Schema::tables())
        if (!t.keyColumn().isEmpty())
            fx.scalar(QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), 700)")
                          .arg(t.name.toLower(), t.keyColumn().toLower()));

    const QString demo = ProgramFolder::shippedFile(QStringLiteral("Dinvent.ddb"));
    QVERIFY2(!demo.isEmpty(), "Dinvent.ddb is not shipped");
    const QString file = dir.file(QStringLiteral("Shop.idb"));
    // The test works on a copy, since addShopRows writes into the file and the shipped database
    // must stay as it is.
    QVERIFY(DatabaseFile::copyFile(demo, file));
    if (shopRows)
        addShopRows(file);
    ado::Connection fileConnection;
    fileConnection.Open(Module1::BuildConnectionString("1", file, "", "", ""));
    // Read and closed before the command opens the same file, so the comparison rests on the file
    // as it was before the run.
    const Rendered source(readAll(fileConnection));
    fileConnection.Close();
    // Taken after the standard rows were written and before the first run. Both runs are compared
    // with this state.
    const Rendered before(readAll(server));

    std::unique_ptr<Rendered> first;
    // The second run repeats the full comparison, because rows brought over once could still be
    // changed or doubled by being merged again.
    for (int run = 1; run <= 2; ++run) {
        dialogs.answer(Dialogs::Ok, file);
        QVERIFY2(importTarvikToServer(CommandHost{}), qPrintable(dialogs.texts().join(" / ")));
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Import finished"));
        auto after = std::make_unique<Rendered>(readAll(server));
        // Anything missing, doubled or wrongly linked makes this text nonempty, and the text
        // itself is the failure message.
        const QString differences = compareTables(source, before, *after);
        QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("run %1:\n").arg(run) + differences));
        for (const QString &sql : kFigures)
            QCOMPARE(serverFigures(fx.db.databaseName(), sql), fileFigures(file, sql));
        // Checks the number of rows in each table against the one the first run left behind.
        if (run == 2)
            for (const Schema::Table &t : Schema::tables())
                QVERIFY2(after->count(t.name) == first->count(t.name), qPrintable(t.name + " doubled"));
        first = std::move(after);
    }
    // What the shop reads, in its own words: Greenfield Builders owes
    // nothing, the order's batteries and drills stay allocated, the company
    // location keeps its name.
    QCOMPARE(serverFigures(fx.db.databaseName(),
                           "select cast(round(BalanceDue*100) as integer) from CustomerBalance v join Customer c "
                           "on c.CustomerKey=v.CustomerKey where c.CustomNomer='C0001'"),
             QStringList{shopRows ? QStringLiteral("5290") : QStringLiteral("0")});
    // Location 1 had its name from the standard rows before the merge; now it must carry the one
    // the shop gave it in the file.
    QCOMPARE(fx.rows("select WarehouseName from Warehouse where PKey=1"), QStringList{"Harbor Lane Tools & Benches"});
}

void TestEditionImport::failedFileImportReopensPreviousDatabase()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the command makes a database file");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    // Has to come before the first use of the hooks below, where the test opens the previous
    // database through them.
    wireDatabase();
    // The database in use before the import.
    const QString previous = dir.file("Previous.idb");
    QString error;
    QVERIFY2(DatabaseFile::createFromTemplate(previous, Module1::DatabasePassword(), &error), qPrintable(error));
    // The path is stored in single quotes and read back without them, so the later comparisons use
    // the bare path.
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "InventoryMain", "Database", "'" + previous + "'");
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "InventoryMain", "Type", "1");
    // Sets the connection string from the settings just written. Only then can the next line open
    // the database that the failed import has to come back to.
    AppContext::current().database.ConfigureConnection("1");
    QVERIFY(AppContext::current().database.OpenConnection());
    const QString source = dir.file("Pelkin.idb");
    writeSqlite(pelkinSource(), kPelkinTables, source);
    const QString target = dir.file("New.idb");

    // Two answers in the order of the questions: the source file first, then the file to create.
    dialogs.answer(Dialogs::Ok, source);
    dialogs.answer(Dialogs::Ok, target);
    CommandHost host;
    // Throws in the middle of the copy, at the first announced text of step 9. By then the new
    // file exists and holds rows, so the command has something to clear away.
    host.progress = [](int step, const QString &text) {
        if (step == 9 && !text.isEmpty())
            throw ado::Error(QStringLiteral("Injected failure"));
    };
    QVERIFY(!importToDatabaseFile(Edition::Pelkin, host));
    QVERIFY(dialogs.texts().last().startsWith(QStringLiteral("Injected failure")));
    // The half-filled file is removed, so a later import can use the same path again, as the
    // second half of the test does.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(iniValue("Database"), previous);
    QCOMPARE(iniValue("Type"), QStringLiteral("1"));
    // The path of the source is kept although the import failed, while the database in use and its
    // type are back at their former values.
    QCOMPARE(iniValue("DatabaseUlbeno"), source);
    QVERIFY(Module1::mConn && Module1::mConn->State() == ado::adStateOpen);
    // The connection is open on the former database: the customer C1, which the source holds, is
    // not in it.
    QCOMPARE(Module1::mConn->scalar("select count(*) from Customer where CustomNomer='C1'").toInt(), 0);
    QVERIFY(Module1::ConnString.contains(previous));

    // Without the injected failure the same import makes the new database.
    dialogs.answer(Dialogs::Ok, source);
    dialogs.answer(Dialogs::Ok, target);
    // Same source and same target without the injected error. This shows that the failure left
    // nothing behind that stands in the way.
    QVERIFY(importToDatabaseFile(Edition::Pelkin, CommandHost{}));
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(iniValue("Database"), target);
    QCOMPARE(Module1::mConn->scalar("select UserKey from Customer where CustomNomer='C1'").toInt(), 21);
    // The open connection is on a file inside the temporary program folder, so it is closed before
    // that folder goes.
    AppContext::current().database.closeConnection();
}

// A source whose only damage is a page of a table no import reads: the
// whole file is checked before the run, the import is refused with a
// message, and no new database is made.
void TestEditionImport::damagedSourceRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the command makes a database file");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    wireDatabase();
    const QString previous = dir.file("Previous.idb");
    QString error;
    QVERIFY2(DatabaseFile::createFromTemplate(previous, Module1::DatabasePassword(), &error), qPrintable(error));
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "InventoryMain", "Database", "'" + previous + "'");
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "InventoryMain", "Type", "1");
    AppContext::current().database.ConfigureConnection("1");
    QVERIFY(AppContext::current().database.OpenConnection());
    const QString source = dir.file("Pelkin.idb");
    writeSqlite(pelkinSource(), kPelkinTables, source);
    int pageSize = 0, pages = 0;
    {
        ado::Connection c;
        c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ado::Connection::quoteValue(source));
        // Added after the tables of the edition were written and not listed among them, so no part
        // of the import would come across the damage by reading.
        c.Execute(QStringLiteral("create table Attachments (Body text)"));
        // Forty texts of 3000 characters make the table fill many pages at the end of the file, so
        // the last page is one of its own.
        for (int i = 0; i < 40; ++i)
            c.Execute(QStringLiteral("insert into Attachments values (?)"), {QString(3000, QChar(u'a' + i % 26))});
        // Both numbers are asked from SQLite instead of being assumed, because the offset of the
        // last page is worked out from them below.
        pageSize = c.scalar(QStringLiteral("pragma page_size")).toInt();
        pages = c.scalar(QStringLiteral("pragma page_count")).toInt();
        c.Close();
    }
    {
        // Noise over the last page, one of the table's.
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Pages are counted from 1, so the last one starts after pages - 1 whole pages. The
        // product is made in 64 bits.
        QVERIFY(f.seek(qint64(pages - 1) * pageSize));
        QByteArray noise(pageSize, '\0');
        // A fixed formula instead of random bytes, so the damage is the same in every run.
        for (int i = 0; i < pageSize; ++i)
            noise[i] = char((i * 131 + 7) ^ 0x5a);
        f.write(noise);
    }
    const QString target = dir.file("New.idb");
    dialogs.answer(Dialogs::Ok, source);
    dialogs.answer(Dialogs::Ok, target);
    QVERIFY(!importToDatabaseFile(Edition::Pelkin, CommandHost{}));
    // The message names the file that is damaged, which tells it apart from the database in use.
    QVERIFY2(dialogs.texts().last().startsWith(QStringLiteral("The source database %1 is damaged (").arg(source)),
             qPrintable(dialogs.texts().last()));
    QVERIFY(dialogs.texts().last().endsWith(QStringLiteral("Nothing was imported: restore it from a backup copy, then "
                                                           "import again.")));
    // The target path was answered, yet no file was made there, so the check came before anything
    // was created or had been cleaned up without a trace.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(iniValue("Database"), previous);
    AppContext::current().database.closeConnection();
}

void TestEditionImport::sourceAdministrator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("runs");
    // Only the first row goes through. The third types the right password and cancels, which shows
    // that cancelling alone stops the import.
    QTest::newRow("right password") << "Secret1" << false << true;
    QTest::newRow("wrong password") << "Secret2" << false << false;
    QTest::newRow("cancel") << "Secret1" << true << false;
}

void TestEditionImport::sourceAdministrator()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the command makes a database file");
    QFETCH(QString, typed);
    QFETCH(bool, cancel);
    QFETCH(bool, runs);
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    wireDatabase();
    const QString previous = dir.file("Previous.idb");
    QString error;
    QVERIFY2(DatabaseFile::createFromTemplate(previous, Module1::DatabasePassword(), &error), qPrintable(error));
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "InventoryMain", "Database", "'" + previous + "'");
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "InventoryMain", "Type", "1");
    AppContext::current().database.ConfigureConnection("1");
    QVERIFY(AppContext::current().database.OpenConnection());
    // The question asks for an administrator of the source, so the answer must not replace the
    // name of the user who is working in this program.
    const QString userBefore = Module1::CurrentUserName;
    MemorySource src = pelkinSource();
    // Name and password are stored with blanks around them, as a field of fixed width may leave
    // them; the blanks must not count when the answer is checked.
    src.setTable("Company", {"CompanyKey", "CompanyName", "AdminName", "AdminPwd"}, {{1, "Pelkin Shop", " Boss ", " Secret1 "}});
    const QString source = dir.file("Pelkin.idb");
    writeSqlite(src, kPelkinTables, source);
    const QString target = dir.file("New.idb");

    dialogs.answer(Dialogs::Ok, source);
    dialogs.answer(Dialogs::Ok, target);
    QStringList asked;
    CommandHost host;
    // Stands in for the window that asks. It records the name it was offered, answers "boss" in
    // lower case, which is accepted for "Boss", and returns false for a cancelled window.
    host.askSourceAdmin = [&](const QString &, const QString &admin, QString &name, QString &password) {
        asked << admin;
        name = QStringLiteral("boss");
        password = typed;
        return !cancel;
    };
    QCOMPARE(importToDatabaseFile(Edition::Pelkin, host), runs);
    // The question comes exactly once, with the name already trimmed, also when the password typed
    // is wrong: there is no second attempt.
    QCOMPARE(asked, QStringList({"Boss"}));
    QCOMPARE(Module1::CurrentUserName, userBefore); // the program's user is unchanged
    QVERIFY(Module1::mConn && Module1::mConn->State() == ado::adStateOpen);
    // A wrong password and a cancelled window end alike: no new file, unchanged settings and the
    // previous database open.
    if (!runs) {
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(iniValue("Database"), previous);
        QVERIFY(Module1::ConnString.contains(previous));
        return;
    }
    // The new database keeps the administrator's password as this program's
    // hash, and its login accepts it.
    const QString stored = Module1::mConn->scalar("select AdminPwd from Company").toString();
    // The source holds the password as plain text. The copy must have turned it into a hash, and
    // the next line checks that the text is not contained in what is stored.
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(!stored.contains(QStringLiteral("Secret1")));
    const QString adminName = Module1::mConn->scalar("select AdminName from Company").toString().trimmed();
    // Checked through the program's own login with the stored values, so the test would notice a
    // hash made from the password with its blanks.
    QCOMPARE(Login::check(Module1::mConn, "Boss", "Secret1", adminName, stored).outcome, Login::Outcome::Admin);
    // The counterpart: a login that accepted any password would pass the line above but not this
    // one.
    QCOMPARE(Login::check(Module1::mConn, "Boss", "Secret2", adminName, stored).outcome, Login::Outcome::WrongAdminPassword);
    AppContext::current().database.closeConnection();
}

void TestEditionImport::templateRequiredAndOwnPathRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the command makes a database file");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    wireDatabase();
    const QString previous = dir.file("Previous.idb");
    QString error;
    QVERIFY2(DatabaseFile::createFromTemplate(previous, Module1::DatabasePassword(), &error), qPrintable(error));
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "InventoryMain", "Database", "'" + previous + "'");
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "InventoryMain", "Type", "1");
    AppContext::current().database.ConfigureConnection("1");
    QVERIFY(AppContext::current().database.OpenConnection());
    const QString source = dir.file("Pelkin.idb");
    writeSqlite(pelkinSource(), kPelkinTables, source);

    // The template's own path is refused.
    const QString templ = ProgramFolder::shippedFile("Tinvent.ddb");
    QVERIFY(!templ.isEmpty());
    // The bytes of the template are kept for comparison, since a refusal that came after the file
    // had been opened for writing would show only in its contents.
    const QByteArray templateBefore = [&] {
        QFile f(templ);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    dialogs.answer(Dialogs::Ok, source);
    // The path of the template is given as the file to create, the one place where the import
    // could overwrite it.
    dialogs.answer(Dialogs::Ok, templ);
    QVERIFY(!importToDatabaseFile(Edition::Morlen, CommandHost{}));
    QVERIFY(dialogs.texts().last().startsWith(QStringLiteral("The template database cannot receive an import.")));
    QFile f(templ);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), templateBefore);
    QCOMPARE(iniValue("Database"), previous);

    // A source that cannot be read is refused before anything is made, and
    // the message names the source, the database that failed (of either
    // edition).
    const QString bad = dir.file("Broken.mdb");
    QFile b(bad);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write("not a database at all");
    b.close();
    const QString badIdb = dir.file("Broken.idb");
    // The same unreadable bytes under the file name of each edition, so both ways of opening a
    // source are tried.
    QVERIFY(QFile::copy(bad, badIdb));
    for (const auto &[edition, file] : {std::pair{Edition::Morlen, bad}, std::pair{Edition::Pelkin, badIdb}}) {
        // Empties the record for each edition, so the number of requests counted below belongs to
        // this pass alone.
        dialogs.clear();
        dialogs.answer(Dialogs::Ok, file);
        QVERIFY(!importToDatabaseFile(edition, CommandHost{}));
        const QString said = dialogs.texts().last();
        QVERIFY2(said.startsWith(QStringLiteral("Not connect with source Database ") + file + QStringLiteral("\n\n")),
                 qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("destination")), qPrintable(said));
        // The two requests are the choice of the source file and the message.
        QCOMPARE(dialogs.requests().size(), 2); // no save dialog was shown
    }
    QCOMPARE(iniValue("Database"), previous);
    AppContext::current().database.closeConnection();
}

void TestEditionImport::serverCommandDropsItsDatabaseOnFailure_data()
{
    QTest::addColumn<bool>("fail");
    QTest::newRow("failure at progress step 9") << true;
    QTest::newRow("success") << false;
}

// The server command: the new-server-database command makes the database and
// switches to it; a failed run drops it and reopens the database file in use.
void TestEditionImport::serverCommandDropsItsDatabaseOnFailure()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("postgres"))
        QSKIP("the command makes a server database");
    QFETCH(bool, fail);
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    wireDatabase();
    const QString previous = dir.file("Previous.idb");
    QString error;
    QVERIFY2(DatabaseFile::createFromTemplate(previous, Module1::DatabasePassword(), &error), qPrintable(error));
    const QString ini = dir.file("Kestrova.ini");
    modINI::WriteIniValue(ini, "InventoryMain", "Database", "'" + previous + "'");
    modINI::WriteIniValue(ini, "InventoryMain", "Type", "1");
    AppContext::current().database.ConfigureConnection("1");
    QVERIFY(AppContext::current().database.OpenConnection());
    const QString source = dir.file("Pelkin.idb");
    writeSqlite(pelkinSource(), kPelkinTables, source);

    // Held outside the hooks because both of them use it: one creates the database and the other
    // drops it by destroying the object.
    std::unique_ptr<TestSupport::TestDatabase> made;
    bool dropped = false;
    CommandHost host;
    host.newServerDatabase = [&] {
        made = std::make_unique<TestSupport::TestDatabase>(QStringLiteral("postgres"));
        QFile script(ProgramFolder::shippedFile("InvSQL.psw"));
        if (!script.open(QIODevice::ReadOnly))
            return false;
        // Builds the tables from the shipped script, so the copy runs into the same structure that
        // a new server database has.
        ServerAdmin::buildDatabase(*made->connection(), QString::fromUtf8(script.readAll()));
        const auto p = ado::Connection::parseConnectionString(made->connectionString());
        // The settings are filled from the connection string of the new database. The command
        // connects by what they say, so without them the copy would not reach this database.
        modINI::WriteIniValue(ini, "InventoryMain", "DatabaseSQL", p.value("initial catalog"));
        modINI::WriteIniValue(ini, "InventoryMain", "Server", p.value("data source"));
        modINI::WriteIniValue(ini, "InventoryMain", "UserID", p.value("user id"));
        // The password is written enciphered, in the form in which the program reads it back.
        modINI::WriteIniValue(ini, "InventoryMain", "Password",
                              Encryption::EncipherSetting(p.value("password"), Encryption::SettingsKey()));
        return true;
    };
    host.dropNewServerDatabase = [&] {
        // Noted apart from the reset, so that the success case can show that the hook was not
        // called at all.
        dropped = true;
        made.reset(); // the test database is dropped with its object
    };
    // Without a failure no progress hook is set, so the run also has to do without one.
    if (fail)
        host.progress = [](int step, const QString &text) {
            if (step == 9 && !text.isEmpty())
                throw ado::Error(QStringLiteral("Injected failure"));
        };
    dialogs.answer(Dialogs::Ok, source);
    QCOMPARE(importToServerDatabase(Edition::Pelkin, host), !fail);
    // Kept in both cases: the choice of the source is remembered whether or not the import came
    // through.
    QCOMPARE(iniValue("DatabaseUlbeno"), source);
    QVERIFY(Module1::mConn && Module1::mConn->State() == ado::adStateOpen);
    if (fail) {
        QVERIFY(dropped);
        QVERIFY(dialogs.texts().last().startsWith(QStringLiteral("Injected failure")));
        // The type, the file and the server database are restored together. DatabaseSQL was not
        // set before the command, so it has to be empty again and must not name a dropped
        // database.
        QCOMPARE(iniValue("Type"), QStringLiteral("1"));
        QCOMPARE(iniValue("Database"), previous);
        QVERIFY(iniValue("DatabaseSQL").isEmpty());
        // The settings alone would not prove it: the open connection itself has to be back on the
        // file engine.
        QCOMPARE(Module1::mConn->engine(), ado::Engine::SQLite);
        QVERIFY(Module1::ConnString.contains(previous));
    } else {
        QVERIFY(!dropped);
        // After a success the program stays on the new server database, and the customer found by
        // its source key shows that the rows are there.
        QCOMPARE(iniValue("Type"), QStringLiteral("2"));
        QCOMPARE(Module1::mConn->engine(), ado::Engine::PostgreSQL);
        QCOMPARE(Module1::mConn->scalar("select UserKey from Customer where CustomNomer='C1'").toInt(), 21);
    }
    // Closed before the test database is destroyed at the end of the scope, because PostgreSQL
    // refuses to drop a database that still has connections.
    AppContext::current().database.closeConnection();
}

TRO_TEST_MAIN(TestEditionImport)
#include "tst_editionimport.moc"
