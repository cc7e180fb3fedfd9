/*
 * Finds the folders for settings, per-user files and shipped files from environment variables, the
 * executable's place and the home folder. Nothing is remembered between calls: each one reads the
 * environment and tests the folders again, and may create a folder on the way. path() is the base
 * of file() and the first place shippedFile() looks.
 */
#include "platform/ProgramFolder.h"
#include "platform/ProgramName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool writableFolder(const QString &dir)
{
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

QString dataFolder()
{
    const QString data = QDir::homePath() + QStringLiteral("/.local/share/" TRO_PROGRAM_NAME);
    QDir().mkpath(data);
    return data;
}

QString executableDir()
{
    // applicationDirPath() needs the application object, so a call made before it exists gets the
    // current folder.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

}

namespace ProgramFolder {

QString path()
{
    const QString overridden = qEnvironmentVariable("TRO_PROGRAM_DIR");
    if (!overridden.isEmpty()) {
        QDir().mkpath(overridden);
        if (writableFolder(overridden))
            return QDir::cleanPath(overridden);
        return dataFolder();
    }
    const QString exeDir = executableDir();
    if (QFileInfo(exeDir).isWritable())
        return exeDir;
    return dataFolder();
}

QString unwritableOverride()
{
    const QString overridden = qEnvironmentVariable("TRO_PROGRAM_DIR");
    if (overridden.isEmpty())
        return {};
    // Created first, as path() does, so that a folder that was merely missing is not reported as
    // unwritable.
    QDir().mkpath(overridden);
    return writableFolder(overridden) ? QString() : QDir::cleanPath(overridden);
}

QString file(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

QString userFiles()
{
    QString dir = qEnvironmentVariable("TRO_USER_FILES");
    if (dir.isEmpty())
        dir = dataFolder() + QStringLiteral("/Files");
    QDir().mkpath(dir);
    // Runs on every call, so a folder that already existed with a wider mode is narrowed too.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QDir::cleanPath(dir);
}

QString userFile(const QString &name)
{
    return userFiles() + QLatin1Char('/') + name;
}

QString shippedFile(const QString &name)
{
    QStringList dirs{path()};
    const QString ship = qEnvironmentVariable("TRO_SHIP_DIR");
    if (!ship.isEmpty())
        dirs << ship;
    dirs << executableDir();
    for (const QString &dir : dirs) {
        const QString candidate = dir + QLatin1Char('/') + name;
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

}
