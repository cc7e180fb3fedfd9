/*
 * Carries each menu command from its questions to the user, through the closing and reopening of
 * the shared connection, to the message that reports the outcome. The commands that replace or
 * copy a database follow one pattern: a ListsOffScreen object guards the main window, the shared
 * connection is closed, ProgressWork::run does the long work, and the navigation is shown again.
 * Settings in one ini section carry the database, login and last archive from one command to the
 * next. Order matters: lists go off before the connection closes, and ClearSchemaUpgraded comes
 * before the next connection. registerCommands ties the functions to their menu names.
 */
#include "mainwindow/ui/DatabaseAdminCommands.h"
#include "core/Encryption.h"

#include "core/ExchangeRate.h"
#include "core/Module1.h"
#include "core/ui/ProgressWork.h"
#include "database/DatabaseSettings.h"
#include "database/admin/FileAdmin.h"
#include "database/admin/ServerAdmin.h"
#include "database/schema/DatabaseFile.h"
#include "database/ui/frmLoginSQL.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "items/OrderAllocation.h"
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "mainwindow/ui/frmResult.h"
#include "mainwindow/ui/frmMain.h"
#include "masterdata/ExchangeRateHook.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Recordset.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressDialog>

#include <exception>

namespace DatabaseAdminCommands {

namespace {

// The one ini section that read and write below use, so the file and server commands share their
// keys there.
const QString kSection = QStringLiteral("InventoryMain");

QString ini()
{
    // Asked for again on each read and write instead of being kept, so a change of settings file
    // takes effect at once.
    return DatabaseSettings::settingsFile();
}

QString read(const QString &key, const QString &def)
{
    return modINI::ReadIniValue(ini(), kSection, key, def);
}

void write(const QString &key, const QString &value)
{
    modINI::WriteIniValue(ini(), kSection, key, value);
}

QString workFolder()
{
    // Handed to the zip backup and restore routines as their working folder, for file and server
    // databases alike.
    return ProgramFolder::file(QStringLiteral("TMP"));
}

void restoreCursor()
{
    // Qt keeps override cursors on a stack and one restore call pops one entry. The loop empties
    // the stack, so an error path need not know how many wait cursors were set before the
    // exception; with none set it does nothing.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// "Are you sure you want to replace …" with Yes and No, No the default.
bool askReplace(const QString &question)
{
    // Closing the question in any way other than Yes counts as a refusal, and with No as the
    // default button a stray Enter does not overwrite a file.
    return Dialogs::MsgBox(question, Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2,
                           QStringLiteral("Save")) == Dialogs::Yes;
}

void closeConnection()
{
    // Does nothing when no connection exists, so a command may call it twice. connectionExists is
    // itself a callable that may be unset, hence the test before the call. The window title goes
    // back to the bare program name because no database is open any more.
    AppContext &s = AppContext::current();
    if (s.database.connectionExists && s.database.connectionExists()) {
        s.database.closeConnection();
        if (frmMain *w = mainWindowOf(AppContext::current()))
            w->setWindowTitle(QStringLiteral("Reredodid Orozev"));
    }
}

// PrevTabNumber 0 and the "Actions" list shown again.
void reopenNavigation()
{
    // PrevTabNumber is reset before the click is replayed, so that the click is handled as a fresh
    // choice. Without a main window this does nothing.
    if (frmMain *w = mainWindowOf(AppContext::current())) {
        w->PrevTabNumber = 0;
        w->List1_Click(0);
    }
}

void showOverview()
{
    // Selects the first row whose text contains "Overview", after the tab call has brought up the
    // list that is searched. If no row matches, the selection stays as it is.
    frmMain *w = mainWindowOf(AppContext::current());
    if (!w)
        return;
    w->Tabbed_MouseDown(1, 0, 1, 1);
    for (int i = 0; i < w->List1[0]->count(); ++i)
        if (w->List1[0]->item(i)->text().contains(QLatin1String("Overview"))) {
            w->List1[0]->setCurrentRow(i);
            break;
        }
}

// The lists taken off the main window while a command works on the database
// (Home shows, which reads nothing), and put back when the command ends,
// whichever way it ends: the navigation's choice shows again, connecting when
// it needs data, so that a list never reads a closed connection and the
// heading always names what is shown.
class ListsOffScreen
{
public:
    // Has to be spelled out: declaring the deleted copy constructor stops the compiler from
    // supplying a default one. Copying is barred because two copies would each put the lists back.
    ListsOffScreen() = default;
    ListsOffScreen(const ListsOffScreen &) = delete;
    ListsOffScreen &operator=(const ListsOffScreen &) = delete;
    ~ListsOffScreen()
    {
        // Nothing to do when the lists were not taken off, were already put back, or were left to
        // the command. This is why a command can simply return when the user cancels.
        if (!m_off)
            return;
        // A destructor must not let an exception out, as that would end the program, and showing
        // the navigation may open a connection that fails. The failure is reported here instead.
        try {
            reopenNavigation();
        } catch (const std::exception &e) {
            restoreCursor();
            Dialogs::MsgBox(QString::fromUtf8(e.what()));
        }
    }
    // frmMain.cmdMainForm_Click.
    void takeOff()
    {
        if (frmMain *w = mainWindowOf(AppContext::current()))
            w->cmdMainForm_Click();
        // Set after the switch to Home, so if that switch throws, the destructor does not try to
        // undo it. Calling takeOff a second time is harmless.
        m_off = true;
    }
    // The navigation shown again now.
    void putBack()
    {
        // Cleared first: if reopening the navigation throws, the command's own handler reports it
        // and the destructor does not repeat the attempt.
        m_off = false;
        reopenNavigation();
    }
    // The command shows something itself (the overview), or nothing can be
    // shown (no connection): the window stays as the command leaves it.
    void leave() { m_off = false; }

private:
    // True from takeOff until putBack or leave; the destructor acts on it.
    bool m_off = false;
};

// The lists kept open show the rows of the database as it was before a
// restore: they are read again when they show next.
void reloadLists()
{
    // Called before putBack, because putBack is what shows a list again and so makes it read the
    // new rows.
    if (frmMain *w = mainWindowOf(AppContext::current()))
        w->reloadLists();
}

void status(const QString &text)
{
    if (frmMain *w = mainWindowOf(AppContext::current()))
        w->setStatusText(text);
}

// A save dialog's answer with the default extension added when none was typed.
QString withExtension(QString path, const QString &ext)
{
    // "stock" with "zip" becomes "stock.zip", while "stock.old" stays as typed because it already
    // has a suffix. An empty path, which the callers treat as a cancelled dialog, stays empty and
    // does not turn into ".zip".
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + ext;
    return path;
}

QString initialIn(const QString &folderOf, const QString &fileName)
{
    // Combines the folder of one path with another file name: "C:/Data/Invent.idb" and "Old.idb"
    // give "C:/Data/Old.idb". The part after the last slash of folderOf is dropped as a file name.
    return QDir(QFileInfo(folderOf).absolutePath()).filePath(fileName);
}

// Builds the login from the ini values as they are at the time of the call, so the commands that
// ask for a login call this after showLoginSql. The password is stored enciphered and is
// deciphered here. The values pass through a connection string and are parsed back, which keeps
// the login in step with how the program itself connects.
ServerAdmin::Login serverLogin()
{
    const QString password = Module1::DecipherSetting(read(QStringLiteral("Password"), {}), Encryption::SettingsKey());
    const QString conn = Module1::BuildConnectionString(
        QStringLiteral("2"), read(QStringLiteral("DatabaseSQL"), QStringLiteral("inventory")),
        read(QStringLiteral("UserID"), QStringLiteral("sa")), password,
        read(QStringLiteral("Server"), QStringLiteral("127.0.0.1")));
    return ServerAdmin::fromConnectionString(conn);
}

bool showLoginSql(const QString &caption);

}

// Copies the shipped template to the chosen path, makes that file the configured database and
// connects to it. Until the user has answered both dialogs nothing is closed, so cancelling leaves
// the window and the connection as they were.
void CreateDatabaseFile()
{
    ListsOffScreen lists;
    try {
        const QString templ = ProgramFolder::shippedFile(QStringLiteral("Tinvent.ddb"));
        if (templ.isEmpty())
            return;
        const QString chosen = withExtension(
            Dialogs::GetSaveFileName(QStringLiteral("Create new database"), QStringLiteral("Database Files (*.idb)|*.idb"),
                                     ProgramFolder::file(FileAdmin::newFileName(QDate::currentDate()))),
            QStringLiteral("idb"));
        if (chosen.isEmpty())
            return;
        // Picking the template itself skips the copy, which would otherwise write the file over
        // its own source.
        if (chosen != templ) {
            if (QFileInfo::exists(chosen) && !askReplace(QStringLiteral("Are you sure you want to replace existing file?")))
                return;
            lists.takeOff();
            closeConnection();
            QString error;
            if (!DatabaseFile::createFromTemplate(chosen, Module1::DatabasePassword(), &error))
                throw ado::Error(error);
        }
        // Written only once the file has been created, so after a failure the setting still names
        // the earlier database and the navigation can reconnect to that one. The path is stored in
        // single quotes.
        write(QStringLiteral("Database"), u'\'' + chosen + u'\'');
        ModuleSQL::ClearSchemaUpgraded();
        if (frmMain *w = mainWindowOf(AppContext::current()))
            w->PrevTabNumber = 0;
        // "1" selects the file database; NewServerDatabase passes "2" for the server. The kind has
        // to be configured before OpenConnection uses it.
        AppContext::current().database.ConfigureConnection(QStringLiteral("1"));
        AppContext::current().database.OpenConnection();
        // Called before the overview shows, otherwise the destructor would replace it with the
        // navigation's choice.
        lists.leave();
        showOverview();
    } catch (const std::exception &e) {
        restoreCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Packs the configured database file into a zip archive with the connection closed, then shows the
// navigation again, which reconnects when it needs data.
void BackupDatabaseFile()
{
    ListsOffScreen lists;
    try {
        const QString database = read(QStringLiteral("Database"), ProgramFolder::file(QStringLiteral("Invent.idb")));
        const QString last = read(QStringLiteral("DatabaseC"), ProgramFolder::file(QStringLiteral("Z_Avudir.zip")));
        // Catches both a missing file and a setting that names a folder, before any dialog opens.
        if (!QFileInfo(database).isFile()) {
            Dialogs::MsgBox(QStringLiteral(" Can not find a current database!Use Menu item 'Open'"));
            return;
        }
        if (database.contains(QLatin1String(".idb"), Qt::CaseInsensitive)) {
            const QString chosen = withExtension(
                Dialogs::GetSaveFileName(QStringLiteral("Backup current database As"),
                                         QStringLiteral("Zip Files (*.zip)|*.zip"),
                                         initialIn(last, QFileInfo(last).fileName())),
                QStringLiteral("zip"));
            if (chosen.isEmpty())
                return;
            lists.takeOff();
            if (chosen != database) {
                if (QFileInfo::exists(chosen) && !askReplace(QStringLiteral("Are you sure you want to replace existing file?")))
                    return;
                closeConnection();
                QString error;
                // The work lambda turns a false result into an exception so that run returns false
                // with the reason in error. It holds references to local variables, so it relies
                // on run returning only after the work has ended.
                const bool ok = ProgressWork::run(
                    mainWindowOf(AppContext::current()), QStringLiteral("Backup current database"),
                    [&](const ProgressWork::Report &report) {
                        QString why;
                        if (!FileAdmin::backupDatabaseFile(database, chosen, workFolder(), report, &why))
                            throw ado::Error(why);
                    },
                    &error);
                if (!ok) {
                    // The navigation is back before the message appears, and the destructor then
                    // has nothing left to do.
                    lists.putBack();
                    Dialogs::MsgBox(error, Dialogs::Critical);
                    return;
                }
            }
            // Remembered only after the failure return above, so the next backup and restore
            // dialogs start from an archive that was made.
            write(QStringLiteral("DatabaseC"), u'\'' + chosen + u'\'');
        }
        restoreCursor();
        lists.putBack();
    } catch (const std::exception &e) {
        restoreCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Unpacks a file database from a zip archive to a path the user picks. The connection is closed
// only after the last question, so a cancel up to there does not interrupt it.
void RestoreDatabaseFile()
{
    ListsOffScreen lists;
    try {
        const QString database = read(QStringLiteral("Database"), ProgramFolder::path());
        const QString last = read(QStringLiteral("DatabaseC"), ProgramFolder::file(QStringLiteral("Z_Avudir.zip")));
        const QString archive = Dialogs::GetOpenFileName(QStringLiteral("Restore  database from backup file"),
                                                         QStringLiteral("Zip Files (*.zip)|*.zip"), last);
        if (archive.isEmpty())
            return;
        lists.takeOff();
        // Finds the archive's .idb entry. Its name becomes the proposed file name in the folder of
        // the current database, and an empty answer means that there is nothing to restore.
        const QString entry = FileAdmin::backupEntry(archive, QStringLiteral(".idb"));
        if (entry.isEmpty()) {
            Dialogs::MsgBox(QStringLiteral("Backup file is empty!"));
            return;
        }
        const QString target = withExtension(
            Dialogs::GetSaveFileName(QStringLiteral("Restore database As"), QStringLiteral("MS Access Files (*.idb)|*.idb"),
                                     initialIn(database, entry)),
            QStringLiteral("idb"));
        if (target.isEmpty())
            return;
        if (QFileInfo::exists(target)
            && !askReplace(QStringLiteral("Are you sure you want to replace current database?")))
            return;
        closeConnection();
        // Filled by the work lambda. It is meaningful only when run returns true; otherwise error
        // holds the reason.
        FileAdmin::RestoreResult result;
        QString error;
        const bool ran = ProgressWork::run(
            mainWindowOf(AppContext::current()), QStringLiteral("Restore database"),
            [&](const ProgressWork::Report &report) {
                result = FileAdmin::restoreDatabaseFile(archive, target, workFolder(), report);
            },
            &error);
        restoreCursor();
        // The file now in place is upgraded when it is connected.
        ModuleSQL::ClearSchemaUpgraded();
        // Three outcomes: the work broke off and error says why; it finished with nothing to add,
        // so the message stands alone; or it finished without success, and the detail follows the
        // message after a blank line.
        if (!ran)
            Dialogs::MsgBox(error);
        else if (result.ok || result.detail.isEmpty())
            Dialogs::MsgBox(result.message);
        else
            Dialogs::MsgBox(result.message + QStringLiteral("\n\n") + result.detail);
        // Whatever the outcome, the lists are read again from the file now in
        // place, once the navigation has connected to it.
        reloadLists();
        lists.putBack();
    } catch (const std::exception &e) {
        restoreCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Checks the open database in place, so unlike backup and restore it keeps the connection and the
// lists. Without a live connection it ends before any cursor or dialog is set, and the later use
// of mConn relies on that check.
void CorrectDatabase()
{
    if (!Module1::ConnectionAlive(QStringLiteral("CompanyOptions"), AppContext::current().database.CheckmConn))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on the shared connection, so on this thread: the dialog is kept
    // painted between the steps.
    QProgressDialog dialog(QStringLiteral("Correct Datadase"), QString(), 0, 0, mainWindowOf(AppContext::current()));
    dialog.setObjectName(QStringLiteral("frmProgress"));
    dialog.setWindowTitle(QStringLiteral("Correct Datadase"));
    dialog.setWindowModality(Qt::ApplicationModal);
    // With the range 0 to 0 given above, the bar shows activity and not a percentage, and without
    // a button the run cannot be cancelled halfway.
    dialog.setCancelButton(nullptr);
    dialog.setMinimumWidth(420);
    dialog.show();
    QString report;
    try {
        // The first callback refreshes the ship status of the order whose key it gets; the second
        // shows the current step.
        report = FileAdmin::CorrectDatabase(
            *Module1::mConn, [](int key) { Module1::RefreshOrderShipStatus(key); },
            [&](const QString &text) {
                dialog.setLabelText(text);
                // Lets the dialog repaint while this thread is busy. User input is held back until
                // later, so no other command can start on the same connection in the middle of the
                // work.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    } catch (const std::exception &e) {
        // The application-modal dialog and the wait cursor go first, so that they do not cover or
        // block the message box.
        dialog.close();
        restoreCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Correct Datadase"));
        return;
    }
    dialog.close();
    restoreCursor();
    // An empty report means that no order had to be corrected. The header and text are set before
    // exec, which shows the box and returns when it is closed.
    if (!report.isEmpty()) {
        frmResult result(mainWindowOf(AppContext::current()));
        result.pbHeader = QStringLiteral("It was corrected allocated statuses in the next Sales Orders:");
        result.pbText = report;
        result.exec();
    } else {
        Dialogs::MsgBox(QStringLiteral("Database is checked."));
    }
}

void UpdateOldDatabase()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (AppContext::current().database.OpenConnection() && Module1::mConn)
            FileAdmin::RecreateViews(*Module1::mConn);
    } catch (const std::exception &e) {
        restoreCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        return;
    }
    restoreCursor();
    Dialogs::MsgBox(QStringLiteral("Successful Database Update"));
}

namespace {
// frmLoginSQL under the command's caption; true when the login was entered.
bool showLoginSql(const QString &caption)
{
    // The form lives only for this call. The callers get just the yes or no here and read the
    // login from the settings through serverLogin.
    frmLoginSQL login(mainWindowOf(AppContext::current()));
    login.setWindowTitle(caption);
    return login.showModal();
}
}

// Creates a server database from the shipped table script, dropping one of the same name if the
// user agrees, and then connects to it. The script is read before the server is contacted, so a
// missing script is reported before anything could be dropped.
void NewServerDatabase()
{
    ListsOffScreen lists;
    // Cleared before the first question, so cancelling or failing leaves it false and a result
    // from an earlier run cannot linger.
    SqlDatabaseCreated = false;
    if (!showLoginSql(QStringLiteral("Create Database")))
        return;
    try {
        const QString scriptPath = ProgramFolder::shippedFile(QStringLiteral("InvSQL.psw"));
        QFile scriptFile(scriptPath);
        if (scriptPath.isEmpty() || !scriptFile.open(QIODevice::ReadOnly))
            throw ado::Error(QStringLiteral("The table script InvSQL.psw is missing."));
        const QString script = QString::fromUtf8(scriptFile.readAll());
        const ServerAdmin::Login login = serverLogin();
        const QString name = login.database;
        bool exists = false;
        QString error;
        // The existence test runs as its own piece of work because the question that follows
        // depends on its answer. A server that cannot be reached ends the command here.
        if (!ProgressWork::run(mainWindowOf(AppContext::current()), QStringLiteral("SQL Server "),
                               [&](const ProgressWork::Report &) { exists = ServerAdmin::databaseExists(login, name); },
                               &error)) {
            Dialogs::MsgBox(error + QStringLiteral("  Not connect with Database"));
            return;
        }
        const int style = Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2;
        if (!exists) {
            if (Dialogs::MsgBox(QStringLiteral("Are you sure you want to create Database ") + name + u'?', style,
                                QStringLiteral("SQL Server ")) != Dialogs::Yes)
                return;
        } else {
            if (Dialogs::MsgBox(QStringLiteral("Database ") + name
                                    + QStringLiteral(" already exists.Are you sure you want to drop this database and create new?"),
                                style, QStringLiteral("SQL Server ")) != Dialogs::Yes)
                return;
            // The program may be connected to the very database that is about to be dropped, so
            // the lists and the connection go first. For a new name the present connection stays
            // open until the creation has succeeded.
            lists.takeOff();
            closeConnection();
        }
        if (!ProgressWork::run(mainWindowOf(AppContext::current()), QStringLiteral("Create Database"),
                               [&](const ProgressWork::Report &report) {
                                   // exists is passed on so that the old database, whose
                                   // replacement was confirmed above, is dropped first.
                                   ServerAdmin::createDatabase(login, script, exists, report);
                               },
                               &error)) {
            Dialogs::MsgBox(error + QStringLiteral("  Not connect with Database"));
            return;
        }
        // Set before the program connects, so a database that was made counts as created even if
        // the connection to it then fails.
        SqlDatabaseCreated = true;
        Dialogs::MsgBox(QStringLiteral("The Database is created"));
        if (frmMain *w = mainWindowOf(AppContext::current()))
            w->PrevTabNumber = 0;
        // When the name was new, the earlier database is still connected at this point and must be
        // closed before the kind is switched. When an old one was replaced, this call finds no
        // connection and does nothing.
        closeConnection();
        AppContext::current().database.ConfigureConnection(QStringLiteral("2"));
        lists.takeOff();
        // The new database is upgraded when it is connected, also when a
        // database of that name was upgraded earlier in the run; the upgrade
        // adds its Company row (number "01", the decimals) and brings it to
        // this version.
        ModuleSQL::ClearSchemaUpgraded();
        const bool connected = AppContext::current().database.OpenConnection() && Module1::mConn;
        // Connected, the overview shows; not connected, Home stays (the
        // connection routine has said why).
        lists.leave();
        if (connected)
            showOverview();
    } catch (const std::exception &e) {
        restoreCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()) + QStringLiteral("  Not connect with Database"));
    }
}

// Backs up the configured server database to a zip archive. The lists are guarded only after the
// login has been entered, as nothing has been touched before that.
void BackupServerDatabase()
{
    if (!Module1::ConnectionAlive(QStringLiteral("BackupSQL"), AppContext::current().database.CheckmConn))
        return;
    if (!showLoginSql(QStringLiteral("Backup Database")))
        return;
    ListsOffScreen lists;
    try {
        // Read with an empty default, unlike serverLogin, which falls back to "inventory". A
        // missing name therefore stops the backup instead of quietly choosing that database.
        const QString name = read(QStringLiteral("DatabaseSQL"), {});
        if (name.trimmed().isEmpty()) {
            Dialogs::MsgBox(QStringLiteral("The SQL database is not indicated"));
            return;
        }
        const QString last = read(QStringLiteral("DatabaseCSQL"), ProgramFolder::file(QStringLiteral("SQL_Inv.zip")));
        lists.takeOff();
        closeConnection();
        const QString chosen = withExtension(
            Dialogs::GetSaveFileName(QStringLiteral("Backup SQL Server database As"),
                                     QStringLiteral("Backup Files (*.zip)|*.zip|All Files (*.*)|*.*"),
                                     initialIn(last, QFileInfo(last).fileName())),
            QStringLiteral("zip"));
        // The connection is already closed here, so on a cancel the destructor of lists shows the
        // navigation again, which reconnects as needed.
        if (chosen.isEmpty())
            return;
        if (QFileInfo::exists(chosen) && !askReplace(QStringLiteral("Are you sure you want to replace existing file?")))
            return;
        ServerAdmin::Login login = serverLogin();
        // Keeps the login on the same name that is tested for existence and shown in the message.
        login.database = name;
        bool exists = false;
        ServerAdmin::Result result;
        QString error;
        const bool ran = ProgressWork::run(
            mainWindowOf(AppContext::current()), QStringLiteral("Backup SQL Server database"),
            [&](const ProgressWork::Report &report) {
                // Test and backup share one run because no question comes between them. If the
                // database is absent, result stays untouched and exists picks the message below.
                exists = ServerAdmin::databaseExists(login, name);
                if (exists)
                    result = ServerAdmin::backupDatabase(login, chosen, workFolder(), report);
            },
            &error);
        restoreCursor();
        if (!ran) {
            Dialogs::MsgBox(error);
        } else if (!exists) {
            Dialogs::MsgBox(QStringLiteral("The SQL Database '") + name + QStringLiteral("' is absent!"));
        } else {
            // A failed backup does not replace the remembered archive, so the restore dialog goes
            // on proposing the last good one.
            if (result.ok)
                write(QStringLiteral("DatabaseCSQL"), u'\'' + chosen + u'\'');
            Dialogs::MsgBox(result.message);
        }
        lists.putBack();
        status(QStringLiteral("Main form of Reredodid Orozev"));
    } catch (const std::exception &e) {
        restoreCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Replaces or creates the server database named in the login from a zip archive. The early returns
// after takeOff rely on the destructor of lists to bring the navigation back.
void RestoreServerDatabase()
{
    if (!Module1::ConnectionAlive(QStringLiteral("RestoreSQL"), AppContext::current().database.CheckmConn))
        return;
    ListsOffScreen lists;
    try {
        const QString last = read(QStringLiteral("DatabaseCSQL"), ProgramFolder::file(QStringLiteral("SQL_Inv.zip")));
        // The connection stays closed until the restore has ended: the server
        // replaces only a database that nobody is connected to.
        lists.takeOff();
        closeConnection();
        const QString archive = Dialogs::GetOpenFileName(QStringLiteral("Restore SQL Server database from"),
                                                         QStringLiteral("Backup Files (*.zip)|*.zip|All Files (*.*)|*.*"),
                                                         last);
        if (archive.isEmpty())
            return;
        // A server backup is recognised by a .dat entry, where the file command looks for .idb, so
        // an archive without one is refused before the login is asked for.
        if (FileAdmin::backupEntry(archive, QStringLiteral(".dat")).isEmpty()) {
            Dialogs::MsgBox(QStringLiteral("Backup file is empty!"));
            return;
        }
        if (!showLoginSql(QStringLiteral("Restore Database backup from  file")))
            return;
        const ServerAdmin::Login login = serverLogin();
        bool exists = false;
        QString error;
        // Run apart from the restore so that the user can be asked in between; the question
        // appears only when a database would be replaced.
        if (!ProgressWork::run(mainWindowOf(AppContext::current()), QStringLiteral("Restore SQL Server database"),
                               [&](const ProgressWork::Report &) { exists = ServerAdmin::databaseExists(login, login.database); },
                               &error)) {
            Dialogs::MsgBox(error);
            return;
        }
        if (exists && Dialogs::MsgBox(QStringLiteral("Are you sure you want to replace existing datadase?"),
                                      Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2,
                                      QStringLiteral("Save")) != Dialogs::Yes)
            return;
        ServerAdmin::Result result;
        const bool ran = ProgressWork::run(
            mainWindowOf(AppContext::current()), QStringLiteral("Restore SQL Server database"),
            [&](const ProgressWork::Report &report) {
                result = ServerAdmin::restoreDatabase(login, archive, workFolder(), report);
            },
            &error);
        restoreCursor();
        // The database now in place is upgraded when it is connected.
        ModuleSQL::ClearSchemaUpgraded();
        // result is filled only when the work ran to its end; otherwise error carries the reason.
        Dialogs::MsgBox(ran ? result.message : error);
        // The lists are read again from the database now in place, once the
        // navigation has connected to it.
        reloadLists();
        lists.putBack();
        status(QStringLiteral("Main form of Reredodid Orozev"));
    } catch (const std::exception &e) {
        restoreCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// The rate counts only when error is empty. The code is held in a variable, as the download takes
// it by reference, and the call is bounded by ExchangeRateTimeLimitMs.
void GetRate(const QString &service)
{
    QString code = QStringLiteral("PLN");
    QString error;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const double rate =
        Module1::DownloadExchangeRate(code, QDate::currentDate(), service, Module1::ExchangeRateTimeLimitMs, &error);
    restoreCursor();
    // The cursor is already back to normal for either message. QString::number keeps six
    // significant digits, so 4.123456 is shown as 4.12346.
    if (!error.isEmpty())
        Dialogs::MsgBox(Module1::ExchangeRateFailure(error), Dialogs::Exclamation, QStringLiteral("Get rate"));
    else
        Dialogs::MsgBox(QString::number(rate));
}

// Links menu names to the commands through captureless lambdas, so nothing registered here depends
// on the lifetime of an object.
void registerCommands()
{
    CommandRegistry &r = CommandRegistry::instance();
    r.registerCommand(QStringLiteral("mnuFileNew"), [] { CreateDatabaseFile(); });
    r.registerCommand(QStringLiteral("mnuBackupFile"), [] { BackupDatabaseFile(); });
    r.registerCommand(QStringLiteral("mnuRestoreFile"), [] { RestoreDatabaseFile(); });
    r.registerCommand(QStringLiteral("mnuCorrect"), [] { CorrectDatabase(); });
    r.registerCommand(QStringLiteral("mnuUpgrade"), [] { UpdateOldDatabase(); });
    r.registerCommand(QStringLiteral("mnuNewSQL"), [] { NewServerDatabase(); });
    r.registerCommand(QStringLiteral("mnuBackupSQL"), [] { BackupServerDatabase(); });
    r.registerCommand(QStringLiteral("mnuRestoreSQL"), [] { RestoreServerDatabase(); });
    // The default argument is evaluated at each call, so the command uses the rate service that is
    // set at that moment and not the one at start-up.
    r.registerCommand(QStringLiteral("mnuGetRate"), [] { GetRate(); });
    // The currency editor's "Get rate" uses the same download.
    MasterData::setExchangeRateDownloader([](QString &code, const QDate &day, QString *error) {
        // Passes failures back through error and shows no message box, leaving the report to the
        // caller. The service is looked up again for each download.
        return Module1::DownloadExchangeRate(code, day, Module1::ExchangeRateService(), Module1::ExchangeRateTimeLimitMs,
                                             error);
    });
}

}
