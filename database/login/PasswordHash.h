#pragma once

#include "platform/ado/Connection.h"

#include <QString>

// Passwords of the administrator (Company.AdminPwd) and of the users
// (Users.UserPwd) are kept as salted Argon2id hashes in libsodium's string
// form, never as the password itself. An empty password stays empty: a blank
// AdminPwd is what tells the connection routine that no login is needed.
namespace PasswordHash {

// The hash of a password; "" for "".
QString hash(const QString &password);
// True when the stored text is a hash of this program.
bool isHash(const QString &stored);
// True when the typed text is the password of the stored value. An empty
// stored value matches only an empty text.
bool verify(const QString &typed, const QString &stored);

// Replaces passwords still kept in the clear (databases of older versions)
// by hashes of their trimmed text, in one transaction; the comparisons of the
// login use trimmed stored passwords, so the same passwords keep working.
// Returns how many values were replaced.
int migrateClearPasswords(const ado::ConnectionPtr &connection);

}
