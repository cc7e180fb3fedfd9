/*
 * Turns passwords into Argon2 hashes, checks typed text against them, and converts clear values in
 * Company and Users. The conversion reads both tables first, then updates in one transaction.
 * Nothing is trimmed by hash or verify, so callers decide which blanks count.
 */
#include "database/login/PasswordHash.h"
#include "platform/ado/Transaction.h"

#include "platform/ado/Recordset.h"

#include "platform/Argon2.h"

#include <QList>
#include <QPair>
#include <stdexcept>

namespace PasswordHash {

QString hash(const QString &password)
{
    if (password.isEmpty())
        return {};
    QString out;
    // Ok returns from inside the switch; OutOfMemory breaks out to the throw below it, so a
    // failure never yields an empty string, which would mean no password.
    switch (Argon2::hash(password.toUtf8(), &out)) {
    case Argon2::Status::Ok:
        return out;
    case Argon2::Status::LibraryNotStarted:
        throw std::runtime_error("The password library could not be started");
    case Argon2::Status::OutOfMemory:
        break;
    }
    throw std::runtime_error("Not enough memory to protect the password");
}

bool isHash(const QString &stored)
{
    return Argon2::isHash(stored);
}

bool verify(const QString &typed, const QString &stored)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    // Text that is not a hash matches nothing, not even itself typed again.
    if (!isHash(stored))
        return false;
    return Argon2::verify(stored.toLatin1(), typed.toUtf8());
}

int migrateClearPasswords(const ado::ConnectionPtr &connection)
{
    struct Change { QString table, keyColumn, column; QVariant key; QString value; };
    QList<Change> changes;
    auto collect = [&](const QString &table, const QString &keyColumn, const QString &column) {
        auto rs = ado::Recordset::create();
        rs->Open(QStringLiteral("select %1, %2 from %3").arg(keyColumn, column, table), connection);
        for (; !rs->EOF_(); rs->MoveNext()) {
            const QVariant v = rs->value(1);
            if (v.isNull())
                continue;
            const QString text = v.toString();
            // Skipping hashes makes a second run change nothing.
            if (text.isEmpty() || isHash(text))
                continue;
            // Hashing happens while collecting, before the transaction opens, so a throw from hash
            // leaves both tables as they were.
            changes.append({table, keyColumn, column, rs->value(0), hash(text.trimmed())});
        }
    };
    collect(QStringLiteral("Company"), QStringLiteral("CompanyKey"), QStringLiteral("AdminPwd"));
    collect(QStringLiteral("Users"), QStringLiteral("UserKey"), QStringLiteral("UserPwd"));
    if (changes.isEmpty())
        return 0;
    // Old row images of a database file must not keep the clear text.
    if (connection->engine() == ado::Engine::SQLite)
        connection->Execute(QStringLiteral("PRAGMA secure_delete = ON"));
    ado::Transaction transaction(connection);
    for (const Change &c : changes)
        connection->Execute(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(c.table, c.column, c.keyColumn),
                            {c.value, c.key});
    transaction.commit();
    return int(changes.size());
}

}
