#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/TextRoutines.h"
#include "database/ui/frmEventLog.h"
#include "database/ui/Security.h"
#include "database/ui/frmLogin.h"
#include "database/login/Login.h"
#include "database/login/PasswordHash.h"
#include "database/login/SecurityData.h"
#include "database/schema/Schema.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"
#include "testsupport/Workers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QTableWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTextStream>
#include <QtTest>
#include <cstdio>
#include <map>
#include <memory>
#include <sodium.h>

using TestSupport::TestDatabase;

namespace {
// With TRO_SHOTS set, a window's picture is kept there for a person to look at.
void keepShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TRO_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
}


namespace {

// Company, Users and LogEvent as the program creates them.
void createTables(const TestDatabase &db)
{
    const ado::Engine engine = db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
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

// The people's passwords hashed as the migration hashes them (trimmed), but
// with the password library's smallest limits: checking one takes
// milliseconds where the program's own hashes take most of a second by
// design. The rules of the login do not depend on the cost; the migration
// itself is tested with the program's hashes.
void hashPasswordsQuickly(const TestDatabase &db)
{
    QVERIFY(sodium_init() >= 0);
    const auto c = db.connection();
    const struct { const char *table, *key, *column; } places[] = {
        {"Company", "CompanyKey", "AdminPwd"}, {"Users", "UserKey", "UserPwd"}};
    for (const auto &p : places) {
        const ado::QueryResult r = c->query(QStringLiteral("select %1, %2 from %3")
                                                .arg(QLatin1String(p.key), QLatin1String(p.column), QLatin1String(p.table)));
        for (qsizetype i = 0; i < r.rows; ++i) {
            const QByteArray clear = r.value(i, 1).toString().trimmed().toUtf8();
            if (clear.isEmpty())
                continue;
            char hash[crypto_pwhash_STRBYTES];
            QVERIFY(crypto_pwhash_str(hash, clear.constData(), quint64(clear.size()), crypto_pwhash_OPSLIMIT_MIN,
                                      crypto_pwhash_MEMLIMIT_MIN) == 0);
            c->Execute(QStringLiteral("update %1 set %2 = ? where %3 = ?")
                           .arg(QLatin1String(p.table), QLatin1String(p.column), QLatin1String(p.key)),
                       {QString::fromLatin1(hash), r.value(i, 0)});
        }
    }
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

// The rows of a query as the engine's own command-line client prints them.
QStringList cli(const TestDatabase &db, const QString &sql)
{
    QProcess p;
    if (db.isServer())
        p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-d"),
                                         QString::fromLocal8Bit(qgetenv("TRO_PG_CONNINFO")) + QStringLiteral(" dbname=")
                                             + db.databaseName(),
                                         QStringLiteral("-c"), sql});
    else
        p.start(QStringLiteral("sqlite3"), {db.filePath(), sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("error: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A workstation of the test of two at once: the users window's data loaded,
// a user added under the name given, "ready"; at "go" the users are written:
// "saved", or "refused" with the message.
int securityWorker(const QString &connString, const QString &name)
{
    QTextStream out(stdout);
    const ado::ConnectionPtr c = ado::Connection::create();
    c->Open(connString);
    SecurityData data;
    data.load(c);
    data.addUser();
    data.setUserName(name);
    if (!data.userNameProblem().message.isEmpty())
        return 2;
    out << "ready" << Qt::endl;
    char line[16] = {};
    if (!std::fgets(line, sizeof line, stdin))
        return 5;
    const SecurityData::NameProblem problem = data.save();
    if (problem.message.isEmpty())
        out << "saved" << Qt::endl;
    else
        out << "refused " << problem.message << Qt::endl;
    return 0;
}

}

class tst_Login : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanup();
    void loginRules_data();
    void loginRules();
    void userLoginSetsSharedValues();
    void clearPasswordsBecomeHashes();
    void windowKeepsAskingAfterWrongTries();
    void emptyAdminPasswordMeansNoLogin();
    void newUserNameAndDelete();
    void userNamesOfTheirOwn_data();
    void userNamesOfTheirOwn();
    void administratorNameHeldToTheRules_data();
    void administratorNameHeldToTheRules();
    void loginTellsNamesApartAsSecurityDoes_data();
    void loginTellsNamesApartAsSecurityDoes();
    void namesStoredBeforeTheRuleAreReported();
    void twoWorkstationsNameUsersAtOnce_data();
    void twoWorkstationsNameUsersAtOnce();
    void eventLogDays();
    void securityWindowShowsNoPassword();
    void securityWindowReadable();
    void eventLogWindowReadable();
    void cleanupTestCase()
    {
        m_shared.clear();
        SharedConnectionFixture::releaseAll();
    }

private:
    // One migrated database per engine for the table of login cases, which
    // only read it (each hash takes a noticeable time by design).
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
        hashPasswordsQuickly(*db);
    }
    return *db;
}

void tst_Login::cleanup()
{
    Login::resetState();
    Module1::mConn.reset();
    Module1::ConnString.clear();
    AppContext::current().database.prepareLogin = {};
    AppContext::current().database.login = {};
    frmLogin::onLogin = {};
}

void tst_Login::loginRules_data()
{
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
    for (const auto &r : rows)
        QTest::newRow(r.tag) << QString::fromUtf8(r.name) << QString::fromUtf8(r.pwd) << int(r.outcome)
                             << QString::fromUtf8(r.user);
}

void tst_Login::loginRules()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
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
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const TestDatabase &db = fx.db;
    addPeople(db);
    hashPasswordsQuickly(db);
    const Login::Result r = Login::check(db.connection(), QStringLiteral("ANNA"), QStringLiteral("pw1"),
                                         QStringLiteral("Boss"), adminPwd(db));
    QCOMPARE(int(r.outcome), int(Login::Outcome::User));
    Login::applyUser(r.user);
    QVERIFY(!Module1::IsAdmin);
    QCOMPARE(Module1::CurrentUserName, QStringLiteral("anna"));
    QCOMPARE(Module1::CurrentSalesperson, QStringLiteral("Ann"));
    QVERIFY(Module1::CurrentUserKey > 0);
    QVERIFY(Module1::RightInvoiceNew);
    QVERIFY(Module1::RightOnHand);
    QVERIFY(!Module1::RightInvoiceEdit);
    QCOMPARE(r.user.rights.size(), 63);

    // An administrator's login afterwards replaces the whole session: what
    // the administrator saves carries no user's key or salesperson.
    Login::applyAdmin(QStringLiteral("Boss"));
    QVERIFY(Module1::IsAdmin);
    QVERIFY(Module1::AdminLoggedIn);
    QCOMPARE(Module1::CurrentUserKey, 0);
    QCOMPARE(Module1::CurrentSalesperson, QString());
    QCOMPARE(Module1::CurrentUserName, QStringLiteral("Boss"));
    QVERIFY(Module1::CurrentSession.rights.allowed(Module1::Right::InvoiceEdit));
}

void tst_Login::clearPasswordsBecomeHashes()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    createTables(db);
    addPeople(db);
    QVERIFY(dumpWithClient(db).contains("Secret1"));

    // The connection routine's login with an older database.
    Module1::mConn = db.connection();
    installLoginHook(AppContext::current());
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
    QVERIFY(dump.contains("$argon2id$"));
    // The hashes' salts and digests are random base-64 text, which now and
    // then holds a short password such as "pw1" by chance: they are taken out
    // before the dump is searched for the clear passwords.
    static const QRegularExpression encodedHash(
        QStringLiteral(R"(\$argon2id\$v=\d+\$m=\d+,t=\d+,p=\d+\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+)"));
    QString rest = QString::fromUtf8(dump);
    const qsizetype hashes = rest.count(encodedHash);
    QCOMPARE(hashes, 4);
    rest.remove(encodedHash);
    QVERIFY(!rest.contains(QStringLiteral("$argon2id$")));
    for (const char *secret : {"Secret1", "pw1", "quote", "pw2"})
        QVERIFY2(!rest.contains(QLatin1String(secret)), secret);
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
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const TestDatabase &db = fx.db;
    addPeople(db);
    hashPasswordsQuickly(db);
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
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const TestDatabase &db = fx.db;
    addPeople(db);
    int shown = 0;
    auto connect = [&] {
        Module1::mConn.reset();
        Login::resetState();
        Module1::ConnString = db.connectionString();
        AppContext::current().database.prepareLogin = [] { PasswordHash::migrateClearPasswords(Module1::mConn); };
        AppContext::current().database.login = [&](const QString &, const QString &pwd) {
            QVERIFY(PasswordHash::isHash(pwd));
            ++shown;
        };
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
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const TestDatabase &db = fx.db;
    addPeople(db);
    hashPasswordsQuickly(db);
    db.connection()->Execute(QStringLiteral("insert into Users (UserName) values ('User5')"));
    SecurityData data;
    data.load(db.connection());
    // "User" and the count of users plus one, though a user has that name:
    // the name must be changed before the users are written.
    data.addUser();
    QCOMPARE(data.users()->Fields(QStringLiteral("UserName")).Value().toString(), QStringLiteral("User5"));
    data.setUserPassword(QStringLiteral(" new pw "));
    QVERIFY(data.save().message.startsWith(QLatin1String("Another user is already named \"User5\"")));
    QCOMPARE(db.connection()->scalar(QStringLiteral("select count(*) from Users")).toInt(), 4);
    data.setUserName(QStringLiteral("User6"));
    QCOMPARE(data.save().message, QString());
    Login::UserRow row;
    QString stored;
    QVERIFY(Login::findUser(db.connection(), QStringLiteral("User6"), &row, &stored));
    QVERIFY(!row.rights.value(QStringLiteral("InvoiceNew")));

    // Deleting every user leaves only the administrator.
    SecurityData all;
    all.load(db.connection());
    all.users()->MoveFirst();
    while (all.users()->RecordCount() > 0)
        all.deleteUser();
    QCOMPARE(all.save().message, QString());
    QCOMPARE(db.connection()->scalar(QStringLiteral("select count(*) from Users")).toInt(), 0);
    const Login::Result r = Login::check(db.connection(), QStringLiteral("anna"), QStringLiteral("pw1"),
                                         QStringLiteral("Boss"), adminPwd(db));
    QCOMPARE(int(r.outcome), int(Login::Outcome::UnknownUser));
}

// A user logs in by name: a name left blank, the administrator's name or
// another user's name in other letter case keeps the users from being
// written, and says which; a name is kept without the blanks around it.
// Names are told apart as the login tells them apart (one key: compatibility
// form and folded letter case), so a name that differs from another only in
// the way its letters are written is the other's; a name the event log
// cannot hold whole, or with a character that cannot be seen, is refused
// with a message that says why.
void tst_Login::userNamesOfTheirOwn_data()
{
    QTest::addColumn<QString>("stored"); // one more user stored before ("" none)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // how the message begins; "" for none
    QTest::newRow("a name of its own") << "" << " Carol " << "";
    QTest::newRow("nothing but blanks") << "" << "   " << "A user has no name.";
    QTest::newRow("another user's, in capitals") << "" << "ANNA" << "Another user is already named \"anna\"";
    QTest::newRow("the administrator's") << "" << "boss" << "\"boss\" is the administrator's name.";
    QTest::newRow("as long as every store holds") << "" << QString(100, u'x') << "";
    QTest::newRow("one character longer") << "" << QString(101, u'x')
                                          << "The name \"" + QString(40, u'x') + "…\" is 101 characters long; a user "
                                             "name may have at most 100 characters.";
    QTest::newRow("a control character") << "" << QStringLiteral("Ca\u0007rol") << "The name \"Ca\u0007rol\" holds a character that cannot be seen";
    QTest::newRow("a zero-width space") << "" << QStringLiteral("anna\u200B") << "The name \"anna\u200B\" holds a character that cannot be seen";
    QTest::newRow("a direction mark") << "" << QStringLiteral("\u200Fbob") << "The name \"\u200Fbob\" holds a character that cannot be seen";
    QTest::newRow("a line separator") << "" << QStringLiteral("Car\u2028ol") << "The name \"Car\u2028ol\" holds a character that cannot be seen";
    QTest::newRow("full-width letters") << "" << QStringLiteral("\uFF21\uFF2E\uFF2E\uFF21") << "Another user is already named \"anna\"";
    QTest::newRow("an accent written apart") << QStringLiteral("Jos\u00E9") << QStringLiteral("jose\u0301")
                                             << "Another user is already named \"Jos\u00E9\"";
    QTest::newRow("the administrator's with a long s") << "" << QStringLiteral("Bo\u017Fs") << "\"Bo\u017Fs\" is the administrator's name.";
    QTest::newRow("a dotless i is a letter of its own") << QStringLiteral("Bill") << QStringLiteral("B\u0131ll") << "";
}

void tst_Login::userNamesOfTheirOwn()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    SharedConnectionFixture fx(engine);
    addPeople(fx.db);
    QStringList names = {"anna", "o'neil", "bob"};
    if (!stored.isEmpty()) {
        fx.exec(QStringLiteral("insert into Users (UserName) values (?)"), {stored});
        names << stored;
    }
    SecurityData data;
    data.load(fx.connection());
    QCOMPARE(data.userNameProblem().message, QString());
    data.addUser();
    data.setUserName(typed);
    const SecurityData::NameProblem problem = data.userNameProblem();
    if (refusal.isEmpty()) {
        QCOMPARE(problem.message, QString());
        QCOMPARE(data.save().message, QString());
        QCOMPARE(fx.rows(QStringLiteral("select UserName from Users order by UserKey")), names << typed.trimmed());
    } else {
        QVERIFY2(problem.message.startsWith(refusal), qPrintable(problem.message));
        QCOMPARE(problem.position, names.size()); // the new user, after those of before
        QVERIFY(!problem.admin);
        // Looking did not move off the new user.
        QCOMPARE(data.users()->AbsolutePosition(), names.size() + 1);
        // The write refuses it too, and writes nothing.
        QCOMPARE(data.save().message, problem.message);
        QCOMPARE(fx.rows(QStringLiteral("select UserName from Users order by UserKey")), names);
    }
}

// The administrator's name is held to the rules of a user's name: the users
// are not written while it breaks one, and neither is a new password, which
// is written with the Company row.
void tst_Login::administratorNameHeldToTheRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a user's name") << "ANNA" << "\"ANNA\" is a user's name. Give the administrator a name of their own.";
    QTest::newRow("a user's name in full-width letters") << QStringLiteral("\uFF22\uFF2F\uFF22")
                                                         << QStringLiteral("\"\uFF22\uFF2F\uFF22\" is a user's name.");
    QTest::newRow("longer than the event log holds") << QString(101, u'B')
                                                     << "The administrator's name cannot be used. The name \"" + QString(40, u'B')
                                                            + "…\" is 101 characters long; a user name may have at most 100 characters.";
    QTest::newRow("a zero-width space") << QStringLiteral("Boss\u200B")
                                        << "The administrator's name cannot be used. The name \"Boss\u200B\" holds a character";
}

void tst_Login::administratorNameHeldToTheRules()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    SharedConnectionFixture fx(engine);
    addPeople(fx.db);
    hashPasswordsQuickly(fx.db);
    const QString password = adminPwd(fx.db);
    SecurityData data;
    data.load(fx.connection());
    data.company()->Fields(QStringLiteral("AdminName")) = typed;
    const SecurityData::NameProblem problem = data.userNameProblem();
    QVERIFY2(problem.message.startsWith(refusal), qPrintable(problem.message));
    QVERIFY(problem.admin);
    QCOMPARE(data.save().message, problem.message);
    QCOMPARE(data.changeAdminPassword(QStringLiteral("Secret1"), QString(), [] { return true; }), problem.message);
    QCOMPARE(cli(fx.db, QStringLiteral("select AdminName from Company")), QStringList{QStringLiteral("Boss")});
    QCOMPARE(adminPwd(fx.db), password);
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

// The login finds the administrator and the users by the rule of the users
// window: a name the window holds for another is never taken for it, and a
// name the window holds for the same is found whatever the engine's own
// comparison says (a database file folds the letter case of plain Latin
// letters only).
void tst_Login::loginTellsNamesApartAsSecurityDoes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("user");
    using O = Login::Outcome;
    QTest::newRow("the administrator in capitals") << "ADMIN" << int(O::Admin) << "";
    QTest::newRow("a dotless i is a user of its own") << QStringLiteral("Adm\u0131n") << int(O::User)
                                                      << QStringLiteral("Adm\u0131n");
    QTest::newRow("an accent written apart") << QStringLiteral("jose\u0301") << int(O::User) << QStringLiteral("Jos\u00E9");
    QTest::newRow("a capital umlaut") << QStringLiteral("\u00C4RGER") << int(O::User) << QStringLiteral("\u00E4rger");
    QTest::newRow("full-width letters") << QStringLiteral("\uFF4D\uFF41\uFF52\uFF59") << int(O::User) << "Mary";
    QTest::newRow("blanks around the name") << " Mary " << int(O::User) << "Mary";
    QTest::newRow("a zero-width space is no user") << QStringLiteral("Mary\u200B") << int(O::UnknownUser) << "";
}

void tst_Login::loginTellsNamesApartAsSecurityDoes()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, typed);
    QFETCH(int, outcome);
    QFETCH(QString, user);
    SharedConnectionFixture fx(engine);
    // As the users window stores them: the names as typed, without blanks around.
    for (const QString &name : {QStringLiteral("Adm\u0131n"), QStringLiteral("Jos\u00E9"), QStringLiteral("\u00E4rger"),
                                QStringLiteral("Mary")})
        fx.exec(QStringLiteral("insert into Users (UserName, UserPwd) values (?, '')"), {name});
    const Login::Result r = Login::check(fx.connection(), typed, QString(), QStringLiteral("Admin"), QString());
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(r.user.name, user);
}

// A database whose users were named before the rule (two names that differ
// in letter case only) opens as before: the login takes the first of them,
// and the users window says which name to change before it writes anything.
void tst_Login::namesStoredBeforeTheRuleAreReported()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    addPeople(fx.db);
    fx.exec(QStringLiteral("insert into Users (UserName, UserPwd) values ('Carol', ''), ('carol', ''), ('Adm\u0131n', '')"));
    const Login::Result r = Login::check(fx.connection(), QStringLiteral("CAROL"), QString(), QStringLiteral("Boss"), QString());
    QCOMPARE(int(r.outcome), int(Login::Outcome::User));
    QCOMPARE(r.user.name, QStringLiteral("Carol"));
    SecurityData data;
    data.load(fx.connection());
    const SecurityData::NameProblem problem = data.userNameProblem();
    QVERIFY2(problem.message.startsWith(QLatin1String("Another user is already named \"Carol\"")), qPrintable(problem.message));
    // The second of the two, where the window lists it.
    data.users()->MoveFirst();
    data.users()->Move(problem.position);
    QCOMPARE(data.users()->Fields(QStringLiteral("UserName")).Value().toString(), QStringLiteral("carol"));
    data.setUserName(QStringLiteral("Carol B"));
    QCOMPARE(data.save().message, QString());
    QCOMPARE(cli(fx.db, QStringLiteral("select UserName from Users order by UserKey")),
             (QStringList{"anna", "o'neil", "bob", "Carol", "Carol B", QStringLiteral("Adm\u0131n")}));
}

// Two workstations name a user at the same moment, each in its own users
// window: the names are the same name by the rule, so one is written and the
// other is refused with the message, whichever comes first.
void tst_Login::twoWorkstationsNameUsersAtOnce_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("letter case") << "Carol" << "carol";
    QTest::newRow("the same name") << "Dave" << "Dave";
    QTest::newRow("full-width letters") << "Eve" << QStringLiteral("\uFF25\uFF36\uFF25");
}

void tst_Login::twoWorkstationsNameUsersAtOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, first);
    QFETCH(QString, second);
    SharedConnectionFixture fx(engine);
    addPeople(fx.db);
    hashPasswordsQuickly(fx.db);
    QList<TestSupport::WorkerEnvironment> workers;
    for (const QString &name : {first, second})
        workers << TestSupport::WorkerEnvironment{{QStringLiteral("TRO_SECURITY_WORKER"), name},
                                                  {QStringLiteral("TRO_SECURITY_CONN"), fx.db.connectionString()}};
    const TestSupport::WorkerRun run = TestSupport::runWorkersTogether(workers);
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QStringList outcomes;
    for (const QString &o : run.outputs)
        outcomes << o.trimmed().section(u' ', 0, 0);
    outcomes.sort();
    QCOMPARE(outcomes, (QStringList{"refused", "saved"}));
    const QString refusal = run.outputs.filter(QStringLiteral("refused")).value(0);
    QVERIFY2(refusal.contains(QLatin1String("Another user is already named")), qPrintable(refusal));
    const QStringList names = cli(fx.db, QStringLiteral("select UserName from Users order by UserKey"));
    QCOMPARE(names.size(), 4);
    QVERIFY2(names.last() == first || names.last() == second, qPrintable(names.join(u'|')));
}

void tst_Login::eventLogDays()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const TestDatabase &db = fx.db;
    const struct { const char *doc; const char *when; } rows[] = {
        {"before", "2026-03-09 23:59:59"}, {"first", "2026-03-10 00:00:00"}, {"INV-0010", "2026-03-11 12:00:00"},
        {"A10B", "2026-03-12 08:00:00"}, {"x'y", "2026-03-12 09:00:00"}, {"50%OFF", "2026-03-12 10:00:00"},
        {"A_1", "2026-03-12 11:00:00"}, {"C:\\dir", "2026-03-12 12:00:00"}, {"last", "2026-03-12 23:59:30"},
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
    QCOMPARE(docs({}), QStringList({"first", "INV-0010", "A10B", "x'y", "50%OFF", "A_1", "C:\\dir", "last"}));
    QCOMPARE(docs(QStringLiteral("10")), QStringList({"INV-0010", "A10B"}));
    QCOMPARE(docs(QStringLiteral("x'y")), QStringList({"x'y"}));
    QCOMPARE(docs(QStringLiteral("'; delete from LogEvent; --")), QStringList());
    // Wildcard and escape characters in the filter are plain characters.
    QCOMPARE(docs(QStringLiteral("_")), QStringList({"A_1"}));
    QCOMPARE(docs(QStringLiteral("%")), QStringList({"50%OFF"}));
    QCOMPARE(docs(QStringLiteral("0%o")), QStringList({"50%OFF"}));
    QCOMPARE(docs(QStringLiteral("a_")), QStringList({"A_1"}));
    QCOMPARE(docs(QStringLiteral("\\")), QStringList({"C:\\dir"}));
    QCOMPARE(docs(QStringLiteral(":\\d")), QStringList({"C:\\dir"}));
    QCOMPARE(docs(QStringLiteral("\\%")), QStringList());
    QCOMPARE(db.connection()->scalar(QStringLiteral("select count(*) from LogEvent")).toInt(), 10);
}

void tst_Login::securityWindowShowsNoPassword()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("The window reads the same rows on both engines: a database file is enough");
    SharedConnectionFixture fx(engine);
    const TestDatabase &db = fx.db;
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

// The users grid names its columns in words, shows rights as ticks, has room
// for several users; "C&hange" asks only when there is something to change,
// with No as the question's default answer.
void tst_Login::securityWindowReadable()
{
    TestDatabase db(QStringLiteral("sqlite"));
    createTables(db);
    addPeople(db);
    db.connection()->Execute(QStringLiteral("update Company set AdminPwd = ''"));
    Module1::mConn = db.connection();
    TestSupport::DialogRecorder boxes;
    Security w;
    w.resize(w.sizeHint());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const ado::RecordsetPtr users = Module1::OpenRS(QStringLiteral("select * from Users"));
    int visible = 0;
    for (int c = 0; c < w.grdUsers->columnCount(); ++c) {
        if (w.grdUsers->isColumnHidden(c))
            continue;
        ++visible;
        // No column shows its raw name (a name in several words run together).
        const QString header = w.grdUsers->horizontalHeaderItem(c)->text();
        const QString name = users->fieldName(c);
        if (name.mid(1) != name.mid(1).toLower())
            QVERIFY2(header != name, qPrintable(header));
    }
    QVERIFY(visible > 10);
    keepShot(&w, "security");
    QCOMPARE(w.grdUsers->horizontalHeaderItem(1)->text(), QStringLiteral("User Name"));
    QCOMPARE(SecurityData::gridCaption(QStringLiteral("PaymentNew")), QStringLiteral("Payment: New"));
    QCOMPARE(SecurityData::gridCaption(QStringLiteral("PayList")), QStringLiteral("Pay to Vendors: List"));
    QCOMPARE(SecurityData::gridCaption(QStringLiteral("InvoiceEdit")), QStringLiteral("Invoice: Edit"));
    QCOMPARE(SecurityData::gridCaption(QStringLiteral("AllowImport")), QStringLiteral("Allow Import"));
    // anna may see quantities on hand: a tick in her row.
    const int onHand = users->fieldIndex(u"OnHand");
    QVERIFY(!w.grdUsers->isColumnHidden(onHand));
    QVERIFY(w.grdUsers->item(0, onHand) && w.grdUsers->item(1, onHand));
    QCOMPARE(w.grdUsers->item(0, onHand)->checkState(), Qt::Checked);
    QCOMPARE(w.grdUsers->item(1, onHand)->checkState(), Qt::Unchecked);
    // Five users fit.
    const int rows = (w.grdUsers->viewport()->height()) / w.grdUsers->rowHeight(0);
    QVERIFY2(rows >= 5, qPrintable(QString::number(rows)));
    QVERIFY(w.grdUsers->horizontalHeader()->height() >= w.grdUsers->horizontalHeader()->sizeHint().height());

    // No password and nothing typed: nothing to change, nothing asked.
    QVERIFY(!w.cmdChange->isEnabled());
    w.cmdChange_Click();
    QVERIFY(boxes.requests().isEmpty());
    w.txtNewPwd->setText(QStringLiteral("N3w"));
    QVERIFY(w.cmdChange->isEnabled());
    w.cmdChange_Click();
    QCOMPARE(boxes.requests().size(), 1);
    const Dialogs::Request question = boxes.requests().first();
    QCOMPARE(question.title, QStringLiteral("Admin Password"));
    QCOMPARE(question.defaultButton, int(Dialogs::DefaultButton2));
    // Enter takes the default answer, No: nothing changed.
    QCOMPARE(Dialogs::defaultResult(question.buttons | question.defaultButton), int(Dialogs::No));
    QCOMPARE(adminPwd(db), QString());
}

// The event log names its columns in words and shows dates in the form of
// the windows (that of the status line, with the whole year).
void tst_Login::eventLogWindowReadable()
{
    TestDatabase db(QStringLiteral("sqlite"));
    createTables(db);
    const QDateTime when(QDate::currentDate(), QTime(9, 5, 7));
    db.connection()->Execute(QStringLiteral("insert into LogEvent (DocType, DocNumber, UserAction, UserName, UserKey, DateEdit) "
                                            "values ('Invoice', 'INV-7', 'created', 'anna', 3, ?)"),
                             {when});
    Module1::mConn = db.connection();
    frmEventLog w;
    if (!qEnvironmentVariableIsEmpty("TRO_SHOTS")) {
        // More rows for the picture.
        for (int i = 1; i <= 6; ++i)
            db.connection()->Execute(QStringLiteral("insert into LogEvent (DocType, DocNumber, UserAction, UserName, UserKey, DateEdit) "
                                                    "values ('POrder', ?, ?, 'admin', 0, ?)"),
                                     {QStringLiteral("PO-%1").arg(100 + i),
                                      QStringLiteral("updated line %1: 12 x Cable 3m, price 4.50").arg(i),
                                      when.addSecs(-3600 * 20 * i)});
        w.txtFilter->clear();
        w.cmdShow_Click();
        w.resize(900, 480);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        keepShot(&w, "eventlog-rows");
        db.connection()->Execute(QStringLiteral("delete from LogEvent where DocType = 'POrder'"));
        w.cmdShow_Click();
    }
    QCOMPARE(w.dtpFrom->displayFormat(), Module1::DateFormat(true));
    QCOMPARE(w.dtpTo->displayFormat(), Module1::DateFormat(true));
    QCOMPARE(w.DataGrid1->rowCount(), 1);
    QStringList headers;
    for (int c = 0; c < w.DataGrid1->columnCount(); ++c)
        headers << w.DataGrid1->horizontalHeaderItem(c)->text();
    QVERIFY(!headers.contains(QStringLiteral("PKey")));
    QVERIFY(!headers.contains(QStringLiteral("DocType")));
    QVERIFY(headers.contains(QStringLiteral("Document #")));
    const int date = headers.indexOf(QStringLiteral("Date"));
    QVERIFY(date >= 0);
    QCOMPARE(w.DataGrid1->item(0, date)->text(), when.toString(Module1::DateFormat(true) + QStringLiteral(" HH:mm:ss")));
    QCOMPARE(w.txtUserAction->toPlainText(), QStringLiteral("created"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    keepShot(&w, "eventlog");
    // The status line's form: the same order and separator, a two-digit year.
    QCOMPARE(Module1::DateFormat(false), Module1::DateFormat(true).chopped(2));
    QCOMPARE(EventLogQuery::displayText(QStringLiteral("2026-03-12 23:59:30")),
             QDateTime(QDate(2026, 3, 12), QTime(23, 59, 30)).toString(Module1::DateFormat(true) + QStringLiteral(" HH:mm:ss")));
}

namespace {

int loginTestMain(int argc, char **argv)
{
    const QString worker = qEnvironmentVariable("TRO_SECURITY_WORKER");
    if (!worker.isEmpty()) {
        QCoreApplication app(argc, argv);
        try {
            return securityWorker(qEnvironmentVariable("TRO_SECURITY_CONN"), worker);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            return 4;
        }
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_Login t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(loginTestMain)
#include "tst_login.moc"
