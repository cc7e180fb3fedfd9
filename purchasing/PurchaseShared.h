#pragma once

#include "core/Module1.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Small pieces the purchase order and the item receipt share: the insert that
// hands back the new row's key, the received quantity of an order line, the
// price an item gets on a purchasing line, and what tells whether a command
// changed the document.
namespace Purchasing {

// A field value read as text (Null as "") or as a number (Null or blank as 0).
inline QString poText(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

inline double poNumber(const QVariant &v)
{
    return Module1::NzDouble(v);
}

// Inserts one row and returns the key the engine gave it (RETURNING on the
// server, the last row id on a database file).
int insertReturningKey(const ado::ConnectionPtr &conn, const QString &table, const QString &keyColumn,
                       const QStringList &columns, const QVariantList &values);

// The received quantity of the order line `lineKeyExpr` (an SQL expression
// naming POrderDetail.POrdDetKey): the sum of ToDayReceiv over the receipt
// lines that carry its key and are not voided. One value per order line,
// however many receipt lines received it.
QString receivedSumSql(const QString &lineKeyExpr = QStringLiteral("POrderDetail.POrdDetKey"));

// The price of an item on a purchasing line: `base` in the home currency,
// divided by the document's exchange rate when its currency is not the home
// one (key above 1) and the rate is not 0, rounded to the price decimals
// (halves to even).
double documentPrice(double base, int currKey, double exchangeRate);

// The base price by the price kind an item window passes: "Cost" takes the
// item's cost, every other kind its vendor price.
double priceByKind(const QString &priceKind, double listPrice, double yourCost);

// Every value of the header row and of the lines, in order, the line set
// left on the row it stood on: two readings differ when a command between
// them changed the document.
QVariantList documentContents(const ado::RecordsetPtr &header, const ado::RecordsetPtr &lines);

}
