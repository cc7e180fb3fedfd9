/*
 * Copies database files and turns a copy of the template into a new database with a password of
 * its own. createFromTemplate finds the template, makes sure no other connection holds the target,
 * lets copyFile put the copy in place, and then opens that copy to store the caller's password.
 * Each failure returns false and puts a text in error, which may be null.
 */
#include "database/schema/DatabaseFile.h"

#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "platform/ado/FileInUseMark.h"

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
    // The temporary file is made in the target's own folder, because a rename cannot move a file
    // from one file system to another.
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
        // A read error ends the loop here and is reported below it; an empty chunk without an
        // error writes nothing.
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
    // Writes are buffered, so a full disk may show only here. The rename must wait until this has
    // passed.
    if (!out.flush()) {
        setError(error, QStringLiteral("Can not write %1: %2").arg(target, out.errorString()));
        return false;
    }
    out.close();
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        setError(error, QStringLiteral("Can not replace %1.").arg(target));
        return false;
    }
    // Up to here each return lets the destructor delete the unfinished copy, so removal is
    // switched off only once the rename has succeeded.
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
    {
        // No workstation may have the file open while it is replaced: one
        // that had would go on with a file that is gone and could not save.
        // The mark is held until the copy is in place, so that none opens
        // the old file meanwhile; it is let go before the new file is opened.
        ado::FileInUseMark inUse;
        // A target that does not exist yet needs no mark, and of the outcomes only Held refuses
        // the copy.
        if (QFile::exists(target)
            && inUse.take(target, ado::FileInUseMark::Mode::Exclusive, 0) == ado::FileInUseMark::Outcome::Held) {
            setError(error, QStringLiteral("The database file %1 is open on another workstation (or in another window "
                                           "of the program), so it was not replaced: the file is as it was. Close the "
                                           "program there, or open another database there, and make the new database "
                                           "file again.")
                                .arg(QDir::toNativeSeparators(target)));
            return false;
        }
        if (!copyFile(source, target, error))
            return false;
    }
    // The copy still has the template's password, so it is opened with the default one before the
    // new one is stored.
    try {
        auto c = ado::Connection::create();
        c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;")
                    .arg(ado::Connection::quoteValue(target), ado::Connection::quoteValue(defaultPassword())));
        c->setDatabasePassword(password);
        c->Close();
    } catch (const ado::Error &e) {
        // The old target is already replaced at this point, so removing the copy leaves no file
        // under this name.
        setError(error, e.description());
        QFile::remove(target);
        return false;
    }
    return true;
}

}
