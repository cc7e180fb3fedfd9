/*
 * Shows a recordset in a Qt table view from a copy held in memory. setRecordset and reload copy
 * the field names and all rows; data, value and the counts then read that copy and leave the
 * recordset's cursor alone. Changes to the recordset therefore appear only after another reload.
 * Formats, alignments and captions come from m_columns by column position.
 */
#include "mainwindow/RecordsetModel.h"

#include "core/Money.h"

#include "core/Module1.h"
#include "core/TextRoutines.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

RecordsetModel::RecordsetModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setRecordset(const ado::RecordsetPtr &rs)
{
    m_rs = rs;
    reload();
}

void RecordsetModel::reload()
{
    // The reset brackets the whole refill, because views must drop their old indexes before rows
    // and fields change.
    beginResetModel();
    m_rows.clear();
    m_fields.clear();
    if (m_rs && m_rs->State() != 0) {
        for (int c = 0; c < m_rs->fieldCount(); ++c)
            m_fields << m_rs->fieldName(c);
        // The copy loop moves the recordset's own cursor, so its row is remembered and restored. A
        // cursor that stood before the first or past the last row ends on the first row.
        const QVariant bookmark = m_rs->RecordCount() > 0 && !m_rs->EOF_() && !m_rs->BOF() ? m_rs->Bookmark() : QVariant();
        if (m_rs->RecordCount() > 0) {
            for (m_rs->MoveFirst(); !m_rs->EOF_(); m_rs->MoveNext()) {
                QVariantList row;
                row.reserve(m_fields.size());
                for (int c = 0; c < m_fields.size(); ++c)
                    row << m_rs->value(c);
                m_rows.push_back(std::move(row));
            }
            if (bookmark.isValid())
                m_rs->setBookmark(bookmark);
            else
                m_rs->MoveFirst();
        }
    }
    endResetModel();
}

QVariant RecordsetModel::value(int row, const QString &field) const
{
    // The negative test comes first, as -1 cast to size_t would be a huge number.
    if (row < 0 || size_t(row) >= m_rows.size())
        return {};
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return m_rows[size_t(row)].at(i);
    return {};
}

QString RecordsetModel::fieldName(int column) const
{
    return m_fields.value(column);
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QString RecordsetModel::formatValue(const QVariant &v, Format format)
{
    if (!v.isValid() || v.isNull())
        return {};
    const QLocale locale;
    switch (format) {
    case Price: return Money::text(Module1::NzDouble(v), Module1::PriceDecimals, locale);
    case Amount: return Money::amountText(Module1::NzDouble(v), locale);
    case Quantity: return locale.toString(Module1::NzDouble(v), 'f', Module1::QtyDecimals);
    case Date: {
        // A value that can't be read as a date is shown as its own text, not as a blank cell.
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        // The one date format of the windows: month, day, four-digit year
        // with the system's separator, as the editors' date boxes show it.
        return d.isValid() ? d.toString(Module1::DateFormat(true)) : v.toString();
    }
    case Plain: break;
    }
    return v.toString();
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // A column without an entry in m_columns gets a default Column, so the model also works before
    // columns are set.
    const Column column = m_columns.value(index.column());
    if (role == Qt::DisplayRole)
        return formatValue(m_rows[size_t(index.row())].at(index.column()), column.format);
    if (role == Qt::TextAlignmentRole)
        return int(column.alignment | Qt::AlignVCenter);
    return {};
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const QString caption = m_columns.value(section).caption;
    return caption.isEmpty() ? m_fields.value(section) : caption;
}
