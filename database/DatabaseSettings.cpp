/*
 * Turns the stored settings into the shared connection string and runs the commands that pick
 * another database. A command gets the new choice into the settings first, then
 * ConfigureConnection reads them back and builds Module1::ConnString, and OpenConnection comes
 * last because it needs that string. Configuring and choosing a file can call each other: a
 * missing file opens the file dialog, and a chosen file leads back to configuring. The host's
 * callbacks may be left empty and are tested before use.
 */
#include "database/DatabaseSettings.h"

#include "core/Encryption.h"
#include "core/Module1.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

namespace {

const QString kSection = QStringLiteral("InventoryMain");

QString read(const QString &key, const QString &def)
{
    return modINI::ReadIniValue(DatabaseSettings::settingsFile(), kSection, key, def);
}

void write(const QString &key, const QString &value)
{
    modINI::WriteIniValue(DatabaseSettings::settingsFile(), kSection, key, value);
}

// Override cursors form a stack, so the loop pops until none is left. The cast skips this in a
// program without a GUI application object.
void restoreCursor()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
}

}

DatabaseSettings::DatabaseSettings(Host host) : m_host(std::move(host)) {}

QString DatabaseSettings::settingsFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

// A failure ends in a message here and does not reach the caller.
void DatabaseSettings::ConfigureConnection(const QString &type)
{
    try {
        configure(type);
    } catch (const std::exception &e) {
        restoreCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void DatabaseSettings::configure(const QString &type)
{
    // Both marks are cleared first, so a type other than "0", "1" or "2" leaves neither set and
    // the connection string unchanged.
    if (m_host.setChecks)
        m_host.setChecks(false, false);
    const QString fallback = ProgramFolder::file(QStringLiteral("Invent.idb"));
    QString database = read(QStringLiteral("Database"), fallback);
    // A stored path without a file falls back to Invent.idb in the program folder. When that is
    // absent too, the user chooses a file, and OpenDatabaseFile configures the connection itself,
    // hence the return.
    if (!QFileInfo(database).isFile()) {
        database = fallback;
        if (!QFileInfo(database).isFile()) {
            OpenDatabaseFile();
            return;
        }
    }
    // Stored again because the fallback may have replaced the path that was read.
    write(QStringLiteral("Database"), database);
    write(QStringLiteral("Type"), type);
    if (type == QLatin1String("0") || type == QLatin1String("1")) {
        if (m_host.setChecks)
            m_host.setChecks(true, false);
        Module1::ConnString = Module1::BuildConnectionString(type, database, {}, {}, {});
    } else if (type == QLatin1String("2")) {
        if (m_host.setChecks)
            m_host.setChecks(false, true);
        // Counterpart of LoginSqlSettings::save, which enciphers with the same key; the two must
        // change together or stored passwords can no longer be read.
        const QString password = Module1::DecipherSetting(read(QStringLiteral("Password"), {}), Encryption::SettingsKey());
        const QString name = read(QStringLiteral("DatabaseSQL"), QStringLiteral("inventory"));
        const QString user = read(QStringLiteral("UserID"), QStringLiteral("sa"));
        const QString server = read(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        Module1::ConnString = Module1::BuildConnectionString(type, name, user, password, server);
    }
}

void DatabaseSettings::OpenDatabaseFile()
{
    try {
        const QString current = read(QStringLiteral("Database"), ProgramFolder::path());
        const QString chosen = Dialogs::GetOpenFileName(QStringLiteral("Open Company database"),
                                                        QStringLiteral("Database Files (*.idb)"), current);
        if (chosen.isEmpty())
            return;
        write(QStringLiteral("Database"), u'\'' + chosen + u'\'');
        // The shared connection is let go before the new string is built, and OpenConnection comes
        // after both.
        Module1::mConn.reset();
        if (m_host.resetPrevTab)
            m_host.resetPrevTab();
        ConfigureConnection(QStringLiteral("1"));
        Module1::OpenConnection();
        if (m_host.showOverview)
            m_host.showOverview();
    } catch (const std::exception &e) {
        restoreCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void DatabaseSettings::OpenServerDatabase()
{
    try {
        // Without the callback, or when the login does not succeed, nothing changes. The next call
        // reads the login from the settings file, so it must have been saved by the time this
        // returns true.
        if (!m_host.showLoginSql || !m_host.showLoginSql())
            return;
        ConfigureConnection(QStringLiteral("2"));
        if (m_host.showMainForm)
            m_host.showMainForm();
        Module1::OpenConnection();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Open MS SQL database"));
    }
}

namespace LoginSqlSettings {

// The default server is empty here, while configure falls back to 127.0.0.1. The password is not
// among the values handed out.
Values load()
{
    Values v;
    v.userId = read(QStringLiteral("UserID"), QStringLiteral("sa"));
    v.database = read(QStringLiteral("DatabaseSQL"), QStringLiteral("inventory"));
    v.server = read(QStringLiteral("Server"), {});
    return v;
}

void save(const Values &values, const QString &password)
{
    write(QStringLiteral("DatabaseSQL"), values.database);
    write(QStringLiteral("Server"), values.server);
    write(QStringLiteral("UserID"), values.userId);
    // The enciphered password leaves the file readable by its owner only.
    modINI::WriteIniSecret(DatabaseSettings::settingsFile(), kSection, QStringLiteral("Password"),
                           password.isEmpty() ? QString() : Module1::EncipherSetting(password, Encryption::SettingsKey()));
}

}
