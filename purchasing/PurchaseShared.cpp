/*
 * Database and value helpers that purchasing documents call one at a time; they share no state.
 * The SQL ones put table, column and key expression texts straight into the statement, so callers
 * must pass real SQL names, while row values are bound as parameters.
 */
#include "purchasing/PurchaseShared.h"

#include "core/Module1.h"
#include "items/PriceMethods.h"

namespace Purchasing {

int insertReturningKey(const ado::ConnectionPtr &conn, const QString &table, const QString &keyColumn,
                       const QStringList &columns, const QVariantList &values)
{
    // Each column gets one "?", so values must have the same length and order as columns. Two
    // columns give "VALUES (?,?)".
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QLatin1Char(',')),
                                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    if (conn->engine() == ado::Engine::PostgreSQL)
        return int(Module1::NzDouble(conn->scalar(sql + QStringLiteral(" RETURNING ") + keyColumn, values)));
    conn->Execute(sql, values);
    return int(conn->lastInsertRowId());
}

QString receivedSumSql(const QString &lineKeyExpr)
{
    return QStringLiteral("(SELECT Sum(ReceiverDetail.ToDayReceiv) FROM ReceiverDetail WHERE ReceiverDetail.POrdDetKey=%1 "
                          "AND (ReceiverDetail.Status=0 OR ReceiverDetail.Status IS NULL))")
        .arg(lineKeyExpr);
}

// In the home currency the base comes back unrounded. With key 2 and rate 4, a base of 10 gives
// 2.5.
double documentPrice(double base, int currKey, double exchangeRate)
{
    if (currKey > 1 && exchangeRate != 0)
        return modFunctions::RoundHalfEven(base / exchangeRate, Module1::PriceDecimals);
    return base;
}

double priceByKind(const QString &priceKind, double listPrice, double yourCost)
{
    return priceKind == QLatin1String("Cost") ? yourCost : listPrice;
}

QVariantList documentContents(const ado::RecordsetPtr &header, const ado::RecordsetPtr &lines)
{
    QVariantList out;
    if (header && !header->EOF_() && !header->BOF())
        for (int f = 0; f < header->fieldCount(); ++f)
            out << header->value(f);
    if (!lines || lines->RecordCount() == 0)
        return out;
    const bool before = lines->BOF(), after = lines->EOF_();
    // A bookmark exists only on a row, so a set standing before its first or past its last row
    // keeps an invalid mark.
    const QVariant mark = before || after ? QVariant() : lines->Bookmark();
    for (lines->MoveFirst(); !lines->EOF_(); lines->MoveNext())
        for (int f = 0; f < lines->fieldCount(); ++f)
            out << lines->value(f);
    if (mark.isValid()) {
        // A set that stood past its end needs no step here, because the loop already leaves it
        // there.
        lines->setBookmark(mark);
    } else if (before) {
        // Stepping back from the first row puts the set before it again.
        lines->MoveFirst();
        lines->MovePrevious();
    }
    return out;
}

}
