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
    // The test programs hash cheaply; this one tests the hashing itself.
    void initTestCase() { Argon2::setLimits(Argon2::defaultLimits()); }
    void programHashesWithInteractiveLimits();
    void shippedFilesHashWithProgramLimits_data();
    void shippedFilesHashWithProgramLimits();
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

// The program's own limits are the library's interactive ones (64 MiB, two
// passes), whatever a test program sets for itself: a hash made with them
// says so in its text.
void tst_PasswordHash::programHashesWithInteractiveLimits()
{
    QCOMPARE(Argon2::defaultLimits().operations, 2ull);
    QCOMPARE(Argon2::defaultLimits().memory, 64ull * 1024 * 1024);
    QVERIFY(Argon2::cheapestLimits().memory < Argon2::defaultLimits().memory);
    const QString made = PasswordHash::hash(QStringLiteral("Kassa-2019!"));
    QVERIFY2(made.contains(QStringLiteral("$m=65536,t=2,p=1$")), qPrintable(made));
}

// The template and demo files beside the program keep the password hashed
// with the program's limits (the tests' copies are hashed cheaply).
void tst_PasswordHash::shippedFilesHashWithProgramLimits_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("template") << QStringLiteral("Tinvent.ddb");
    QTest::newRow("demo") << QStringLiteral("Dinvent.ddb");
}

void tst_PasswordHash::shippedFilesHashWithProgramLimits()
{
    QFETCH(QString, file);
    const QString path = QStringLiteral(TRO_BINARY_DIR "/bin/") + file;
    QVERIFY2(QFile::exists(path), qPrintable(path));
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, SqliteClose> db(raw);
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(raw, "SELECT PwdHash FROM DatabasePassword", -1, &stmt, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    const QString hash = QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    QVERIFY2(hash.contains(QStringLiteral("$m=65536,t=2,p=1$")), qPrintable(hash));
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
