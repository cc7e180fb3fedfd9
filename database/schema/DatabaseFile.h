#pragma once

#include <QString>

// Database files: the password hash they keep, and new files made by copying
// a shipped file (the template for a new database file, the demo file on the
// first run).
//
// A database file keeps a salted hash of its password (see
// ado::Connection::setDatabasePassword); opening a file checks the configured
// password against it, and a wrong password fails the open.
namespace DatabaseFile {

// The database password a file gets when none is configured (the shipped
// template and demo files have it).
QString defaultPassword();

// Copies a database file to target, replacing it, readable and writable by
// its owner only (0600). The copy is written beside the target and renamed
// over it, so a failure leaves any old target as it was.
bool copyFile(const QString &source, const QString &target, QString *error = nullptr);

// The core of "new database file": copies the template to target (0600) and
// stores the hash of the given database password in the copy, with a fresh
// salt. An empty templatePath means the shipped "Tinvent.ddb"; the template
// opens with the default database password. A target that a connection of
// the program has open (on any workstation) is not replaced: false, and the
// error says so.
bool createFromTemplate(const QString &target, const QString &password, QString *error = nullptr,
                        const QString &templatePath = {});

}
