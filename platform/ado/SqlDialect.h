#pragma once

#include "platform/ado/AdoTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ado {

// Turns the program's SQL texts into what the engine runs. The database-file
// texts are written in the desktop engine's dialect and the server texts in
// the server's; both are kept close to how they read, and the few constructs
// that no registered function can cover are rewritten here, token by token
// (string literals, quoted names and comments are never touched):
//
//   SELECT [DISTINCT] TOP n …        → … LIMIT n (at the end of that SELECT's scope)
//   [SELECT …]. AS x                 → (SELECT …) AS x
//   #mm/dd/yyyy[ hh:nn[:ss]]#        → 'yyyy-mm-dd hh:mm:ss'
//   IsNull(x)                        → (x IS NULL)
//   IsNull(a, b)                     → ifnull(a, b) on SQLite (a server function elsewhere)
//   a & b  (file texts)              → a || b on SQLite
//   [Name]                           → Name, or "Name" when it is not a plain word (PostgreSQL)
//   ?                                → $1, $2 … (PostgreSQL placeholders)
class SqlDialect
{
public:
    static QString rewrite(const QString &sql, Engine engine);

    // Every name spelled in the text (plain words, [bracketed] and "quoted"
    // names), in order of appearance; the server gives result columns back in
    // lower case, and these spellings restore them.
    static QStringList identifiers(const QString &sql);

    // A date between # signs (month first, as the desktop engine reads them)
    // or an ISO date; an invalid QDateTime when the text is no date.
    static QDateTime parseJetDate(QStringView text);
    // 'yyyy-mm-dd hh:mm:ss', the form dates are written into SQL text.
    static QString isoLiteral(const QDateTime &dt);
};

}
