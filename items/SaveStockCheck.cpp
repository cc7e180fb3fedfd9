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
    QVariantList keys;
    for (int k : std::as_const(items))
        keys << k;
    QHash<int, QString> kept;
    {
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
    // order of the item keys, so that two saves never wait for each other
    // the other way round; they last until the transaction ends.
    if (c.engine() == ado::Engine::PostgreSQL)
        for (int k : std::as_const(items))
            if (kept.contains(k))
                c.scalar(QStringLiteral("SELECT pg_advisory_xact_lock(%1, ?)").arg(kItemStockClass), {k});

    QSet<int> locations;
    struct Short
    {
        Place place;
        double left;
        double more;
    };
    QList<Short> shorts;
    for (auto it = more.begin(); it != more.end(); ++it) {
        const auto [item, location] = it.key();
        if (!kept.contains(item))
            continue;
        const double in = Module1::NzDouble(c.scalar(
            QStringLiteral("SELECT Sum(ToDayReceiv) FROM ReceiverDetail WHERE ProductKey = ? AND Warehouse = ? AND %1")
                .arg(liveRows),
            {item, location}));
        const double out = Module1::NzDouble(c.scalar(
            QStringLiteral("SELECT Sum(Quantity) FROM InvoiceDetail WHERE ProductKey = ? AND Warehouse = ? AND %1")
                .arg(liveRows),
            {item, location}));
        const double stock = in - out; // with this save's rows
        if (stock < -kQuantityNoise) {
            shorts.append({it.key(), stock + it.value(), it.value()});
            locations.insert(location);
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
