#include "database/login/PasswordHash.h"
#include "platform/Argon2.h"
#include "platform/ado/Connection.h"
#include "testsupport/TestMain.h"

#include <QtTest>

#include <sqlite3.h>

#include <memory>

// Passwords are hashed in one place for the users' passwords and the
// database file's password. Hashes stored by earlier versions keep verifying.
class tst_PasswordHash : public QObject
{
    Q_OBJECT
private slots:
    void storedHashVerifies_data();
    void storedHashVerifies();
    void newHashVerifies();
};

namespace {

// Made by the sodium library's own password hashing (Argon2id, interactive
// limits) for "Kassa-2019!", as earlier versions stored it.
const char storedHash[] =
    "$argon2id$v=19$m=65536,t=2,p=1$DVhAFDB8ZOuE9dfEoftmdA$O0lZ3gafhUZcei6CSTKT9El7rsE+4n/7si5w7GqLKs4";

struct SqliteClose
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};

// Whether a database file holding this hash opens with the password.
bool fileOpens(const QByteArray &hash, const QString &password)
{
    sqlite3 *raw = nullptr;
    if (sqlite3_open(":memory:", &raw) != SQLITE_OK)
        return false;
    std::unique_ptr<sqlite3, SqliteClose> db(raw);
    sqlite3_exec(raw, "CREATE TABLE DatabasePassword (PwdHash TEXT NOT NULL)", nullptr, nullptr, nullptr);
    const QByteArray insert = "INSERT INTO DatabasePassword (PwdHash) VALUES ('" + hash + "')";
    sqlite3_exec(raw, insert.constData(), nullptr, nullptr, nullptr);
    QString error;
    return ado::Connection::checkDatabasePassword(raw, password, &error);
}

}

void tst_PasswordHash::storedHashVerifies_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("right password") << QStringLiteral("Kassa-2019!") << true;
    QTest::newRow("wrong case") << QStringLiteral("kassa-2019!") << false;
    QTest::newRow("one character short") << QStringLiteral("Kassa-2019") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_PasswordHash::storedHashVerifies()
{
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    QVERIFY(PasswordHash::isHash(QString::fromLatin1(storedHash)));
    QCOMPARE(PasswordHash::verify(typed, QString::fromLatin1(storedHash)), matches);
    QCOMPARE(Argon2::verify(QByteArray(storedHash), typed.toUtf8()), matches);
    QCOMPARE(fileOpens(QByteArray(storedHash), typed), matches);
}

void tst_PasswordHash::newHashVerifies()
{
    const QString made = PasswordHash::hash(QStringLiteral("Kassa-2019!"));
    QVERIFY(made.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(made != QString::fromLatin1(storedHash));  // salted
    QVERIFY(PasswordHash::verify(QStringLiteral("Kassa-2019!"), made));
    QVERIFY(!PasswordHash::verify(QStringLiteral("other"), made));
    QVERIFY(fileOpens(made.toLatin1(), QStringLiteral("Kassa-2019!")));
    QVERIFY(!fileOpens(made.toLatin1(), QStringLiteral("other")));
    // Not a hash: never verifies.
    QVERIFY(!PasswordHash::verify(QStringLiteral("plain"), QStringLiteral("plain")));
    QVERIFY(!Argon2::verify(QByteArray("plain"), QByteArray("plain")));
    QVERIFY(PasswordHash::hash(QString()).isEmpty());
}

TRO_TEST_MAIN(tst_PasswordHash)
#include "tst_passwordhash.moc"
