#pragma once
// Reads a test database through the engine's own command-line client
// (sqlite3 for a database file, psql for a server database), so that what
// the program stored is read back by a program we did not write.

#include "testsupport/SharedConnectionFixture.h"

#include <QProcess>
#include <QStringList>

namespace TestSupport {

// Rows as the engine's client prints them ("a|b"), one per line; one row
// beginning "error: " when the client failed. Numbers print as each client
// prints them: compare them as whole numbers (cast(round(x*100) as integer)).
inline QStringList clientRows(const SharedConnectionFixture &fx, const QString &sql)
{
    QProcess p;
    if (fx.isServer())
        p.start(QStringLiteral("psql"), {QString::fromUtf8(qgetenv("TRO_PG_CONNINFO"))
                                             .replace(QStringLiteral("dbname=postgres"),
                                                      QStringLiteral("dbname=") + fx.db.databaseName()),
                                         QStringLiteral("-Atc"), sql});
    else
        p.start(QStringLiteral("sqlite3"), {fx.db.filePath(), sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("error: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}
