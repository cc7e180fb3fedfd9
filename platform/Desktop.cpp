/*
 * Reaches the desktop through installed programs and Qt's services: sound players, the per-user
 * store, the data folder and the opening of addresses and files. ShellOpen() asks MayShellOpen()
 * first, and that check limits local files to a few folders.
 */
#include "platform/Desktop.h"

#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Multimedia {

int PlaySound(const QString &file, bool wait)
{
    if (!QFileInfo(file).isFile())
        return 0;
    // The first player found is used; if it fails, the next one is not tried.
    for (const char *player : {"pw-play", "paplay", "aplay"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (program.isEmpty())
            continue;
        QStringList args;
        if (program.endsWith(QLatin1String("aplay")))
            args << QStringLiteral("-q");
        // The "--" ends the options, so a file name that begins with a dash is still taken as a
        // file.
        args << QStringLiteral("--") << file;
        // With wait the result is the player's exit code; without it, only whether the player
        // started.
        if (wait)
            return QProcess::execute(program, args) == 0 ? 1 : 0;
        return QProcess::startDetached(program, args) ? 1 : 0;
    }
    return 0;
}

QString GetShortPath(const QString &path)
{
    return QFileInfo::exists(path) ? path : QString();
}

}

namespace modReg {

QVariant GetRegistryString(const QString &, const QString &subkey, const QString &name)
{
    // The marker is a default no real value is expected to equal, so a stored empty text can be
    // told from a missing value.
    const QString marker = QStringLiteral("\x01none");
    const QString v = UserStore::GetSetting(subkey, name, marker);
    return v == marker ? QVariant() : QVariant(v);
}

QString ReadRegistryPath(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(u'\\');
    // Refuses a path with no section or no name. "A\B\C" is read as section "A\B" and name "C".
    if (cut <= 0 || cut == path.size() - 1)
        return {};
    return GetRegistryString({}, path.left(cut), path.mid(cut + 1)).toString();
}

}

namespace modINI {

QString GetLocalAppDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

}

namespace Module1 {

bool MayShellOpen(const QUrl &target)
{
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return target.isValid();
    if (!target.isLocalFile())
        return false;
    const QFileInfo file(target.toLocalFile());
    if (!file.isFile() || file.isExecutable())
        return false;
    // The canonical path has links and ".." resolved, so the comparison below uses the file's real
    // place.
    const QString path = file.canonicalFilePath();
    QStringList roots = {ProgramFolder::path(), QDir::tempPath()};
    const QString shipped = ProgramFolder::shippedFile(QStringLiteral("Tinvent.ddb"));
    if (!shipped.isEmpty())
        roots << QFileInfo(shipped).absolutePath();
    for (const QString &root : std::as_const(roots)) {
        const QString r = QFileInfo(root).canonicalFilePath();
        // A folder that does not exist gives an empty text, and adding the slash to that would
        // match every absolute path. The slash itself keeps /opt/app from matching /opt/app2/x.
        if (!r.isEmpty() && path.startsWith(r + u'/'))
            return true;
    }
    return false;
}

bool ShellOpen(const QUrl &target)
{
    return MayShellOpen(target) && QDesktopServices::openUrl(target);
}

}
