#include "items/SaveStockCheck.h"

#include "core/Module1.h"
#include "core/modFunctions.h"
#include "items/StockSql.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace SaveStockCheck {

namespace {

// Sums of quantities are sums of doubles: what differs by less than this
// is the same quantity.
constexpr double kQuantityNoise = 1e-9;

// The program's own lock class of the items' stock on a server, apart from
// that of the number series.
constexpr qint32 kItemStockClass = 0x5452534b;

const QString liveRows = QStringLiteral("(Status < 2 OR Status IS NULL)");

// The items or places one statement reads at most: their values stay well
// within what either engine binds to one statement.
constexpr qsizetype kPlacesAtOnce = 1000;

bool keepsStock(const QVariant &nonStock, const QVariant &nonDepleting, const QVariant &kind)
{
    if (Module1::NzBool(nonStock) || Module1::NzBool(nonDepleting))
        return false;
    const int k = int(Module1::NzDouble(kind));
    return k == 0 || k == 2 || k == 4 || k == 12;
}

QString marks(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

}

Rows issues(const QString &where, const QVariantList &params)
{
    Rows r;
    r.kind = Rows::Issues;
    r.where = where;
    r.params = params;
    return r;
}

Rows receipts(const QString &where, const QVariantList &params)
{
    Rows r;
    r.kind = Rows::Receipts;
    r.where = where;
    r.params = params;
    return r;
}

bool negativeStockRefused()
{
    const QString v = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")),
                                           QStringLiteral("CompanyForm"), QStringLiteral("NegativeStock"), {});
    return modFunctions::IsNumeric(v) && modFunctions::NumericValue(v) != 0;
}

QString title()
{
    return QStringLiteral("Product is absent!");
}

Check::Check(bool active, QString document) : m_active(active), m_document(std::move(document)) {}

QHash<Check::Place, double> Check::taken(ado::Connection &c, const QList<Rows> &rows)
{
    QHash<Place, double> out;
    for (const Rows &r : rows) {
        const QString sql = r.kind == Rows::Issues
            ? QStringLiteral("SELECT ProductKey, Warehouse, Quantity FROM InvoiceDetail WHERE %1 AND (%2)")
            : QStringLiteral("SELECT ProductKey, Warehouse, -ToDayReceiv FROM ReceiverDetail WHERE %1 AND (%2)");
        const ado::QueryResult q = c.query(sql.arg(liveRows, r.where), r.params);
        for (qsizetype i = 0; i < q.rows; ++i) {
            const int item = int(Module1::NzDouble(q.value(i, 0)));
            if (item > 0)
                out[{item, int(Module1::NzDouble(q.value(i, 1)))}] += Module1::NzDouble(q.value(i, 2));
        }
    }
    return out;
}

void Check::readStored(ado::Connection &c, const QList<Rows> &rows)
{
    m_stored.clear();
    if (m_active)
        m_stored = taken(c, rows);
}

QString Check::verify(ado::Connection &c, const QList<Rows> &rows)
{
    if (!m_active)
        return {};
    // Where the save takes out more than the document had taken.
    const QHash<Place, double> now = taken(c, rows);
    QMap<Place, double> more; // in item, then location order
    for (auto it = now.begin(); it != now.end(); ++it) {
        const double extra = it.value() - m_stored.value(it.key());
        if (extra > kQuantityNoise)
            more.insert(it.key(), extra);
    }
    if (more.isEmpty())
        return {};

    // The items among them that keep stock, with their names.
    QList<int> items;
    for (auto it = more.begin(); it != more.end(); ++it)
        if (items.isEmpty() || items.last() != it.key().first)
            items << it.key().first;
    QHash<int, QString> kept;
    for (qsizetype from = 0; from < items.size(); from += kPlacesAtOnce) {
        QVariantList keys;
        for (int k : items.mid(from, kPlacesAtOnce))
            keys << k;
        const ado::QueryResult q = c.query(
            QStringLiteral("SELECT ProductKey, FullName, NonStock, NonDepleting, ProdType FROM Product WHERE ProductKey "
                           "IN (%1)")
                .arg(marks(keys.size())),
            keys);
        for (qsizetype i = 0; i < q.rows; ++i)
            if (keepsStock(q.value(i, 2), q.value(i, 3), q.value(i, 4)))
                kept.insert(int(Module1::NzDouble(q.value(i, 0))), Module1::NzText(q.value(i, 1)).toString());
    }
    if (kept.isEmpty())
        return {};

    // One save at a time per item on a server: the locks are taken in the
    // order of the item keys (the rows of the list are taken in the order
    // given), so that two saves never wait for each other the other way
    // round; they last until the transaction ends. They come in a statement
    // before the stock is read, which then sees what the save that held
    // them committed.
    if (c.engine() == ado::Engine::PostgreSQL) {
        QList<int> locked;
        for (int k : std::as_const(items))
            if (kept.contains(k))
                locked << k;
        for (qsizetype from = 0; from < locked.size(); from += kPlacesAtOnce) {
            QVariantList keys;
            for (int k : locked.mid(from, kPlacesAtOnce))
                keys << k;
            c.scalar(QStringLiteral("WITH v(k) AS (VALUES %1) SELECT Count(pg_advisory_xact_lock(%2, k)) FROM v")
                         .arg(QStringList(keys.size(), QStringLiteral("(CAST(? AS INTEGER))")).join(QLatin1Char(',')))
                         .arg(kItemStockClass),
                     keys);
        }
    }

    // The stock at each place, now counting this save's rows: what came in
    // less what went out, read for many places by one statement.
    QList<Place> places;
    for (auto it = more.begin(); it != more.end(); ++it)
        if (kept.contains(it.key().first))
            places << it.key();
    QHash<Place, double> stockAt;
    for (qsizetype from = 0; from < places.size(); from += kPlacesAtOnce) {
        const QList<Place> part = places.mid(from, kPlacesAtOnce);
        QVariantList values;
        for (const Place &p : part)
            values << p.first << p.second;
        const ado::QueryResult q = c.query(
            QStringLiteral("WITH v(i, w) AS (VALUES %1) SELECT v.i, v.w, "
                           "(SELECT Sum(ToDayReceiv) FROM ReceiverDetail WHERE ProductKey = v.i AND Warehouse = v.w AND %2), "
                           "(SELECT Sum(Quantity) FROM InvoiceDetail WHERE ProductKey = v.i AND Warehouse = v.w AND %2) FROM v")
                .arg(QStringList(part.size(), QStringLiteral("(CAST(? AS INTEGER), CAST(? AS INTEGER))"))
                         .join(QLatin1Char(',')),
                     liveRows),
            values);
        for (qsizetype i = 0; i < q.rows; ++i)
            stockAt.insert({int(Module1::NzDouble(q.value(i, 0))), int(Module1::NzDouble(q.value(i, 1)))},
                           Module1::NzDouble(q.value(i, 2)) - Module1::NzDouble(q.value(i, 3)));
    }

    QSet<int> locations;
    struct Short
    {
        Place place;
        double left;
        double more;
    };
    QList<Short> shorts;
    for (auto it = more.begin(); it != more.end(); ++it) {
        if (!kept.contains(it.key().first))
            continue;
        const double stock = stockAt.value(it.key()); // with this save's rows
        if (stock < -kQuantityNoise) {
            shorts.append({it.key(), stock + it.value(), it.value()});
            locations.insert(it.key().second);
        }
    }
    if (shorts.isEmpty())
        return {};

    QHash<int, QString> locationNames;
    {
        QVariantList l;
        for (int k : std::as_const(locations))
            l << k;
        const ado::QueryResult q =
            c.query(QStringLiteral("SELECT PKey, FullName FROM Warehouse WHERE PKey IN (%1)").arg(marks(l.size())), l);
        for (qsizetype i = 0; i < q.rows; ++i)
            locationNames.insert(int(Module1::NzDouble(q.value(i, 0))), Module1::NzText(q.value(i, 1)).toString());
    }
    QString text = QStringLiteral("There is not enough stock to save this %1:").arg(m_document);
    for (const Short &s : std::as_const(shorts)) {
        const auto [item, location] = s.place;
        const int line = lineOf ? lineOf(item, location) : 0;
        const QString where = locationNames.value(location, QStringLiteral("location %1").arg(location));
        const bool hadSome = m_stored.value(s.place) > kQuantityNoise;
        text += QStringLiteral("\n%1%2 at %3: %4 left, the %5 takes %6%7.")
                    .arg(line > 0 ? QStringLiteral("Line %1, ").arg(line) : QString(), kept.value(item), where,
                         StockSql::plainNumber(s.left), m_document, StockSql::plainNumber(s.more),
                         hadSome ? QStringLiteral(" more") : QString());
    }
    text += QStringLiteral("\nNothing was saved. Another workstation may have taken these units since they were "
                           "entered: lower the quantity and save again.");
    return text;
}

}
