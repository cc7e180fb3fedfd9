/*
 * Tests how the program picks, configures and opens its database, from a database file or on a
 * server. The cases share state with the tested code in two places: the Kestrova.ini of a
 * temporary program folder, reached through ini and setIni, and the globals of Module1
 * (ConnString, DbKind, mConn). A case prepares the settings, runs a DatabaseSettings method or the
 * login window, then compares both places with what it expects. Host callbacks stand in for the
 * main window, and DialogRecorder answers and records the dialogs. The ProgramDir comes first in
 * each case, since the settings are written into it.
 */
#include "core/Module1.h"
#include "database/DatabaseSettings.h"
#include "database/ui/frmLoginSQL.h"
#include "platform/Ini.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using TestSupport::TestDatabase;

namespace {

QString ini(const TestSupport::ProgramDir &dir, const QString &key, const QString &def = QStringLiteral("<none>"))
{
    return modINI::ReadIniValue(dir.file("Kestrova.ini"), "InventoryMain", key, def);
}

void setIni(const TestSupport::ProgramDir &dir, const QString &key, const QString &value)
{
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "InventoryMain", key, value);
}

struct Checks
{
    // -1 means that setChecks has not run, so comparing with 0 also proves that the callback was
    // called with false.
    int file = -1, server = -1;
    DatabaseSettings::Host host()
    {
        DatabaseSettings::Host h;
        // The lambda writes through this, so the Checks object has to outlive the DatabaseSettings
        // that holds the callback.
        h.setChecks = [this](bool f, bool s) { file = f; server = s; };
        return h;
    }
};

// An empty file is enough where a case needs the database path to exist. A failed QVERIFY returns
// from this helper, not from the calling case.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

}

class tst_DatabaseSettings : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each data row too, so an open connection or a connection string does
    // not leak into the next one.
    void cleanup()
    {
        Module1::mConn.reset();
        Module1::ConnString.clear();
    }
    void configureFileTypes_data();
    void configureFileTypes();
    void configureServer();
    void missingFileOffersTheOpenDialog();
    void openDatabaseFileConnects();
    void loginWindow();
    void openServerDatabase();
};

void tst_DatabaseSettings::configureFileTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("builds");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("1") << "1" << true;
    // An unknown type is still stored in the settings, but builds no connection string and clears
    // both checks.
    QTest::newRow("unknown") << "7" << false;
}

void tst_DatabaseSettings::configureFileTypes()
{
    QFETCH(QString, type);
    QFETCH(bool, builds);
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    const QString db = dir.file("Shop.idb");
    touch(db);
    // The path is stored in single quotes and expected back bare, so ConfigureConnection has to
    // strip them and write the setting again.
    setIni(dir, "Database", "'" + db + "'");
    // A marker value: for type "7" it has to survive unchanged.
    Module1::ConnString = "before";
    Checks checks;
    DatabaseSettings(checks.host()).ConfigureConnection(type);
    QVERIFY(boxes.requests().isEmpty());
    QCOMPARE(ini(dir, "Type"), type);
    QCOMPARE(ini(dir, "Database"), db);
    QCOMPARE(checks.file, builds ? 1 : 0);
    QCOMPARE(checks.server, 0);
    if (builds) {
        // The expected string is built with type "1" for both rows, so type "0" has to give the
        // same SQLite connection.
        QCOMPARE(Module1::ConnString, Module1::BuildConnectionString("1", db, {}, {}, {}));
        QCOMPARE(Module1::DbKind, ado::Engine::SQLite);
    } else {
        QCOMPARE(Module1::ConnString, QStringLiteral("before"));
    }
}

void tst_DatabaseSettings::configureServer()
{
    TestSupport::ProgramDir dir;
    touch(dir.file("Invent.idb"));
    // The semicolon and the quote have a meaning in connection strings, so this password shows
    // that building and parsing keep them intact.
    setIni(dir, "Password", Module1::EncipherSetting("s3cr;et'", "473615"));
    setIni(dir, "Server", "db.example");
    Checks checks;
    DatabaseSettings(checks.host()).ConfigureConnection("2");
    QCOMPARE(checks.server, 1);
    QCOMPARE(Module1::DbKind, ado::Engine::PostgreSQL);
    const auto kv = ado::Connection::parseConnectionString(Module1::ConnString);
    QCOMPARE(kv.value("password"), QStringLiteral("s3cr;et'"));
    // UserID was not set, so this is the default user; the catalog on the next line is a default
    // too.
    QCOMPARE(kv.value("user id"), QStringLiteral("sa"));
    QCOMPARE(kv.value("initial catalog"), QStringLiteral("inventory"));
    QCOMPARE(kv.value("data source"), QStringLiteral("db.example"));
    // With no Database entry, Invent.idb in the program folder is taken and written back, even for
    // a server type.
    QCOMPARE(ini(dir, "Database"), dir.file("Invent.idb"));
}

void tst_DatabaseSettings::missingFileOffersTheOpenDialog()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes; // answers Cancel
    setIni(dir, "Database", dir.file("gone.idb"));
    Module1::ConnString = "kept";
    DatabaseSettings().ConfigureConnection("2");
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().kind, Dialogs::Request::OpenFile);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Open Company database"));
    QCOMPARE(boxes.requests().first().defaultText, dir.file("gone.idb"));
    QCOMPARE(Module1::ConnString, QStringLiteral("kept"));
    // Cancel ends the call before the type is stored, so the former configuration stays whole.
    QCOMPARE(ini(dir, "Type"), QStringLiteral("<none>"));
}

void tst_DatabaseSettings::openDatabaseFileConnects()
{
    TestSupport::ProgramDir dir;
    TestDatabase db("sqlite");
    db.exec("CREATE TABLE Company (CompanyKey INTEGER PRIMARY KEY, CompanyName TEXT, Email TEXT, SMTP TEXT, DefaultEmail INTEGER, "
            "TaxHead TEXT, BarCode TEXT, DataProvider TEXT, AdminName TEXT, AdminPwd TEXT)");
    db.exec("INSERT INTO Company (CompanyName) VALUES ('Shop')");
    TestSupport::DialogRecorder boxes;
    boxes.answer(Dialogs::Ok, db.filePath());
    // Starting from the server type shows that opening a file switches the stored type to "1".
    setIni(dir, "Type", "2");
    int resets = 0, overviews = 0;
    DatabaseSettings::Host host;
    host.resetPrevTab = [&] { ++resets; };
    host.showOverview = [&] { ++overviews; };
    DatabaseSettings(host).OpenDatabaseFile();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().defaultText, dir.path()); // the bare program folder
    QCOMPARE(ini(dir, "Type"), QStringLiteral("1"));
    QCOMPARE(ini(dir, "Database"), db.filePath());
    QVERIFY(Module1::mConn && Module1::mConn->State() == ado::adStateOpen);
    QCOMPARE(Module1::CompanyName, QStringLiteral("Shop"));
    QCOMPARE(resets, 1);
    QCOMPARE(overviews, 1);
}

void tst_DatabaseSettings::loginWindow()
{
    TestSupport::ProgramDir dir;
    // Has to be stored before the window is constructed, which is when the fields are filled.
    setIni(dir, "UserID", "clerk");
    frmLoginSQL w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Login SQL Server"));
    QCOMPARE(w.txtUserID->text(), QStringLiteral("clerk"));
    QCOMPARE(w.txtDatabase->text(), QStringLiteral("inventory"));
    QCOMPARE(w.txtServer->text(), QString());
    QCOMPARE(w.txtPassword->echoMode(), QLineEdit::Password);
    QVERIFY(w.findChild<QLineEdit *>("txtPassword"));

    w.txtServer->setText("srv");
    w.txtPassword->setText("pa'ss");
    w.cmdCancel->click();
    QVERIFY(!w.LoginSucceeded);
    QCOMPARE(ini(dir, "Server"), QStringLiteral("<none>"));

    // The same window is used again after Cancel, so the typed server and password have to be
    // still there.
    w.cmdOK->click();
    QVERIFY(w.LoginSucceeded);
    QCOMPARE(ini(dir, "Server"), QStringLiteral("srv"));
    QCOMPARE(ini(dir, "UserID"), QStringLiteral("clerk"));
    QVERIFY(ini(dir, "Password") != QStringLiteral("pa'ss"));
    QCOMPARE(Module1::DecipherSetting(ini(dir, "Password"), "473615"), QStringLiteral("pa'ss"));
    // What was typed stays for the next showing; an empty password is stored empty.
    QCOMPARE(w.txtPassword->text(), QStringLiteral("pa'ss"));
    w.txtPassword->clear();
    w.cmdOK->click();
    QCOMPARE(ini(dir, "Password"), QString());
}

void tst_DatabaseSettings::openServerDatabase()
{
    TestSupport::ProgramDir dir;
    touch(dir.file("Invent.idb"));
    TestSupport::DialogRecorder boxes;
    bool succeed = false;
    int mainForm = 0;
    DatabaseSettings::Host host;
    // succeed is captured by reference, so the second call below takes the accepting path without
    // a new callback.
    host.showLoginSql = [&] {
        if (succeed)
            LoginSqlSettings::save({"sa", "inventory", "127.0.0.1,1"}, "pw");
        return succeed;
    };
    host.showMainForm = [&] { ++mainForm; };
    DatabaseSettings(host).OpenServerDatabase();
    QCOMPARE(mainForm, 0);
    QCOMPARE(ini(dir, "Type"), QStringLiteral("<none>"));
    succeed = true;
    DatabaseSettings(host).OpenServerDatabase(); // nothing listens on port 1
    // The main form is shown and the type stored although the connection fails; the declined login
    // before did neither.
    QCOMPARE(mainForm, 1);
    QCOMPARE(ini(dir, "Type"), QStringLiteral("2"));
    QCOMPARE(Module1::DbKind, ado::Engine::PostgreSQL);
    // The connection's own reason follows the message.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().startsWith("Not connect with Database. Check the Open database options\n\n"),
             qPrintable(boxes.texts().first()));
    QVERIFY2(boxes.texts().first().contains("Connection refused"), qPrintable(boxes.texts().first()));
    QVERIFY(!Module1::mConn);
}

TRO_TEST_MAIN(tst_DatabaseSettings)
#include "tst_databasesettings.moc"
