/*
 * Runs the three import commands from the question to the user through to the reopened database.
 * Both sibling-edition imports go through chooseSource and openChecked before they touch the
 * current connection, then save the settings, switch the program to a new database and let run()
 * copy into Module1::mConn. When opening or copying fails, they remove what was made, write the
 * saved settings back and reopen the previous database. The merge instead writes into the server
 * database already open, so it has no settings or connection to put back. After success, notifyAll
 * tells the rest of the program that its documents changed.
 */
#include "editionimport/ImportCommands.h"

#include "core/AppContext.h"
#include "core/DocumentChanges.h"
#include "core/Module1.h"
#include "database/admin/FileAdmin.h"
#include "database/schema/DatabaseFile.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "editionimport/source/SourceConnections.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace EditionImport {

namespace {

// The commands read, write and put back their settings in this one section, so a key saved by
// saveSetting is the same one restoreSetting writes.
const QString kSection = QStringLiteral("InventoryMain");

QString ini()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

QString readSetting(const QString &key, const QString &def)
{
    return modINI::ReadIniValue(ini(), kSection, key, def);
}

void writeSetting(const QString &key, const QString &value)
{
    modINI::WriteIniValue(ini(), kSection, key, value);
}

// The raw text of a setting, and whether the file holds it at all.
struct Saved
{
    QString value;
    bool present = false;
};

// Tells a setting that is missing from one that is there but empty, which a plain default of ""
// could not do.
Saved saveSetting(const QString &key)
{
    // The marker is handed over as the default, so getting it back means the key was not found.
    // The control characters around it keep it from matching a typed value: a stored "missing"
    // still counts as present.
    const QString marker = QStringLiteral("\x01missing\x01");
    const QString v = modINI::ReadIniValue(ini(), kSection, key, marker);
    return v == marker ? Saved{} : Saved{v, true};
}

void restoreSetting(const QString &key, const Saved &saved)
{
    writeSetting(key, saved.present ? saved.value : QString());
}

// Adds the extension only when the name has none: "stock" becomes "stock.idb", while "stock.db"
// stays. An empty path stays empty, so the caller can still recognise a cancelled dialog.
QString withExtension(QString path, const QString &ext)
{
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + ext;
    return path;
}

// Whether two paths lead to the same file, even when they are written differently or one goes
// through a link.
bool samePath(const QString &a, const QString &b)
{
    // canonicalFilePath resolves links and ".." but gives "" for a file that does not exist. Two
    // missing files would therefore look equal without the isEmpty test.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && ca == cb)
        return true;
    // For files not there yet only the spelling can be compared: "/data/x/../a.idb" and
    // "/data/a.idb" both clean to "/data/a.idb". The comparison respects case.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

QString sourcePassword(Edition edition)
{
    return edition == Edition::Pelkin ? Module1::PelkinDatabasePassword() : Module1::MorlenDatabasePassword();
}

// Opens the chosen source and checks its administrator. Null when the
// command ends (the user has been told why, or cancelled).
std::unique_ptr<SourceDatabase> openChecked(const QString &path, const QString &password, const CommandHost &host)
{
    std::unique_ptr<SourceDatabase> source;
    try {
        source = openSourceFile(path, password);
        // This has to come before sourceAdmin, which answers a missing Company table with an empty
        // administrator, and that would count as one who needs no password. The error thrown here
        // ends in the catch below, like a failure to open.
        if (!source->hasTable(QStringLiteral("Company")))
            throw ado::Error(QStringLiteral("The file has no Company table."));
        // The whole source is checked before the run: a damaged page outside
        // the tables read would otherwise go unnoticed.
        const QString damage = source->damage();
        if (!damage.isEmpty()) {
            Dialogs::MsgBox(QStringLiteral("The source database %1 is damaged (%2). Nothing was imported: restore it "
                                           "from a backup copy, then import again.")
                                .arg(path, damage),
                            Dialogs::Critical, QStringLiteral("Import"));
            return nullptr;
        }
        // Asked last, so the user types a password only for a file that opened and was found
        // whole. A source without an administrator password goes through with no prompt.
        const SourceAdmin admin = sourceAdmin(*source);
        if (admin.required()) {
            QString name = admin.name, typed;
            // The name starts as the stored one, so the prompt can offer it. A host that supplies
            // no prompt counts as a cancel, and neither case shows a message.
            if (!host.askSourceAdmin || !host.askSourceAdmin(path, admin.name, name, typed))
                return nullptr;
            if (!checkSourceAdmin(admin, name, typed)) {
                Dialogs::MsgBox(QStringLiteral("The administrator name or password of the source database is not right. "
                                               "Nothing was imported."),
                                Dialogs::Exclamation, QStringLiteral("Import"));
                return nullptr;
            }
        }
    } catch (const std::exception &e) {
        // The source is the database that failed: the message names it.
        Dialogs::MsgBox(QStringLiteral("Not connect with source Database %1").arg(QDir::toNativeSeparators(path))
                        + QStringLiteral("\n\n") + QString::fromUtf8(e.what()));
        return nullptr;
    }
    return source;
}

// The items brought over without their bar code (another item holds it), as
// the end of a message: "" when there are none.
QString barCodesLeftOutText(const QStringList &items)
{
    if (items.isEmpty())
        return {};
    return QStringLiteral("\n\nBrought over without their bar code, because another item has it (a bar code belongs "
                          "to one item only): ")
        + items.join(QStringLiteral(", "));
}

// Copies the database; returns the items brought over without their bar code.
QStringList run(Edition edition, ado::Connection &dest, const SourceDatabase &source, Target target,
                const CommandHost &host)
{
    // The run fills this list through the pointer in the options, so it must outlive the call.
    // When the run throws, the list is lost with it, which fits: nothing was brought over then.
    QStringList leftOut;
    RunOptions options;
    options.target = target;
    options.progress = host.progress;
    options.barCodesLeftOut = &leftOut;
    if (edition == Edition::Pelkin)
        runPelkin(dest, source, options);
    else
        runMorlen(dest, source, options);
    return leftOut;
}

// Called only after a run has returned, when its transaction is complete, so whoever reloads on
// the notice finds the new rows.
void notifyAll()
{
    for (const char *kind : {"Invoice", "Order", "SaleReceipt", "POrder", "Receiver", "Payment", "PaymentVen", "WorkOrder", "Transfer"})
        DocumentChanges::notify(QString::fromLatin1(kind));
}

// Brackets a run with the host's busy signal. Because the end is sent from the destructor, it also
// goes out when the run throws, and before the catch block shows its message. Only a reference is
// kept, so the host must outlive the object.
struct Busy
{
    const CommandHost &host;
    explicit Busy(const CommandHost &h) : host(h)
    {
        if (host.busy)
            host.busy(true);
    }
    ~Busy()
    {
        if (host.busy)
            host.busy(false);
    }
};

// How the chosen file's path is kept in the settings: the database-file
// import always keeps it between apostrophes, the server import only for
// the Pelkin edition.
enum class SettingQuotes { Always, PelkinOnly };

// Asks for the older edition's database (starting in the folder used last),
// opens it with that edition's administrator password and remembers the path.
// Null when the user cancelled or the file was refused (already said).
std::unique_ptr<SourceDatabase> chooseSource(Edition edition, const CommandHost &host, SettingQuotes quotes)
{
    // The edition decides the settings key, the dialog's title and file filter, and the password
    // the file is opened with. They have to change together.
    const bool pelkin = edition == Edition::Pelkin;
    const QString lastKey = pelkin ? QStringLiteral("DatabaseUlbeno") : QStringLiteral("DatabaseMorva");
    const QString path = Dialogs::GetOpenFileName(
        pelkin ? QStringLiteral("Open Pelkin Reredodid orozev database") : QStringLiteral("Open Morlen Reredodid orozev database"),
        pelkin ? QStringLiteral("MS Access Database Files (*.idb)|*.idb") : QStringLiteral("MS Access Database Files (*.mdb)|*.mdb"),
        readSetting(lastKey, ProgramFolder::path()));
    if (path.isEmpty())
        return {};
    std::unique_ptr<SourceDatabase> source = openChecked(path, sourcePassword(edition), host);
    if (!source)
        return {};
    const bool quoted = quotes == SettingQuotes::Always || pelkin;
    // Written only once the file has opened and its administrator was accepted, so a refused file
    // does not replace the remembered path.
    writeSetting(lastKey, quoted ? u'\'' + path + u'\'' : path);
    return source;
}

}

// For example, the description "duplicate key" with marker 7 gives "duplicate key ep=7".
QString mergeErrorText(const QString &description, int marker)
{
    return description + QStringLiteral(" ep=") + QString::number(marker);
}

// Up to the replace question nothing has changed but the remembered source path, so each earlier
// exit simply returns. From the moment the current connection is closed, an exit on failure has to
// go through reopenPrevious.
bool importToDatabaseFile(Edition edition, const CommandHost &host)
{
    AppContext &app = AppContext::current();
    const bool pelkin = edition == Edition::Pelkin;
    const QString title = pelkin ? QStringLiteral("ImportPelkin") : QStringLiteral("ImportMorva");
    if (!Module1::ConnectionAlive(title, app.database.CheckmConn))
        return false;
    const std::unique_ptr<SourceDatabase> source = chooseSource(edition, host, SettingQuotes::Always);
    if (!source)
        return false;

    // The new database is a copy of the template, never the template itself.
    const QString templ = ProgramFolder::shippedFile(QStringLiteral("Tinvent.ddb"));
    if (templ.isEmpty()) {
        Dialogs::MsgBox(QStringLiteral("The template database Tinvent.ddb is missing from the program folder, "
                                       "so no new database can be made. Nothing was imported."),
                        Dialogs::Critical, title);
        return false;
    }
    // The extension is added before the checks below, so they test the name that will really be
    // written. With "stock" typed, it is "stock.idb" that is compared with the template and looked
    // for on disk.
    const QString chosen = withExtension(
        Dialogs::GetSaveFileName(QStringLiteral("Create new database"), QStringLiteral("Database Files (*.idb)|*.idb"),
                                 ProgramFolder::file(FileAdmin::newFileName(QDate::currentDate()))),
        QStringLiteral("idb"));
    if (chosen.isEmpty())
        return false;
    if (samePath(chosen, templ)) {
        Dialogs::MsgBox(QStringLiteral("The template database cannot receive an import. Choose another file name."),
                        Dialogs::Exclamation, title);
        return false;
    }
    // Remembered now, because the file is moved aside later and a fresh test of the disk would
    // then give another answer. "No" is the default button, and anything but "Yes" ends the
    // command.
    const bool replacing = QFileInfo::exists(chosen);
    if (replacing
        && Dialogs::MsgBox(QStringLiteral("Are you sure you want to replace existing file?"),
                           int(Dialogs::YesNo) | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Save"))
            != Dialogs::Yes)
        return false;

    // Taken before the first write to either key; afterwards the old values could no longer be
    // read. Without a stored type the previous database counts as kind "1", the database file.
    const Saved previousDatabase = saveSetting(QStringLiteral("Database"));
    const Saved previousType = saveSetting(QStringLiteral("Type"));
    const QString previousKind = previousType.present ? previousType.value : QStringLiteral("1");
    if (host.showMainForm)
        host.showMainForm();
    // The chosen file may be the very database in use, so the connection is closed before that
    // file is renamed.
    if (app.database.connectionExists())
        app.database.closeConnection();
    Module1::SetMainCaption(QStringLiteral("Reredodid Orozev"));

    // A file being replaced is kept aside until the import has succeeded.
    const QString aside = chosen + QStringLiteral(".before-import");
    // The way back for the failures below. The connection goes first, as it may hold the new file
    // open, and the settings are written back before the connection is configured and opened
    // again.
    auto reopenPrevious = [&] {
        if (app.database.connectionExists())
            app.database.closeConnection();
        // QFile::rename does not overwrite an existing file, so the name must be free before the
        // kept file can return to it.
        QFile::remove(chosen);
        if (replacing)
            QFile::rename(aside, chosen);
        restoreSetting(QStringLiteral("Database"), previousDatabase);
        restoreSetting(QStringLiteral("Type"), previousType);
        ModuleSQL::ClearSchemaUpgraded();
        app.database.ConfigureConnection(previousKind);
        app.database.OpenConnection();
    };
    if (replacing) {
        QFile::remove(aside);
        if (!QFile::rename(chosen, aside)) {
            Dialogs::MsgBox(QStringLiteral("The file ") + chosen + QStringLiteral(" cannot be replaced."), Dialogs::Critical, title);
            reopenPrevious();
            return false;
        }
    }
    QString error;
    if (!DatabaseFile::createFromTemplate(chosen, Module1::DatabasePassword(), &error, templ)) {
        reopenPrevious();
        Dialogs::MsgBox(error);
        return false;
    }
    writeSetting(QStringLiteral("Database"), u'\'' + chosen + u'\'');
    ModuleSQL::ClearSchemaUpgraded();
    app.database.ConfigureConnection(QStringLiteral("1"));
    // The pointer is tested too, because the run below dereferences it.
    if (!app.database.OpenConnection() || !Module1::mConn) {
        reopenPrevious();
        Dialogs::MsgBox(QStringLiteral("The new database ") + chosen + QStringLiteral(" cannot be opened. Nothing was imported."));
        return false;
    }
    QStringList leftOut;
    try {
        Busy busy(host);
        leftOut = run(edition, *Module1::mConn, *source, Target::DatabaseFile, host);
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        // The previous database is open again before the message appears, so what the message says
        // is already true while the user reads it.
        reopenPrevious();
        Dialogs::MsgBox(why + QStringLiteral("\n\nThe new database was removed; the previous database is open again."));
        return false;
    }
    // The kept copy goes only here, after the whole run has succeeded; until then reopenPrevious
    // needs it.
    if (replacing)
        QFile::remove(aside);
    notifyAll();
    if (host.refreshMainWindow)
        host.refreshMainWindow();
    if (!leftOut.isEmpty())
        Dialogs::MsgBox(QStringLiteral("Import finished") + barCodesLeftOutText(leftOut), Dialogs::Information, title);
    return true;
}

// Follows the same course as the database-file import, but the host makes and removes the
// database, and all failures after that meet in one block at the end.
bool importToServerDatabase(Edition edition, const CommandHost &host)
{
    AppContext &app = AppContext::current();
    const bool pelkin = edition == Edition::Pelkin;
    const QString title = pelkin ? QStringLiteral("ImportPelkinSQL") : QStringLiteral("ImportMorlenMSSQL");
    if (!Module1::ConnectionAlive(title, app.database.CheckmConn))
        return false;
    const std::unique_ptr<SourceDatabase> source = chooseSource(edition, host, SettingQuotes::PelkinOnly);
    if (!source)
        return false;

    // Saved before newServerDatabase is called, since that command switches the settings. All six
    // are kept because the server's name and login change along with the type.
    const Saved previous[] = {saveSetting(QStringLiteral("Database")), saveSetting(QStringLiteral("Type")),
                              saveSetting(QStringLiteral("DatabaseSQL")), saveSetting(QStringLiteral("Server")),
                              saveSetting(QStringLiteral("UserID")), saveSetting(QStringLiteral("Password"))};
    // The order must match that of the array above: the restore loop pairs them by index, and
    // previous[1] is read as the type.
    const QStringList keys = {QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("DatabaseSQL"),
                              QStringLiteral("Server"), QStringLiteral("UserID"), QStringLiteral("Password")};
    const QString previousKind = previous[1].present ? previous[1].value : QStringLiteral("1");
    if (!host.newServerDatabase || !host.newServerDatabase())
        return false;
    writeSetting(QStringLiteral("Type"), QStringLiteral("2"));
    app.database.ConfigureConnection(QStringLiteral("2"));
    bool ok = app.database.OpenConnection() && Module1::mConn;
    // The reason used when opening fails; an error thrown by the run replaces it.
    QString why = QStringLiteral("The new server database cannot be opened.");
    QStringList leftOut;
    if (ok) {
        try {
            Busy busy(host);
            leftOut = run(edition, *Module1::mConn, *source, Target::ServerDatabase, host);
        } catch (const std::exception &e) {
            ok = false;
            why = QString::fromUtf8(e.what());
        }
    }
    if (!ok) {
        // The order matters. PostgreSQL refuses to drop a database that still has sessions, so the
        // connection is closed first. The host then drops the database while the settings still
        // name it, and only after that are the old values written back.
        if (app.database.connectionExists())
            app.database.closeConnection();
        if (host.dropNewServerDatabase)
            host.dropNewServerDatabase();
        for (int i = 0; i < keys.size(); ++i)
            restoreSetting(keys.at(i), previous[i]);
        ModuleSQL::ClearSchemaUpgraded();
        app.database.ConfigureConnection(previousKind);
        app.database.OpenConnection();
        Dialogs::MsgBox(why + QStringLiteral("\n\nThe new database was removed; the previous database is open again."));
        return false;
    }
    notifyAll();
    if (host.refreshMainWindow)
        host.refreshMainWindow();
    if (!leftOut.isEmpty())
        Dialogs::MsgBox(QStringLiteral("Import finished") + barCodesLeftOutText(leftOut), Dialogs::Information, title);
    return true;
}

// Merges into the open server database, so a failure needs no reopening: the merge is a single
// transaction, and the connection and its settings stay as they are.
bool importTarvikToServer(const CommandHost &host)
{
    const QString path = Dialogs::GetOpenFileName(QStringLiteral("Open Pelkin Reredodid orozev database"),
                                                  QStringLiteral("MS Access Database Files (*.idb)|*.idb"),
                                                  readSetting(QStringLiteral("DatabaseUlbeno"), {}));
    if (path.isEmpty())
        return false;
    // The merge needs a server connection that is already open, and a database file or no
    // connection at all ends the command here.
    if (!Module1::mConn || Module1::mConn->engine() != ado::Engine::PostgreSQL) {
        Dialogs::MsgBox(QStringLiteral("The database in use is a database file. Open the MS SQL database to import into it."),
                        Dialogs::Information, QStringLiteral("Import to MS SQL"));
        return false;
    }
    // The source is a file of this program, so it is opened with the program's own database
    // password instead of a sibling edition's.
    const std::unique_ptr<SourceDatabase> source = openChecked(path, Module1::DatabasePassword(), host);
    if (!source)
        return false;
    writeSetting(QStringLiteral("DatabasePelura"), u'\'' + path + u'\'');
    QStringList skipped, leftOut, notBrought;
    try {
        Busy busy(host);
        RunOptions options;
        options.target = Target::ServerDatabase;
        options.progress = host.progress;
        options.barCodesLeftOut = &leftOut;
        options.notBroughtOver = &notBrought;
        skipped = mergeIntoServer(*Module1::mConn, *source, options);
    } catch (const RunError &e) {
        // RunError is caught ahead of the general handler because it carries the marker reached.
        // An error without one is reported under marker 1.
        Dialogs::MsgBox(mergeErrorText(e.description(), e.step()), Dialogs::Information, QStringLiteral("Import to MS SQL"));
        return false;
    } catch (const std::exception &e) {
        Dialogs::MsgBox(mergeErrorText(QString::fromUtf8(e.what()), 1), Dialogs::Information, QStringLiteral("Import to MS SQL"));
        return false;
    }
    notifyAll();
    // The message grows by one paragraph for each list that holds something. Unlike the other two
    // imports, the merge reports its end even when all lists are empty.
    QString text = QStringLiteral("Import finished");
    if (!skipped.isEmpty())
        text += QStringLiteral("\n\nBrought over under new numbers, because documents of another kind here have their "
                               "numbers: ")
              + skipped.join(QStringLiteral(", "));
    text += barCodesLeftOutText(leftOut);
    if (!notBrought.isEmpty())
        text += QStringLiteral("\n\nNot brought over: ") + notBrought.join(QStringLiteral("; "));
    Dialogs::MsgBox(text);
    return true;
}

}
