/*
 * Builds and runs the INSERT, UPDATE and DELETE statements of one destination table from the
 * column list the live database reports. A TableWriter learns the columns and the primary key
 * once; a DestRow made from it holds values at the same column positions, with a flag per column
 * that tells set from unset. The row is filled by set or copyColumns, then insert or update turns
 * the flagged columns into bound parameters, leaving out the key column.
 */
#include "editionimport/copy/Writer.h"

#include "platform/ado/AdoTypes.h"

#include <cmath>

namespace EditionImport {

QVariant nzText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QString();
    return v;
}

// Only blanks are replaced: a text such as "12" comes back as text, not as a number.
QVariant nzNumber(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return 0;
    return v;
}

// Blank or Null gives key 0 and " 42 " gives 42; text that does not parse as a number throws
// ado::Error.
qint64 keyOf(const QVariant &v)
{
    const QVariant n = nzNumber(v);
    bool ok = false;
    const double d = n.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw ado::Error(QStringLiteral("The key '") + n.toString() + QStringLiteral("' is not a whole number."));
    return qint64(std::llround(d));
}

// The row keeps a pointer to the table, which must outlive it.
DestRow::DestRow(const TableWriter &table)
    : m_table(&table), m_values(size_t(table.columnCount())), m_set(size_t(table.columnCount()), 0)
{
}

void DestRow::set(const QString &column, const QVariant &value)
{
    const int i = m_table->column(column);
    if (i < 0)
        throw ado::Error(QStringLiteral("The table ") + m_table->table() + QStringLiteral(" has no column ") + column + u'.');
    set(i, value);
}

void DestRow::set(int column, const QVariant &value)
{
    // A Null value still raises the flag, so it is written as Null instead of leaving the column
    // to its default.
    m_values[size_t(column)] = value;
    m_set[size_t(column)] = 1;
}

void DestRow::clear()
{
    std::fill(m_set.begin(), m_set.end(), 0);
    for (QVariant &v : m_values)
        v = QVariant();
}

TableWriter::TableWriter(ado::Connection &connection, const QString &table) : m_conn(connection), m_table(table)
{
    const ado::QueryResult r = m_conn.query(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"));
    for (const ado::ColumnInfo &c : r.columns) {
        m_index.insert(c.name.toLower(), int(m_columns.size()));
        m_columns.push_back(c.name);
        m_widths.push_back(c.definedSize);
    }
    // PostgreSQL folds unquoted names to lower case, so the key is looked up under the lower-case
    // name there.
    m_key = m_conn.primaryKey(m_conn.engine() == ado::Engine::PostgreSQL ? table.toLower() : table);
    m_keyIndex = column(m_key);
}

int TableWriter::width(const QString &name) const
{
    const int i = column(name);
    return i < 0 ? 0 : m_widths[size_t(i)];
}

int TableWriter::insert(const DestRow &row)
{
    // The shape has one character per column and is the cache key. With four columns, the key
    // first and the second and fourth set, it is "0101" and the text lists two names and two
    // marks. Parameters are gathered in the same column order, so a cached text fits them.
    QByteArray shape(qsizetype(m_columns.size()), '0');
    QVariantList params;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (row.m_set[i] && int(i) != m_keyIndex) {
            shape[qsizetype(i)] = '1';
            params.append(row.m_values[i]);
        }
    auto it = m_insertTexts.find(shape);
    if (it == m_insertTexts.end()) {
        QStringList names, marks;
        for (size_t i = 0; i < m_columns.size(); ++i)
            if (shape[qsizetype(i)] == '1') {
                names.append(m_columns[i]);
                marks.append(QStringLiteral("?"));
            }
        QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(m_table, names.join(u','), marks.join(u','));
        if (m_conn.engine() == ado::Engine::PostgreSQL)
            sql += QStringLiteral(" RETURNING ") + m_key;
        it = m_insertTexts.insert(shape, sql);
    }
    if (m_conn.engine() == ado::Engine::PostgreSQL)
        return m_conn.scalar(*it, params).toInt();
    // The new key is read from the connection, so no other insert may run on it in between.
    m_conn.Execute(*it, params);
    return int(m_conn.lastInsertRowId());
}

void TableWriter::update(int key, const DestRow &row)
{
    QStringList sets;
    QVariantList params;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (row.m_set[i] && int(i) != m_keyIndex) {
            sets.append(m_columns[i] + QStringLiteral("=?"));
            params.append(row.m_values[i]);
        }
    if (sets.isEmpty())
        return;
    // The key's mark comes last in the statement, so its value must be appended after the column
    // values.
    params.append(key);
    m_conn.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(m_table, sets.join(u','), m_key),
                   params);
}

void TableWriter::remove(int key)
{
    m_conn.Execute(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(m_table, m_key), {key});
}

void TableWriter::copyColumns(const SourceTable &source, const QVariantList &sourceRow, DestRow &row, bool skipNull)
{
    // The address alone does not identify a source, since another table may later occupy it or
    // columns may be added; the column list is compared too.
    if (m_mappedSource != &source || m_mappedColumns != source.columns) {
        m_mappedSource = &source;
        m_mappedColumns = source.columns;
        m_sourceToDest.assign(size_t(source.columns.size()), -1);
        for (qsizetype i = 1; i < source.columns.size(); ++i) {
            const int d = column(source.columns.at(i).trimmed());
            // Destination position 0 is left out as well, whether or not it is the key.
            if (d >= 0 && d != m_keyIndex && d != 0)
                m_sourceToDest[size_t(i)] = d;
        }
    }
    for (size_t i = 1; i < m_sourceToDest.size() && i < size_t(sourceRow.size()); ++i) {
        const int d = m_sourceToDest[i];
        if (d < 0)
            continue;
        const QVariant &v = sourceRow.at(qsizetype(i));
        if (skipNull && v.isNull())
            continue;
        row.set(d, v);
    }
}

}
