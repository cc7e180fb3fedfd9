/*
 * Keeps the main window's position between runs and does the file work around a run. restore and
 * save exchange bounds in twips with the per-user store, and toPixels and toTwips convert them for
 * the screen. CopyDemoDatabase supplies a first database, and AutoBackupDatabase zips the
 * configured one. runExit ties the exit steps together in a fixed order, with each step wrapped so
 * that an error in one does not stop the next.
 */
#include "mainwindow/MainState.h"

#include "database/admin/FileAdmin.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"

#include <QCursor>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace MainState {

namespace {
const QString section = QStringLiteral("Settings");

// The fallback serves twice: as the value of a missing key and as the result for text that is not
// a number. A fraction is cut off, so "1000.7" gives 1000.
int readBound(const char *key, int fallback)
{
    bool ok = false;
    const float v = UserStore::GetSetting(section, QString::fromUtf8(key), QString::number(fallback)).trimmed().toFloat(&ok);
    return ok ? int(v) : fallback;
}

template <typename F>
void guarded(F &&step)
{
    try {
        step();
    } catch (const std::exception &e) {
        // Exit goes on whatever a step does; what failed goes to the log.
        qWarning("Exit: %s", e.what());
    }
}
}

QString settingsFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

Bounds restore()
{
    Bounds b;
    bool ok = false;
    const int maximized = UserStore::GetSetting(section, QStringLiteral("Maximized"), QStringLiteral("0")).trimmed().toInt(&ok);
    // The saved bounds are not read in this case: twips keeps its defaults and stored stays false,
    // so check maximized before the other two.
    if (ok && maximized == 1) {
        b.maximized = true;
        return b;
    }
    b.twips = QRect(readBound("MainLeft", 1000), readBound("MainTop", 1000), readBound("MainWidth", 10500),
                    readBound("MainHeight", 6500));
    // Read again with an empty default, because after readBound a width of 10500 could be either
    // saved or the fallback. Both sizes must be present.
    b.stored = !UserStore::GetSetting(section, QStringLiteral("MainWidth"), QString()).trimmed().isEmpty()
        && !UserStore::GetSetting(section, QStringLiteral("MainHeight"), QString()).trimmed().isEmpty();
    return b;
}

QRect firstStartPixels(const QRect &available)
{
    // Each side is limited on its own: an area of 1280 x 680 gives a window of 1024 x 680.
    QRect r(QPoint(0, 0), QSize(1024, 700).boundedTo(available.size()));
    r.moveCenter(available.center());
    return r;
}

void save(bool minimized, bool maximized, const QRect &twips)
{
    // A minimized window leaves the last saved bounds in place, so the next start gets a usable
    // position.
    if (!minimized) {
        UserStore::SaveSetting(section, QStringLiteral("MainLeft"), QString::number(twips.x()));
        UserStore::SaveSetting(section, QStringLiteral("MainTop"), QString::number(twips.y()));
        UserStore::SaveSetting(section, QStringLiteral("MainWidth"), QString::number(twips.width()));
        UserStore::SaveSetting(section, QStringLiteral("MainHeight"), QString::number(twips.height()));
    }
    UserStore::SaveSetting(section, QStringLiteral("Maximized"), maximized ? QStringLiteral("1") : QStringLiteral("0"));
}

QRect toPixels(const QRect &t)
{
    // Adding 7 before dividing by 15 rounds positive values to the nearest pixel: 1000 twips give
    // 1007 / 15 = 67, where plain division would give 66.
    auto px = [](int v) { return (v + TwipsPerPixel / 2) / TwipsPerPixel; };
    return QRect(px(t.x()), px(t.y()), px(t.width()), px(t.height()));
}

QRect toTwips(const QRect &p)
{
    return QRect(p.x() * TwipsPerPixel, p.y() * TwipsPerPixel, p.width() * TwipsPerPixel, p.height() * TwipsPerPixel);
}

QString ProgramFolderNotice()
{
    const QString asked = ProgramFolder::unwritableOverride();
    if (asked.isEmpty())
        return {};
    return QStringLiteral("The program folder %1 can't be written. The program keeps its settings and its "
                          "database file in %2 instead.")
        .arg(QDir::toNativeSeparators(asked), QDir::toNativeSeparators(ProgramFolder::path()));
}

void CopyDemoDatabase()
{
    const QString target = ProgramFolder::file(QStringLiteral("Invent.idb"));
    if (QFileInfo::exists(target))
        return;
    const QString demo = ProgramFolder::shippedFile(QStringLiteral("Dinvent.ddb"));
    if (demo.isEmpty() || !QFileInfo(demo).isFile())
        return;
    // Copy beside the target first so that a failed copy leaves no half file.
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a partial file left by an interrupted run would block
    // every later copy.
    QFile::remove(partial);
    if (QFile::copy(demo, partial)) {
        // The copy takes over the permissions of its source; a read-only demo file would otherwise
        // become a database that can't be written.
        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
        if (!QFile::rename(partial, target))
            QFile::remove(partial);
    }
}

QString autoBackupArchive(const QString &fileBackup, const QDate &date)
{
    // completeBaseName drops only the last suffix: "shop.old.zip" gives "shop.old" plus the eight
    // digits of the date. Two backups on one day therefore get the same name.
    const QFileInfo info(fileBackup);
    return QDir(info.path()).filePath(info.completeBaseName() + date.toString(QStringLiteral("yyyyMMdd"))
                                      + QStringLiteral(".zip"));
}

void AutoBackupDatabase(const QDate &today)
{
    const QString ini = settingsFile();
    const QString database = modINI::ReadIniValue(ini, QStringLiteral("InventoryMain"), QStringLiteral("Database"),
                                                  ProgramFolder::file(QStringLiteral("Invent.idb")));
    const QString fileBackup = modINI::ReadIniValue(ini, QStringLiteral("CompanyForm"), QStringLiteral("FileBackup"), {});
    if (fileBackup.isEmpty() || !QFileInfo(database).isFile())
        return;
    // The hourglass only where there is a screen: a cursor call on an
    // application without one reads memory that is not there.
    const bool cursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    // The same backup as the File menu's: a consistent copy of the database
    // file, zipped under its bare name.
    const bool ok = FileAdmin::backupDatabaseFile(database, autoBackupArchive(fileBackup, today),
                                                  ProgramFolder::file(QStringLiteral("TMP")), {}, &error);
    // Restored before the message box below, so that the user does not answer it under an
    // hourglass.
    if (cursor)
        QGuiApplication::restoreOverrideCursor();
    if (!ok)
        Dialogs::MsgBox(error);
}

void runExit(const ExitWindow &window, const QDate &today)
{
    AppContext &s = AppContext::current();
    guarded([&] { if (s.shell.UnhookAllGrids) s.shell.UnhookAllGrids(); });
    guarded([&] { if (s.shell.releaseRecordsets) s.shell.releaseRecordsets(); });
    // Closing comes before the backup step, so the shared connection is no longer open when the
    // database file is copied. The caption changes only if there was a connection.
    guarded([&] {
        if (s.database.connectionExists && s.database.connectionExists()) {
            if (s.database.closeConnection)
                s.database.closeConnection();
            if (window.setCaption)
                window.setCaption(QStringLiteral("Reredodid Orozev"));
        }
    });
    guarded([&] { save(window.minimized, window.maximized, window.twips); });
    guarded([&] {
        const QString autoBackup = modINI::ReadIniValue(settingsFile(), QStringLiteral("CompanyForm"),
                                                        QStringLiteral("AutoBackup"), QStringLiteral("0"));
        // databaseIsFile is asked after the connection was closed, so its hook must be able to
        // answer without one.
        if (autoBackup == QLatin1String("1") && s.database.databaseIsFile && s.database.databaseIsFile())
            AutoBackupDatabase(today);
    });
}

}
