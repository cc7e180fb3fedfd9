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

void Check::addRow(Taken &taken, const QVariant &item, const QVariant &location, const QVariant &quantity,
                   const QVariant &status)
{
    const int key = int(Module1::NzDouble(item));
    if (key <= 0 || (!status.isNull() && Module1::NzDouble(status) >= 2))
        return;
    taken[{key, int(Module1::NzDouble(location))}] += Module1::NzDouble(quantity);
}

Check::Taken Check::taken(ado::Connection &c, const QList<Rows> &rows)
{
    Taken out;
    for (const Rows &r : rows) {
        const QString sql = r.kind == Rows::Issues
            ? QStringLiteral("SELECT ProductKey, Warehouse, Quantity, Status FROM InvoiceDetail WHERE %1 AND (%2)")
            : QStringLiteral("SELECT ProductKey, Warehouse, -ToDayReceiv, Status FROM ReceiverDetail WHERE %1 AND (%2)");
        const ado::QueryResult q = c.query(sql.arg(liveRows, r.where), r.params);
        for (qsizetype i = 0; i < q.rows; ++i)
            addRow(out, q.value(i, 0), q.value(i, 1), q.value(i, 2), q.value(i, 3));
    }
    return out;
}

void Check::readStored(ado::Connection &c, const QList<Rows> &rows)
{
    m_stored.clear();
    if (m_active)
        m_stored = taken(c, rows);
}

void Check::setStored(Taken stored)
{
    m_stored = m_active ? std::move(stored) : Taken();
}

QString Check::verify(ado::Connection &c, const QList<Rows> &rows)
{
    if (!m_active)
        return {};
    return verifyTaken(c, taken(c, rows));
}

Check::More Check::moreOf(const Taken &now) const
{
    More more;
    for (auto it = now.begin(); it != now.end(); ++it) {
        const double extra = it.value() - m_stored.value(it.key());
        if (extra > kQuantityNoise)
            more.insert(it.key(), extra);
    }
    return more;
}

void Check::keepKept(ado::Connection &c, More &more)
{
    // The items, as one list of keys in ascending order.
    QStringList items;
    for (auto it = more.begin(); it != more.end(); ++it)
        if (items.isEmpty() || items.last().toInt() != it.key().first)
            items << QString::number(it.key().first);

    // Which of them keep stock, read by one statement. On a server the same
    // statement takes a lock of the transaction on each of the items, one
    // save at a time per item: the locks are taken in the order of the item
    // keys (a volatile output is computed after the sort), so that two saves
    // never wait for each other the other way round, and they last until the
    // transaction ends. An item that keeps no stock is locked too, which only
    // makes two saves of it wait for each other's commit. The locks come in a
    // statement before the stock is read, which then sees what the save that
    // held them committed.
    QSet<int> kept;
    const ado::QueryResult q = c.engine() == ado::Engine::PostgreSQL
        ? c.query(QStringLiteral("SELECT ProductKey, NonStock, NonDepleting, ProdType, "
                                 "CAST(pg_advisory_xact_lock(%1, ProductKey) AS text) FROM Product "
                                 "WHERE ProductKey IN (SELECT CAST(k AS INTEGER) FROM unnest(string_to_array(?, ',')) AS v(k)) "
                                 "ORDER BY ProductKey")
                      .arg(kItemStockClass),
                  {items.join(QLatin1Char(','))})
        : c.query(QStringLiteral("SELECT ProductKey, NonStock, NonDepleting, ProdType FROM Product "
                                 "WHERE ProductKey IN (SELECT value FROM json_each(?))"),
                  {QStringLiteral("[%1]").arg(items.join(QLatin1Char(',')))});
    for (qsizetype i = 0; i < q.rows; ++i)
        if (keepsStock(q.value(i, 1), q.value(i, 2), q.value(i, 3)))
            kept.insert(int(Module1::NzDouble(q.value(i, 0))));
    for (auto it = more.begin(); it != more.end();)
        it = kept.contains(it.key().first) ? std::next(it) : more.erase(it);
}

namespace {

// The stock at each place: what came in less what went out, with the rows
// as the statement sees them.
const QString stockAtPlace = QStringLiteral("COALESCE((SELECT Sum(ToDayReceiv) FROM ReceiverDetail WHERE ProductKey = v.i "
                                            "AND Warehouse = v.w AND %1), 0) - COALESCE((SELECT Sum(Quantity) FROM "
                                            "InvoiceDetail WHERE ProductKey = v.i AND Warehouse = v.w AND %1), 0)")
                                 .arg(liveRows);

// Of a statement's rows (item, location, stock), the stock of each place.
void addStock(QHash<Check::Place, double> &stockAt, const ado::RowReader &r)
{
    stockAt.insert({int(Module1::NzDouble(r.value(0))), int(Module1::NzDouble(r.value(1)))},
                   Module1::NzDouble(r.value(2)));
}

}

QHash<Check::Place, double> Check::shortAfterWrites(ado::Connection &c, const More &more)
{
    // The stock at each place, now counting this save's rows, summed for
    // every place by one statement (on a database file, for up to a thousand
    // places at a time), which returns only the places left below 0. A
    // server is given the places as two lists of keys in two texts, which it
    // reads faster than bound values of their own.
    const bool server = c.engine() == ado::Engine::PostgreSQL;
    const QList<Place> places = more.keys();
    const QString below = QStringLiteral("WHERE s < -%1").arg(kQuantityNoise);
    QHash<Place, double> stockAt; // the places left below 0
    const qsizetype atOnce = server ? places.size() : kPlacesAtOnce;
    for (qsizetype from = 0; from < places.size(); from += atOnce) {
        const QList<Place> part = places.mid(from, atOnce);
        QString sql;
        QVariantList values;
        if (server) {
            QStringList itemKeys, locationKeys;
            for (const Place &p : part) {
                itemKeys << QString::number(p.first);
                locationKeys << QString::number(p.second);
            }
            sql = QStringLiteral("SELECT i, w, s FROM (SELECT v.i, v.w, %1 AS s FROM (SELECT CAST(i AS INTEGER) AS i, "
                                 "CAST(w AS INTEGER) AS w FROM unnest(string_to_array(?, ','), string_to_array(?, ',')) "
                                 "AS k(i, w)) AS v) AS t %2")
                      .arg(stockAtPlace, below);
            values << itemKeys.join(QLatin1Char(',')) << locationKeys.join(QLatin1Char(','));
        } else {
            for (const Place &p : part)
                values << p.first << p.second;
            sql = QStringLiteral("WITH v(i, w) AS (VALUES %1) SELECT i, w, s FROM (SELECT v.i, v.w, %2 AS s FROM v) %3")
                      .arg(QStringList(part.size(), QStringLiteral("(?,?)")).join(QLatin1Char(',')), stockAtPlace,
                           below);
        }
        c.readRows(sql, values, [&stockAt](const ado::RowReader &r) { addStock(stockAt, r); });
    }
    return stockAt;
}

void Check::forgetAhead()
{
    // A read beside the file still running is waited for: it holds the
    // file's read lock, which the save's commit needs gone.
    if (m_aheadFile.valid())
        m_aheadFile.wait();
    m_aheadFile = {};
    m_ahead = Ahead::None;
    m_aheadRows.reset();
    m_aheadNow.clear();
    m_aheadMore.clear();
}

void Check::sendAhead(ado::Connection &c, const Taken &now)
{
    forgetAhead();
    m_aheadNow = now;
    if (!m_active)
        return;
    const bool server = c.engine() == ado::Engine::PostgreSQL;
    m_aheadMore = moreOf(now);
    if (!m_aheadMore.isEmpty())
        keepKept(c, m_aheadMore);
    if (m_aheadMore.isEmpty()) {
        m_ahead = Ahead::NothingToCheck;
        return;
    }
    // The locks are held (on a database file the write lock, which the save
    // took with its first write): the other connection sees every save of
    // these items that committed before them, and none can commit before
    // this one ends. It sums the committed rows, which hold this document's
    // rows as stored (m_stored, read inside this transaction after its
    // claim, so no other save changes them meanwhile); the stock after the
    // save is that less what the save takes out beyond them.
    if (!server) {
        if (m_aheadMore.size() > kPlacesAtOnce) {
            // More values than one statement binds: read after the writes.
            m_ahead = Ahead::Locked;
            return;
        }
        std::vector<double> values;
        values.reserve(size_t(m_aheadMore.size()) * 3);
        for (auto it = m_aheadMore.begin(); it != m_aheadMore.end(); ++it) {
            values.push_back(it.key().first);
            values.push_back(it.key().second);
            values.push_back(it.value());
        }
        const QString sql = QStringLiteral("WITH v(i, w, x) AS (VALUES %1) SELECT i, w, s FROM (SELECT v.i, v.w, %2 - v.x "
                                           "AS s FROM v) WHERE s < -%3")
                                .arg(QStringList(m_aheadMore.size(), QStringLiteral("(?,?,?)")).join(QLatin1Char(',')),
                                     stockAtPlace)
                                .arg(kQuantityNoise);
        m_aheadFile = c.readNumbersBeside(sql, std::move(values));
        m_ahead = Ahead::SentToFile;
        return;
    }
    QStringList itemKeys, locationKeys, extras;
    for (auto it = m_aheadMore.begin(); it != m_aheadMore.end(); ++it) {
        itemKeys << QString::number(it.key().first);
        locationKeys << QString::number(it.key().second);
        extras << QString::number(it.value(), 'g', 17);
    }
    const QString sql = QStringLiteral("SELECT i, w, s FROM (SELECT v.i, v.w, %1 - v.x AS s FROM (SELECT CAST(i AS INTEGER) AS i, "
                                       "CAST(w AS INTEGER) AS w, CAST(x AS DOUBLE PRECISION) AS x FROM "
                                       "unnest(string_to_array(?, ','), string_to_array(?, ','), string_to_array(?, ',')) "
                                       "AS k(i, w, x)) AS v) AS t WHERE s < -%2")
                            .arg(stockAtPlace)
                            .arg(kQuantityNoise);
    try {
        ado::Connection *beside = c.beside();
        m_aheadRows = beside->sendRows(sql, {itemKeys.join(QLatin1Char(',')), locationKeys.join(QLatin1Char(',')),
                                             extras.join(QLatin1Char(','))});
        m_ahead = Ahead::Sent;
    } catch (const ado::Error &e) {
        // The stock is read after the writes on this connection instead.
        qWarning("The stock check could not use a second connection: %s", e.what());
        m_ahead = Ahead::Locked;
    }
}

QString Check::verifyTaken(ado::Connection &c, const Taken &now)
{
    if (!m_active)
        return {};
    const Ahead ahead = now == m_aheadNow ? m_ahead : Ahead::None;
    m_ahead = Ahead::None;
    if (ahead != Ahead::SentToFile && m_aheadFile.valid()) {
        m_aheadFile.wait();
        m_aheadFile = {};
    }
    if (ahead == Ahead::NothingToCheck)
        return {};
    More more;
    QHash<Place, double> stockAt; // the places left below 0, with this save's rows
    if (ahead == Ahead::SentToFile) {
        more = m_aheadMore;
        const ado::Connection::NumbersRead read = m_aheadFile.get();
        if (read.error.isEmpty()) {
            for (const std::vector<double> &row : read.rows)
                stockAt.insert({int(row[0]), int(row[1])}, row[2]);
        } else {
            // The file was locked against reading, or could not be read: the
            // stock is read here, after the writes.
            qWarning("The stock check's read beside the database file failed: %s", qPrintable(read.error));
            stockAt = shortAfterWrites(c, more);
        }
    } else if (ahead == Ahead::Sent) {
        more = m_aheadMore;
        try {
            m_aheadRows->read([&stockAt](const ado::RowReader &r) { addStock(stockAt, r); });
        } catch (const ado::Error &e) {
            // The second connection failed: the stock is read here, after the
            // writes, under the locks already taken.
            qWarning("The stock check's read on a second connection failed: %s", e.what());
            stockAt = shortAfterWrites(c, more);
        }
        m_aheadRows.reset();
    } else if (ahead == Ahead::Locked) {
        more = m_aheadMore;
        stockAt = shortAfterWrites(c, more);
    } else {
        // Where the save takes out more than the document had taken, of the
        // items that keep stock.
        more = moreOf(now);
        if (more.isEmpty())
            return {};
        keepKept(c, more);
        if (more.isEmpty())
            return {};
        stockAt = shortAfterWrites(c, more);
    }
    if (stockAt.isEmpty())
        return {};

    QSet<int> locations, shortItems;
    struct Short
    {
        Place place;
        double left;
        double more;
    };
    QList<Short> shorts;
    for (auto it = more.begin(); it != more.end(); ++it) {
        const auto found = stockAt.constFind(it.key());
        if (found != stockAt.cend()) {
            const double stock = found.value(); // with this save's rows
            shorts.append({it.key(), stock + it.value(), it.value()});
            shortItems.insert(it.key().first);
            locations.insert(it.key().second);
        }
    }
    if (shorts.isEmpty())
        return {};

    // The names of the short items and of their locations, for the message.
    const auto namesOf = [&c](const QString &table, const QString &key, const QSet<int> &keys) {
        QHash<int, QString> names;
        const QList<int> all = keys.values();
        for (qsizetype from = 0; from < all.size(); from += kPlacesAtOnce) {
            QVariantList l;
            for (int k : all.mid(from, kPlacesAtOnce))
                l << k;
            const ado::QueryResult q = c.query(
                QStringLiteral("SELECT %1, FullName FROM %2 WHERE %1 IN (%3)").arg(key, table, marks(l.size())), l);
            for (qsizetype i = 0; i < q.rows; ++i)
                names.insert(int(Module1::NzDouble(q.value(i, 0))), Module1::NzText(q.value(i, 1)).toString());
        }
        return names;
    };
    const QHash<int, QString> itemNames = namesOf(QStringLiteral("Product"), QStringLiteral("ProductKey"), shortItems);
    const QHash<int, QString> locationNames = namesOf(QStringLiteral("Warehouse"), QStringLiteral("PKey"), locations);
    QString text = QStringLiteral("There is not enough stock to save this %1:").arg(m_document);
    for (const Short &s : std::as_const(shorts)) {
        const auto [item, location] = s.place;
        const int line = lineOf ? lineOf(item, location) : 0;
        const QString where = locationNames.value(location, QStringLiteral("location %1").arg(location));
        const bool hadSome = m_stored.value(s.place) > kQuantityNoise;
        text += QStringLiteral("\n%1%2 at %3: %4 left, the %5 takes %6%7.")
                    .arg(line > 0 ? QStringLiteral("Line %1, ").arg(line) : QString(), itemNames.value(item), where,
                         StockSql::plainNumber(s.left), m_document, StockSql::plainNumber(s.more),
                         hadSome ? QStringLiteral(" more") : QString());
    }
    text += QStringLiteral("\nNothing was saved. Another workstation may have taken these units since they were "
                           "entered: lower the quantity and save again.");
    return text;
}

}
