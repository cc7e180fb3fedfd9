#pragma once

#include "database/StreamedRowsModel.h"
#include <QList>
#include <vector>

// A read-only table over the rows of a client-side recordset, as a data grid
// bound to it shows them: one column per field, captions, alignment and
// number formats per column. Cells are read from the recordset where they
// stand (in the recordset's order, without moving its cursor). A recordset
// still reading its rows shows those read so far; the rest are read as the
// view asks for them (fetchMore) and, a batch at a time, in the background.
class RecordsetModel : public StreamedRowsModel
{
    Q_OBJECT
public:
    enum Format { Plain, Price, Amount, Quantity, Date };
    struct Column
    {
        QString caption;
        int widthTwips = 1000;
        Qt::Alignment alignment = Qt::AlignLeft;
        Format format = Plain;
        bool hidden = false;
    };

    explicit RecordsetModel(QObject *parent = nullptr);

    void setRecordset(const ado::RecordsetPtr &rs);
    ado::RecordsetPtr recordset() const { return m_rs; }
    void setColumns(const QList<Column> &columns) { m_columns = columns; emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }
    const QList<Column> &columns() const { return m_columns; }
    // Re-reads the rows (after the recordset was sorted or changed).
    void reload();
    // The value of a field of a row.
    QVariant value(int row, const QString &field) const;
    QString fieldName(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString formatValue(const QVariant &value, Format format);
    // The same with the date format given (dates as month, day, four-digit year).
    static QString formatValue(const QVariant &value, Format format, const QString &dateFormat);

private:
    QList<Column> m_columns;
    QStringList m_fields;
    QString m_dateFormat; // the date format of the last load
};
