#pragma once

#include "platform/ado/Recordset.h"

#include <QString>
#include <QVariantList>

// Small helpers of the stock, cost, serial and allocation routines.
namespace StockSql {

// Opens a query on the shared connection as a client-side static recordset.
// Errors are raised to the caller (these routines have no handler of their
// own; the calling editor reports them under its title).
ado::RecordsetPtr open(const QString &sql, const QVariantList &params = {},
                       int lockType = ado::adLockReadOnly);
// Opens a query through Module1::OpenRS, which reports a failure under its
// own title; the failure is then raised to the caller as well.
ado::RecordsetPtr openShared(const QString &sql, const QVariantList &params = {});
// Runs one statement on the shared connection.
qint64 execute(const QString &sql, const QVariantList &params = {});
// True when the shared connection is a server database.
bool isServer();

// A quantity as list entries show it: the number's plain decimal text
// ("5", "-2.5"), without the noise of binary fractions.
QString plainNumber(double value);

}
