#pragma once

#include <QByteArray>
#include <QString>

// The one place that hashes and checks passwords: Argon2id through the
// sodium library, with its interactive limits. The hash is the library's
// self-describing text ("$argon2id$v=19$m=…"), so every hash stored so far
// keeps verifying whatever limits later hashes use.
namespace Argon2 {

enum class Status {
    Ok,
    LibraryNotStarted,  // the sodium library could not be initialised
    OutOfMemory,        // the library could not get the memory the hash needs
};

// The work and memory a new hash costs.
struct Limits
{
    unsigned long long operations = 0;
    unsigned long long memory = 0; // bytes
};

// The program's limits: the library's interactive ones.
Limits defaultLimits();
// The least the library allows: for test programs and the database files
// their tests copy, never for a user's password.
Limits cheapestLimits();
// The limits new hashes are made with (the defaults until set). Set only by
// test programs; no setting of the program reaches it.
Limits limits();
void setLimits(const Limits &limits);

// True once the library is initialised (done on the first call of a run).
bool ready();

// Hashes password into *out (untouched unless Ok), with limits().
Status hash(const QByteArray &password, QString *out);

// True when stored is a hash of this kind.
bool isHash(const QString &stored);

// True when password matches stored (false for anything the library cannot
// read as a hash, or when the library cannot be started).
bool verify(const QByteArray &stored, const QByteArray &password);

}
