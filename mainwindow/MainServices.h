#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

// Everything the main window asks of the data layer and the connection
// routines goes through these hooks. Their defaults behave as "no database":
// connecting fails and nothing is open. Start-up replaces them with the real
// connection routines; tests set them to fakes.
struct MainServices
{
    // Opens the shared connection when needed (schema upgrade and login on the
    // first connection of a run); false when there is no usable connection.
    std::function<bool()> OpenConnection = [] { return false; };
    // Checks that the open connection still answers, reconnecting if needed.
    std::function<bool()> CheckmConn = [] { return false; };
    // True when the shared connection object exists (it may be closed).
    std::function<bool()> connectionExists = [] { return false; };
    // Closes and releases the shared connection.
    std::function<void()> closeConnection = [] {};
    // Builds the shared connection string from the settings for database type
    // "0", "1" or "2" without connecting.
    std::function<void(const QString &type)> ConfigureConnection = [](const QString &) {};
    // True when the configured database is a database file (not a server).
    std::function<bool()> databaseIsFile = [] { return true; };
    // Releases the dashboard's recordsets.
    std::function<void()> releaseRecordsets = [] {};
    // Removes the mouse-wheel hooks of the dashboard grids.
    std::function<void()> UnhookAllGrids = [] {};
    // Makes the next list or picker build its first filter from its saved
    // filter settings (the filter dialog's pbFilterIni set to false).
    std::function<void()> resetFilter = [] {};
    // Ends the run after the main window has unloaded.
    std::function<void()> endProgram;
    // Opens a new message in the user's mail program.
    std::function<void(const QString &address, const QString &subject, const QString &body)> OpenMailtoLink;

    static MainServices &instance();
    // Restores the defaults (tests).
    static void reset();
};

// Values of the main window that other windows read.
namespace MainShared {
// Rows per page of the lists (at least 5).
inline int PageSize = 200;
// Rounding rule of the sales prices.
inline QString RoundSales;
}

// The document editors open now (or last opened) by the Create New commands;
// the barcode scan dialog and the item search add lines to them.
struct OpenEditors
{
    QPointer<QWidget> ActiveInvoiceEditor;
    QPointer<QWidget> ActiveEstimateEditor;
    QPointer<QWidget> ActiveOrderEditor;
    QPointer<QWidget> ActivePOrderEditor;
    QPointer<QWidget> ActiveReceiverEditor;
    QPointer<QWidget> ActiveWorkOrderEditor;

    static OpenEditors &instance();
};

// The user's rights as far as the main window consults them. A login fills
// them; with nobody logged in everything is allowed.
struct MainRights
{
    bool IsAdmin = true;
    bool RightAllowImport = true;
    bool RightAllowExport = true;
    bool RightProductNew = true;

    bool importAllowed() const { return IsAdmin || RightAllowImport; }
    bool exportAllowed() const { return IsAdmin || RightAllowExport; }
    bool productNewAllowed() const { return IsAdmin || RightProductNew; }

    // Every rights column of the user logged in (Users column name -> set).
    QHash<QString, bool> columns;
    // True when the right of a Users column is granted ("" needs no right).
    bool allowed(const QString &column) const { return IsAdmin || column.isEmpty() || columns.value(column); }

    static MainRights &instance();
};
