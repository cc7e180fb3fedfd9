#pragma once

#include <QString>

struct sqlite3;

// Database files: the password hash they keep, and new files made by copying
// a shipped file (the template for a new database file, the demo file on the
// first run).
//
// A database file keeps a salted hash of its password in the one-row table
// DatabasePassword (column PwdHash, an Argon2id string of libsodium's
// crypto_pwhash_str). Opening a file checks the configured password against
// it; a wrong password fails the open.
namespace DatabaseFile {

// The database password a file gets when none is configured.
QString defaultPassword();

// Argon2id hash string of a password (interactive limits); empty on failure.
QString hashPassword(const QString &password);
bool verifyPassword(const QString &hash, const QString &password);

// Creates the DatabasePassword table when missing and stores the hash of the
// password as its only row.
bool writePasswordHash(sqlite3 *db, const QString &password, QString *error = nullptr);

enum class PasswordCheck { Match, Wrong, NoHash };
// NoHash when the file keeps no password hash (table missing or empty).
PasswordCheck checkPassword(sqlite3 *db, const QString &password);

// Copies a database file to target, replacing it, readable and writable by
// its owner only (0600). The copy is written beside the target and renamed
// over it, so a failure leaves any old target as it was.
bool copyFile(const QString &source, const QString &target, QString *error = nullptr);

// The core of "new database file": copies the template to target (0600) and
// stores the hash of the given database password in the copy, with a fresh
// salt. An empty templatePath means the shipped "Tinvent.ddb".
bool createFromTemplate(const QString &target, const QString &password, QString *error = nullptr,
                        const QString &templatePath = {});

}
