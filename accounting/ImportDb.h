#pragma once

#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>

// Small row access for the imports of the accounting link, on the shared
// connection: one row read by a bound criterion, a row added with its key
// taken from the insert, a row changed by its key. Values are bound, never
// spliced into the text; the statement texts stay the same from one record
// to the next, so each engine prepares them once.
namespace QbImportDb {

using Values = QList<std::pair<QString, QVariant>>;

ado::Connection &connection();

// The first row of a query (or none), read by column name ignoring case.
class Row
{
public:
    static Row first(const QString &sql, const QVariantList &params);
    bool found() const { return m_found; }
    QVariant value(const QString &column) const;
    // Null read as empty, as 0.
    QString text(const QString &column) const;
    double number(const QString &column) const;
    int whole(const QString &column) const;

private:
    std::shared_ptr<ado::QueryResult> m_result;
    bool m_found = false;
};

// Every row of a query.
class Rows
{
public:
    explicit Rows(const QString &sql, const QVariantList &params = {});
    qsizetype count() const { return m_result.rows; }
    int column(const QString &name) const; // -1 when absent
    QVariant value(qsizetype row, int column) const { return column < 0 ? QVariant() : m_result.value(row, column); }

private:
    ado::QueryResult m_result;
};

// Adds a row and gives its key, as the insert reports it.
int insertRow(const QString &table, const QString &keyColumn, const Values &values);
// Changes the columns named of the row with the key.
void updateRow(const QString &table, const QString &keyColumn, const QVariant &key, const Values &values);

// The text cut to the column's defined size (an empty text stays empty).
QString cut(const QString &table, const QString &column, const QString &text);
// A package date-time as the time written into DateEdit (whole seconds); Null
// when the text holds none.
QVariant timeOf(const QString &qbTime);
// A package date ("yyyy-mm-dd", or a date-time) as a date; Null when it is none.
QVariant dateOf(const QString &text);
// A stored date-time value as a QDateTime (invalid for Null or no date).
QDateTime storedTime(const QVariant &value);
// The unchanged test: the row is linked to the record and its DateEdit is the
// same as or later than the record's time.
bool unchangedSince(const QString &rowListId, const QVariant &rowDateEdit, const QString &recordListId,
                    const QVariant &recordTime);

double number(const QString &text);
int whole(const QString &text);

// What the item lookups by ListID read, kept while an import walk runs: a
// document's lines look up the same few hundred items thousands of times.
// Only one cache is current (the innermost scope). Every row of Product
// written through insertRow or updateRow empties it, so an entry always
// holds what the table holds; the lookups add what they read or wrote.
class ItemCache
{
public:
    ItemCache();
    ~ItemCache();
    ItemCache(const ItemCache &) = delete;
    ItemCache &operator=(const ItemCache &) = delete;

    // The cache of the running walk, or null.
    static ItemCache *current();

    struct Item
    {
        int key = 0;
        QString fullName;
    };
    QHash<QString, Item> keys;   // by ListID: rows found
    QHash<QString, int> kinds;   // by ListID: ProdType (0 for no row)
    void clear()
    {
        keys.clear();
        kinds.clear();
    }

    // The positions of a document's lines in the walk's collection of lines,
    // by the document's identifier; built once for a collection (known by
    // its shared storage and its size), which the walk does not change.
    const void *linesOf = nullptr;
    qsizetype linesCount = -1;
    QHash<QString, QList<qsizetype>> lineIndex;

private:
    ItemCache *m_outer = nullptr;
};

}
