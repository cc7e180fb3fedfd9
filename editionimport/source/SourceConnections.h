#pragma once

#include "platform/ado/Recordset.h"

#include <QString>

// Connection strings of the source databases of the edition imports, and the
// paged opening of a recordset.
namespace Module1 {

// Kind, database, user, password, server → the connection string ("" for a
// kind other than "0" to "5"). The three differ only in the database password
// that a database file (kinds "0" and "1") carries. They change nothing else.
QString BuildPelkinConnectionString(const QString &kind, const QString &database, const QString &user,
                                    const QString &password, const QString &server);
QString BuildSourceConnectionString(const QString &kind, const QString &database, const QString &user,
                                    const QString &password, const QString &server);
QString BuildMorlenConnectionString(const QString &kind, const QString &database, const QString &user,
                                    const QString &password, const QString &server);

// The database passwords of the sibling editions' files: settings
// PelkinDatabasePassword and MorlenDatabasePassword of section InventoryMain
// (enciphered like the program's own DatabasePassword), with these defaults.
inline const QString DefaultPelkinDatabasePassword = QStringLiteral("tepfok8427");
inline const QString DefaultMorlenDatabasePassword = QStringLiteral("pud63");
QString PelkinDatabasePassword();
QString MorlenDatabasePassword();

// Opens the recordset (closing it first when open) client-side on the text and
// returns its row count in recordCount. With pageSize > 0 the page is brought
// into 1 … page count (0 and below become 1, beyond the last the last page)
// and the cursor moves to the first row of that page.
void OpenPagedRecordset(ado::Recordset &rs, const QString &source, const ado::ConnectionPtr &connection,
                        int cursorType, int lockType, int pageSize, int &page, qsizetype &recordCount);
// The page OpenPagedRecordset moves to for a result of `rows` rows.
int PagedRecordsetPage(qsizetype rows, int pageSize, int page);

}

namespace EditionImport {

// A database password setting of section InventoryMain, deciphered, or the default.
QString passwordSetting(const QString &key, const QString &defaultValue);

}
