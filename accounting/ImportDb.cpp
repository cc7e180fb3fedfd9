/*
 * Gives the import its database access: reading rows, inserting and updating records, and
 * converting the package's text to stored values. Reads and writes go through the one connection
 * that Module1 supplies. insertRow and updateRow take their statement text from writeText, which
 * keeps it for reuse, and bind the values in the order of the same Values list. Both also clear
 * the current ItemCache when the Product table is written, so that looked-up items do not outlive
 * a change. The conversions at the end give null, an invalid time or zero for unusable text, and
 * unchangedSince relies on that.
 */
#include "accounting/ImportDb.h"

#include "accounting/modQuickBooks.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "database/schema/Schema.h"
#include "platform/ado/ValueCodec.h"

#include <QDate>
#include <QHash>

namespace QbImportDb {

ado::Connection &connection()
{
    return *Module1::RequireConnection();
}

// The result is held by a shared pointer, so copies of a Row read the same data. Having no rows is
// not an error here; it only leaves m_found false.
Row Row::first(const QString &sql, const QVariantList &params)
{
    Row r;
    r.m_result = std::make_shared<ado::QueryResult>(connection().query(sql, params));
    r.m_found = r.m_result->rows > 0;
    return r;
}

QVariant Row::value(const QString &column) const
{
    // Without a row every column reads as null, even one whose name does not exist; the check of
    // the name below needs a row.
    if (!m_found)
        return {};
    // Letter case is ignored and the first match wins, so when a join returns two columns of the
    // same name the later one cannot be reached by it.
    for (size_t i = 0; i < m_result->columns.size(); ++i)
        if (m_result->columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return m_result->value(0, int(i));
    throw ado::Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                    "ordinal."));
}

// Null and an empty string both come back empty; use value where the difference matters.
QString Row::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

double Row::number(const QString &column) const
{
    return modFunctions::ToDoubleOrZero(value(column));
}

int Row::whole(const QString &column) const
{
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2. The number has to fit an int.
    return int(number(column));
}

Rows::Rows(const QString &sql, const QVariantList &params) : m_result(connection().query(sql, params)) {}

// Unlike Row::value, an unknown name gives -1 and no error, so test the result before using it as
// an index.
int Rows::column(const QString &name) const
{
    for (size_t i = 0; i < m_result.columns.size(); ++i)
        if (m_result.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace {

// The innermost living ItemCache, or null when there is none.
ItemCache *g_itemCache = nullptr;

void productWritten(const QString &table)
{
    if (g_itemCache && table.compare(QLatin1String("Product"), Qt::CaseInsensitive) == 0)
        g_itemCache->clear();
}

// The statement texts of the writes, built once for each table, key and set
// of columns (the same for every record of a run), so that the connection
// finds its prepared statement again without the text being built anew.
// The columns are joined with a separator no name holds as the entry's id.
const QString &writeText(bool insert, const QString &table, const QString &keyColumn, const Values &values,
                         ado::Engine engine)
{
    static QHash<QString, QString> texts;
    QString id;
    id.reserve(16 * (values.size() + 2));
    id += insert ? (engine == ado::Engine::PostgreSQL ? u'R' : u'I') : u'U';
    id += table;
    id += u'\x1f';
    id += keyColumn;
    for (const auto &entry : values) {
        id += u'\x1f';
        id += entry.first;
    }
    auto it = texts.constFind(id);
    if (it != texts.constEnd())
        return *it;
    QString sql;
    if (insert) {
        QStringList names;
        QStringList marks;
        for (const auto &entry : values) {
            names << entry.first;
            marks << QStringLiteral("?");
        }
        // For columns Name and Price of Product this gives "INSERT INTO Product (Name,Price)
        // VALUES (?,?)". An empty set of columns needs the DEFAULT VALUES form.
        sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u','));
        if (engine == ado::Engine::PostgreSQL)
            sql += QStringLiteral(" RETURNING ") + keyColumn;
    } else {
        QStringList sets;
        for (const auto &entry : values)
            sets << entry.first + QStringLiteral("=?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(table, sets.join(u','), keyColumn);
    }
    // Emptied before the insert, so the entry returned is always present: at 513 texts the next
    // new one clears the table and becomes its only entry. A returned reference should be used
    // before the next call, which may clear or move the entries.
    if (texts.size() > 512)
        texts.clear();
    return *texts.insert(id, sql);
}

}

// Caches nest: each remembers the one current before it, and its destructor puts that back. They
// must therefore be destroyed in the reverse order of their creation.
ItemCache::ItemCache() : m_outer(g_itemCache)
{
    g_itemCache = this;
}

ItemCache::~ItemCache()
{
    g_itemCache = m_outer;
}

ItemCache *ItemCache::current()
{
    return g_itemCache;
}

// Returns the new record's key. PostgreSQL delivers it through the RETURNING clause as the
// statement's scalar result; otherwise it is the connection's last row id, read right after the
// insert, before another insert can change it.
int insertRow(const QString &table, const QString &keyColumn, const Values &values)
{
    ado::Connection &c = connection();
    QVariantList params;
    params.reserve(values.size());
    for (const auto &entry : values)
        params << entry.second;
    productWritten(table);
    const QString &sql = writeText(true, table, keyColumn, values, c.engine());
    if (c.engine() == ado::Engine::PostgreSQL)
        return c.scalar(sql, params).toInt();
    c.Execute(sql, params);
    return int(c.lastInsertRowId());
}

void updateRow(const QString &table, const QString &keyColumn, const QVariant &key, const Values &values)
{
    // With no columns the SET list would be empty and the statement invalid.
    if (values.isEmpty())
        return;
    QVariantList params;
    params.reserve(values.size() + 1);
    for (const auto &entry : values)
        params << entry.second;
    // The key goes last, matching the mark in the WHERE clause after those of the SET list.
    params << key;
    productWritten(table);
    const qint64 changed = connection().Execute(writeText(false, table, keyColumn, values, connection().engine()), params);
    // No row with that key means the record has gone; the error keeps the caller from taking the
    // update as done.
    if (changed == 0)
        throw ado::Error(QStringLiteral("Row cannot be located for updating. Some values may have been changed since "
                                        "it was last read."));
}

QString cut(const QString &table, const QString &column, const QString &text)
{
    if (text.isEmpty())
        return text;
    // By the names as the caller spells them (the schema's look-up ignores
    // letter case): the key is made without building a new text.
    static QHash<std::pair<QString, QString>, int> sizes;
    const std::pair<QString, QString> id(table, column);
    auto it = sizes.constFind(id);
    if (it == sizes.constEnd()) {
        // A table or column the schema does not know keeps size 0, which below means no limit.
        // That answer is remembered too, for the life of the process.
        int size = 0;
        if (const Schema::Table *t = Schema::table(table))
            if (const Schema::Column *col = t->column(column))
                size = col->size;
        it = sizes.insert(id, size);
    }
    // With a size of 31, a text of 40 characters keeps its first 31, while one of 31 is returned
    // whole.
    return *it > 0 && text.size() > *it ? text.left(*it) : text;
}

// Text that does not convert gives null; other exceptions pass to the caller.
QVariant timeOf(const QString &qbTime)
{
    try {
        // Whole seconds: the parse reads no fraction.
        return modQuickBooks::ParseQbDateTime(qbTime);
    } catch (const modQuickBooks::ConversionError &) {
        return {};
    }
}

QVariant dateOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    // After the ten characters of the date only "T" or a space may follow. "2024-03-05T10:30:00"
    // gives 5 March at midnight, the time being dropped, while "2024-03-051" gives null.
    if (!d.isValid() || (t.size() > 10 && t.at(10) != u'T' && t.at(10) != u' '))
        return {};
    return QDateTime(d, QTime(0, 0));
}

// Accepts a date-time, a plain date (taken as midnight) or ISO text, whichever form the value
// arrives in. Null gives an invalid date-time, so callers test isValid.
QDateTime storedTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QByteArray text = value.toString().toUtf8();
    return ado::ValueCodec::parseIsoDateTime(text.constData(), int(text.size()));
}

// True only if the row belongs to the same record and was edited no earlier than it. A missing
// time on either side gives false, so doubt counts as changed.
bool unchangedSince(const QString &rowListId, const QVariant &rowDateEdit, const QString &recordListId,
                    const QVariant &recordTime)
{
    if (rowListId != recordListId)
        return false;
    const QDateTime edited = storedTime(rowDateEdit);
    if (!edited.isValid() || recordTime.isNull())
        return false;
    // Equal times count as unchanged: a row at 10:00:05 matches a record at 10:00:05, but not one
    // at 10:00:06.
    return edited >= recordTime.toDateTime();
}

double number(const QString &text)
{
    return modFunctions::ToDoubleOrZero(text);
}

// Uses ToLongOrZero, not the cast from double in Row::whole, so the two need not agree on a
// fraction.
int whole(const QString &text)
{
    return modFunctions::ToLongOrZero(text);
}

}
