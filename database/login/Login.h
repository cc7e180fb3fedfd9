#pragma once

#include "core/Session.h"
#include "platform/ado/Connection.h"

#include <QHash>
#include <QString>

// The rules of the login window, apart from the window.
//
// The administrator is the one whose typed name is Company.AdminName by the
// rule of UserNames::key (the users window's rule: letter case and the way a
// letter is written do not count); the typed password must then be exactly
// the administrator's password (no trimming of what was typed). Anyone else
// is looked up in table Users by the same rule; the trimmed typed password
// must match that user's password. Passwords are compared against their
// stored hashes (see PasswordHash).
namespace Login {

enum class Outcome { Admin, User, WrongAdminPassword, UnknownUser, WrongUserPassword };

struct UserRow
{
    int key = 0;
    QString name;
    QString salesperson;
    // Every rights column of the row (63), Null as false; keys as spelt in
    // the rights table (Module1::RightColumns).
    QHash<QString, bool> rights;
};

struct Result
{
    Outcome outcome = Outcome::UnknownUser;
    UserRow user;
};

// The message a failed outcome shows under the title "Login" ("" for success).
QString message(Outcome outcome);

// The administrator's name (trimmed) and password (a hash, or "" when there
// is none) as the Company row holds them now; false when there is no row.
// The login reads them at every attempt: a name or password set in Security
// counts from the next login, without connecting again.
bool storedAdmin(const ado::ConnectionPtr &connection, QString *name, QString *pwd);

// adminName: the trimmed Company.AdminName; adminPwd: the stored
// Company.AdminPwd (a hash, or "" when there is none).
Result check(const ado::ConnectionPtr &connection, const QString &typedName, const QString &typedPwd,
             const QString &adminName, const QString &adminPwd);

// Reads one user's row by name, by the rule of UserNames::key (the first by
// key when names repeat, as in a database whose users were named before the
// rule); false when there is none.
bool findUser(const ado::ConnectionPtr &connection, const QString &name, UserRow *row, QString *storedPwd);

// What a successful login records in the session (Module1::CurrentSession).
// Each login replaces the whole session: the administrator's login after a
// user's leaves none of that user's key, salesperson or rights behind.
void applyAdmin(const QString &adminName);
void applyUser(const UserRow &row);
Module1::UserRights rightsOf(const UserRow &row);

// The logged-out state of the start of a run.
void resetState();

}
