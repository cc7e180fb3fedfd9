#pragma once

#include "database/RecordsetModel.h"
#include "platform/ado/Recordset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The document list's grid model: the rows of the list's recordset read
// where they stand (in the recordset's order, without moving its cursor),
// only for the cells the grid shows, so that a list of a hundred thousand
// documents is not copied once more. A recordset still reading its rows
// shows those read so far; the rest are read as the view asks for them
// (fetchMore) and, a batch at a time, in the background.
class ListModel : public StreamedRowsModel
{
    Q_OBJECT
public:
    using Column = RecordsetModel::Column;

    explicit ListModel(QObject *parent = nullptr);

    void setRecordset(const ado::RecordsetPtr &rs);
    ado::RecordsetPtr recordset() const { return m_rs; }
    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    QVariant value(int row, const QString &field) const;
    QString fieldName(int column) const { return m_fields.value(column); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Rows picked with Select, shown shaded; a new recordset clears them.
    void setMarked(const QList<int> &rows);
    bool isMarked(int row) const { return m_marked.contains(row); }

private:
    QList<Column> m_columns;
    QStringList m_fields;
    QList<int> m_marked;
};
