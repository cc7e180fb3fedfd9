/*
 * Drives the Module1 and modFunctions helpers, most of them static functions over shared static
 * state, from value conversion up to opening databases on the engines that TestSupport offers. An
 * open test fills a Company table, puts a connection string in Module1::ConnString, calls
 * OpenConnection and then compares the return value, the recorded dialogs and the hook calls.
 * StatusLog supplies the AppContext hooks and puts the shared Module1 state back when it goes out
 * of scope, so the next test starts unconnected. Slots whose name ends in _data fill a table, and
 * Qt Test runs the slot of the same name once per row.
 */
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "platform/Ini.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QtTest>
#include <ctime>
#include <sqlite3.h>

using namespace ado;
using TestSupport::TestDatabase;

namespace {

// Records what OpenConnection reports through the AppContext hooks. The hooks capture this, so the
// object has to stay in place while Module1 runs. Tests declare it after their TestDatabase:
// locals are destroyed in reverse order, so the shared connection is released before the database
// object goes.
struct StatusLog
{
    // Holds the status texts in the order they were shown, so a test can check the first, the last
    // or one in between.
    QStringList texts;
    QString caption;
    // Both database hooks write to this one list, which makes the order between the schema upgrade
    // and the login checkable.
    QStringList calls;
    StatusLog()
    {
        AppContext &context = AppContext::current();
        context.shell.showStatus = [this](const QString &t, int, bool) { texts << t; };
        // A fixed text that tests can recognise: it has to be the last status again once an open
        // has finished.
        context.shell.statusText = [] { return QStringLiteral("Main form of Reredodid Orozev"); };
        context.shell.setCaption = [this](const QString &c) { caption = c; };
        context.database.upgradeSchema = [this] { calls << QStringLiteral("upgrade"); };
        context.database.login = [this](const QString &n, const QString &p) { calls << "login " + n + "/" + p; };
    }
    ~StatusLog()
    {
        // The hooks point into this object, so they must be replaced before it is gone. The shell
        // hooks become functions that do nothing, and the database hooks become empty.
        AppContext &context = AppContext::current();
        context.shell.showStatus = [](const QString &, int, bool) {};
        context.shell.statusText = [] { return QString(); };
        context.shell.setCaption = [](const QString &) {};
        context.database.upgradeSchema = {};
        context.database.login = {};
        // Ends the short limit that serverThatNeverAnswers sets; otherwise later opens would give
        // up after 1600 ms.
        Module1::setConnectLimitMs(29999);
        Module1::mConn.reset();
        // emptyConnectionString sets no string of its own and counts on this being cleared after
        // the tests before it.
        Module1::ConnString.clear();
        Module1::ConfigConnString.clear();
        Module1::AdminLoggedIn = false;
        Module1::CurrentUserKey = 0;
        // Of the format values the tests look at, only this one is reset. The price and amount
        // values carry over until a later open sets them.
        Module1::QtyDecimals = 0;
    }
};

// Builds a Company table with a single row, the data OpenConnection reads after connecting. The
// arguments are the values that differ between tests: with barCode '0' two price decimals are
// expected, with '4' four. With an empty adminPwd no login call is expected.
void makeCompany(const TestDatabase &db, const QString &taxHead, const QVariant &barCode, const QString &adminPwd,
                 bool decimalQty = true)
{
    // The optional column is put into the text first, so that db.ddl also gets to see its {int}
    // placeholder.
    db.exec(db.ddl(QStringLiteral("CREATE TABLE Company (CompanyKey {key}, CompanyName {text}, Email {text}, SMTP {text}, "
                                  "DefaultEmail {int}, TaxHead {text}, BarCode {text}, DataProvider {text}, AdminName {text}, "
                                  "AdminPwd {text}%1)").arg(decimalQty ? QStringLiteral(", DecimalQty {int}") : QString())));
    // The admin name is stored with blanks around it, while openConnectionReadsCompany expects the
    // login hook to receive it without them.
    db.connection()->Execute(QStringLiteral("INSERT INTO Company (CompanyName, Email, SMTP, DefaultEmail, TaxHead, BarCode, "
                                            "DataProvider, AdminName, AdminPwd) VALUES ('Acme', 'a@b.c', 'smtp.b.c', 1, ?, ?, '3', ' boss ', ?)"),
                             {taxHead, barCode, adminPwd});
    if (decimalQty)
        db.connection()->Execute(QStringLiteral("UPDATE Company SET DecimalQty = 1"));
}

// Hashes the whole content, so a change shows even when the file size stays the same.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}

// Qt Test finds the tests through the private slots and runs them in the order of declaration, so
// a new test needs its entry here as well as its body.
class tst_Module1 : public QObject
{
    Q_OBJECT
private slots:
    void valueRoutines_data();
    void valueRoutines();
    void toLongOrZero_data();
    void toLongOrZero();
    void buildConnectionString_data();
    void buildConnectionString();
    void connectionStringArgumentsCannotAddKeywords();
    void connectingText_data();
    void connectingText();
    void failedOpenShowsTheReason_data();
    void failedOpenShowsTheReason();
    void insertRecord_data();
    void insertRecord();
    void openConnectionReadsCompany_data();
    void openConnectionReadsCompany();
    void emptyConnectionString();
    void serverThatNeverAnswers();
    void openErrorShowsOneBox();
    void wrongDatabasePasswordIsRefused();
    void reconfiguredDatabaseReopens();
    void checkmConnDropsConnectionWithErrors();
    void openRsFailureAndSuccess();
    void questions();
    void waitsUseTheSleeper();
    void recordsetHelpers();
};

// One table serves eight routines. Input and expected value are QVariants because the result types
// differ, and an invalid QVariant stands for a database Null. The type is part of the expectation:
// NzNumber turns blanks into the text "0" but leaves the number 0 a number.
void tst_Module1::valueRoutines_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("NzNumber blanks") << "NzNumber" << QVariant(QStringLiteral("   ")) << QVariant(QStringLiteral("0"));
    QTest::newRow("NzNumber Null") << "NzNumber" << QVariant() << QVariant(QStringLiteral("0"));
    QTest::newRow("NzNumber 0 stays a number") << "NzNumber" << QVariant(0) << QVariant(0);
    QTest::newRow("NzNumber text") << "NzNumber" << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("x"));
    QTest::newRow("NzText Null") << "NzText" << QVariant() << QVariant(QString());
    QTest::newRow("NzText blanks") << "NzText" << QVariant(QStringLiteral("  ")) << QVariant(QString());
    QTest::newRow("NzZero Null") << "NzZero" << QVariant() << QVariant(0);
    QTest::newRow("NzZero blanks kept") << "NzZero" << QVariant(QStringLiteral(" ")) << QVariant(QStringLiteral(" "));
    QTest::newRow("NzDate Null") << "NzDate" << QVariant() << QVariant(QString());
    QTest::newRow("NzBool Null") << "NzBool" << QVariant() << QVariant(false);
    QTest::newRow("NzBool blanks") << "NzBool" << QVariant(QStringLiteral("  ")) << QVariant(false);
    QTest::newRow("NzBool -1") << "NzBool" << QVariant(-1) << QVariant(true);
    QTest::newRow("NzBool True text") << "NzBool" << QVariant(QStringLiteral("True")) << QVariant(true);
    QTest::newRow("NzBool junk") << "NzBool" << QVariant(QStringLiteral("abc")) << QVariant(false);
    QTest::newRow("NzDouble text number") << "NzDouble" << QVariant(QStringLiteral(" 2.25 ")) << QVariant(2.25);
    QTest::newRow("NzDouble junk") << "NzDouble" << QVariant(QStringLiteral("2x")) << QVariant(0.0);
    QTest::newRow("ValDouble point") << "ValDouble" << QVariant(QStringLiteral(" 1234.5 ")) << QVariant(1234.5);
    // Reading stops at the comma, so "1,000" gives 1. That is no general rule of reading the
    // leading digits, since "12abc" in the next row gives 0.
    QTest::newRow("ValDouble thousands stop") << "ValDouble" << QVariant(QStringLiteral("1,000")) << QVariant(1.0);
    QTest::newRow("ValDouble not a number") << "ValDouble" << QVariant(QStringLiteral("12abc")) << QVariant(0.0);
    QTest::newRow("ValDouble exponent") << "ValDouble" << QVariant(QStringLiteral("1.5E2")) << QVariant(150.0);
    QTest::newRow("SqlQuote apostrophe") << "SqlQuote" << QVariant(QStringLiteral("it's")) << QVariant(QStringLiteral("it''s"));
    QTest::newRow("SqlQuote Null") << "SqlQuote" << QVariant() << QVariant(QString());
}

void tst_Module1::valueRoutines()
{
    QFETCH(QString, routine);
    QFETCH(QVariant, input);
    QFETCH(QVariant, expected);
    // A routine name that no branch below knows leaves this invalid, and the type comparison then
    // fails the row.
    QVariant got;
    if (routine == "NzNumber") got = Module1::NzNumber(input);
    else if (routine == "NzText") got = Module1::NzText(input);
    else if (routine == "NzZero") got = Module1::NzZero(input);
    else if (routine == "NzDate") got = Module1::NzDate(input);
    else if (routine == "NzBool") got = Module1::NzBool(input);
    else if (routine == "NzDouble") got = Module1::NzDouble(input);
    else if (routine == "ValDouble") got = Module1::ValDouble(input);
    else if (routine == "SqlQuote") got = Module1::SqlQuote(input);
    // QVariant equality converts between number types, so an int 0 equals a double 0.0. Comparing
    // the types first catches a routine that returns the right value in the wrong type.
    QCOMPARE(got.typeId(), expected.typeId());
    QCOMPARE(got, expected);
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Unlike ValDouble, this conversion
// accepts a thousands comma, so "1,234" gives 1234.
void tst_Module1::toLongOrZero_data()
{
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<int>("expected");
    QTest::newRow("2.5 halves to even") << QVariant(QStringLiteral("2.5")) << 2;
    QTest::newRow("3.5 halves to even") << QVariant(QStringLiteral("3.5")) << 4;
    QTest::newRow("-2.5") << QVariant(-2.5) << -2;
    QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << 0;
    QTest::newRow("Null") << QVariant() << 0;
    QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << 0;
    QTest::newRow("spaces around") << QVariant(QStringLiteral(" 17 ")) << 17;
    QTest::newRow("thousands") << QVariant(QStringLiteral("1,234")) << 1234;
}

void tst_Module1::toLongOrZero()
{
    QFETCH(QVariant, input);
    QFETCH(int, expected);
    QCOMPARE(modFunctions::ToLongOrZero(input), expected);
    // One more than the largest 32-bit signed number. Overflow has to throw, while text that is no
    // number quietly gives 0.
    QVERIFY_THROWS_EXCEPTION(ado::Error, modFunctions::ToLongOrZero(QStringLiteral("2147483648")));
    QCOMPARE(modFunctions::ToDoubleOrZero(QStringLiteral("x")), 0.0);
}

// The rows separate two decisions that BuildConnectionString takes from the type. " 2" and "02"
// still select the server engine, but only the exact text "2" yields a server connection string,
// so those two rows expect no provider.
void tst_Module1::buildConnectionString_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("provider");
    QTest::newRow("0") << "0" << false << "Microsoft.Jet.OLEDB.4.0";
    QTest::newRow("1") << "1" << false << "Microsoft.Jet.OLEDB.4.0";
    QTest::newRow("2") << "2" << true << "sqloledb.1";
    QTest::newRow("5") << "5" << false << "Microsoft.Jet.OLEDB.4.0";
    QTest::newRow("3") << "3" << false << "MSDASQL.1";
    QTest::newRow("4") << "4" << false << "MSDASQL.1";
    QTest::newRow("blank 2 sets the kind, builds nothing") << " 2" << true << "";
    QTest::newRow("02") << "02" << true << "";
    QTest::newRow("text") << "x" << false << "";
}

void tst_Module1::buildConnectionString()
{
    QFETCH(QString, type);
    QFETCH(bool, server);
    QFETCH(QString, provider);
    // A DatabasePassword setting in the Kestrova.ini of the program directory replaces the default
    // one, as wrongDatabasePasswordIsRefused shows. None is written here, so the default is
    // expected below.
    TestSupport::ProgramDir dir;
    const QString s = Module1::BuildConnectionString(type, QStringLiteral("/data/Invent.idb"), QStringLiteral("sa"),
                                                     QStringLiteral("pw"), QStringLiteral("127.0.0.1"));
    // Only the server type is the server; every other type is a database file.
    QCOMPARE(Module1::DbKind, server ? ado::Engine::PostgreSQL : ado::Engine::SQLite);
    // The parsed form has lower-case keys and values without their quotes, so the server's quoted
    // provider compares as plain sqloledb.1.
    const auto kv = Connection::parseConnectionString(s);
    QCOMPARE(kv.value("provider"), provider);
    if (type == "0" || type == "1") {
        // A database file ignores the user and password arguments: the string carries Admin and an
        // empty password although sa and pw were passed.
        QVERIFY(s.startsWith("Provider=Microsoft.Jet.OLEDB.4.0;Password=;User ID=Admin;Data Source=/data/Invent.idb;"));
        QCOMPARE(kv.value("jet oledb:database password"), QStringLiteral("qwalmu7316"));
        QVERIFY(s.endsWith("Jet OLEDB:SFP=False"));
    }
    if (type == "2")
        QCOMPARE(s, QStringLiteral("Provider= 'sqloledb.1' ;Persist Security Info=True;User ID= 'sa';Password= 'pw';"
                                   "Initial Catalog= '/data/Invent.idb';Data Source=127.0.0.1;Connect Timeout=30"));
}

// Argument values holding separators, quotes or whole keyword pairs must come back from the parser
// as one unchanged value. If the server text were added unquoted, its part after the semicolon
// would be read as a second Initial Catalog.
void tst_Module1::connectionStringArgumentsCannotAddKeywords()
{
    TestSupport::ProgramDir dir;
    const QString user = QStringLiteral("a';Initial Catalog='evil");
    // Contains the separator and both kinds of quote, so wrapping it in either quote is not enough
    // without escaping the one inside.
    const QString pw = QStringLiteral("p;w'\"x");
    const QString server = QStringLiteral("h;Initial Catalog=evil");
    const auto kv = Connection::parseConnectionString(
        Module1::BuildConnectionString("2", QStringLiteral("inventory"), user, pw, server));
    QCOMPARE(kv.value("user id"), user);
    QCOMPARE(kv.value("password"), pw);
    QCOMPARE(kv.value("initial catalog"), QStringLiteral("inventory"));
    QCOMPARE(kv.value("data source"), server);
    // The same check for a file path, whose middle part looks like the password keyword that the
    // string itself also sets.
    const QString path = QStringLiteral("/tmp/a;Jet OLEDB:Database Password=x;b.idb");
    const auto file = Connection::parseConnectionString(Module1::BuildConnectionString("1", path, {}, {}, {}));
    QCOMPARE(file.value("data source"), path);
    QCOMPARE(file.value("jet oledb:database password"), QStringLiteral("qwalmu7316"));
}

// One dot stands for each second, rounded with halves to even: 2500 ms gives 2 dots and 29900 ms
// gives 30. At 51 s there is one dot again, so the row starts over instead of growing without end.
void tst_Module1::connectingText_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << 0 << "Connecting to database. Wait";
    QTest::newRow("2.4 s") << 2400 << "Connecting to database. Wait..";
    QTest::newRow("2.5 s halves to even") << 2500 << "Connecting to database. Wait..";
    QTest::newRow("29.9 s") << 29900 << QString("Connecting to database. Wait") + QString(30, '.');
    QTest::newRow("51 s") << 51000 << "Connecting to database. Wait.";
}

void tst_Module1::connectingText()
{
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(Module1::ConnectingText(ms), text);
}

// The expected list gives LineNo after two blank rows are inserted at row 3, with 0 marking a
// blank row. Inserting before it moves 3, 4 and 5 down by two; inserting after it moves only 4 and
// 5.
void tst_Module1::insertRecord_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("after");
    QTest::addColumn<QString>("expected");
    for (const QString &e : TestSupport::engines()) {
        QTest::newRow(qPrintable(e + ": before row 3")) << e << false << "1,2,0,0,3,4,5";
        QTest::newRow(qPrintable(e + ": after row 3")) << e << true << "1,2,3,0,0,4,5";
    }
}

void tst_Module1::insertRecord()
{
    TRO_FETCH_ENGINE(engine);
    QFETCH(bool, after);
    QFETCH(QString, expected);
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE OrderDetail (OrdDetKey {key}, LineNo {int}, Descr {text}, Note {text}, Memo TEXT, Qty NUMERIC(18,4))")));
    // Qty gets the same number as LineNo, so one expected list checks both columns. Row 3 alone
    // gets a Null note, which shows how Nulls are treated when values move down.
    for (int i = 1; i <= 5; ++i)
        db.connection()->Execute(QStringLiteral("INSERT INTO OrderDetail (LineNo, Descr, Note, Memo, Qty) VALUES (?, ?, ?, ?, ?)"),
                                 {i, QStringLiteral("d%1").arg(i), i == 3 ? QVariant() : QVariant(QStringLiteral("n%1").arg(i)),
                                  QStringLiteral("m%1").arg(i), i});
    auto rs = Recordset::create();
    rs->Open(QStringLiteral("select * from OrderDetail order by LineNo"), db.connection(), adOpenStatic, adLockBatchOptimistic);
    rs->setAbsolutePosition(3);
    // The insert shifts values between rows, so the check below reads them by position. The
    // recordset has to keep its row order although LineNo, its sort column, changes.
    QCOMPARE(Module1::InsertRecord(*rs, 2, after, 1), false);
    QStringList lines, notes, memos, quantities;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        lines << rs->value(u"LineNo").toString();
        notes << rs->value(u"Note").toString();
        memos << rs->value(u"Memo").toString();
        quantities << QString::number(rs->value(u"Qty").toDouble());
    }
    QCOMPARE(lines.join(','), expected);
    // The inserted rows are blank in every text and number, long texts and
    // exact numbers too.
    QCOMPARE(quantities.join(','), expected);
    QStringList blankMemos;
    // Derives the memos from the expected line numbers: "3" becomes "m3" and "0" becomes an empty
    // text.
    for (const QString &n : expected.split(QLatin1Char(',')))
        blankMemos << (n == QLatin1String("0") ? QString() : QStringLiteral("m") + n);
    QCOMPARE(memos, blankMemos);
    // Row 3's Null note did not overwrite what its destination row (5) held.
    if (!after)
        QCOMPARE(notes.join(','), QStringLiteral("n1,n2,,,n5,n4,n5"));
    // A count of zero adds nothing, which the total of 8 below confirms.
    QCOMPARE(Module1::InsertRecord(*rs, 0, false, 1), false);
    rs->MoveLast();
    // Stepping past the last row puts the recordset at its end, where there is no current row to
    // insert before. InsertRecord then returns true instead of false and still adds its row: 5 + 2
    // + 1 = 8.
    rs->MoveNext();
    QCOMPARE(Module1::InsertRecord(*rs, 1, false, 1), true);
    QCOMPARE(rs->RecordCount(), 8);
    // With batch locking the changes stay in the recordset until this call, so the count in the
    // database is only meaningful afterwards.
    rs->UpdateBatch();
    QCOMPARE(db.connection()->scalar("select count(*) from OrderDetail").toInt(), 8);
}

void tst_Module1::openConnectionReadsCompany_data()
{
    TestSupport::addEngineRows();
}

void tst_Module1::openConnectionReadsCompany()
{
    TRO_FETCH_ENGINE(engine);
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    TestDatabase db(engine);
    makeCompany(db, QStringLiteral("x"), QStringLiteral("0"), QStringLiteral(" secret "));
    StatusLog log;
    Module1::ConnString = db.connectionString();
    QVERIFY(Module1::OpenConnection());
    QVERIFY(boxes.requests().isEmpty());
    QVERIFY(Module1::mConn && Module1::mConn->State() == adStateOpen);
    // The schema upgrade has to come before the login, and the blanks stored around name and
    // password must be gone.
    QCOMPARE(log.calls, QStringList({"upgrade", "login boss/secret"}));
    QCOMPARE(log.caption, QStringLiteral("Tarvik Reredodid Orozev of Acme"));
    QCOMPARE(Module1::CompanyEmail, QStringLiteral("a@b.c"));
    QVERIFY(Module1::UseDefaultEmail);
    // Format and decimals are separate values: here the price format shows no decimals while
    // PriceDecimals is 2, so neither can be derived from the other.
    QCOMPARE(Module1::PriceFormat, QStringLiteral("###,##0"));
    QCOMPARE(Module1::PriceDecimals, 2);
    QCOMPARE(Module1::AmountFormat, QStringLiteral("###,##0.000"));
    QCOMPARE(Module1::AmountDecimals, 3);
    QCOMPARE(Module1::QtyFormat, QStringLiteral("###,##0.0"));
    QCOMPARE(Module1::QtyDecimals, 1);
    QCOMPARE(log.texts.first(), QStringLiteral("Connecting to database Wait"));
    QCOMPARE(log.texts.last(), QStringLiteral("Main form of Reredodid Orozev"));
    // The string that was opened is remembered. The second OpenConnection below gets the same
    // string and must keep the same connection without calling the hooks again.
    QCOMPARE(Module1::ConfigConnString, db.connectionString());
    // Unchanged string: nothing is opened again.
    const ConnectionPtr first = Module1::mConn;
    QVERIFY(Module1::OpenConnection());
    QCOMPARE(Module1::mConn, first);
    QCOMPARE(log.calls.size(), 2);
}

void tst_Module1::emptyConnectionString()
{
    TestSupport::DialogRecorder boxes;
    StatusLog log;
    QVERIFY(!Module1::OpenConnection());
    QCOMPARE(boxes.texts(), QStringList({"You have to define the inventory database"}));
    QCOMPARE(boxes.requests().first().icon, int(Dialogs::NoIcon));
    QVERIFY(!Module1::mConn);
}

void tst_Module1::serverThatNeverAnswers()
{
    // A listening socket that takes the connection and never says a word.
    QTcpServer silent;
    // Without a port argument the system picks a free one. The system also completes the TCP
    // connection by itself, so the client connects and then waits for an answer that no code here
    // sends.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    StatusLog log;
    // Set after StatusLog exists, because its destructor puts the usual limit back.
    Module1::setConnectLimitMs(1600);
    Module1::ConnString = Module1::BuildConnectionString("2", "inventory", "sa", "pw",
                                                         QStringLiteral("127.0.0.1,%1").arg(silent.serverPort()));
    QElapsedTimer wall;
    wall.start();
    // Processor time is measured next to elapsed time to tell a sleeping wait from a busy loop.
    const std::clock_t cpu0 = std::clock();
    QVERIFY(!Module1::OpenConnection());
    const double cpuMs = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
    const qint64 wallMs = wall.elapsed();
    // The lower bound shows that the whole limit was waited out, the upper one that the open gave
    // up soon after it.
    QVERIFY2(wallMs >= 1600 && wallMs < 5000, qPrintable(QString::number(wallMs)));
    // A wait of 1600 ms may use less than 400 ms of processor time; a loop that polls without
    // sleeping would use nearly all of it.
    QVERIFY2(cpuMs < wallMs * 0.25, qPrintable(QStringLiteral("cpu %1 ms of %2 ms").arg(cpuMs).arg(wallMs)));
    QCOMPARE(boxes.texts(), QStringList({"Not connect with Database. Check the Open database options"}));
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Connection control"));
    QCOMPARE(boxes.requests().first().icon, int(Dialogs::Exclamation));
    // The text depends on when the wait loop reports. Around 1 s it has one dot, and from just
    // above 1500 ms it has two, so either one is accepted.
    QVERIFY(log.texts.contains("Connecting to database. Wait.") || log.texts.contains("Connecting to database. Wait.."));
    QCOMPARE(log.texts.last(), QStringLiteral("Not connect with Database"));
    QVERIFY(!Module1::mConn);
    QVERIFY(log.calls.isEmpty());
}

void tst_Module1::failedOpenShowsTheReason_data()
{
    QTest::addColumn<bool>("needsServer");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing listens") << false << "Connection refused";
    QTest::newRow("no such database") << true << "does not exist";
}

// A server open that fails gives the box of a failed connection with the
// engine's own reason once below it.
void tst_Module1::failedOpenShowsTheReason()
{
    QFETCH(bool, needsServer);
    QFETCH(QString, reason);
    if (needsServer && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    StatusLog log;
    if (needsServer) {
        TestDatabase db("postgres");
        // Only the connection string of this database is used. Changing the name in it reaches a
        // server that answers but has no such database.
        Module1::ConnString = db.connectionString().replace(db.databaseName(), db.databaseName() + "_missing");
    } else {
        QTcpServer probe; // a free port, closed again: nothing listens on it
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // The port has to be read before closing, since a server that is not listening reports
        // port 0.
        const quint16 port = probe.serverPort();
        probe.close();
        Module1::ConnString = Module1::BuildConnectionString("2", "inventory", "sa", "pw",
                                                             QStringLiteral("127.0.0.1,%1").arg(port));
    }
    QVERIFY(!Module1::OpenConnection());
    QCOMPARE(boxes.requests().size(), 1);
    const QString text = boxes.texts().first();
    QVERIFY2(text.startsWith("Not connect with Database. Check the Open database options\n\n"), qPrintable(text));
    QCOMPARE(text.count(reason), 1);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Connection control"));
    QCOMPARE(boxes.requests().first().icon, int(Dialogs::Exclamation));
    QCOMPARE(log.texts.last(), QStringLiteral("Not connect with Database"));
    QVERIFY(!Module1::mConn);
}

// Here the connection itself succeeds and reading Company fails. The box then gives the reason
// first and the general text last, the reverse of a failed server open, and the status returns to
// the main form's text. The half-opened connection must not stay in mConn.
void tst_Module1::openErrorShowsOneBox()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    TestDatabase db("sqlite"); // no Company table
    StatusLog log;
    Module1::ConnString = db.connectionString();
    QVERIFY(!Module1::OpenConnection());
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY(boxes.texts().at(0).contains("Company"));
    QVERIFY(boxes.texts().at(0).endsWith("\n\nNot connect with Database"));
    QCOMPARE(boxes.requests().at(0).title, QStringLiteral("Connection control"));
    QCOMPARE(boxes.requests().at(0).icon, int(Dialogs::Exclamation));
    QCOMPARE(log.caption, QStringLiteral("Tarvik Reredodid Orozev"));
    QCOMPARE(log.texts.last(), QStringLiteral("Main form of Reredodid Orozev"));
    QVERIFY(!Module1::mConn);
}

void tst_Module1::wrongDatabasePasswordIsRefused()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    QString path;
    {
        TestDatabase db("sqlite");
        makeCompany(db, {}, {}, {});
        db.connection()->setDatabasePassword(QStringLiteral("another"));
        // Closed before copying, so the copy is taken from a file that this connection no longer
        // has in use.
        db.connection()->Close();
        path = dir.file("protected.idb");
        // The test works on this copy, which does not depend on db; that object ends with the
        // block.
        QVERIFY(QFile::copy(db.filePath(), path));
    }
    const QByteArray before = fileHash(path);
    StatusLog log;
    // No setting is written yet, so the string carries the default password, which differs from
    // the one just set on the file.
    Module1::ConnString = Module1::BuildConnectionString("1", path, {}, {}, {});
    QVERIFY(!Module1::OpenConnection());
    QVERIFY(boxes.texts().value(0).startsWith("Not a valid password."));
    QVERIFY(!Module1::mConn);
    // A refused open must leave the file unchanged byte for byte.
    QCOMPARE(fileHash(path), before);
    // The setting opens it.
    boxes.clear();
    // The setting is stored enciphered. The password becomes part of the connection string when it
    // is built, so the setting has to be written before BuildConnectionString is called again.
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "InventoryMain", "DatabasePassword",
                          Module1::EncipherSetting("another", "473615"));
    Module1::ConnString = Module1::BuildConnectionString("1", path, {}, {}, {});
    QVERIFY(Module1::OpenConnection());
    QVERIFY(boxes.requests().isEmpty());
}

// A changed ConnString makes OpenConnection replace an open connection and read Company again. The
// calls show it: database a has no admin password and causes only an upgrade, while b causes an
// upgrade and a login.
void tst_Module1::reconfiguredDatabaseReopens()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    TestDatabase a("sqlite"), b("sqlite");
    makeCompany(a, QStringLiteral("x"), QStringLiteral("4"), {});
    makeCompany(b, QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("pw"));
    // makeCompany gives both databases the same company name, so this change lets the caption show
    // which one was read.
    b.connection()->Execute("UPDATE Company SET CompanyName = 'Beta'");
    StatusLog log;
    Module1::ConnString = a.connectionString();
    QVERIFY(Module1::OpenConnection());
    QCOMPARE(Module1::PriceDecimals, 4);
    // An admin who is already logged in does not keep the second database from asking for its own
    // login.
    Module1::AdminLoggedIn = true;
    Module1::ConnString = b.connectionString();
    QVERIFY(Module1::OpenConnection());
    QCOMPARE(Module1::mConn->ConnectionString(), b.connectionString());
    QCOMPARE(log.caption, QStringLiteral("Tarvik Reredodid Orozev of Beta"));
    QCOMPARE(log.calls, QStringList({"upgrade", "upgrade", "login boss/pw"}));
    QCOMPARE(Module1::PriceDecimals, 4); // the formats of the first database stay
}

// CheckmConn opens when needed, keeps a connection without errors and replaces one that has
// recorded errors.
void tst_Module1::checkmConnDropsConnectionWithErrors()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    TestDatabase db("sqlite");
    makeCompany(db, {}, {}, {});
    StatusLog log;
    Module1::ConnString = db.connectionString();
    QVERIFY(Module1::CheckmConn());
    const ConnectionPtr first = Module1::mConn;
    QVERIFY(Module1::CheckmConn());
    QCOMPARE(Module1::mConn, first);
    // The statement has to fail on the shared connection itself, because the errors are recorded
    // per connection.
    QVERIFY_THROWS_EXCEPTION(ado::Error, first->Execute("select * from NoSuchTable"));
    // Showing the errors does not make the connection count as good again; the next CheckmConn
    // still replaces it.
    Module1::ShowConnectionErrors();
    QVERIFY(boxes.texts().value(0).contains("NoSuchTable"));
    QVERIFY(Module1::CheckmConn());
    QVERIFY(Module1::mConn != first);
    QVERIFY(Module1::mConn->Errors().isEmpty());
}

void tst_Module1::openRsFailureAndSuccess()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    TestDatabase db("sqlite");
    makeCompany(db, {}, {}, {});
    StatusLog log;
    // Assigned directly, so OpenRS is tested without the dialogs and hooks of OpenConnection. A
    // failing statement then gives a null recordset and one box.
    Module1::mConn = db.connection();
    QVERIFY(!Module1::OpenRS("selec * from Company"));
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("OpenRS"));
    QCOMPARE(boxes.requests().first().icon, int(Dialogs::Information));
    auto rs = Module1::OpenRS("select * from Company where CompanyName = ?", {QStringLiteral("acme")});
    QVERIFY(rs);
    QCOMPARE(rs->RecordCount(), 1); // texts compare ignoring case
    QCOMPARE(rs->LockType(), int(adLockBatchOptimistic));
}

void tst_Module1::questions()
{
    TestSupport::DialogRecorder boxes;
    // Provides one answer, which the first question uses up. The second question gets none and
    // falls back to its default button.
    boxes.answer(Dialogs::Yes);
    // The empty title is replaced by the default title checked below.
    QVERIFY(Module1::AskYesNo("Delete?", {}));
    QCOMPARE(boxes.requests().at(0).title, QStringLiteral("Yes or not"));
    QCOMPARE(boxes.requests().at(0).icon, int(Dialogs::Question));
    QCOMPARE(boxes.requests().at(0).buttons, int(Dialogs::YesNo));
    QCOMPARE(boxes.requests().at(0).defaultButton, int(Dialogs::DefaultButton2));
    QVERIFY(!Module1::ConfirmCloseWithoutSave()); // unanswered: the default, No
    QCOMPARE(boxes.requests().at(1).text, QStringLiteral("Are you sure you want to close the form without saving?"));
    QCOMPARE(boxes.requests().at(1).title, QStringLiteral("Close without save "));
}

void tst_Module1::waitsUseTheSleeper()
{
    QList<qint64> slept;
    // The replacement records the requested milliseconds instead of sleeping, so the test does not
    // wait. It refers to the local list and must be removed before that list goes out of scope.
    Module1::setSleeper([&](qint64 ms) { slept << ms; });
    Module1::WaitSeconds(2);
    Module1::WaitFraction(0.3);
    // A wait of zero does not reach the sleeper at all, hence only two entries are expected: 2 s
    // as 2000 and 0.3 s as 300.
    Module1::WaitSeconds(0);
    Module1::setSleeper({});
    QCOMPARE(slept, QList<qint64>({2000, 300}));
    QVERIFY(!Module1::IsFunctionKeyDown(13));
    QVERIFY(!Module1::IsMouseButtonDown(4));
}

void tst_Module1::recordsetHelpers()
{
    TestDatabase db("sqlite");
    db.exec(db.ddl("CREATE TABLE T (K {key}, Qty {double}, Name {text}, D {date})"));
    db.connection()->Execute("INSERT INTO T (Qty, Name, D) VALUES (1.5, 'a', '2024-01-02 00:00:00'), (NULL, 'b,c', NULL), (2, NULL, NULL)");
    auto rs = Recordset::create();
    rs->Open("select * from T order by K", db.connection(), adOpenStatic, adLockBatchOptimistic);
    rs->setAbsolutePosition(2);
    // The Null quantity counts as nothing: 1.5 + 2 = 3.5. Summing walks through the rows, so the
    // position is checked afterwards to show that the current record was restored.
    QCOMPARE(Module1::SumRecordsetColumn(rs, 1), 3.5);
    QCOMPARE(rs->AbsolutePosition(), 2);
    // A column that cannot be read is an error, not a sum of 0; the current
    // record stays where it was.
    QVERIFY_THROWS_EXCEPTION(std::exception, Module1::SumRecordsetColumn(rs, 9));
    QCOMPARE(rs->AbsolutePosition(), 2);
    // Blanks around the name are ignored but letter case is not: " Qty " is found at index 1,
    // while "qty" gives -1.
    QCOMPARE(modFunctions::FieldIndex(rs, " Qty "), 1);
    QCOMPARE(modFunctions::FieldIndex(rs, "qty"), -1);
    QCOMPARE(modFunctions::FieldIndex(rs, " "), -1);
    // The clone takes over the fields without rows and is not open yet, so it has to be opened
    // before use.
    auto copy = Module1::CloneRecordsetStructure(rs);
    copy->Open();
    QCOMPARE(copy->fieldType(0), int(adInteger));
    QCOMPARE(copy->fieldType(2), int(adBSTR));
    QCOMPARE(copy->fieldType(3), int(adDate));
    rs->MoveFirst();
    QCOMPARE(Module1::RecordsetToText(rs).left(6), QStringLiteral("1,1.5,"));
    TestSupport::DialogRecorder boxes;
    // A null recordset is accepted: the result is an empty text, and the user gets a box instead
    // of an error.
    QCOMPARE(Module1::RecordsetToText(nullptr), QString());
    QCOMPARE(boxes.texts(), QStringList({"Report is empty"}));
}

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that its meta-object code would be undefined at link time.
TRO_TEST_MAIN(tst_Module1)
#include "tst_module1.moc"
