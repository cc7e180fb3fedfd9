#include "database/schema/DatabaseFile.h"

#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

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
    try {
        auto c = ado::Connection::create();
        c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;")
                    .arg(ado::Connection::quoteValue(target), ado::Connection::quoteValue(defaultPassword())));
        c->setDatabasePassword(password);
        c->Close();
    } catch (const ado::Error &e) {
        setError(error, e.description());
        QFile::remove(target);
        return false;
    }
    return true;
}

}
