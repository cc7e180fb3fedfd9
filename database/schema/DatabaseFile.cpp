#include "database/schema/DatabaseFile.h"

#include "database/schema/SqlRunner.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <sodium.h>
#include <sqlite3.h>

namespace DatabaseFile {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString defaultPassword()
{
    return QStringLiteral("qwalmu7316");
}

QString hashPassword(const QString &password)
{
    if (sodium_init() < 0)
        return {};
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    if (sodium_init() < 0 || hash.isEmpty())
        return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

bool writePasswordHash(sqlite3 *db, const QString &password, QString *error)
{
    const QString hash = hashPassword(password);
    if (hash.isEmpty()) {
        setError(error, QStringLiteral("The password could not be hashed."));
        return false;
    }
    SqliteRunner run(db);
    const bool ok = run.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS DatabasePassword (PwdHash TEXT NOT NULL)"))
                    && run.exec(QStringLiteral("DELETE FROM DatabasePassword"))
                    && run.exec(QStringLiteral("INSERT INTO DatabasePassword (PwdHash) VALUES (?)"), {hash});
    if (!ok)
        setError(error, run.lastError());
    return ok;
}

PasswordCheck checkPassword(sqlite3 *db, const QString &password)
{
    SqliteRunner run(db);
    const QVariant hash = run.scalar(QStringLiteral("SELECT PwdHash FROM DatabasePassword LIMIT 1"));
    if (hash.isNull())
        return PasswordCheck::NoHash;
    return verifyPassword(hash.toString(), password) ? PasswordCheck::Match : PasswordCheck::Wrong;
}

bool copyFile(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Can not open %1: %2").arg(source, in.errorString()));
        return false;
    }
    const QFileInfo info(target);
    // QTemporaryFile creates its file with mode 0600.
    QTemporaryFile out(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
    if (!out.open()) {
        setError(error, QStringLiteral("Can not create %1: %2").arg(target, out.errorString()));
        return false;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(chunk) != chunk.size()) {
            setError(error, QStringLiteral("Can not write %1: %2").arg(target, out.errorString()));
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("Can not read %1: %2").arg(source, in.errorString()));
        return false;
    }
    if (!out.flush()) {
        setError(error, QStringLiteral("Can not write %1: %2").arg(target, out.errorString()));
        return false;
    }
    out.close();
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        setError(error, QStringLiteral("Can not replace %1.").arg(target));
        return false;
    }
    out.setAutoRemove(false);
    return true;
}

bool createFromTemplate(const QString &target, const QString &password, QString *error, const QString &templatePath)
{
    const QString source = templatePath.isEmpty() ? ProgramFolder::shippedFile(QStringLiteral("Tinvent.ddb")) : templatePath;
    if (source.isEmpty() || !QFile::exists(source)) {
        setError(error, QStringLiteral("The template database file \"Tinvent.ddb\" is missing."));
        return false;
    }
    if (!copyFile(source, target, error))
        return false;
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(target);
    bool ok = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (!ok)
        setError(error, QString::fromUtf8(sqlite3_errmsg(db)));
    else
        ok = writePasswordHash(db, password, error);
    sqlite3_close(db);
    if (!ok)
        QFile::remove(target);
    return ok;
}

}
