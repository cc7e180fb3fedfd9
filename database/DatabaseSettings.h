#pragma once

#include <QString>
#include <functional>

// Which database the program works on, kept in section InventoryMain of
// Kestrova.ini (Type, Database, Server, DatabaseSQL, UserID, Password), and
// the commands that choose another one. The main window owns the menu items
// and panels; it hands in what these commands do to them.
class DatabaseSettings
{
public:
    struct Host
    {
        // Check marks of "&Database File" (mnuAccess7) and "MS S&QL database" (mnuSQL7).
        std::function<void(bool file, bool server)> setChecks;
        // PrevTabNumber = 0.
        std::function<void()> resetPrevTab;
        // Show the "Actions" list, hide "Lists", select "Overview".
        std::function<void()> showOverview;
        // frmMain.cmdMainForm_Click, then the first tab ("Actions").
        std::function<void()> showMainForm;
        // Shows frmLoginSQL modally; returns its LoginSucceeded.
        std::function<bool()> showLoginSql;
    };

    explicit DatabaseSettings(Host host = {});

    static QString settingsFile();

    // frmMain.ConfigureConnection: sets the shared connection string (and the
    // database kind) for the configured database of the type "0", "1" or "2".
    // Does not connect.
    void ConfigureConnection(const QString &type);
    // "&Database File": choose a database file and connect to it.
    void OpenDatabaseFile();
    // "MS S&QL database": enter the server login and connect to it.
    void OpenServerDatabase();

private:
    void configure(const QString &type);
    Host m_host;
};

// The server login settings behind frmLoginSQL.
namespace LoginSqlSettings {

struct Values
{
    QString userId;
    QString database;
    QString server;
};

// UserID (default "sa"), DatabaseSQL (default "inventory"), Server (default empty).
Values load();
// Writes the four keys; the password enciphered, an empty one as the empty text.
void save(const Values &values, const QString &password);

}
