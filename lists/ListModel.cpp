/*
 * Serves the grid's cells straight from the recordset, keeping only field names, column rules and
 * marked rows of its own. setRecordset takes the fields and the rows read so far, and data and
 * value then read single cells, bounded by m_rows. Rules are matched to fields by position, so
 * setColumns needs them in field order.
 */
#include "lists/ListModel.h"

#include <QBrush>
#include <QColor>
#include <QTimer>

ListModel::ListModel(QObject *parent) : StreamedRowsModel(parent) {}

void ListModel::setRecordset(const ado::RecordsetPtr &rs)
{
    beginResetModel();
    m_rs = rs;
    m_fields.clear();
    m_rows = 0;
    m_marked.clear();
    // A null or closed recordset (state 0) leaves the model with no rows and no columns.
    if (m_rs && m_rs->State() != 0) {
        for (int c = 0; c < m_rs->fieldCount(); ++c)
            m_fields << m_rs->fieldName(c);
        m_rows = int(m_rs->fetchedCount());
    }
    endResetModel();
    scheduleFetch();
}

void ListModel::setColumns(const QList<Column> &columns)
{
    // No reset is made here, only change signals. The count checks keep index() from being asked
    // for row or column -1.
    m_columns = columns;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (m_rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

QVariant ListModel::value(int row, const QString &field) const
{
    if (!m_rs || row < 0 || row >= m_rows)
        return {};
    // Returns the raw value, unlike data, which formats it; an unknown field gives an invalid
    // QVariant.
    const int c = m_rs->fieldIndex(field);
    return c < 0 ? QVariant() : m_rs->valueAt(row, c);
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // value() yields a default Column when there are fewer rules than fields.
    const Column column = m_columns.value(index.column());
    if (role == Qt::DisplayRole) {
        if (!m_rs || index.row() >= m_rows)
            return {};
        return RecordsetModel::formatValue(m_rs->valueAt(index.row(), index.column()), column.format);
    }
    if (role == Qt::TextAlignmentRole)
        return int(column.alignment | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole && m_marked.contains(index.row()))
        return QBrush(QColor(0xC8, 0xDC, 0xF5));
    return {};
}

void ListModel::setMarked(const QList<int> &rows)
{
    // Old and new rows both need repainting: going from 2,5 to 5,7 must unshade 2 and shade 7.
    // m_marked is replaced before the signals because data reads it.
    QList<int> changed = m_marked;
    changed += rows;
    m_marked = rows;
    for (int row : std::as_const(changed))
        if (row >= 0 && row < m_rows && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole});
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const QString caption = m_columns.value(section).caption;
    return caption.isEmpty() ? m_fields.value(section) : caption;
}

#include "moc_ListModel.cpp"
