/*
 * Composes OLE DB connection strings for six kinds of source database and opens recordsets at a
 * chosen page. The three public builders share one private function and pass it a Jet password
 * only for the kinds that use one; two of those passwords come from the ini file through
 * passwordSetting, with a default behind them. OpenPagedRecordset opens first, because the page
 * can be brought into range only when the row count is known.
 */
#include "editionimport/source/SourceConnections.h"

#include "core/Encryption.h"
#include "core/Module1.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

namespace {

// Doubles single quotes so that a value can stand between single quotes in a connection string:
// O'Hara becomes O''Hara. The caller supplies the surrounding quotes.
QString inQuotes(const QString &value)
{
    return QString(value).replace(u'\'', QStringLiteral("''"));
}

QString build(const QString &kind, const QString &database, const QString &user, const QString &password,
              const QString &server, const QString &jetPassword)
{
    using ado::Connection;
    // A database file opened through Jet: only the path and the Jet password go in. The user,
    // password and server arguments are ignored and the string names the Admin user.
    if (kind == QLatin1String("0") || kind == QLatin1String("1")) {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;") + QStringLiteral("Password=;User ID=Admin;")
            + QStringLiteral("Data Source=") + Connection::quoteValue(database) + QStringLiteral(";")
            + QStringLiteral("Mode=Share Deny None;Extended Properties=") + QStringLiteral("''") + QStringLiteral(";")
            + QStringLiteral("Jet OLEDB:System database=") + QStringLiteral(";")
            + QStringLiteral("Jet OLEDB:Registry Path=") + QStringLiteral("''") + QStringLiteral(";")
            + QStringLiteral("Jet OLEDB:Database Password=") + Connection::quoteValue(jetPassword) + QStringLiteral(";")
            + QStringLiteral("Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1;")
            + QStringLiteral("Jet OLEDB:Global Partial Bulk Ops=2;") + QStringLiteral("Jet OLEDB:Global Bulk Transactions=1;")
            + QStringLiteral("Jet OLEDB:New Database Password=") + QStringLiteral("''") + QStringLiteral(";")
            + QStringLiteral("Jet OLEDB:Create System Database=False;") + QStringLiteral("Jet OLEDB:Encrypt Database=False;")
            + QStringLiteral("Jet OLEDB:Don't Copy Locale on Compact=False;")
            + QStringLiteral("Jet OLEDB:Compact Without Replica Repair=False;") + QStringLiteral("Jet OLEDB:SFP=False");
    }
    // SQL Server through its own provider. The server goes through quoteValue, which supplies any
    // quoting itself, so it has no literal quotes around it as the other values do.
    if (kind == QLatin1String("2"))
        return QStringLiteral("Provider= '") + QStringLiteral("sqloledb.1") + QStringLiteral("' ")
            + QStringLiteral(";Persist Security Info=True;User ID= '") + inQuotes(user) + QStringLiteral("'")
            + QStringLiteral(";Password= '") + inQuotes(password) + QStringLiteral("'")
            + QStringLiteral(";Initial Catalog= '") + inQuotes(database) + QStringLiteral("'")
            + QStringLiteral(";Data Source=") + Connection::quoteValue(server) + QStringLiteral(";Connect Timeout=0");
    // An ODBC source, where the server argument is the data source name. The user and password
    // arguments are not used; kind "4" is the ODBC form that includes them.
    if (kind == QLatin1String("3"))
        return QStringLiteral("Provider= '") + QStringLiteral("MSDASQL.1") + QStringLiteral("'")
            + QStringLiteral(";Persist Security Info=False;Data Source= '") + inQuotes(server) + QStringLiteral("'")
            + QStringLiteral(";Connect Timeout=0;Initial Catalog= '") + inQuotes(database) + QStringLiteral("'");
    if (kind == QLatin1String("4"))
        return QStringLiteral("Provider= '") + QStringLiteral("MSDASQL.1") + QStringLiteral("'")
            + QStringLiteral(";Password= '") + inQuotes(password) + QStringLiteral("'")
            + QStringLiteral(";Persist Security Info=True;User ID= '") + inQuotes(user) + QStringLiteral("'")
            + QStringLiteral(";Data Source= '") + inQuotes(server) + QStringLiteral("'")
            + QStringLiteral(";Connect Timeout=0;Initial Catalog= '") + inQuotes(database) + QStringLiteral("'");
    // Also a Jet file, but with the path alone: no database password is put in, which is why
    // carriesJetPassword leaves this kind out.
    if (kind == QLatin1String("5"))
        return QStringLiteral("Provider= '") + QStringLiteral("Microsoft.Jet.OLEDB.4.0") + QStringLiteral("'")
            + QStringLiteral(";Persist Security Info=False;Data Source= '") + inQuotes(database) + QStringLiteral("'");
    return {};
}

// The Jet password is read only for the kinds that carry it.
bool carriesJetPassword(const QString &kind)
{
    return kind == QLatin1String("0") || kind == QLatin1String("1");
}

}

namespace EditionImport {

QString passwordSetting(const QString &key, const QString &defaultValue)
{
    const QString stored = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")),
                                                QStringLiteral("InventoryMain"), key, {});
    // The default is plain text and is returned as it stands; only a stored value goes through
    // deciphering.
    if (stored.isEmpty())
        return defaultValue;
    return Module1::DecipherSetting(stored, Encryption::SettingsKey());
}

}

namespace Module1 {

QString PelkinDatabasePassword()
{
    return EditionImport::passwordSetting(QStringLiteral("PelkinDatabasePassword"), DefaultPelkinDatabasePassword);
}

QString MorlenDatabasePassword()
{
    return EditionImport::passwordSetting(QStringLiteral("MorlenDatabasePassword"), DefaultMorlenDatabasePassword);
}

QString BuildPelkinConnectionString(const QString &kind, const QString &database, const QString &user,
                                    const QString &password, const QString &server)
{
    return build(kind, database, user, password, server, carriesJetPassword(kind) ? PelkinDatabasePassword() : QString());
}

QString BuildSourceConnectionString(const QString &kind, const QString &database, const QString &user,
                                    const QString &password, const QString &server)
{
    return build(kind, database, user, password, server, carriesJetPassword(kind) ? DatabasePassword() : QString());
}

QString BuildMorlenConnectionString(const QString &kind, const QString &database, const QString &user,
                                    const QString &password, const QString &server)
{
    return build(kind, database, user, password, server, carriesJetPassword(kind) ? MorlenDatabasePassword() : QString());
}

int PagedRecordsetPage(qsizetype rows, int pageSize, int page)
{
    if (pageSize <= 0)
        return page;
    // Rounds up so that a partly filled last page counts: 25 rows at 10 per page give (25 + 9) /
    // 10 = 3 pages.
    const int pageCount = int((rows + pageSize - 1) / pageSize);
    // With 3 pages, page 5 becomes 3 and page 0 becomes 1. With no rows the page count is 0, so
    // asking for page 1 gives 0.
    if (pageCount < page)
        page = pageCount;
    else if (page <= 0)
        page = 1;
    return page;
}

void OpenPagedRecordset(ado::Recordset &rs, const QString &source, const ado::ConnectionPtr &connection,
                        int cursorType, int lockType, int pageSize, int &page, qsizetype &recordCount)
{
    // An open recordset is closed first so that the same object can be used again for another
    // query.
    if (rs.State() != ado::adStateClosed)
        rs.Close();
    rs.Open(source, connection, cursorType, lockType);
    recordCount = rs.RecordCount();
    // Without paging the caller's page stays untouched and the cursor stays where Open left it;
    // recordCount is already filled in.
    if (pageSize <= 0)
        return;
    page = PagedRecordsetPage(recordCount, pageSize, page);
    // Positions count from 1, so page 3 at 10 rows per page starts at (3 - 1) * 10 + 1 = 21. An
    // empty result has no row to move to. The multiplication is done in qsizetype, so large page
    // numbers do not overflow int.
    if (page > 0 && recordCount > 0)
        rs.setAbsolutePosition(qsizetype(page - 1) * pageSize + 1);
}

}
