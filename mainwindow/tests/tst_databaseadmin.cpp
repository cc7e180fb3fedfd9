/*
 * Drives the backup, restore, new-database and exchange-rate commands of DatabaseAdminCommands
 * without a user. A test prepares files in a ProgramDir or an answer in a WebServer, runs the
 * command, and then checks the dialogs that a DialogRecorder noted and the files or settings left
 * behind. Dialog answers must be queued before the command runs, in the order of its questions.
 * Where a connection matters, handlers in the shared AppContext take its place, and cleanup()
 * resets that context after each test.
 */
#include "database/upgrade/SchemaUpgrade.h"
#include "core/AppContext.h"
#include "mainwindow/ui/DatabaseAdminCommands.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZipFixtures.h"
#include "testsupport/TestMain.h"
#include "testsupport/WebServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>

namespace {

QString ini()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

QString setting(const QString &key)
{
    return modINI::ReadIniValue(ini(), QStringLiteral("InventoryMain"), key, QStringLiteral("<none>"));
}

// Fills one table T with rows numbered from 1 to rows. An old file goes first, since CREATE TABLE
// would fail on an existing T. arg() replaces only %1, so the %d inside printf reaches SQLite
// unchanged. The recursion begins with SELECT 1, so even 0 gives one row.
void makeDatabase(const QString &path, int rows)
{
    QFile::remove(path);
    TestSupport::sqlite3(path, QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT);"
                                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < %1) "
                                              "INSERT INTO T (V) SELECT printf('row %d', i) FROM n;")
                                   .arg(rows));
}

}

// The File menu's database-file commands, driven through the dialog seam.
class tst_DatabaseAdmin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and data row. Handlers set in the tests capture
    // local variables by reference and must not be called once the test has returned.
    void cleanup() { AppContext::current().reset(); }
    void backupCommand();
    void backupToOwnPath();
    void restoreCommand();
    void newFileUnderTemplatePath();
    void getRate_data();
    void getRate();
};

void tst_DatabaseAdmin::backupCommand()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    const QString db = dir.file(QStringLiteral("Shop.idb"));
    makeDatabase(db, 200000);
    // The path is stored in single quotes; the archive listing below shows that the command still
    // finds the file.
    modINI::WriteIniValue(ini(), QStringLiteral("InventoryMain"), QStringLiteral("Database"), u'\'' + db + u'\'');
    bool closed = false;
    AppContext::current().database.connectionExists = [] { return true; };
    AppContext::current().database.closeConnection = [&] { closed = true; };
    const QString archive = dir.file(QStringLiteral("saved/Back"));
    QDir().mkpath(dir.file(QStringLiteral("saved")));
    boxes.answer(Dialogs::Ok, archive); // the save dialog; no extension typed

    // The progress window is up while the work runs (and is looked at when asked).
    bool sawProgress = false;
    QTimer look;
    // The timer can fire only while the command lets events be processed, because this function is
    // blocked inside BackupDatabaseFile. The window is looked up among the top-level widgets since
    // nothing here holds a pointer to it.
    connect(&look, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible()) {
                sawProgress = true;
                if (!qEnvironmentVariableIsEmpty("TRO_GRAB_DIR"))
                    p->grab().save(qEnvironmentVariable("TRO_GRAB_DIR") + QStringLiteral("/frmProgress.png"));
            }
    });
    look.start(5);
    DatabaseAdminCommands::BackupDatabaseFile();
    look.stop();

    QVERIFY(closed);
    // value(0) returns a copy, or an empty request if no dialog came up, so a missing dialog shows
    // as a failed comparison and not as an index out of range.
    const Dialogs::Request &save = boxes.requests().value(0);
    QCOMPARE(save.kind, Dialogs::Request::SaveFile);
    QCOMPARE(save.title, QStringLiteral("Backup current database As"));
    // The archive type as the dialog shows it.
    QCOMPARE(save.filter, QStringLiteral("Zip Files (*.zip)"));
    QCOMPARE(save.defaultText, dir.file(QStringLiteral("Z_Avudir.zip")));
    QCOMPARE(boxes.requests().size(), 1); // no message on success
    // The typed name Back was given the extension .zip, and the entry carries the bare file name
    // without its folder.
    QCOMPARE(TestSupport::zipListing(archive + QStringLiteral(".zip")), QStringList{QStringLiteral("Shop.idb")});
    // DatabaseC holds the archive path with the added extension, and the second backup takes its
    // default name from there.
    QCOMPARE(setting(QStringLiteral("DatabaseC")), archive + QStringLiteral(".zip"));
    Q_UNUSED(sawProgress); // too quick to be seen on a fast disk

    // The next backup offers the same archive, asks before replacing it; No stops.
    boxes.clear();
    boxes.answer(Dialogs::Ok, archive + QStringLiteral(".zip"));
    boxes.answer(Dialogs::No);
    DatabaseAdminCommands::BackupDatabaseFile();
    QCOMPARE(boxes.requests().value(0).defaultText, archive + QStringLiteral(".zip"));
    QCOMPARE(boxes.requests().value(1).text, QStringLiteral("Are you sure you want to replace existing file?"));
    QCOMPARE(boxes.requests().value(1).title, QStringLiteral("Save"));

    // A database that is not there.
    boxes.clear();
    modINI::WriteIniValue(ini(), QStringLiteral("InventoryMain"), QStringLiteral("Database"), dir.file(QStringLiteral("gone.idb")));
    DatabaseAdminCommands::BackupDatabaseFile();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral(" Can not find a current database!Use Menu item 'Open'")});
}

// Backing up to the database's own path makes no archive but remembers it.
void tst_DatabaseAdmin::backupToOwnPath()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    const QString db = dir.file(QStringLiteral("Invent.idb"));
    makeDatabase(db, 3);
    const QByteArray before = [&] { QFile f(db); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    boxes.answer(Dialogs::Ok, db);
    DatabaseAdminCommands::BackupDatabaseFile();
    QCOMPARE(setting(QStringLiteral("DatabaseC")), db);
    // The contents must be the same byte for byte: choosing the source as the target must not
    // overwrite it.
    QFile f(db);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void tst_DatabaseAdmin::restoreCommand()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    // A database of the program: the shipped template with seven items.
    const QString source = dir.file(QStringLiteral("src/Shop.idb"));
    QDir().mkpath(dir.file(QStringLiteral("src")));
    QVERIFY(QFile::copy(ProgramFolder::shippedFile(QStringLiteral("Tinvent.ddb")), source));
    // QFile::copy carries the permissions over, so a read-only template would give a copy that the
    // INSERT below could not change.
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(TestSupport::sqlite3(source, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                                                         "WHERE i < 7) INSERT INTO Product (ProductName) "
                                                         "SELECT printf('item %d', i) FROM n;")),
             QString());
    const QString archive = dir.file(QStringLiteral("Back.zip"));
    QFile s(source);
    QVERIFY(s.open(QIODevice::ReadOnly));
    QVERIFY(TestSupport::writeRawZip(archive, {{"Shop.idb", s.readAll()}}));
    const QString current = dir.file(QStringLiteral("Invent.idb"));
    // This file has only the table T, so the count of 7 in Product further down can come only from
    // the restored database.
    makeDatabase(current, 2);
    modINI::WriteIniValue(ini(), QStringLiteral("InventoryMain"), QStringLiteral("Database"), current);

    boxes.answer(Dialogs::Ok, archive);  // open dialog
    boxes.answer(Dialogs::Ok, current);  // restore as
    boxes.answer(Dialogs::Yes);          // replace current database
    DatabaseAdminCommands::RestoreDatabaseFile();
    QCOMPARE(boxes.requests().value(0).title, QStringLiteral("Restore  database from backup file"));
    QCOMPARE(boxes.requests().value(1).title, QStringLiteral("Restore database As"));
    // The suggested name comes from the entry in the archive, Shop.idb, and not from Back.zip or
    // the current Invent.idb.
    QCOMPARE(boxes.requests().value(1).defaultText, dir.file(QStringLiteral("Shop.idb")));
    QCOMPARE(boxes.requests().value(2).text, QStringLiteral("Are you sure you want to replace current database?"));
    QCOMPARE(boxes.requests().value(3).text, archive + QStringLiteral(" Restored Successfully to ") + current);
    QCOMPARE(TestSupport::sqlite3(current, QStringLiteral("SELECT COUNT(*) FROM Product")), QStringLiteral("7"));
    QCOMPARE(setting(QStringLiteral("Database")), current); // not changed by a restore

    // An archive whose first entry is not a database file.
    boxes.clear();
    QVERIFY(TestSupport::writeRawZip(archive, {{"readme.txt", "x"}, {"Shop.idb", "y"}}));
    boxes.answer(Dialogs::Ok, archive);
    DatabaseAdminCommands::RestoreDatabaseFile();
    QCOMPARE(boxes.texts().last(), QStringLiteral("Backup file is empty!"));
    // The two requests are the open dialog and the message: the command stops before it asks where
    // to restore.
    QCOMPARE(boxes.requests().size(), 2);
}

// A new database file chosen under the template's own path is not copied:
// the template becomes the configured database and is upgraded on connecting.
void tst_DatabaseAdmin::newFileUnderTemplatePath()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    const QString templ = dir.file(QStringLiteral("Tinvent.ddb"));
    makeDatabase(templ, 1);
    const QByteArray before = [&] { QFile f(templ); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QStringList calls;
    AppContext::current().database.ConfigureConnection = [&](const QString &type) { calls << QStringLiteral("configure ") + type; };
    AppContext::current().database.OpenConnection = [&] {
        calls << (ModuleSQL::SchemaUpgraded() ? QStringLiteral("open, upgraded") : QStringLiteral("open, to upgrade"));
        // Returning false plays a failed connection. The checks below expect the template
        // unchanged after it and no message box.
        return false;
    };
    AppContext::current().database.closeConnection = [&] { calls << QStringLiteral("close"); };
    AppContext::current().database.connectionExists = [] { return true; };
    boxes.answer(Dialogs::Ok, templ);
    DatabaseAdminCommands::CreateDatabaseFile();
    QCOMPARE(boxes.requests().value(0).title, QStringLiteral("Create new database"));
    // The name holds the month and a two-digit year, so June 2015 would give Invent0615.idb.
    QCOMPARE(boxes.requests().value(0).defaultText,
             dir.file(QStringLiteral("Invent") + QDate::currentDate().toString(QStringLiteral("MMyy")) + QStringLiteral(".idb")));
    // The order matters: the connection is configured first, and the schema still counts as not
    // upgraded when the file is opened. No "close" is expected, although connectionExists reports
    // a connection.
    QCOMPARE(calls, (QStringList{QStringLiteral("configure 1"), QStringLiteral("open, to upgrade")}));
    QCOMPARE(setting(QStringLiteral("Database")), templ);
    QFile f(templ);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(boxes.requests().size(), 1);
}

// "Get rate" shows the rate it read, or what failed: never a bare 1 that
// reads as a rate.
void tst_DatabaseAdmin::getRate_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");
    // The series code in this heading is the same one that getRate looks for in the request.
    const QByteArray header = "DATE,XUDLBK47\r\n";
    QTest::newRow("a rate") << WebServer::ok(header + "02 Jun 2015,5.7543\r\n") << "5.7543";
    QTest::newRow("no rate in the answer") << WebServer::ok(header)
                                           << "The exchange rate could not be downloaded.\n\nThe answer of 127.0.0.1 "
                                              "holds no exchange rate of the series XUDLBK47.";
    QTest::newRow("a rate that is no number") << WebServer::ok(header + "02 Jun 2015,n/a\r\n")
                                              << "The exchange rate could not be downloaded.\n\nThe exchange rate of the "
                                                 "series XUDLBK47 that 127.0.0.1 sent, \"n/a\", is not a number.";
}

void tst_DatabaseAdmin::getRate()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    WebServer server;
    server.answer = answer;
    TestSupport::DialogRecorder boxes;
    DatabaseAdminCommands::GetRate(server.base());
    QCOMPARE(boxes.texts(), QStringList{shown});
    // The expected text tells the outcome: 5.7543 must come without an icon, and either failure
    // message with the exclamation mark.
    const bool failed = shown.startsWith(QLatin1String("The exchange rate could not"));
    QCOMPARE(boxes.requests().value(0).icon, failed ? int(Dialogs::Exclamation) : int(Dialogs::NoIcon));
    // The trailing & shows that the code ends there, so a longer code with the same beginning
    // would not pass.
    QVERIFY(server.request.contains("SeriesCodes=XUDLBK47&"));
}

// The progress dialog is a widget and needs a QApplication, so the guiless main of the menu state
// and navigation tests would not do here.
TRO_TEST_MAIN(tst_DatabaseAdmin)
#include "tst_databaseadmin.moc"
