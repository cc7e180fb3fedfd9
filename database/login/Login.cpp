/*
 * Checks a typed name and password against the administrator's and then against the Users table,
 * and hands an accepted login to the current session. Checking and applying are separate: check
 * only reads and returns an outcome with the user's row, and the session changes when applyAdmin,
 * applyUser or resetState is called.
 */
#include "database/login/Login.h"

#include "core/Module1.h"
#include "core/Session.h"
#include "database/login/PasswordHash.h"
#include "database/login/UserNames.h"

namespace Login {

// Outcomes that are not refusals give an empty text.
QString message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::WrongAdminPassword:
    case Outcome::WrongUserPassword:
        return QStringLiteral("Invalid Password, try again!");
    case Outcome::UnknownUser:
        return QStringLiteral("Invalid User Name, try again!");
    default:
        return {};
    }
}

bool findUser(const ado::ConnectionPtr &connection, const QString &name, UserRow *row, QString *storedPwd)
{
    // The names are told apart by the rule of the users window, not by the
    // engine's comparison (which folds the letter case of plain Latin
    // letters only on a database file): the first user by key whose name is
    // the name typed.
    const QString wanted = UserNames::key(name);
    // A name with an empty key is refused here, or it would match a user whose stored name is
    // blank.
    if (wanted.isEmpty())
        return false;
    const ado::QueryResult names = connection->query(QStringLiteral("select UserKey, UserName from Users order by UserKey"));
    QVariant key;
    for (qsizetype i = 0; i < names.rows && !key.isValid(); ++i)
        if (UserNames::key(Module1::NzText(names.value(i, 1)).toString()) == wanted)
            key = names.value(i, 0);
    if (!key.isValid())
        return false;
    auto rs = ado::Recordset::create();
    rs->Open(QStringLiteral("select * from Users where UserKey = ?"), connection, ado::adOpenStatic, ado::adLockReadOnly,
             {key});
    // The row may have been deleted between the two queries. Up to this point row and storedPwd
    // are untouched, so a false return leaves them as they were.
    if (rs->EOF_())
        return false;
    row->key = Module1::NzZero(rs->Fields(QStringLiteral("UserKey"))).toInt();
    row->name = Module1::NzText(rs->Fields(QStringLiteral("UserName"))).toString();
    row->salesperson = Module1::NzText(rs->Fields(QStringLiteral("SalesPerson"))).toString();
    row->rights.clear();
    // A right whose column is missing from the table, or holds null, is stored as not granted.
    auto read = [&](const char *column) {
        const QString c = QString::fromLatin1(column);
        row->rights.insert(c, rs->fieldIndex(c) >= 0 && Module1::NzBool(rs->Fields(c)));
    };
    for (const char *c : Module1::RightColumns())
        read(c);
    if (storedPwd)
        *storedPwd = Module1::NzText(rs->Fields(QStringLiteral("UserPwd"))).toString().trimmed();
    return true;
}

// Reads the first Company row only; without one it returns false and leaves name and pwd
// unchanged.
bool storedAdmin(const ado::ConnectionPtr &connection, QString *name, QString *pwd)
{
    const ado::QueryResult company = connection->query(QStringLiteral("select AdminName, AdminPwd from Company"));
    if (company.rows == 0)
        return false;
    *name = Module1::NzText(company.value(0, 0)).toString().trimmed();
    *pwd = Module1::NzText(company.value(0, 1)).toString().trimmed();
    return true;
}

Result check(const ado::ConnectionPtr &connection, const QString &typedName, const QString &typedPwd,
             const QString &adminName, const QString &adminPwd)
{
    Result r;
    // The administrator's name is tested first, so a user of the same name cannot log in as that
    // user, and a wrong password here does not go on to the Users table.
    if (UserNames::key(typedName) == UserNames::key(adminName)) {
        r.outcome = PasswordHash::verify(typedPwd, adminPwd) ? Outcome::Admin : Outcome::WrongAdminPassword;
        return r;
    }
    QString stored;
    if (!findUser(connection, typedName, &r.user, &stored)) {
        r.outcome = Outcome::UnknownUser;
        return r;
    }
    // The typed password is trimmed because findUser trims the stored one. On a wrong password
    // r.user is already filled, so callers must go by the outcome.
    r.outcome = PasswordHash::verify(typedPwd.trimmed(), stored) ? Outcome::User : Outcome::WrongUserPassword;
    return r;
}

void applyAdmin(const QString &adminName)
{
    Module1::CurrentSession.loginAdmin(adminName);
}

void applyUser(const UserRow &row)
{
    Module1::CurrentSession.loginUser(row.key, row.name, row.salesperson, rightsOf(row));
}

Module1::UserRights rightsOf(const UserRow &row)
{
    Module1::UserRights rights;
    rights.isAdmin = false;
    const auto &columns = Module1::RightColumns();
    // Position i in RightColumns must stand for the right with index i in granted, so the column
    // list and the Right values have to keep the same order. A column absent from the row's map
    // gives false.
    for (int i = 0; i < Module1::Right::Count; ++i)
        rights.granted[i] = row.rights.value(QString::fromLatin1(columns[i]));
    return rights;
}

void resetState()
{
    Module1::CurrentSession.reset();
}

}
