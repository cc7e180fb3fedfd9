#pragma once

#include "core/DocumentOutputs.h"
#include "core/PreviewOutputs.h"
#include "core/Session.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QAction;
class QWidget;

// What the whole program shares for a run, in one place: who is logged in,
// the database, and the shell around the windows (the main window, its status
// line, the editors open and the state of the lists).
//
// main() builds the context and hands it to every folder's
// register<Folder>Commands(registry, context); the commands a folder
// registers capture it. Windows that are opened deep inside other windows
// reach the same object through AppContext::current().
//
// The hooks default to "no database, no main window": connecting fails and
// nothing is open. Start-up replaces them with the real routines; tests set
// them to fakes and call reset() when done.
class AppContext
{
public:
    // The database: the shared connection and the routines that open, check
    // and close it.
    struct Database
    {
        // Opens the shared connection when needed (schema upgrade and login on
        // the first connection of a run); false when there is no usable connection.
        std::function<bool()> OpenConnection = [] { return false; };
        // Checks that the open connection still answers, reconnecting if needed.
        std::function<bool()> CheckmConn = [] { return false; };
        // True when the shared connection object exists (it may be closed).
        std::function<bool()> connectionExists = [] { return false; };
        // Closes and releases the shared connection.
        std::function<void()> closeConnection = [] {};
        // Builds the shared connection string from the settings for database
        // type "0", "1" or "2" without connecting.
        std::function<void(const QString &type)> ConfigureConnection = [](const QString &) {};
        // True when the configured database is a database file (not a server).
        std::function<bool()> databaseIsFile = [] { return true; };
        // The File menu's new server database command; true when it made its
        // database (the edition import fills it). False without a main window.
        std::function<bool()> newServerDatabase = [] { return false; };

        // Run by the connection routine after every successful open, in this
        // order: the schema upgrade; prepareLogin, before the Company row is
        // read; then, when the Company row asks for it, the login with the
        // administrator's name and password. Each may be empty, each may throw:
        // the error ends the open like any other.
        std::function<void()> upgradeSchema;
        std::function<void()> prepareLogin;
        std::function<void(const QString &adminName, const QString &adminPwd)> login;
    };

    // The document editors open now (or last opened) by the Create New
    // commands; the barcode scan dialog and the item search add lines to them.
    struct OpenEditors
    {
        QPointer<QWidget> ActiveInvoiceEditor;
        QPointer<QWidget> ActiveEstimateEditor;
        QPointer<QWidget> ActiveOrderEditor;
        QPointer<QWidget> ActivePOrderEditor;
        QPointer<QWidget> ActiveReceiverEditor;
        QPointer<QWidget> ActiveWorkOrderEditor;
    };

    // The state of the lists that other windows read.
    struct Lists
    {
        // Rows per page of the lists (at least 5).
        int PageSize = 200;
        // Rounding rule of the sales prices.
        QString RoundSales;
    };

    // The shell: the main window and what it offers the other windows.
    struct Shell
    {
        // The main window while it exists: the parent of the windows that
        // commands open with no other owner.
        QPointer<QWidget> mainWindow;
        // The main window's status line: a text in a colour (a stored colour
        // number, blue-green-red), bold or not; nowhere without a main window.
        std::function<void(const QString &text, int color, bool bold)> showStatus = [](const QString &, int, bool) {};
        // The text the status line shows ("" without a main window).
        std::function<QString()> statusText = [] { return QString(); };
        // The main window's caption.
        std::function<void(const QString &caption)> setCaption = [](const QString &) {};
        // Releases the dashboard's recordsets.
        std::function<void()> releaseRecordsets = [] {};
        // Removes the mouse-wheel hooks of the dashboard grids.
        std::function<void()> UnhookAllGrids = [] {};
        // Makes the next list or picker build its first filter from its saved
        // filter settings (the filter dialog's pbFilterIni set to false).
        std::function<void()> resetFilter = [] {};
        // Ends the run after the main window has unloaded.
        std::function<void()> endProgram;
        // Opens a new message in the user's mail program; when the desktop has
        // no program for mail links, says so and names what to install.
        std::function<void(const QString &address, const QString &subject, const QString &body)> OpenMailtoLink;
        // Opens a file or link with the desktop's program for it; false when
        // nothing could be started.
        std::function<bool(const QUrl &url)> openUrl;
        // Starts an installed program by its name, without waiting; false when
        // it is not installed or does not start.
        std::function<bool(const QString &program)> startProgram;
        // Runs a command of the main window by its button or menu item name,
        // with the checks the main window makes (rights, one at a time).
        std::function<void(const QString &name)> runCommand = [](const QString &) {};
        // A menu item or menu of the main window by name (nullptr without a
        // main window): the lists pop up its per-list menu and keep its
        // sort-order item.
        std::function<QAction *(const QString &name)> action = [](const QString &) -> QAction * { return nullptr; };
        // Shows or hides a main-window command as the list shown allows.
        std::function<void(const QString &name, bool visible)> setCommandVisible = [](const QString &, bool) {};
        // Shows the main window's Home page.
        std::function<void()> showHome = [] {};
        // Shows the main window's first list again, loaded afresh.
        std::function<void()> showFirstList = [] {};
    };

    AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // The session of the run (user and rights).
    Module1::SessionState &session = Module1::CurrentSession;
    Database database;
    Shell shell;
    OpenEditors editors;
    Lists lists;
    // What the mail folder offers the document editors (registered at start-up).
    DocumentOutputs outputs;
    // What the rendering folder offers the windows below it (registered at start-up).
    PreviewOutputs previews;

    // The context of the run: the one main() built (or a test installed), or
    // a default one with the "no database" hooks.
    static AppContext &current();
    // Makes a context the current one (main() and tests); nullptr goes back
    // to the default.
    static void install(AppContext *context);
    // Puts the database and shell hooks back to their defaults (tests).
    void reset();
};
