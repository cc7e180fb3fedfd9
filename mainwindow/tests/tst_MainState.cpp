/*
 * Tests the main window's stored bounds, the automatic backup, the steps at program exit, the demo
 * database copy and the fallback for a program folder that can't be written. Tests that touch
 * files make a TestSupport::ProgramDir first, so settings, databases and archives belong to that
 * test. The exit tests put their own functions into AppContext to record calls or to throw, and
 * cleanup resets it after each test. The helpers run zipinfo, unzip and sqlite3, so these programs
 * must be installed.
 */
#include "core/AppContext.h"
#include "mainwindow/MainState.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"
#include "platform/Zip.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_MainState : public QObject
{
    Q_OBJECT
private slots:
    // The exit tests install lambdas that hold references to their local variables. They must be
    // gone before another test could call them.
    void cleanup() { AppContext::current().reset(); }
    void restoreDefaults();
    void firstStartSize_data();
    void firstStartSize();
    void restoreStored_data();
    void restoreStored();
    void saveMinimizedKeepsBounds();
    void archiveName_data();
    void archiveName();
    void autoBackupTwiceSameDay();
    void exitSteps_data();
    void exitSteps();
    void exitGoesOnAfterErrors();
    void demoCopy();
    void unwritableProgramFolder();
};

static QStringList zipEntries(const QString &archive)
{
    // With -1, zipinfo prints bare entry names, one to a line, which the split turns into the
    // list.
    QProcess p;
    p.start("zipinfo", {"-1", archive});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

static void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // In a helper a failed QVERIFY marks the test as failed but returns from the helper only; the
    // calling test runs on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A database file whose one row holds the text (the backup copies databases,
// not arbitrary files).
static void writeDatabase(const QString &path, const QString &text)
{
    // CREATE TABLE would fail on a file that already has the table, and autoBackupTwiceSameDay
    // writes the same path twice.
    QFile::remove(path);
    QProcess p;
    p.start("sqlite3", {path, QStringLiteral("CREATE TABLE T (V TEXT); INSERT INTO T VALUES ('%1');").arg(text)});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
}

static QString databaseText(const QString &path)
{
    QProcess p;
    p.start("sqlite3", {path, "SELECT V FROM T"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void tst_MainState::restoreDefaults()
{
    TestSupport::ProgramDir dir;
    const MainState::Bounds b = MainState::restore();
    QVERIFY(!b.maximized);
    // These are the bounds with nothing saved yet, in twips; stored tells them apart from saved
    // ones.
    QCOMPARE(b.twips, QRect(1000, 1000, 10500, 6500));
    QVERIFY(!b.stored);
    MainState::save(false, false, QRect(1000, 1000, 15360, 10500));
    QVERIFY(MainState::restore().stored);
}

void tst_MainState::firstStartSize_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    // The expected window is 1024 by 700, centred in the available area: (1920-1024)/2 = 448 and
    // (1040-700)/2 = 170.
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << QRect(448, 170, 1024, 700);
    // The area's own origin counts too: 1920+(1280-1024)/2 = 2048.
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1000) << QRect(2048, 150, 1024, 700);
    QTest::newRow("small screen") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
    // Width and height are limited separately: the width shrinks to 1000 while the height stays
    // 700, and the top is 24+(1000-700)/2 = 174.
    QTest::newRow("narrow") << QRect(0, 24, 1000, 1000) << QRect(0, 174, 1000, 700);
}

void tst_MainState::firstStartSize()
{
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(MainState::firstStartPixels(available), expected);
}

void tst_MainState::restoreStored_data()
{
    QTest::addColumn<QString>("maximized");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("expectMax");
    QTest::addColumn<int>("expectLeft");
    QTest::newRow("normal") << "0" << "2000" << false << 2000;
    // For a maximized window the stored left edge is not used, and the default 1000 comes back.
    QTest::newRow("maximized") << "1" << "2000" << true << 1000;
    QTest::newRow("not a number") << "x" << "abc" << false << 1000;
    // The fraction is cut off, not rounded: 1234.6 gives 1234.
    QTest::newRow("decimal text") << "0" << "1234.6" << false << 1234;
}

void tst_MainState::restoreStored()
{
    QFETCH(QString, maximized);
    QFETCH(QString, left);
    QFETCH(bool, expectMax);
    QFETCH(int, expectLeft);
    TestSupport::ProgramDir dir;
    UserStore::SaveSetting("Settings", "Maximized", maximized);
    UserStore::SaveSetting("Settings", "MainLeft", left);
    const MainState::Bounds b = MainState::restore();
    QCOMPARE(b.maximized, expectMax);
    QCOMPARE(b.twips.x(), expectLeft);
}

void tst_MainState::saveMinimizedKeepsBounds()
{
    TestSupport::ProgramDir dir;
    MainState::save(false, true, QRect(0, 0, 19200, 15000));
    // The first argument says that the window is minimized. Its off-screen position must not
    // replace the bounds saved just before, or the next start would put the window out of sight;
    // only the Maximized setting changes to 0.
    MainState::save(true, false, QRect(-32000, -32000, 2400, 400));
    QCOMPARE(UserStore::GetSetting("Settings", "Maximized"), QString("0"));
    QCOMPARE(UserStore::GetSetting("Settings", "MainLeft"), QString("0"));
    QCOMPARE(UserStore::GetSetting("Settings", "MainWidth"), QString("19200"));
}

void tst_MainState::archiveName_data()
{
    QTest::addColumn<QString>("fileBackup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zip") << "/b/Backup/Shop.zip" << "/b/Backup/Shop20150603.zip";
    QTest::newRow("no extension") << "/b/Shop" << "/b/Shop20150603.zip";
    // Only the last extension is taken off before the date is put in, so the dot in "my.shop"
    // stays.
    QTest::newRow("dots in name") << "/b/my.shop.zip" << "/b/my.shop20150603.zip";
}

void tst_MainState::archiveName()
{
    QFETCH(QString, fileBackup);
    QFETCH(QString, expected);
    QCOMPARE(MainState::autoBackupArchive(fileBackup, QDate(2015, 6, 3)), expected);
}

void tst_MainState::autoBackupTwiceSameDay()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    const QString db = dir.file("Shop.idb");
    writeDatabase(db, "first");
    const QString ini = dir.file("Kestrova.ini");
    // The path is stored in single quotes, and the backup must still find the file.
    modINI::WriteIniValue(ini, "InventoryMain", "Database", "'" + db + "'");
    modINI::WriteIniValue(ini, "CompanyForm", "FileBackup", dir.file("Back.zip"));
    MainState::AutoBackupDatabase(QDate(2026, 1, 2));
    writeDatabase(db, "second, longer content");
    // The second backup of a day goes to the same archive name. It must replace the first: the
    // archive then holds one entry, with the later content.
    MainState::AutoBackupDatabase(QDate(2026, 1, 2));
    const QString archive = dir.file("Back20260102.zip");
    QCOMPARE(zipEntries(archive), QStringList{"Shop.idb"});
    QProcess unzip;
    // The -o option lets unzip overwrite without asking, as nobody could answer a prompt here.
    unzip.start("unzip", {"-o", "-d", dir.file("out"), archive, "Shop.idb"});
    unzip.waitForFinished();
    QCOMPARE(databaseText(dir.file("out/Shop.idb")), QStringLiteral("second, longer content"));
    QVERIFY(boxes.requests().isEmpty());

    // A database that does not exist: nothing, and no message.
    modINI::WriteIniValue(ini, "InventoryMain", "Database", dir.file("missing.idb"));
    MainState::AutoBackupDatabase(QDate(2026, 1, 3));
    QVERIFY(!QFile::exists(dir.file("Back20260103.zip")));
    // An archive that cannot be written: its error is shown.
    modINI::WriteIniValue(ini, "InventoryMain", "Database", db);
    modINI::WriteIniValue(ini, "CompanyForm", "FileBackup", dir.file("no/such/folder/B.zip"));
    MainState::AutoBackupDatabase(QDate(2026, 1, 3));
    // The recorder counts over the whole test, so 1 also shows that the missing database before it
    // raised no message.
    QCOMPARE(boxes.requests().size(), 1);
}

void tst_MainState::exitSteps_data()
{
    QTest::addColumn<QString>("autoBackup");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("expectArchive");
    QTest::newRow("file, backup on") << "1" << true << true << true;
    QTest::newRow("file, backup off") << "0" << true << true << false;
    // A server database has no file to put into an archive, so the switch has no effect.
    QTest::newRow("server, backup on") << "1" << false << true << false;
    // The backup does not depend on a connection: the file is archived even though none was ever
    // opened.
    QTest::newRow("never connected") << "1" << true << false << true;
}

void tst_MainState::exitSteps()
{
    QFETCH(QString, autoBackup);
    QFETCH(bool, isFile);
    QFETCH(bool, connected);
    QFETCH(bool, expectArchive);
    TestSupport::ProgramDir dir;
    // The test writes no Database entry, so the backup has to come to Invent.idb in the program
    // folder by itself.
    const QString db = dir.file("Invent.idb");
    writeDatabase(db, "data");
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "CompanyForm", "AutoBackup", autoBackup);
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "CompanyForm", "FileBackup", dir.file("Auto.zip"));
    QStringList steps;
    AppContext &s = AppContext::current();
    // Each function notes its name, so the comparison below checks the order as well as the calls:
    // grids let go of the recordsets, these are released, and the connection is closed last.
    s.shell.UnhookAllGrids = [&] { steps << "unhook"; };
    s.shell.releaseRecordsets = [&] { steps << "release"; };
    s.database.connectionExists = [&] { return connected; };
    s.database.closeConnection = [&] { steps << "close"; };
    s.database.databaseIsFile = [&] { return isFile; };
    QString caption = "unchanged";
    MainState::ExitWindow w;
    w.twips = QRect(1500, 1500, 9000, 6000);
    w.setCaption = [&](const QString &c) { caption = c; };
    MainState::runExit(w, QDate(2026, 5, 1));
    // Without a connection the first two steps still run, but closeConnection must not be called.
    const QStringList expected = connected ? QStringList{"unhook", "release", "close"} : QStringList{"unhook", "release"};
    QCOMPARE(steps, expected);
    // The caption is set only when there was a connection; otherwise the text put in at the start
    // remains.
    QCOMPARE(caption, connected ? QString("Reredodid Orozev") : QString("unchanged"));
    QCOMPARE(UserStore::GetSetting("Settings", "MainLeft"), QString("1500"));
    QCOMPARE(QFile::exists(dir.file("Auto20260501.zip")), expectArchive);
}

void tst_MainState::exitGoesOnAfterErrors()
{
    TestSupport::ProgramDir dir;
    AppContext &s = AppContext::current();
    // All three steps throw. runExit must catch each error, since the settings checked at the end
    // have to be written all the same and an exception leaving it would fail the test.
    s.shell.UnhookAllGrids = [] { throw std::runtime_error("hooks"); };
    s.shell.releaseRecordsets = [] { throw std::runtime_error("recordsets"); };
    s.database.connectionExists = [] { return true; };
    s.database.closeConnection = [] { throw std::runtime_error("close"); };
    MainState::ExitWindow w;
    w.maximized = true;
    w.twips = QRect(0, 0, 15000, 12000);
    MainState::runExit(w, QDate(2026, 5, 1));
    QCOMPARE(UserStore::GetSetting("Settings", "Maximized"), QString("1"));
    // Unlike a minimized window, a maximized one has its bounds stored too.
    QCOMPARE(UserStore::GetSetting("Settings", "MainWidth"), QString("15000"));
}

void tst_MainState::demoCopy()
{
    TestSupport::ProgramDir dir;
    // No demo anywhere: nothing happens.
    const QByteArray shipBefore = qgetenv("TRO_SHIP_DIR");
    // Unset so that a demo database from the folder it names can't turn up in the first check.
    qunsetenv("TRO_SHIP_DIR");
    MainState::CopyDemoDatabase();
    QVERIFY(!QFile::exists(dir.file("Invent.idb")));
    // These bytes are no database, so the demo has to be copied as a plain file, unlike in the
    // backup, which copies databases.
    writeFile(dir.file("Dinvent.ddb"), "demo");
    MainState::CopyDemoDatabase();
    QFile copy(dir.file("Invent.idb"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("demo"));
    // Closed because the same QFile is opened again below, and opening one that is already open
    // fails.
    copy.close();
    // An existing database is never replaced.
    writeFile(dir.file("Invent.idb"), "mine");
    MainState::CopyDemoDatabase();
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("mine"));
    // qgetenv gives an empty array for a variable that was not set, and it then stays unset.
    if (!shipBefore.isEmpty())
        qputenv("TRO_SHIP_DIR", shipBefore);
}

// A program folder that cannot be written: the user's data folder is used,
// and the notice says both where and why.
void tst_MainState::unwritableProgramFolder()
{
    TestSupport::ProgramDir dir;
    // With a program folder that can be written there is no notice.
    QCOMPARE(MainState::ProgramFolderNotice(), QString());
    QTemporaryDir home;
    writeFile(home.filePath("plain-file"), "not a folder");
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldProgram = qgetenv("TRO_PROGRAM_DIR");
    qputenv("HOME", home.path().toUtf8());
    // No folder can be made below a file, whoever runs the test.
    qputenv("TRO_PROGRAM_DIR", home.filePath("plain-file/program").toUtf8());
    const QString data = home.path() + "/.local/share/Tarvik Reredodid Orozev";
    // The path and the notice are both taken while the changed environment is in force.
    const QString path = ProgramFolder::path();
    const QString notice = MainState::ProgramFolderNotice();
    // Restored before the checks: a failed check returns at once and would otherwise leave later
    // tests with the changed folders.
    qputenv("HOME", oldHome);
    qputenv("TRO_PROGRAM_DIR", oldProgram);
    QCOMPARE(path, data);
    QVERIFY(notice.contains(home.filePath("plain-file/program")));
    QVERIFY(notice.contains("can't be written"));
    QVERIFY(notice.contains(data));
}

TRO_TEST_GUILESS_MAIN(tst_MainState)
#include "tst_MainState.moc"
