#include "core/Module1.h"
#include "core/Rights.h"
#include "database/ui/frmEventLog.h"
#include "database/ui/Security.h"
#include "database/ui/frmLogin.h"
#include "database/login/Login.h"
#include "database/login/LoginState.h"
#include "database/login/PasswordHash.h"
#include "database/login/SecurityData.h"
#include "database/schema/Schema.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <map>
#include <memory>

using TestSupport::TestDatabase;

namespace {

// Company, Users and LogEvent as the program creates them.
void createTables(const TestDatabase &db)
{
    const Schema::Engine engine = db.isServer() ? Schema::Engine::Postgres : Schema::Engine::Sqlite;
    for (const QString &st : Schema::createStatements(engine))
        for (const char *t : {"Company", "Users", "LogEvent"})
            if (st.startsWith(QStringLiteral("CREATE TABLE %1 (").arg(QLatin1String(t)))
                || st.contains(QStringLiteral(" ON %1 (").arg(QLatin1String(t))))
                db.connection()->Execute(st);
}

// An older database: passwords in the clear.
void addPeople(const TestDatabase &db)
{
    auto c = db.connection();
    c->Execute(QStringLiteral("insert into Company (CompanyName, AdminName, AdminPwd) values ('Acme', 'Boss', 'Secret1')"));
    c->Execute(QStringLiteral("insert into Users (UserName, UserPwd, SalesPerson, InvoiceNew, onHand) values ('anna', ' pw1 ', 'Ann', 1, 1)"));
    c->Execute(QStringLiteral("insert into Users (UserName, UserPwd, SalesPerson) values ('o''neil', 'quote', 'Neil')"));
    c->Execute(QStringLiteral("insert into Users (UserName, UserPwd) values ('bob', 'pw2')"));
}

QString adminPwd(const TestDatabase &db)
{
    return db.connection()->scalar(QStringLiteral("select AdminPwd from Company")).toString().trimmed();
}

// The whole database as its own command-line client prints it.
QByteArray dumpWithClient(const TestDatabase &db)
{
    QProcess p;
    if (db.isServer()) {
        const QString conninfo = QString::fromLocal8Bit(qgetenv("TRO_PG_CONNINFO")) + QStringLiteral(" dbname=")
            + db.databaseName();
        p.start(QStringLiteral("pg_dump"), {QStringLiteral("--data-only"), QStringLiteral("-d"), conninfo});
    } else {
        p.start(QStringLiteral("sqlite3"), {db.filePath(), QStringLiteral(".dump")});
    }
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning() << p.readAllStandardError();
    return p.readAllStandardOutput();
}

void engineRows(std::initializer_list<const char *> = {})
{
    QTest::addColumn<QString>("engine");
}

}

class tst_Login : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void loginRules_data();
    void loginRules();
    void userLoginSetsSharedValues_data() { engineRows(); for (const QString &e : TestSupport::engines()) QTest::newRow(qPrintable(e)) << e; }
    void userLoginSetsSharedValues();
    void clearPasswordsBecomeHashes_data() { userLoginSetsSharedValues_data(); }
    void clearPasswordsBecomeHashes();
    void windowKeepsAskingAfterWrongTries_data() { userLoginSetsSharedValues_data(); }
    void windowKeepsAskingAfterWrongTries();
    void emptyAdminPasswordMeansNoLogin_data() { userLoginSetsSharedValues_data(); }
    void emptyAdminPasswordMeansNoLogin();
    void newUserNameAndDelete_data() { userLoginSetsSharedValues_data(); }
    void newUserNameAndDelete();
    void eventLogDays_data() { userLoginSetsSharedValues_data(); }
    void eventLogDays();
    void securityWindowShowsNoPassword();
    void cleanupTestCase() { m_shared.clear(); }

private:
    // One migrated database per engine for the table of login cases (each
    // hash takes a noticeable time by design).
    TestDatabase &shared(const QString &engine);
    std::map<QString, std::unique_ptr<TestDatabase>> m_shared;
};

TestDatabase &tst_Login::shared(const QString &engine)
{
    auto &db = m_shared[engine];
    if (!db) {
        db = std::make_unique<TestDatabase>(engine);
        createTables(*db);
        addPeople(*db);
        PasswordHash::migrateClearPasswords(db->connection());
    }
    return *db;
}

void tst_Login::cleanup()
{
    Login::resetState();
    Module1::mConn.reset();
    Module1::ConnString.clear();
    Module1::setLoginHook({}, {});
    frmLogin::onLogin = {};
    frmLogin::onUserLogin = {};
}

void tst_Login::loginRules_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("user");
    using O = Login::Outcome;
    const struct { const char *tag, *name, *pwd; O outcome; const char *user; } rows[] = {
        {"admin name in other case", "BOSS", "Secret1", O::Admin, ""},
        {"admin password in other case", "Boss", "secret1", O::WrongAdminPassword, ""},
        {"admin password with a blank", "Boss", "Secret1 ", O::WrongAdminPassword, ""},
        {"user password trimmed", "anna", "  pw1 ", O::User, "anna"},
        {"user password exact", "anna", "pw1", O::User, "anna"},
        {"user password case", "anna", "PW1", O::WrongUserPassword, ""},
        {"another user's password", "bob", "pw1", O::WrongUserPassword, ""},
        {"unknown user", "nobody", "pw1", O::UnknownUser, ""},
        {"apostrophe injection", "anna' or '1'='1", "pw1", O::UnknownUser, ""},
        {"apostrophe in a name", "o'neil", "quote", O::User, "o'neil"},
        {"empty name is no user", "", "", O::UnknownUser, ""},
    };
    for (const QString &e : TestSupport::engines())
        for (const auto &r : rows)
            QTest::newRow(qPrintable(e + ": " + r.tag)) << e << QString::fromUtf8(r.name) << QString::fromUtf8(r.pwd)
                                                        << int(r.outcome) << QString::fromUtf8(r.user);
}

void tst_Login::loginRules()
{
    TRO_FETCH_ENGINE(engine);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, outcome);
    QFETCH(QString, user);
    TestDatabase &db = shared(engine);
    const Login::Result r = Login::check(db.connection(), name, password, QStringLiteral("Boss"), adminPwd(db));
    QCOMPARE(int(r.outcome), outcome);
    if (!user.isEmpty())
        QCOMPARE(r.user.name, user);
}

void tst_Login::userLoginSetsSharedValues()
{
    TRO_FETCH_ENGINE(engine);
    TestDatabase db(engine);
    createTables(db);
    addPeople(db);
    PasswordHash::migrateClearPasswords(db.connection());
    const Login::Result r = Login::check(db.connection(), QStringLiteral("ANNA"), QStringLiteral("pw1"),
                                         QStringLiteral("Boss"), adminPwd(db));
    QCOMPARE(int(r.outcome), int(Login::Outcome::User));
    Login::applyUser(r.user);
    QVERIFY(!LoginState::isAdmin());
    QCOMPARE(Module1::CurrentUserName, QStringLiteral("anna"));
    QCOMPARE(Module1::CurrentSalesperson, QStringLiteral("Ann"));
    QVERIFY(Module1::CurrentUserKey > 0);
    QVERIFY(Module1::RightInvoiceNew);
    QVERIFY(Module1::RightOnHand);
    QVERIFY(!Module1::RightInvoiceEdit);
    QCOMPARE(r.user.rights.size(), 63);

    // An administrator's login afterwards changes only its own values.
    const int key = Module1::CurrentUserKey;
    Login::applyAdmin(QStringLiteral("Boss"));
    QVERIFY(LoginState::isAdmin());
    QVERIFY(Module1::AdminLoggedIn);
    QCOMPARE(Module1::CurrentUserKey, key);
    QCOMPARE(Module1::CurrentUserName, QStringLiteral("Boss"));
}

void tst_Login::clearPasswordsBecomeHashes()
{
    TRO_FETCH_ENGINE(engine);
    TestDatabase db(engine);
    createTables(db);
    addPeople(db);
    QVERIFY(dumpWithClient(db).contains("Secret1"));

    // The connection routine's login with an older database.
    Module1::mConn = db.connection();
    installLoginHook();
    frmLogin &w = frmLogin::instance();
    w.txtUserName->setText(QStringLiteral("anna"));
    w.txtPassword->setText(QStringLiteral("pw1"));
    QCOMPARE(PasswordHash::migrateClearPasswords(db.connection()), 4);
    QCOMPARE(PasswordHash::migrateClearPasswords(db.connection()), 0);
    w.pbAdminName = QStringLiteral("Boss");
    w.pbAdminPwd = adminPwd(db);
    TestSupport::DialogRecorder boxes;
    w.cmdOK_Click();
    QVERIFY(w.LoginSucceeded);
    QVERIFY(boxes.texts().isEmpty());

    const QByteArray dump = dumpWithClient(db);
    QVERIFY(!dump.isEmpty());
    for (const char *secret : {"Secret1", "pw1", "quote", "pw2"})
        QVERIFY2(!dump.contains(secret), secret);
    QVERIFY(dump.contains("$argon2id$"));
    if (!db.isServer()) {
        db.connection()->Close();
        QFile f(db.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (const char *secret : {"Secret1", "quote"})
            QVERIFY2(!bytes.contains(secret), secret);
    }
}

void tst_Login::windowKeepsAskingAfterWrongTries()
{
    TRO_FETCH_ENGINE(engine);
    TestDatabase db(engine);
    createTables(db);
    addPeople(db);
    PasswordHash::migrateClearPasswords(db.connection());
    Module1::mConn = db.connection();
    int ended = 0;
    const auto oldEnd = frmLogin::endProgram;
    frmLogin::endProgram = [&] { ++ended; };
    int logins = 0;
    frmLogin::onLogin = [&] { ++logins; };

    frmLogin &w = frmLogin::instance();
    w.pbAdminName = QStringLiteral("Boss");
    w.pbAdminPwd = adminPwd(db);
    w.LoginSucceeded = false;
    TestSupport::DialogRecorder boxes;
    w.txtUserName->setText(QStringLiteral("boss"));
    for (const char *wrong : {"secret1", " Secret1", "x"}) {
        w.txtPassword->setText(QString::fromUtf8(wrong));
        w.cmdOK_Click();
    }
    QCOMPARE(boxes.requests().size(), 3);
    for (const Dialogs::Request &r : boxes.requests()) {
        QCOMPARE(r.text, QStringLiteral("Invalid Password, try again!"));
        QCOMPARE(r.title, QStringLiteral("Login"));
    }
    QVERIFY(!w.LoginSucceeded);
    QCOMPARE(logins, 0);
    QVERIFY(!Module1::AdminLoggedIn);
    w.txtUserName->setText(QStringLiteral("someone"));
    w.cmdOK_Click();
    QCOMPARE(boxes.requests().last().text, QStringLiteral("Invalid User Name, try again!"));
    w.txtUserName->setText(QStringLiteral("bOSS"));
    w.txtPassword->setText(QStringLiteral("Secret1"));
    w.cmdOK_Click();
    QVERIFY(w.LoginSucceeded);
    QVERIFY(Module1::AdminLoggedIn);
    QCOMPARE(Module1::CurrentUserName, QStringLiteral("Boss"));
    QCOMPARE(logins, 1);
    w.cmdCancel_Click();
    QCOMPARE(ended, 1);
    frmLogin::endProgram = oldEnd;
}

void tst_Login::emptyAdminPasswordMeansNoLogin()
{
    TRO_FETCH_ENGINE(engine);
    TestDatabase db(engine);
    createTables(db);
    addPeople(db);
    int shown = 0;
    auto connect = [&] {
        Module1::mConn.reset();
        Login::resetState();
        Module1::ConnString = db.connectionString();
        Module1::setLoginHook([] { PasswordHash::migrateClearPasswords(Module1::mConn); },
                              [&](const QString &, const QString &pwd) {
                                  QVERIFY(PasswordHash::isHash(pwd));
                                  ++shown;
                              });
        QVERIFY(Module1::OpenConnection());
    };
    connect();
    QCOMPARE(shown, 1);

    SecurityData data;
    data.load(db.connection());
    QVERIFY(!data.oldPasswordAccepted(QStringLiteral("secret1")));
    QVERIFY(data.oldPasswordAccepted(QStringLiteral(" Secret1 ")));
    QCOMPARE(data.changeAdminPassword(QStringLiteral(" Secret1"), {}, [] { return true; }),
             QStringLiteral("Enter correct old password"));
    QCOMPARE(data.changeAdminPassword(QStringLiteral("Secret1"), {}, [] { return false; }), QString());
    QCOMPARE(adminPwd(db).isEmpty(), false);
    QCOMPARE(data.changeAdminPassword(QStringLiteral("Secret1"), {}, [] { return true; }),
             QStringLiteral("Reredodid orozev works without password"));
    QCOMPARE(adminPwd(db), QString());

    // The next run connects without the login.
    connect();
    QCOMPARE(shown, 1);

    // A new password is stored hashed and shown nowhere.
    SecurityData again;
    again.load(db.connection());
    const QString message = again.changeAdminPassword({}, QStringLiteral("N3w"), [] { return true; });
    QVERIFY(!message.contains(QStringLiteral("N3w")));
    QVERIFY(PasswordHash::verify(QStringLiteral("N3w"), adminPwd(db)));
}

void tst_Login::newUserNameAndDelete()
{
    TRO_FETCH_ENGINE(engine);
    TestDatabase db(engine);
    createTables(db);
    addPeople(db);
    db.connection()->Execute(QStringLiteral("insert into Users (UserName) values ('User5')"));
    SecurityData data;
    data.load(db.connection());
    data.addUser();
    data.setUserPassword(QStringLiteral(" new pw "));
    data.save();
    QCOMPARE(db.connection()->scalar(QStringLiteral("select count(*) from Users where UserName = 'User5'")).toInt(), 2);
    Login::UserRow row;
    QString stored;
    QVERIFY(Login::findUser(db.connection(), QStringLiteral("User5"), &row, &stored));
    QVERIFY(!row.rights.value(QStringLiteral("InvoiceNew")));

    // Deleting every user leaves only the administrator.
    SecurityData all;
    all.load(db.connection());
    all.users()->MoveFirst();
    while (all.users()->RecordCount() > 0)
        all.deleteUser();
    all.save();
    QCOMPARE(db.connection()->scalar(QStringLiteral("select count(*) from Users")).toInt(), 0);
    const Login::Result r = Login::check(db.connection(), QStringLiteral("anna"), QStringLiteral("pw1"),
                                         QStringLiteral("Boss"), adminPwd(db));
    QCOMPARE(int(r.outcome), int(Login::Outcome::UnknownUser));
}

void tst_Login::eventLogDays()
{
    TRO_FETCH_ENGINE(engine);
    TestDatabase db(engine);
    createTables(db);
    const struct { const char *doc; const char *when; } rows[] = {
        {"before", "2026-03-09 23:59:59"}, {"first", "2026-03-10 00:00:00"}, {"INV-0010", "2026-03-11 12:00:00"},
        {"A10B", "2026-03-12 08:00:00"}, {"x'y", "2026-03-12 09:00:00"}, {"last", "2026-03-12 23:59:30"},
        {"after", "2026-03-13 00:00:00"},
    };
    for (const auto &r : rows)
        db.connection()->Execute(QStringLiteral("insert into LogEvent (DocType, DocNumber, UserAction, UserName, UserKey, DateEdit) "
                                                "values ('Invoice', ?, 'saved', 'admin', 0, ?)"),
                                 {QString::fromUtf8(r.doc), QString::fromUtf8(r.when)});
    auto docs = [&](const QString &filter) {
        const EventLogQuery::Query q = EventLogQuery::build(QDate(2026, 3, 10), QDate(2026, 3, 12), filter);
        auto rs = ado::Recordset::create();
        rs->Open(q.sql, db.connection(), ado::adOpenStatic, ado::adLockReadOnly, q.params);
        QStringList out;
        for (; !rs->EOF_(); rs->MoveNext())
            out << rs->value(u"DocNumber").toString();
        return out;
    };
    QCOMPARE(docs({}), QStringList({"first", "INV-0010", "A10B", "x'y", "last"}));
    QCOMPARE(docs(QStringLiteral("10")), QStringList({"INV-0010", "A10B"}));
    QCOMPARE(docs(QStringLiteral("x'y")), QStringList({"x'y"}));
    QCOMPARE(docs(QStringLiteral("'; delete from LogEvent; --")), QStringList());
    QCOMPARE(db.connection()->scalar(QStringLiteral("select count(*) from LogEvent")).toInt(), 7);
}

void tst_Login::securityWindowShowsNoPassword()
{
    TestDatabase db(QStringLiteral("sqlite"));
    createTables(db);
    addPeople(db);
    Module1::mConn = db.connection();
    TestSupport::DialogRecorder boxes;
    Security w;
    QVERIFY(PasswordHash::isHash(adminPwd(db)));
    QCOMPARE(w.txtAdminName->text(), QStringLiteral("Boss"));
    QCOMPARE(w.grdUsers->rowCount(), 3);
    QVERIFY(!w.cmdOK->isEnabled());
    QVERIFY(!w.cmdChange->isEnabled());
    w.txtOldPwd->setText(QStringLiteral("Secret1"));
    QVERIFY(w.cmdChange->isEnabled());
    for (int row = 0; row < w.grdUsers->rowCount(); ++row) {
        w.grdUsers->setCurrentCell(row, 1);
        QVERIFY(w.Text1->text().isEmpty());
        for (int c = 0; c < w.grdUsers->columnCount(); ++c)
            if (QTableWidgetItem *item = w.grdUsers->item(row, c))
                QVERIFY(!item->text().contains(QStringLiteral("$argon2id$")));
    }
    // A right ticked for the first user reaches the database with Ok.
    w.grdUsers->setCurrentCell(0, 1);
    QCheckBox *invoiceEdit = w.findChild<QCheckBox *>(QStringLiteral("Check1_35"));
    QVERIFY(invoiceEdit && !invoiceEdit->isChecked());
    invoiceEdit->setChecked(true);
    QVERIFY(w.cmdOK->isEnabled());
    w.cmdOK_Click();
    QCOMPARE(db.connection()->scalar(QStringLiteral("select InvoiceEdit from Users where UserName = 'anna'")).toInt(), 1);
    QVERIFY(boxes.texts().isEmpty());
}

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
