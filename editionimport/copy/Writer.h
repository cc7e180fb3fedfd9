#pragma once

#include "editionimport/source/SourceDatabase.h"
#include "platform/ado/Connection.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

// Writing the rows of one destination table: a row is set column by column
// (columns left unset keep the table's defaults) and inserted or updated with
// bound values; the insert statements are prepared once per set of columns.
namespace EditionImport {

class TableWriter;

class DestRow
{
public:
    explicit DestRow(const TableWriter &table);
    // Sets a column by name; a name the table lacks throws ado::Error.
    void set(const QString &column, const QVariant &value);
    void set(int column, const QVariant &value);
    bool isSet(int column) const { return m_set[size_t(column)]; }
    const QVariant &value(int column) const { return m_values[size_t(column)]; }
    void clear();

private:
    friend class TableWriter;
    const TableWriter *m_table;
    std::vector<QVariant> m_values;
    std::vector<char> m_set;
};

class TableWriter
{
public:
    TableWriter(ado::Connection &connection, const QString &table);
    const QString &table() const { return m_table; }
    const QString &keyColumn() const { return m_key; }
    int columnCount() const { return int(m_columns.size()); }
    // Position of a column by name, ignoring case; -1 when there is none.
    int column(const QString &name) const { return m_index.value(name.toLower(), -1); }
    const QString &columnName(int i) const { return m_columns[size_t(i)]; }
    // Defined width in characters of a text column (0 when unknown).
    int width(const QString &name) const;

    // Inserts the row and returns the key the database gave it.
    int insert(const DestRow &row);
    // Writes the set columns onto the row with that key.
    void update(int key, const DestRow &row);
    void remove(int key);

    // The column copy: every source column from the second on into the
    // destination column of the same name, except the destination's own key;
    // with skipNull, Null values are left out (the column keeps its value).
    // The mapping from source to destination columns is made once per table.
    void copyColumns(const SourceTable &source, const QVariantList &sourceRow, DestRow &row, bool skipNull);

private:
    ado::Connection &m_conn;
    QString m_table;
    QString m_key;
    int m_keyIndex = -1;
    std::vector<QString> m_columns;
    std::vector<int> m_widths;
    QHash<QString, int> m_index;
    QHash<QByteArray, QString> m_insertTexts;
    const SourceTable *m_mappedSource = nullptr;
    QStringList m_mappedColumns;
    std::vector<int> m_sourceToDest;
};

// The value readers: Null, Empty or a blank text give "" (text) or 0 (number).
QVariant nzText(const QVariant &v);
QVariant nzNumber(const QVariant &v);
// A key read through the number reader as a 32-bit whole number.
qint64 keyOf(const QVariant &v);

}
