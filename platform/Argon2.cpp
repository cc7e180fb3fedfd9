/*
 * Hashes and checks passwords with the sodium library. New hashes take their cost from one set of
 * limits shared by the whole process, while verify() relies on the cost written in the stored
 * text. Both go through ready() first, so callers need no start-up call.
 */
#include "platform/Argon2.h"

#include <sodium.h>

namespace Argon2 {

namespace {
Limits &current()
{
    // Made on first use, so it is ready even for code that runs before main().
    static Limits limits = defaultLimits();
    return limits;
}
}

Limits defaultLimits()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

Limits cheapestLimits()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

Limits limits()
{
    return current();
}

void setLimits(const Limits &limits)
{
    current() = limits;
}

bool ready()
{
    // sodium_init() gives 1 when the library was already started, which also counts as success.
    // The outcome is kept, so a failed start is not tried again.
    static const bool started = sodium_init() >= 0;
    return started;
}

Status hash(const QByteArray &password, QString *out)
{
    if (!ready())
        return Status::LibraryNotStarted;
    char text[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(text, password.constData(), quint64(password.size()), current().operations,
                          size_t(current().memory))
        != 0)
        return Status::OutOfMemory;
    *out = QString::fromLatin1(text);
    return Status::Ok;
}

bool isHash(const QString &stored)
{
    // Looks at the prefix only; a damaged hash still passes here and fails in verify().
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool verify(const QByteArray &stored, const QByteArray &password)
{
    // The library reads the hash as a C string (QByteArray's data ends in a
    // zero) and refuses anything it cannot parse.
    if (!ready() || stored.isEmpty())
        return false;
    return crypto_pwhash_str_verify(stored.constData(), password.constData(), quint64(password.size())) == 0;
}

}
