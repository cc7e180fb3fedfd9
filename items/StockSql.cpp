/*
 * Runs the queries and statements of the stock routines over the connection held in Module1, and
 * formats quantities for display.
 */
#include "items/StockSql.h"

#include "core/Module1.h"

namespace StockSql {


ado::RecordsetPtr open(const QString &sql, const QVariantList &params, int lockType)
{
    auto rs = ado::Recordset::create();
    rs->Open(sql, Module1::RequireConnection(), ado::adOpenStatic, lockType, params);
    return rs;
}

ado::RecordsetPtr openShared(const QString &sql, const QVariantList &params)
{
    ado::RecordsetPtr rs = Module1::OpenRS(sql, params);
    // A null recordset means OpenRS failed; the connection's first recorded error is thrown, or a
    // general one when there is none.
    if (!rs) {
        const auto &errors = Module1::mConn ? Module1::mConn->Errors() : QList<ado::ErrorItem>{};
        if (!errors.isEmpty())
            throw ado::Error(errors.first());
        throw ado::Error(QStringLiteral("The query could not be opened."), QStringLiteral("OpenRS"));
    }
    return rs;
}

qint64 execute(const QString &sql, const QVariantList &params)
{
    return Module1::RequireConnection()->Execute(sql, params);
}

bool isServer()
{
    return Module1::mConn && Module1::mConn->engine() == ado::Engine::PostgreSQL;
}

QString plainNumber(double value)
{
    // Also catches negative zero, which would otherwise keep its sign. Fifteen digits hide binary
    // noise: 0.1 + 0.2 gives "0.3".
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

}
